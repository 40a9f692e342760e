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

  virtual PlayLayer* getPlayLayer() const { return playLayer; }
  virtual StageSelectLayer* getStageSelectLayer() const { return stageSelectLayer; }
  virtual OptionLayer* getOptionLayer() const { return optionLayer; }
  virtual ShopLayer* getShopLayer() const { return shopLayer; }
  virtual ResultLayer* getResultLayer() const { return resultLayer; }
  virtual AlertLayer* getAlertLayer() const { return alertLayer; }
  virtual ReviewLayer* getReviewLayer() const { return reviewLayer; }
  virtual TutorialLayer* getTutorialLayer() const { return tutorialLayer; }
  virtual GachaLayer* getGachaLayer() const { return gachaLayer; }
  QuitLayer* getQuitLayer() const { return quitLayer; }
  MyStagesLayer* getMyStagesLayer() const { return myStagesLayer; }
  EditorLayer* getEditorLayer() const { return editorLayer; }
  const Catalog& getCatalog() const { return catalog; }
  virtual eState getState() const { return state; }
  virtual void setState(eState s) { state = s; }
  virtual int getShowUnlockLevel() const { return showUnlockLevel; }
  virtual void setShowUnlockLevel(int level) { showUnlockLevel = level; }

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
  const std::string& getTitleNotice() const { return titleNoticeText; }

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
  KeyboardFocus* getKeyboardFocus() const { return keyboardFocus; }

  engine::Node* getHeader() const { return header; }
  ExMenu* getTitleMenu() const { return titleMenu; }
  engine::Sprite* getTitleBox() const { return titleBox; }
  engine::Node* getTitleBackground() const { return titleBackground; }
  const std::string& getTextureSetFile() const { return textureSetFile; }
  ExNumber* getPointNumber() const { return pointNumberA; }
  ExNumber* getStarNumber() const { return starNumberA; }
  int getBarCount() const { return barCount; }
  int getBandCount() const { return bandCount; }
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

  PlayLayer* playLayer = nullptr;
  StageSelectLayer* stageSelectLayer = nullptr;
  OptionLayer* optionLayer = nullptr;
  ShopLayer* shopLayer = nullptr;
  ResultLayer* resultLayer = nullptr;
  AlertLayer* alertLayer = nullptr;
  ReviewLayer* reviewLayer = nullptr;
  TutorialLayer* tutorialLayer = nullptr;
  GachaLayer* gachaLayer = nullptr;
  QuitLayer* quitLayer = nullptr;
  MyStagesLayer* myStagesLayer = nullptr;
  EditorLayer* editorLayer = nullptr;
  eState state = TITLE;
  // Read before any screen is built; every screen gets it at creation.
  Catalog catalog;
  engine::Node* titleBackground = nullptr;
  engine::Sprite* titleBox = nullptr;
  ExMenu* titleMenu = nullptr;
  engine::Node* header = nullptr;
  engine::LayerColor* flashLayer = nullptr;
  ExNumber* pointNumberB = nullptr;
  ExNumber* pointNumberA = nullptr;
  ExNumber* starNumberB = nullptr;
  ExNumber* starNumberA = nullptr;
  engine::Node* catPanel = nullptr;
  std::vector<Kitten*> kittens;  // not retained: the cat panel owns them
  Player* titleCat = nullptr;
  KeyboardFocus* keyboardFocus = nullptr;
  std::string textureSetFile;
  int showUnlockLevel = -1;
  // Bumped by every screen switch; a delayed step armed by one switch runs
  // only if no other switch happened since (late steps stay harmless).
  unsigned screenEpoch = 0;
  bool stageSelectPending = false;
  int barCount = 0;
  int bandCount = 0;
  // Free stages: what the last clear earned, and where to come back to.
  int freeRank = 0, freeSteps = 0, freePoints = 0;
  std::string lastUserStage;
  // The daily stage: the worker making it, the day it is for, the stage
  // once made (kept for the rest of the run), and the wait so far.
  std::future<puzzle::StageData> dailyWorker;
  puzzle::CivilDate dailyDate;
  puzzle::CivilDate dailyMadeFor{0, 0, 0};
  puzzle::StageData dailyStage;
  int dailyWaitFrames = 0;
  engine::Node* dailyNotice = nullptr;  // the card and its words
  engine::Label* dailyLabel = nullptr;
  engine::Label* streakLabel = nullptr;
  engine::Node* titleNotice = nullptr;
  engine::Label* titleNoticeLabel = nullptr;
  std::string titleNoticeText;

  static MainScene* s_instance;
};
