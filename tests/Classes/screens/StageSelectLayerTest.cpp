/*
 * Drives the stage select screen with simulated taps and drags, and checks page turning, stage
 * starts, level locks and the ways back to the title. One plain test pins the paging rules; the
 * others boot a stage list, go through enter and find buttons by child order or tag. Stars are
 * written straight into the save model, without playing a stage.
 */
#include "ScreenFixture.h"

#include "engine/scene/Sprite.h"

using namespace screentest;
using S = MainScene::eState;
using engine::Vec2;

// An index past the end goes to the first level and is not reduced by remainder: 7 of 3 gives 0,
// not 1. An empty list gives 0 as well. Exactly 300 points either way turns nothing, and a swipe
// to the left (negative) turns forward.
TEST(StageSelectRules, LevelsWrapAroundAndSwipesTurnBeyondThreeHundredPoints) {
  struct Wrap { int level, count, expected; };
  for (const Wrap& c : {Wrap{-1, 3, 2}, Wrap{3, 3, 0}, Wrap{7, 3, 0}, Wrap{1, 3, 1}, Wrap{-1, 0, 0}, Wrap{0, 1, 0}})
    EXPECT_EQ(StageSelectLayer::wrapLevel(c.level, c.count), c.expected) << c.level << " of " << c.count;
  struct Swipe { int distance, turn; };
  for (const Swipe& c : {Swipe{-301, 1}, Swipe{-300, 0}, Swipe{0, 0}, Swipe{300, 0}, Swipe{301, -1}})
    EXPECT_EQ(StageSelectLayer::turnForSwipe(c.distance), c.turn) << c.distance;
}

namespace {
struct StageSelectTest : ScreenFixture {
  // Depends on the order of the menu's children: 0 is the left arrow, 1 the right one. The index
  // is not checked.
  ExMenuItem* fixedButton(int i) const {
    return static_cast<ExMenuItem*>(select()->getFixedMenu()->getChildren()[static_cast<size_t>(i)]);
  }
  // Buttons carry their zero-based stage as tag. Needs a stage menu, which an empty list does not
  // have.
  ExMenuItem* stageButton(int stage) const {
    for (engine::Node* n : select()->getStageMenu()->getChildren())
      if (n->getTag() == stage) return static_cast<ExMenuItem*>(n);
    return nullptr;
  }
  // The wait lets the panel finish unfolding, as it takes no taps before that.
  void enter() {
    root->runStageSelect();
    seconds(0.3f);
    ASSERT_EQ(root->getState(), S::STAGE_SELECT);
  }
};
}  // namespace

TEST_F(StageSelectTest, ArrowsAndSwipesTurnPagesAndWrapAround) {
  boot({{0, 8}, {0, 8}, {0, 8}});
  enter();
  struct Step { const char* what; int arrow; float swipe; int level; };
  // Each step starts from the level the one before left, so their order matters. An arrow of -1
  // means a swipe, which begins on a stage button and must not start that stage.
  const Step steps[] = {
      {"left arrow on level 1 shows the last", 0, 0, 2},
      {"right arrow on the last shows level 1", 1, 0, 0},
      {"swipe 301 left turns on", -1, -301, 1},
      {"swipe 300 left springs back", -1, -300, 1},
      {"swipe 301 right turns back", -1, 301, 0},
      {"swipe 300 right springs back", -1, 300, 0},
      {"swipe 301 right on level 1 wraps to the last", -1, 301, 2},
  };
  for (const Step& s : steps) {
    if (s.arrow >= 0)
      tapAt(worldCentre(fixedButton(s.arrow)));
    else
      dragBy(worldCentre(stageButton(5)), s.swipe);
    seconds(0.3f);
    EXPECT_EQ(select()->getCurrentLevel(), s.level) << s.what;
    EXPECT_FLOAT_EQ(select()->getPageNode()->getPositionX(), 0) << s.what;
    EXPECT_EQ(root->getState(), S::STAGE_SELECT) << s.what;
  }
}

TEST_F(StageSelectTest, ATapStartsTheStageButADragOfMoreThanTenPointsDoesNot) {
  boot({{0, 8}});
  enter();
  std::vector<std::string> started;
  // Takes the place of the real start, so the screen stays open and one boot serves all the drags.
  select()->setRunStagePlayFunc([&](const std::string& file, int level, int stage) {
    started.push_back(file + "@" + std::to_string(level) + "/" + std::to_string(stage));
  });
  struct Case { float drag; bool starts; };
  for (const Case& c : {Case{0, true}, Case{10, true}, Case{11, false}, Case{-11, false}}) {
    started.clear();
    dragBy(worldCentre(stageButton(5)), c.drag);
    seconds(0.3f);
    if (c.starts) {
      ASSERT_EQ(started.size(), 1u) << c.drag;
      EXPECT_EQ(started[0], "stage/0_5.dat@0/5");
    } else {
      EXPECT_TRUE(started.empty()) << c.drag;
    }
  }
  // While the screen folds away a stage tap starts nothing.
  started.clear();
  // Measured before close, while the button is still at rest.
  const Vec2 at = worldCentre(stageButton(2));
  select()->close();
  tapAt(at);
  EXPECT_TRUE(started.empty());
}

