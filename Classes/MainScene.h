// The game's one root layer. Created once at start-up, it owns every screen
// as a child layer (screens are reset, opened, closed and hidden, never
// re-created), keeps the current screen in a state machine whose table (in
// MainScene.cpp) says, per state, the screen analytics hears, the tune, the
// screens a switch there closes and what the back key does; one run
// operation per screen does the rest. Screens move the game on through
// MainScene::getInstance().
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Catalog.h"
#include "engine/input/Event.h"
#include "engine/scene/Layer.h"

namespace engine {
class LayerColor;
class Node;
class Sprite;
}  // namespace engine

class AlertLayer;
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
  };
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

  static MainScene* s_instance;
};
