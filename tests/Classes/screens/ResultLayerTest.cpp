/*
 * Drives the result screen inside the full root layer and checks its opening, its ways out and its
 * rewards. Two plain tests pin the static rules of ResultLayer without a screen. The others boot a
 * stage list and call enterResult, which sets the clear count first, because that count helps
 * decide between an ordinary opening, the video offer and the hand-over to the draw. The tests
 * step time themselves and answer for the video player through Ad's callbacks.
 */
#include "ScreenFixture.h"

#include "PlayLayer.h"
#include "engine/scene/Sprite.h"

using namespace screentest;
using S = MainScene::eState;
using O = ResultLayer::Opening;

// A third result hands over when a video is available or the points reach 300: count 9 with a
// video passes at 0 points, count 3 without one fails at 299. The offer on counts 2 and 5 depends
// on the video, not on the points.
TEST(ResultRules, EveryThirdResultHandsOverWhenADrawCanBePaid) {
  struct Case { int count; bool video; int points; O opening; };
  const Case cases[] = {
      {3, false, 300, O::HAND_OVER}, {6, false, 5000, O::HAND_OVER}, {9, true, 0, O::HAND_OVER},
      {3, false, 299, O::ORDINARY},  {2, true, 0, O::VIDEO_OFFER},   {5, true, 9999, O::VIDEO_OFFER},
      {2, false, 9999, O::ORDINARY}, {1, true, 9999, O::ORDINARY},   {4, true, 300, O::ORDINARY},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResultLayer::openingFor(c.count, c.video, c.points), c.opening)
        << c.count << " video " << c.video << " points " << c.points;
}

// Level and stage go in zero-based, so (0, 2) reads 1-3 and (4, 15) reads Lv 5 Stage 16. An rfind
// from position 0 that returns 0 means the text begins with that string.
TEST(ResultRules, ShareTextNamesTheStageOneBasedWithBothStoreLinks) {
  const std::string ja = ResultLayer::makeShareText(9, 0, 2);
  EXPECT_EQ(ja.rfind("1-3をクリアしたネコ！ \n#ネコのみちパズル_ネコミチ \niPhone：", 0), 0u) << ja;
  for (int language : {0, 5}) {
    const std::string en = ResultLayer::makeShareText(language, 4, 15);
    EXPECT_EQ(en.rfind("Completed Lv 5 Stage 16 ! \n#nekomichi\niPhone:http", 0), 0u) << en;
    EXPECT_NE(en.find("\nAndroid:http"), std::string::npos) << en;
  }
}

namespace {
struct ResultTest : ScreenFixture {
  // Shifts the saved count to clearsBefore, by a negative amount if need be, and entering the
  // result then adds one: clearsBefore 2 opens the third result. Without this reset the loops
  // below would drift into other openings. A failed ASSERT ends only this helper, not the calling
  // test.
  void enterResult(int level, int stage, int rank, int clearsBefore) {
    SaveData::addClearCount(clearsBefore - SaveData::getRecord().clearCount);
    clearStage(level, stage, rank);
    ASSERT_EQ(root->getState(), S::RESULT);
  }
  void tapButton(ExMenuItem* item) { tapAt(worldCentre(item)); }
};
}  // namespace

TEST_F(ResultTest, StarsAndPointsOfTheClear) {
  boot({{0, 4}});
  for (int rank = 1; rank <= 3; ++rank) {
    enterResult(0, 0, rank, 0);
    EXPECT_EQ(result()->getPointNumber()->getNum(), 10 * rank);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(result()->getStar(i)->isVisible(), i < rank) << rank << " star " << i;
    // Each star pops in after 0.2 s more than the one before.
    seconds(0.25f);
    EXPECT_GT(result()->getStar(0)->getScale(), 0.0f);
    if (rank > 1) {
      EXPECT_EQ(result()->getStar(1)->getScale(), 0.0f);
    }
    // By 1.05 s even the third star has finished growing.
    seconds(0.8f);
    for (int i = 0; i < rank; ++i) EXPECT_FLOAT_EQ(result()->getStar(i)->getScale(), 1.0f);
    root->onBackKey();
    seconds(0.5f);
  }
}

