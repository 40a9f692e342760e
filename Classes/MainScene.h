// The game's one root layer. Created once at start-up, it owns every screen
// as a child layer (screens are reset, opened, closed and hidden, never
// re-created), keeps the current screen in a state machine whose table (in
// MainScene.cpp) says, per state, the screen analytics hears, the tune, the
// screens a switch there closes and what the back key does; one run
// operation per screen does the rest. Screens move the game on through
// MainScene::getInstance().
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "Catalog.h"
#include "PlayLayer.h"
#include "puzzle/Daily.h"
#include "engine/input/Event.h"
#include "engine/scene/Layer.h"

namespace engine {
class Label;
class LayerColor;
class Node;
class Sprite;
}  // namespace engine

class AlertLayer;
class EditorLayer;
class MyStagesLayer;
class ExMenu;
class ExNumber;
class GachaLayer;
class KeyboardFocus;
class Kitten;
class OptionLayer;
class PlayLayer;
class QuitLayer;
class Player;
class ResultLayer;
class ReviewLayer;
class ShopLayer;
class StageSelectLayer;
class TutorialLayer;

class MainScene : public engine::Layer {
 public:
  enum eState : int {
    TITLE = 0,
    STAGE_SELECT = 1,
    OPTION = 2,
    SHOP = 3,
    PLAY = 4,
    RESULT = 5,
    HINT = 6,
    TUTORIAL = 7,
    ALERT = 8,
    REVIEW = 9,
    GACHA = 10,
    MY_STAGES = 11,  // the player's own stages
    EDITOR = 12,     // the stage editor
    CODE = 13,       // the code field over the list
    DAILY = 14,      // today's stage being made
  };
  static constexpr int kStateCount = DAILY + 1;
  static const char* stateName(eState s);
  // Accepts the names above ("TITLE", ...); false when unknown.
  static bool stateFromName(const std::string& name, eState& out);

  static MainScene* create();
  static MainScene* getInstance();
  ~MainScene() override;
  bool init() override;

  virtual PlayLayer* getPlayLayer() const { return playLayer_; }
  virtual StageSelectLayer* getStageSelectLayer() const { return stageSelectLayer_; }
  virtual OptionLayer* getOptionLayer() const { return optionLayer_; }
  virtual ShopLayer* getShopLayer() const { return shopLayer_; }
  virtual ResultLayer* getResultLayer() const { return resultLayer_; }
  virtual AlertLayer* getAlertLayer() const { return alertLayer_; }
  virtual ReviewLayer* getReviewLayer() const { return reviewLayer_; }
  virtual TutorialLayer* getTutorialLayer() const { return tutorialLayer_; }
  virtual GachaLayer* getGachaLayer() const { return gachaLayer_; }
  QuitLayer* getQuitLayer() const { return quitLayer_; }
  MyStagesLayer* getMyStagesLayer() const { return myStagesLayer_; }
  EditorLayer* getEditorLayer() const { return editorLayer_; }
  const Catalog& getCatalog() const { return catalog_; }
  virtual eState getState() const { return state_; }
  virtual void setState(eState s) { state_ = s; }
  virtual int getShowUnlockLevel() const { return showUnlockLevel_; }
  virtual void setShowUnlockLevel(int level) { showUnlockLevel_ = level; }

  // Screen operations; each is ignored in the state it leads to.
  void runTitleMenu();
  void runStageSelect();
  void runOption();
  void runShop();
  void runStagePlay(const std::string& file, int level, int stage);
  void retry(const std::string& file, int level, int stage);
  void runResult(bool cleared, int points, int rank, int level, int stage);
  void runTutorial();
  void runReview();
  void runGacha();
  void endGacha();
  // The player's stages, on the page of `showId` when given.
  void runMyStages(const std::string& showId = "");
  // The editor on the player's stage `id` ("" = a new one).
  void runEditor(const std::string& id);
  // The code field over the list.
  void runCodeEntry();
  // Today's stage (UTC): made on a worker the first time, then played.
  void runDaily();
  // A stage from outside the stage list on the play screen.
  void runFreeStage(const puzzle::StageData& stage, PlayLayer::ePlayOrigin origin, const std::string& title);
  // Home from the play screen or the result: where the stage was chosen.
  void leavePlay();
  // Plays the stage of `code`; a bad code says why on the title instead.
  bool playCode(const std::string& code);
  // What the title says under its buttons for a moment ("" while nothing).
  const std::string& getTitleNotice() const { return titleNoticeText_; }

  // The day the daily stage is made for: today in UTC, or the day given
  // with setToday (tests and scripts, "YYYY-MM-DD"; false for a bad date).
  static bool setToday(const std::string& date);
  static puzzle::CivilDate today();
  // A code to play as soon as the title is up (--play-code).
  static void setStartCode(const std::string& code);
  // Frames a headless run waits before it joins the daily worker, so a
  // script sees the stage at the same frame on every machine.
  static constexpr int kDailyJoinFrames = 30;

