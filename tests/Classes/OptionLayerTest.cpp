/*
 * Opens the option screen from a real MainScene and checks that its controls act at once and that
 * a tap outside the unfolded panel closes it. Saved data, sound and the MainScene instance outlive
 * a test, so the fixture resets them.
 */
#include "OptionLayer.h"

#include "Extension/ExSound.h"
#include "MainScene.h"
#include "SaveData.h"
#include "ToolkitFixture.h"
#include "engine/ui/Slider.h"

namespace {
struct OptionTest : ToolkitFixture {
  MainScene* root = nullptr;
  OptionLayer* options = nullptr;
  void SetUp() override {
    ToolkitFixture::SetUp();
    SaveData::resetForTests();
    ExSound::resetForTests();
    root = MainScene::create();
    scene->addChild(root);
    dismissPrivacyPage(root);
    options = root->getOptionLayer();
    root->runOption();
    // Lets the panel finish unfolding, because taps before that are ignored.
    seconds(0.3f);
  }
  void TearDown() override {
    ToolkitFixture::TearDown();
    MainScene::resetInstanceForTests();
  }
};
}  // namespace

TEST_F(OptionTest, SlidersApplyAtOnceAndTheSwitchFlips) {
  options->getMusicSlider()->setPercent(0);
  options->onMusicSlider();
  EXPECT_EQ(SaveData::getVolumeBGM(), 0);
  EXPECT_FLOAT_EQ(ExSound::getInstance()->getBackgroundMusicVolume(), 0.0f);
  options->getEffectSlider()->setPercent(40);
  options->onEffectSlider();
  EXPECT_EQ(SaveData::getVolumeSE(), 40);
  EXPECT_FLOAT_EQ(ExSound::getInstance()->getEffectVolume(), 0.4f);
  const bool before = SaveData::isNotification();
  options->toggleNotification();
  EXPECT_NE(SaveData::isNotification(), before);
  options->toggleNotification();
  EXPECT_EQ(SaveData::isNotification(), before);
}

TEST_F(OptionTest, OutsideTapClosesButADragAcrossThePanelDoesNot) {
  ASSERT_EQ(root->getState(), MainScene::OPTION);
  // Start outside, pass over the panel's centre, end outside: stays open.
  input()->touchBegan(0, {5, 5});
  frames(1);
  // Both ends of the touch lie outside, so only this move tells the drag from a closing tap.
  input()->touchMoved(0, {540, 960});
  frames(1);
  input()->touchEnded(0, {5, 5});
  frames(1);
  EXPECT_EQ(root->getState(), MainScene::OPTION);
  tap(5, 5);
  EXPECT_EQ(root->getState(), MainScene::TITLE);
  // The state is back at once, while the panel gets time to fold before its visibility is checked.
  seconds(0.3f);
  EXPECT_FALSE(options->isVisible());
}

TEST_F(OptionTest, TapWhileUnfoldingIsIgnored) {
  // SetUp() has already unfolded the panel, so it is closed and reopened to catch it midway.
  root->runTitleMenu();
  seconds(0.3f);
  root->runOption();
  frames(2);  // still unfolding
  tap(5, 5);
  EXPECT_EQ(root->getState(), MainScene::OPTION);
}
