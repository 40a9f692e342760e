// The focus ring over menus and dialogs: where it starts, how the keys move
// it, that a press is a tap on the focused button, and that only the screen
// on top is reachable.
#include "KeyboardFocus.h"
#include "OptionLayer.h"
#include "QuitLayer.h"

#include <SDL.h>

#include "ScreenFixture.h"
#include "Extension/ExSound.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/GameController.h"
#include "engine/ui/Slider.h"

using namespace screentest;
using S = MainScene::eState;
using K = engine::EventKeyboard::KeyCode;

namespace {
struct KeyboardFocusTest : ScreenFixture {
  KeyboardFocus* focus() const { return root->getKeyboardFocus(); }
  void key(K k) {
    engine::EventDispatcher* ed = engine::Director::getInstance()->getEventDispatcher();
    ed->keyPressed(k);
    ed->keyReleased(k);
    frames(1);
  }
  ExMenuItem* stageButton(int stage) const {
    for (engine::Node* n : select()->getStageMenu()->getChildren())
      if (n->getTag() == stage) return static_cast<ExMenuItem*>(n);
    return nullptr;
  }
  void enterStageSelect() {
    root->runStageSelect();
    seconds(0.5f);
    ASSERT_EQ(root->getState(), S::STAGE_SELECT);
  }
};
}  // namespace

TEST_F(KeyboardFocusTest, TheRingStartsOnTheFirstStageNotClearedAndTheArrowsMoveIt) {
  boot({{0, 8}});
  SaveData::gameclearTest(0, 0, 3, 30);
  SaveData::gameclearTest(0, 1, 2, 20);
  enterStageSelect();
  EXPECT_FALSE(focus()->isShown());
  key(K::KEY_DOWN_ARROW);  // the first key only shows where the focus is
  ASSERT_TRUE(focus()->isShown());
  EXPECT_EQ(focus()->getFocused(), stageButton(2));
  struct Step { K key; int stage; };
  const Step steps[] = {{K::KEY_RIGHT_ARROW, 3}, {K::KEY_DOWN_ARROW, 7}, {K::KEY_LEFT_ARROW, 6},
                        {K::KEY_UP_ARROW, 2},    {K::KEY_TAB, 3}};
  for (const Step& s : steps) {
    key(s.key);
    EXPECT_EQ(focus()->getFocused(), stageButton(s.stage)) << "after key " << int(s.key);
  }
  // Reading order: the stage buttons come before the back button below them.
  const std::vector<engine::Node*> all = focus()->candidates();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front()->getTag(), 0);
}

TEST_F(KeyboardFocusTest, EnterPressesTheFocusedButtonAsATapWould) {
  boot({{0, 8}});
  root->runTitleMenu();
  seconds(0.5f);
  ASSERT_EQ(root->getState(), S::TITLE);
  key(K::KEY_ENTER);  // on the title's main action: straight through
  seconds(0.5f);
  EXPECT_EQ(root->getState(), S::STAGE_SELECT);
}

TEST_F(KeyboardFocusTest, OnlyTheDialogOnTopIsReachable) {
  boot({{0, 8}, {10, 8}});
  earnStars(12);
  root->runTitleMenu();
  seconds(0.3f);
  root->runStageSelect();
  seconds(0.5f);
  ASSERT_EQ(root->getState(), S::ALERT);
  const std::vector<engine::Node*> all = focus()->candidates();
  ASSERT_FALSE(all.empty());
  for (engine::Node* item : all) {
    bool inAlert = false;
    for (engine::Node* n = item; n; n = n->getParent()) inAlert = inAlert || n == alert();
    EXPECT_TRUE(inAlert) << "a button under the notice is reachable";
  }
  key(K::KEY_TAB);
  EXPECT_EQ(focus()->getFocused(), alert()->getCloseButton());
}

TEST_F(KeyboardFocusTest, ATouchHidesTheRing) {
  boot({{0, 8}});
  enterStageSelect();
  key(K::KEY_TAB);
  ASSERT_TRUE(focus()->isShown());
  tap(10, 10);
  EXPECT_FALSE(focus()->isShown());
  EXPECT_EQ(focus()->getFocused(), nullptr);
}