TEST_F(StageSelectTest, LockPanelAndDisabledButtonsUntilTheStarsAreThere) {
  boot({{0, 4}, {10, 4}});
  SaveData::setNewestLevel(1);  // no unlock notice in between
  enter();
  tapAt(worldCentre(fixedButton(1)));
  seconds(0.3f);
  ASSERT_EQ(select()->getCurrentLevel(), 1);
  // The type tells the state: the lock panel is a Sprite while the level is locked and not one
  // once it is open.
  ASSERT_NE(dynamic_cast<engine::Sprite*>(select()->getLockPanel()), nullptr);
  EXPECT_EQ(select()->getUnlockNumber()->getNum(), 10);
  for (engine::Node* n : select()->getStageMenu()->getChildren())
    EXPECT_FALSE(static_cast<ExMenuItem*>(n)->isEnabled());

  // Gives 3, 3, 3 and 1 stars on the four stages of level 0, exactly the 10 that level 1 asks for.
  earnStars(10);
  root->runTitleMenu();
  enter();
  EXPECT_EQ(select()->getCurrentLevel(), 1);  // the level survives close and open
  EXPECT_EQ(dynamic_cast<engine::Sprite*>(select()->getLockPanel()), nullptr);
  for (engine::Node* n : select()->getStageMenu()->getChildren())
    EXPECT_TRUE(static_cast<ExMenuItem*>(n)->isEnabled());
}

TEST_F(StageSelectTest, AtMostSixteenStageButtonsWithTheirBestRanks) {
  boot({{0, 17}, {0, 3}});
  SaveData::gameclearTest(0, 0, 3, 30);
  SaveData::gameclearTest(0, 1, 1, 10);
  enter();
  EXPECT_EQ(select()->getStageMenu()->getChildren().size(), 16u);
  EXPECT_EQ(select()->getStageList(1)->getChildren().size(), 3u);
  // Stage 1 top left, rows going down.
  EXPECT_LT(worldCentre(stageButton(0)).x, worldCentre(stageButton(3)).x);
  EXPECT_GT(worldCentre(stageButton(0)).y, worldCentre(stageButton(4)).y);
  // The badge is the button's child: a star strip for a rank, nothing for 0.
  auto badgeWidth = [&](int stage) {
    // Finds the badge by ruling out the button's own two pictures. A result of -1 means no badge
    // at all, while 0 is a badge that shows nothing.
    for (engine::Node* c : stageButton(stage)->getChildren())
      if (c != stageButton(stage)->getNormalNode() && c != stageButton(stage)->getDisabledNode())
        return c->getContentSize().width;
    return -1.0f;
  };
  EXPECT_EQ(badgeWidth(0), 120);
  EXPECT_EQ(badgeWidth(1), 120);
  EXPECT_EQ(badgeWidth(2), 0);
}

TEST_F(StageSelectTest, TapsOutsideThePanelBandGoBackToTheTitle) {
  boot({{0, 4}});
  enter();
  const engine::Rect bg = select()->getBackground()->getBoundingBox();
  struct Case { const char* what; Vec2 at; S after; };
  const Case cases[] = {
      {"above the panel", Vec2(bg.getMidX(), bg.getMaxY() + 40), S::TITLE},
      {"201 below the panel", Vec2(60, bg.getMinY() - 230), S::TITLE},
      {"beside the panel at its height", Vec2(20, bg.getMidY() + 100), S::STAGE_SELECT},
      {"within 200 below the panel", Vec2(60, bg.getMinY() - 150), S::STAGE_SELECT},
  };
  for (const Case& c : cases) {
    tapAt(c.at);
    seconds(0.3f);
    EXPECT_EQ(root->getState(), c.after) << c.what;
    if (root->getState() != S::STAGE_SELECT) enter();
  }
  // A drag from outside into the panel and back out is a swipe, not a tap.
  const Vec2 outside(bg.getMidX(), bg.getMaxY() + 40);
  // The touch ends where it began, so only the path between can tell it from a tap.
  input()->touchBegan(0, outside);
  input()->touchMoved(0, Vec2(bg.getMidX(), bg.getMidY()));
  input()->touchEnded(0, outside);
  seconds(0.3f);
  EXPECT_EQ(root->getState(), S::STAGE_SELECT);
  // While the panel still unfolds, taps are not taken.
  root->runTitleMenu();
  root->runStageSelect();
  // Two frames leave the panel still unfolding; the same point closed the screen in the first row
  // above.
  frames(2);
  tapAt(outside);
  EXPECT_EQ(root->getState(), S::STAGE_SELECT);
}

TEST_F(StageSelectTest, NewestReachableLevelIsRecordedOnce) {
  boot({{0, 4}, {10, 4}, {20, 4}, {5, 4}});
  earnStars(12);
  // Not a plain getter: it also records the level it returns, so a second call gives -1. With 12
  // stars the levels asking for 0, 10 and 5 are open, and the highest index, 3, wins although
  // level 2 before it is locked.
  EXPECT_EQ(select()->getUnlockedLevel(), 3);
  EXPECT_EQ(SaveData::getNewestLevel(), 3);
  EXPECT_EQ(savedInteger(savedOnDisk(), "newestLevel"), 3);  // announced once, across restarts too
  EXPECT_EQ(select()->getUnlockedLevel(), -1);
}

TEST_F(StageSelectTest, AnEmptyOrBrokenListLeavesAPlayableScreen) {
  boot({});
  EXPECT_FALSE(select()->resetStageList("{not json"));
  EXPECT_EQ(select()->getMaxLevel(), 0);
  enter();
  EXPECT_EQ(select()->getStageMenu(), nullptr);
  tapAt(worldCentre(fixedButton(1)));  // the arrows have nothing to turn to
  seconds(0.3f);
  EXPECT_EQ(select()->getCurrentLevel(), 0);
  EXPECT_EQ(root->getState(), S::STAGE_SELECT);
  EXPECT_EQ(select()->getUnlockedLevel(), -1);
}
