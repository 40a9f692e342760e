#include "MainScene.h"

#include "AlertLayer.h"
#include "AppDelegate.h"
#include "PlayLayer.h"
#include "ResultLayer.h"
#include "RootFixture.h"
#include "SaveData.h"
#include "ShopLayer.h"
#include "StageSelectLayer.h"
#include "ToolkitFixture.h"
#include "engine/base/GLView.h"

using S = MainScene::eState;

namespace {
struct MainSceneTest : RootFixture {
  void back() { pressBack(); }
};
}  // namespace

TEST_F(MainSceneTest, StartsOnTheTitleAndGuardsRefuseRepeatedEntry) {
  EXPECT_EQ(MainScene::getInstance(), root);
  EXPECT_EQ(root->getState(), S::TITLE);
  root->runTitleMenu();  // already there: nothing
  EXPECT_EQ(root->getState(), S::TITLE);
  root->runResult(true, 100, 3, 0, 0);  // only from PLAY
  root->retry("stage/a.dat", 0, 0);     // only from PLAY or RESULT
  EXPECT_EQ(root->getState(), S::TITLE);
  root->runStageSelect();
  EXPECT_EQ(root->getState(), S::STAGE_SELECT);
  EXPECT_TRUE(root->getStageSelectLayer()->isOpen());
}

TEST_F(MainSceneTest, RoadOfAStage) {
  root->runStageSelect();
  root->runStagePlay("stage/s.dat", 1, 2);
  EXPECT_EQ(root->getState(), S::PLAY);
  EXPECT_EQ(root->getPlayLayer()->getLevel(), 1);
  EXPECT_FALSE(root->getStageSelectLayer()->isOpen());
  root->runResult(true, 120, 3, 1, 2);
  EXPECT_EQ(root->getState(), S::RESULT);
  root->runResult(true, 120, 3, 1, 2);  // a second call shows it once
  EXPECT_TRUE(root->getResultLayer()->isOpen());
  root->retry("stage/s.dat", 1, 2);
  EXPECT_EQ(root->getState(), S::PLAY);
  EXPECT_FALSE(root->getResultLayer()->isOpen());
  seconds(1.1f);
  EXPECT_TRUE(root->getPlayLayer()->isOpen());  // reopened after the curtain
}

TEST_F(MainSceneTest, BackKeyByState) {
  struct Case { void (*enter)(MainScene*); S before; S after; };
  const Case cases[] = {
      {[](MainScene* m) { m->runStageSelect(); }, S::STAGE_SELECT, S::TITLE},
      {[](MainScene* m) { m->runOption(); }, S::OPTION, S::TITLE},
      {[](MainScene* m) { m->runShop(); }, S::SHOP, S::TITLE},
      {[](MainScene* m) { m->runTutorial(); }, S::TUTORIAL, S::TITLE},
      {[](MainScene* m) { m->runReview(); }, S::REVIEW, S::REVIEW},
      {[](MainScene* m) { m->runStagePlay("x", 0, 0); m->setState(MainScene::HINT); }, S::HINT, S::HINT},
  };
  for (const auto& c : cases) {
    c.enter(root);
    ASSERT_EQ(root->getState(), c.before);
    back();
    frames(20);
    EXPECT_EQ(root->getState(), c.after) << MainScene::stateName(c.before);
    root->setState(S::TITLE);
  }
  // From play the back key leaves for stage select after the 0.2 s step.
  root->runStagePlay("x", 0, 0);
  back();
  EXPECT_EQ(root->getState(), S::PLAY);
  seconds(0.3f);
  EXPECT_EQ(root->getState(), S::STAGE_SELECT);
  // On the title it ends the app.
  root->runTitleMenu();
  back();
  EXPECT_TRUE(engine::Director::getInstance()->isEnded());
}

TEST_F(MainSceneTest, ShopKnowsWhetherItCameFromStageSelect) {
  root->runShop();
  EXPECT_FALSE(root->getShopLayer()->isFromStageSelect());
  root->runStageSelect();
  root->runShop();
  EXPECT_TRUE(root->getShopLayer()->isFromStageSelect());
}

TEST_F(MainSceneTest, GachaWithNoPossibleDrawGoesBackToTheResult) {
  root->runStagePlay("x", 0, 0);
  root->runResult(true, 10, 1, 0, 0);
  root->getResultLayer()->close();
  root->runGacha();
  EXPECT_EQ(root->getState(), S::RESULT);
  EXPECT_TRUE(root->getResultLayer()->isOpen());
}

TEST(ResolutionPolicy, FixedWidthOnlyAboveTwoThirds) {
  struct Case { float w, h; bool fixedWidth; float visW, visH; };
  const Case cases[] = {
      {1080, 1620, false, 1080, 1620},   // exactly 1.5
      {1000, 1500.1f, true, 1080, 1621},   // the visible height rounds up to whole units
      {1080, 1920, true, 1080, 1920},    // 9:16
      {1536, 2048, false, 1215, 1620},   // 3:4 tablet
      {1080, 2340, true, 1080, 2340},    // 9:19.5
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AppDelegate::usesFixedWidth(c.w, c.h), c.fixedWidth) << c.w << "x" << c.h;
    auto* view = engine::GLView::createWithRect("t", engine::Rect(0, 0, c.w, c.h));
    view->setDesignResolutionSize(1080, 1620, c.fixedWidth ? engine::ResolutionPolicy::FIXED_WIDTH
                                                           : engine::ResolutionPolicy::FIXED_HEIGHT);
    EXPECT_NEAR(view->getVisibleSize().width, c.visW, 0.5f);
    EXPECT_NEAR(view->getVisibleSize().height, c.visH, 0.5f);
  }
  engine::AutoreleasePool::getInstance()->clear();  // no frame loop here to drain it
}

TEST(AtlasTable, LanguageRows) {
  EXPECT_STREQ(AppDelegate::atlasesForLanguage(5)[0], "texture/tp_sp_main.dat");
  EXPECT_STREQ(AppDelegate::atlasesForLanguage(9)[0], "texture/tp_main.dat");
  for (int code : {0, 2, 1, 17}) EXPECT_STREQ(AppDelegate::atlasesForLanguage(code)[6], "texture/tp_en_other.dat");
}

TEST_F(MainSceneTest, LateStepsOfAnEarlierScreenDoNotFire) {
  // Retry, then leave for stage select before the board reopens.
  root->runStageSelect();
  root->runStagePlay("x", 0, 0);
  root->retry("x", 0, 0);
  seconds(0.3f);
  root->runStageSelect();
  seconds(1.5f);
  EXPECT_EQ(root->getState(), S::STAGE_SELECT);
  EXPECT_FALSE(root->getPlayLayer()->isOpen());

  // Back pressed twice while leaving play: one entry step, one stage select.
  root->runStagePlay("y", 0, 1);
  root->runStageSelect();
  frames(3);
  root->runStageSelect();
  root->runTitleMenu();  // and away again: the late entry step must not open stage select
  seconds(0.5f);
  EXPECT_EQ(root->getState(), S::TITLE);
  EXPECT_FALSE(root->getStageSelectLayer()->isOpen());

  // A late hand-back from the capsule draw over another screen.
  root->runStageSelect();
  seconds(0.3f);
  root->endGacha();
  EXPECT_EQ(root->getState(), S::STAGE_SELECT);
  EXPECT_FALSE(root->getResultLayer()->isOpen());
}