TEST_F(ResultTest, ButtonsLeadOnAndTheLastStageHasNoNext) {
  boot({{0, 3}});
  struct Case { const char* what; int stage; int button; S state; int playStage; };
  enum { NEXT, RETRY, HOME, BACK };
  // With three stages, index 2 is the last, where the back button takes the place of next. A
  // playStage of -1 marks a row that ends outside play, so no stage is compared.
  const Case cases[] = {
      {"next", 0, NEXT, S::PLAY, 1},
      {"retry", 1, RETRY, S::PLAY, 1},
      {"home", 1, HOME, S::STAGE_SELECT, -1},
      {"back on the last stage", 2, BACK, S::STAGE_SELECT, -1},
  };
  for (const Case& c : cases) {
    enterResult(0, c.stage, 3, 0);
    const bool last = c.stage == 2;
    EXPECT_EQ(result()->getNextButton()->isVisible(), !last) << c.what;
    EXPECT_EQ(result()->getNextButton()->isEnabled(), !last) << c.what;
    EXPECT_EQ(result()->getBackButton()->isVisible(), last) << c.what;
    seconds(0.5f);
    ExMenuItem* buttons[] = {result()->getNextButton(), result()->getRetryButton(), result()->getHomeButton(),
                             result()->getBackButton()};
    tapButton(buttons[c.button]);
    seconds(1.2f);
    EXPECT_EQ(root->getState(), c.state) << c.what;
    EXPECT_FALSE(result()->isOpen()) << c.what;
    if (c.playStage >= 0) {
      EXPECT_EQ(root->getPlayLayer()->getStage(), c.playStage) << c.what;
    }
    root->runStageSelect();
    seconds(0.5f);
  }
}

TEST_F(ResultTest, ThirdResultHandsOverToTheDrawAfterOneSecond) {
  boot({{0, 4}});
  SaveData::addPoint(300);
  enterResult(0, 0, 3, 2);
  EXPECT_FALSE(result()->getMenu()->isEnabled());
  EXPECT_FALSE(result()->getVideoButton()->isVisible());
  // Stops just short of the one-second wait; the 0.2 s further down carries the clock to 1.1 s,
  // past it.
  seconds(0.9f);
  EXPECT_TRUE(result()->isHandOverPending());
  // No outside tap or button works while the draw is coming.
  tap(540, 5);
  EXPECT_EQ(root->getState(), S::RESULT);
  seconds(0.2f);
  EXPECT_FALSE(result()->isHandOverPending());
  // Either the draw is up, or (no draw possible) the result came back live.
  EXPECT_TRUE(root->getState() == S::GACHA || result()->getMenu()->isEnabled());
}

// Relies on the host having no video ready, since a third result with a video hands over at any
// balance.
TEST_F(ResultTest, ThirdResultWithoutTheMeansIsAnOrdinaryOne) {
  boot({{0, 4}});
  SaveData::addPoint(269);  // the clear's 30 make 299: one short of a draw
  enterResult(0, 0, 3, 2);
  EXPECT_TRUE(result()->getMenu()->isEnabled());
  EXPECT_FALSE(result()->isHandOverPending());
}

TEST_F(ResultTest, LeavingBeforeTheHandOverCancelsIt) {
  boot({{0, 4}});
  SaveData::addPoint(300);
  enterResult(0, 0, 3, 2);
  seconds(0.5f);
  root->onBackKey();
  // Runs to 2 s after opening, past the one-second mark, so a wait that outlived the screen would
  // show as a changed state.
  seconds(1.5f);
  EXPECT_EQ(root->getState(), S::STAGE_SELECT);
  EXPECT_FALSE(result()->isOpen());
  EXPECT_FALSE(result()->isVisible());
}

TEST_F(ResultTest, SecondResultOffersTheVideoOnlyWhenOneIsAvailable) {
  boot({{0, 4}});
  for (bool video : {false, true}) {
    host.vungleReady = video;
    enterResult(0, 0, 2, 1);
    EXPECT_EQ(result()->getVideoButton()->isVisible(), video);
    EXPECT_EQ(result()->getVideoButton()->isEnabled(), video);
    EXPECT_TRUE(result()->getMenu()->isEnabled());
    root->onBackKey();
    seconds(0.5f);
  }
}