TEST_F(KeyboardFocusTest, PageKeysTurnTheLevels) {
  boot({{0, 8}, {0, 8}, {0, 8}});
  enterStageSelect();
  const struct { K key; int level; } steps[] = {
      {K::KEY_PG_DOWN, 1}, {K::KEY_E, 2}, {K::KEY_E, 0}, {K::KEY_Q, 2}, {K::KEY_PG_UP, 1}};
  for (const auto& s : steps) {
    key(s.key);
    seconds(0.5f);
    EXPECT_EQ(select()->getCurrentLevel(), s.level) << "after key " << int(s.key);
  }
}

// A desktop asks before the back key on the title closes the game.
TEST_F(KeyboardFocusTest, TheBackKeyOnTheTitleAsksFirstOnADesktop) {
  struct AskingHost : RecordingHost {
    bool confirmsQuit() const override { return true; }
  } asking;
  platform::setHost(&asking);
  boot({{0, 8}});
  root->runTitleMenu();
  seconds(0.5f);
  root->onBackKey();
  seconds(0.5f);
  ASSERT_TRUE(root->getQuitLayer()->isOpen());
  EXPECT_FALSE(engine::Director::getInstance()->isEnded());
  root->onBackKey();  // the back key again: keep playing
  seconds(0.5f);
  EXPECT_FALSE(root->getQuitLayer()->isOpen());
  EXPECT_FALSE(engine::Director::getInstance()->isEnded());
  root->onBackKey();
  seconds(0.5f);
  key(K::KEY_DOWN_ARROW);  // shows the focus on "keep playing"
  EXPECT_EQ(focus()->getFocused(), root->getQuitLayer()->getStayButton());
  key(K::KEY_DOWN_ARROW);
  EXPECT_EQ(focus()->getFocused(), root->getQuitLayer()->getQuitButton());
  key(K::KEY_ENTER);
  EXPECT_TRUE(engine::Director::getInstance()->isEnded());
  platform::setHost(&host);
}

// A phone, and every headless run, leave at once.
TEST_F(KeyboardFocusTest, TheBackKeyOnTheTitleLeavesAtOnceElsewhere) {
  boot({{0, 8}});
  root->runTitleMenu();
  seconds(0.5f);
  root->onBackKey();
  EXPECT_TRUE(engine::Director::getInstance()->isEnded());
  EXPECT_FALSE(root->getQuitLayer()->isOpen());
}

