#include "ScreenFixture.h"

#include "engine/scene/Sprite.h"

using namespace screentest;
using S = MainScene::eState;
using engine::Vec2;

namespace {
struct DialogTest : ScreenFixture {
  // Three levels opened by 10 and 20 stars.
  void bootLevels() { boot({{0, 8}, {10, 8}, {20, 8}}); }
  // Leaves for the title and comes back to stage select, which announces
  // any level the stars have opened meanwhile.
  void returnToStageSelect() {
    root->runTitleMenu();
    seconds(0.3f);
    root->runStageSelect();
    seconds(0.3f);
  }
  // Just above the unfolded panel.
  Vec2 outsideOf(const engine::Node* panel) const {
    return panel->getPosition() + Vec2(0, panel->getContentSize().height / 2 + 60);
  }
};
}  // namespace

TEST(DialogTapRule, OnlyATouchThatNeverEntersThePanelCounts) {
  struct Case { bool began, moved, ended, tap; };
  const Case cases[] = {
      {false, false, false, true}, {false, true, false, false}, {true, false, false, false},
      {false, false, true, false}, {true, true, true, false},
  };
  for (const Case& c : cases) {
    DialogTap t;
    t.began(c.began);
    t.moved(c.moved);
    EXPECT_EQ(t.ended(c.ended), c.tap) << c.began << c.moved << c.ended;
  }
}

TEST_F(DialogTest, UnlockNoticeShowsTheNewLevelAndLeadsToTheReviewPromptFirst) {
  bootLevels();
  earnStars(21);
  returnToStageSelect();
  ASSERT_EQ(root->getState(), S::ALERT);
  EXPECT_EQ(alert()->getUnlockLevel(), 2);
  EXPECT_EQ(alert()->getLevelNumber()->getNum(), 3);
  EXPECT_EQ(alert()->getLevelNumber()->getVisibleDigits(), 2);  // "03"
  tapAt(worldCentre(alert()->getCloseButton()));
  seconds(0.5f);
  EXPECT_EQ(root->getState(), S::REVIEW);
  EXPECT_FALSE(alert()->isOpen());
}

TEST_F(DialogTest, ReviewAnswersAndWhetherTheNextNoticeAsksAgain) {
  struct Case { const char* what; int button; bool reviewFlag; size_t urls; };
  enum { REVIEW, LATER, NEVER, OUTSIDE };
  const Case cases[] = {
      {"later", LATER, false, 0},
      {"outside tap acts as later", OUTSIDE, false, 0},
      {"never", NEVER, true, 0},
      {"review", REVIEW, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bootLevels();
    earnStars(12);
    returnToStageSelect();
    ASSERT_EQ(root->getState(), S::ALERT);
    tapAt(worldCentre(alert()->getCloseButton()));
    seconds(0.5f);
    ASSERT_EQ(root->getState(), S::REVIEW);
    EXPECT_EQ(review()->getCat()->getParent(), review()->getReviewButton());
    ExMenuItem* buttons[] = {review()->getReviewButton(), review()->getLaterButton(), review()->getNeverButton()};
    if (c.button == OUTSIDE)
      tapAt(outsideOf(review()->getPanel()));
    else
      tapAt(worldCentre(buttons[c.button]));
    seconds(0.5f);
    EXPECT_EQ(root->getState(), S::STAGE_SELECT);
    EXPECT_FALSE(review()->isOpen());
    EXPECT_EQ(SaveData::isReview(), c.reviewFlag);
    EXPECT_EQ(host.urls.size(), c.urls);
    // On disk at once: a restart neither asks again nor announces the level again.
    EXPECT_EQ(savedBoolean(savedOnDisk(), "review"), c.reviewFlag);
    EXPECT_EQ(savedInteger(savedOnDisk(), "newestLevel"), 1);

    // The next unlock notice: to the prompt again only when it was put off.
    earnStars(21);
    returnToStageSelect();
    ASSERT_EQ(root->getState(), S::ALERT);
    tapAt(outsideOf(alert()->getPanel()));
    seconds(0.5f);
    EXPECT_EQ(root->getState(), c.reviewFlag ? S::STAGE_SELECT : S::REVIEW);

    TearDown();
    SetUp();
  }
}

TEST_F(DialogTest, OutsideTapsCountOnlyOnceThePanelIsOpenAndNeverAfterCrossingIt) {
  bootLevels();
  earnStars(12);
  root->runTitleMenu();
  seconds(0.3f);
  root->runStageSelect();
  frames(3);  // still unfolding
  ASSERT_EQ(root->getState(), S::ALERT);
  const Vec2 outside = outsideOf(alert()->getPanel());
  tapAt(outside);
  seconds(0.5f);
  EXPECT_EQ(root->getState(), S::ALERT);
  // Begins outside, crosses the panel, ends outside: not a tap.
  input()->touchBegan(0, outside);
  input()->touchMoved(0, worldCentre(alert()->getPanel()));
  input()->touchEnded(0, outside);
  frames(2);
  EXPECT_EQ(root->getState(), S::ALERT);
  // Inside the panel (away from the button): nothing.
  tapAt(worldCentre(alert()->getPanel()));
  EXPECT_EQ(root->getState(), S::ALERT);
  tapAt(outside);
  seconds(0.5f);
  EXPECT_EQ(root->getState(), S::REVIEW);
}

TEST_F(DialogTest, ReopeningDuringTheFoldKeepsTheDialogOnScreen) {
  bootLevels();
  review()->open();
  seconds(0.3f);
  review()->close();
  seconds(0.05f);
  review()->open();
  seconds(0.5f);
  EXPECT_TRUE(review()->isVisible());
  EXPECT_FLOAT_EQ(review()->getPanel()->getScaleY(), 1.0f);
  review()->close();
  review()->close();  // closing a closed dialog changes nothing
  seconds(0.5f);
  EXPECT_FALSE(review()->isVisible());
}

TEST_F(DialogTest, TheCatWalksRoundTheReviewButtonWhileThePromptIsOpen) {
  bootLevels();
  root->runReview();
  ExMenuItem* button = review()->getReviewButton();
  auto offset = [&] {
    const engine::Size s = button->getContentSize();
    return review()->getCat()->getPosition() - Vec2(s.width / 2, s.height / 2);
  };
  EXPECT_FLOAT_EQ(offset().x, 300);
  EXPECT_FLOAT_EQ(offset().y, 80);
  seconds(1.0f);  // along the top edge, to the left
  EXPECT_NEAR(offset().x, -300, 1);
  seconds(0.3f);  // down the left side, turned round
  EXPECT_LT(review()->getCat()->getScaleX(), 0);
  EXPECT_NEAR(offset().y, -80, 1);
  root->runStageSelect();
  const Vec2 stoppedAt = review()->getCat()->getPosition();
  seconds(0.5f);
  EXPECT_EQ(review()->getCat()->getPosition(), stoppedAt);
}