  // Header bar and title menu.
  void showInfo(float delay, bool showCats);
  void hideInfo();
  void updateInfo();
  void showMenu(float delay);
  void hideMenu();
  void runLifeEffect(const engine::Vec2& worldPosition);
  // Theme background.
  void resetTextureSet(bool animated);
  // Title cat.
  void showCat();
  void hideCat();
  // Draws the share picture of the current board into the active target.
  void visitPlayLayer();

  // The back key (Escape on the desktop).
  void onBackKey();
  // Every key press: the play screen, the focus ring, the back key.
  void onKey(engine::EventKeyboard::KeyCode code);
  KeyboardFocus* getKeyboardFocus() const { return keyboardFocus_; }

  engine::Node* getHeader() const { return header_; }
  ExMenu* getTitleMenu() const { return titleMenu_; }
  engine::Sprite* getTitleBox() const { return titleBox_; }
  engine::Node* getTitleBackground() const { return titleBackground_; }
  const std::string& getTextureSetFile() const { return textureSetFile_; }
  ExNumber* getPointNumber() const { return pointNumberA_; }
  ExNumber* getStarNumber() const { return starNumberA_; }
  int getBarCount() const { return barCount_; }
  int getBandCount() const { return bandCount_; }
  // Test hook: forget the process-wide instance (the scene graph owns it).
  static void resetInstanceForTests();

 protected:
  MainScene() = default;

 private:
  void buildHeader();
  void buildTitleMenu();
  void buildBackground(int textureSet);
  void boxOutOfTheWay();
  void boxDown();
  void stageSelectEntryStep();
  void onRunStagePlay(const std::string& file, int level, int stage);
  void onFreeClear(int rank, int steps);
  void pollDaily();
  void showTitleNotice(const std::string& text);
  void updateStreak();
  // The common part of every screen switch, from the state table.
  void switchTo(eState to);
  // Runs `step` after `delay` seconds on this layer, only if the screen is
  // still the one that armed it.
  void runIfStillCurrent(float delay, const std::function<void()>& step);

  PlayLayer* playLayer_ = nullptr;
  StageSelectLayer* stageSelectLayer_ = nullptr;
  OptionLayer* optionLayer_ = nullptr;
  ShopLayer* shopLayer_ = nullptr;
  ResultLayer* resultLayer_ = nullptr;
  AlertLayer* alertLayer_ = nullptr;
  ReviewLayer* reviewLayer_ = nullptr;
  TutorialLayer* tutorialLayer_ = nullptr;
  GachaLayer* gachaLayer_ = nullptr;
  QuitLayer* quitLayer_ = nullptr;
  MyStagesLayer* myStagesLayer_ = nullptr;
  EditorLayer* editorLayer_ = nullptr;
  eState state_ = TITLE;
  // Read before any screen is built; every screen gets it at creation.
  Catalog catalog_;
  engine::Node* titleBackground_ = nullptr;
  engine::Sprite* titleBox_ = nullptr;
  ExMenu* titleMenu_ = nullptr;
  engine::Node* header_ = nullptr;
  engine::LayerColor* flashLayer_ = nullptr;
  ExNumber* pointNumberB_ = nullptr;
  ExNumber* pointNumberA_ = nullptr;
  ExNumber* starNumberB_ = nullptr;
  ExNumber* starNumberA_ = nullptr;
  engine::Node* catPanel_ = nullptr;
  std::vector<Kitten*> kittens_;  // not retained: the cat panel owns them
  Player* titleCat_ = nullptr;
  KeyboardFocus* keyboardFocus_ = nullptr;
  std::string textureSetFile_;
  int showUnlockLevel_ = -1;
  // Bumped by every screen switch; a delayed step armed by one switch runs
  // only if no other switch happened since (late steps stay harmless).
  unsigned screenEpoch_ = 0;
  bool stageSelectPending_ = false;
  int barCount_ = 0;
  int bandCount_ = 0;
  // Free stages: what the last clear earned, and where to come back to.
  int freeRank_ = 0, freeSteps_ = 0, freePoints_ = 0;
  std::string lastUserStage_;
  // The daily stage: the worker making it, the day it is for, the stage
  // once made (kept for the rest of the run), and the wait so far.
  std::future<puzzle::StageData> dailyWorker_;
  puzzle::CivilDate dailyDate_;
  puzzle::CivilDate dailyMadeFor_{0, 0, 0};
  puzzle::StageData dailyStage_;
  int dailyWaitFrames_ = 0;
  engine::Node* dailyNotice_ = nullptr;  // the card and its words
  engine::Label* dailyLabel_ = nullptr;
  engine::Label* streakLabel_ = nullptr;
  engine::Node* titleNotice_ = nullptr;
  engine::Label* titleNoticeLabel_ = nullptr;
  std::string titleNoticeText_;

  static MainScene* s_instance;
};