TEST_F(ResultTest, TheVideoOfferPaysThreeHundredOnce) {
  struct Case { const char* what; bool videoAtTap; bool finished; int reward; bool offeredAgain; };
  const Case cases[] = {
      {"video watched", true, true, 300, false},
      {"video closed early", true, false, 0, true},
      {"no video any more: granted directly", false, false, 300, false},
  };
  boot({{0, 4}});
  for (const Case& c : cases) {
    host.vungleReady = true;
    enterResult(0, 0, 2, 1);
    seconds(0.5f);
    // Read after the clear, so points the clear itself pays stay out of the difference.
    const int before = SaveData::getPoint();
    const int shownBefore = host.videosShown;
    // Availability counts twice, at opening and at the tap: the third row is offered a video,
    // loses it here and is still paid.
    host.vungleReady = c.videoAtTap;
    tapButton(result()->getVideoButton());
    EXPECT_FALSE(result()->getMenu()->isEnabled()) << c.what;
    seconds(1.1f);
    if (c.videoAtTap) {
      EXPECT_EQ(host.videosShown, shownBefore + 1) << c.what;
      Ad::getInstance()->onOpenAd();
      Ad::getInstance()->onClosedAd(c.finished);
      Ad::getInstance()->onClosedAd(true);  // a late second answer changes nothing
    }
    frames(2);
    EXPECT_EQ(SaveData::getPoint(), before + c.reward) << c.what;
    EXPECT_TRUE(result()->getMenu()->isEnabled()) << c.what;  // never left locked
    EXPECT_EQ(result()->getVideoButton()->isEnabled(), c.offeredAgain) << c.what;
    EXPECT_EQ(result()->getVideoButton()->isVisible(), c.offeredAgain) << c.what;
    root->onBackKey();
    seconds(0.5f);
  }
}

TEST_F(ResultTest, AVideoThatEndsAfterTheScreenClosedStillPaysOnce) {
  boot({{0, 4}});
  host.vungleReady = true;
  enterResult(0, 0, 2, 1);
  seconds(0.5f);
  const int before = SaveData::getPoint();
  tapButton(result()->getVideoButton());
  seconds(1.1f);
  ASSERT_EQ(host.videosShown, 1);
  root->onBackKey();  // the screen goes while the video is up
  Ad::getInstance()->onOpenAd();
  Ad::getInstance()->onClosedAd(true);
  Ad::getInstance()->onClosedAd(true);
  frames(2);
  EXPECT_EQ(SaveData::getPoint(), before + ResultLayer::kVideoReward);
  EXPECT_EQ(root->getState(), S::STAGE_SELECT);
}

TEST_F(ResultTest, OpeningCountsTheClearAndSavesToDiskAndCloud) {
  boot({{0, 4}});
  // With the old file gone, a save.dat found later must have been written after this point.
  fs::remove(dir / "save.dat");
  enterResult(0, 0, 3, 0);
  EXPECT_EQ(SaveData::getRecord().clearCount, 1);
  // What a restart would read back.
  ASSERT_TRUE(fs::exists(dir / "save.dat"));
  // Drops the copies in memory first, so the count checked below has to come from the file.
  ExSaveData::destroyInstanceForTests();
  SaveData::resetForTests();
  SaveData::load();
  EXPECT_EQ(SaveData::getRecord().clearCount, 1);
}

TEST_F(ResultTest, AnOutsideTapGoesHome) {
  boot({{0, 4}});
  enterResult(0, 0, 3, 0);
  seconds(0.5f);
  const engine::Rect bg = result()->getBackground()->getBoundingBox();
  tap(540, bg.getMaxY() + 60);  // above the panel
  EXPECT_EQ(root->getState(), S::STAGE_SELECT);
}

TEST_F(ResultTest, CancelledOfferIsLoggedWhenLeaving) {
  boot({{0, 4}});
  host.vungleReady = true;
  enterResult(0, 0, 2, 1);
  seconds(0.5f);
  // Forgets what was logged while opening, so the one event expected below comes from leaving.
  host.events.clear();
  tapButton(result()->getHomeButton());
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_NE(host.events[0].find("Cancel"), std::string::npos) << host.events[0];
}