// The options by keys: the ring starts on the music slider (the first in
// reading order); left and right move a focused slider to the next tenth
// that way, no further than its ends, and the save and the sound's live
// volume follow exactly as for a drag; up and down go on to the other
// slider and the buttons; a press on a slider changes nothing.
TEST_F(KeyboardFocusTest, TheArrowsStepTheOptionSlidersAsADragWould) {
  boot({{0, 8}});
  root->runOption();
  seconds(0.5f);
  ASSERT_EQ(root->getState(), S::OPTION);
  OptionLayer* o = root->getOptionLayer();
  o->getMusicSlider()->setPercent(53);  // between two tenths
  o->getEffectSlider()->setPercent(50);
  o->onMusicSlider();
  o->onEffectSlider();
  key(K::KEY_DOWN_ARROW);  // shows the ring
  ASSERT_EQ(focus()->getFocused(), o->getMusicSlider());
  struct Step {
    K key;
    int music, effect;
  };
  const Step steps[] = {{K::KEY_RIGHT_ARROW, 60, 50}, {K::KEY_RIGHT_ARROW, 70, 50}, {K::KEY_LEFT_ARROW, 60, 50},
                        {K::KEY_ENTER, 60, 50},       {K::KEY_DOWN_ARROW, 60, 50}, {K::KEY_LEFT_ARROW, 60, 40},
                        {K::KEY_LEFT_ARROW, 60, 30},  {K::KEY_LEFT_ARROW, 60, 20}, {K::KEY_LEFT_ARROW, 60, 10},
                        {K::KEY_LEFT_ARROW, 60, 0},   {K::KEY_LEFT_ARROW, 60, 0},  {K::KEY_UP_ARROW, 60, 0},
                        {K::KEY_RIGHT_ARROW, 70, 0},  {K::KEY_RIGHT_ARROW, 80, 0}, {K::KEY_RIGHT_ARROW, 90, 0},
                        {K::KEY_RIGHT_ARROW, 100, 0}, {K::KEY_RIGHT_ARROW, 100, 0}};
  for (const Step& s : steps) {
    key(s.key);
    SCOPED_TRACE(int(s.key));
    EXPECT_EQ(o->getMusicSlider()->getPercent(), s.music);
    EXPECT_EQ(o->getEffectSlider()->getPercent(), s.effect);
    EXPECT_EQ(SaveData::getVolumeBGM(), s.music);
    EXPECT_EQ(SaveData::getVolumeSE(), s.effect);
    EXPECT_FLOAT_EQ(ExSound::getInstance()->getBackgroundMusicVolume(), float(s.music) / 100);
    EXPECT_FLOAT_EQ(ExSound::getInstance()->getEffectVolume(), float(s.effect) / 100);
  }
  EXPECT_EQ(root->getState(), S::OPTION);
  // Below the sliders: the notification's arrows, then back to the title.
  key(K::KEY_DOWN_ARROW);
  key(K::KEY_DOWN_ARROW);
  key(K::KEY_DOWN_ARROW);
  key(K::KEY_ENTER);
  seconds(0.5f);
  EXPECT_EQ(root->getState(), S::TITLE);
  // A closed panel's sliders are out of reach.
  for (engine::Node* n : focus()->candidates()) EXPECT_TRUE(dynamic_cast<engine::ui::Slider*>(n) == nullptr);
}

// A press the keys make is a tap, but the player did not point: the ring
// stays up on the next screen. A mouse move takes it away; the next key
// brings it back on the focused screen's main action.
TEST_F(KeyboardFocusTest, AMouseMoveHidesTheRingButTheKeysOwnPressDoesNot) {
  boot({{0, 8}});
  root->runTitleMenu();
  seconds(0.5f);
  key(K::KEY_DOWN_ARROW);  // shows the ring on PLAY
  ASSERT_TRUE(focus()->isShown());
  key(K::KEY_ENTER);
  seconds(0.5f);
  ASSERT_EQ(root->getState(), S::STAGE_SELECT);
  EXPECT_TRUE(focus()->isShown());
  EXPECT_EQ(focus()->getFocused(), stageButton(0));
  engine::Director::getInstance()->getEventDispatcher()->pointerMoved();
  frames(1);
  EXPECT_FALSE(focus()->isShown());
  key(K::KEY_RIGHT_ARROW);
  EXPECT_TRUE(focus()->isShown());
  EXPECT_EQ(focus()->getFocused(), stageButton(0));
}

// A controller has no pointer: its first button of any kind shows the ring
// (a key on the keyboard that means nothing here leaves it hidden), and a
// button that does something still does it.
TEST_F(KeyboardFocusTest, AControllersFirstButtonShowsTheRing) {
  boot({{0, 8}, {0, 8}});
  enterStageSelect();
  engine::EventDispatcher* ed = engine::Director::getInstance()->getEventDispatcher();
  ed->keyPressed(K::KEY_H);  // the keyboard's H: nothing on a menu
  frames(1);
  EXPECT_FALSE(focus()->isShown());
  engine::ControllerKeys pad;
  pad.button(*ed, SDL_CONTROLLER_BUTTON_Y, true);
  pad.button(*ed, SDL_CONTROLLER_BUTTON_Y, false);
  frames(1);
  EXPECT_TRUE(focus()->isShown());
  EXPECT_EQ(focus()->getFocused(), stageButton(0));
  focus()->hideRing();
  pad.button(*ed, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);  // the next level, and the ring
  pad.button(*ed, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
  seconds(0.5f);
  EXPECT_EQ(select()->getCurrentLevel(), 1);
  EXPECT_TRUE(focus()->isShown());
}
