// The puzzle play screen. Created once by the root layer; every stage run is
// reset(file, level, stage) then open(), and leaving the screen is close().
// It owns the board (grid, sprites, cat, tray, hint markers, cursor) and
// plays one stage from placing the blocks through the cat's walk to a clear
// or a failure. The stage run itself is a rules session (puzzle::PlayState):
// every drop, landing, undo and step is the session's, and this class draws
// and times its answers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "GameData.h"
#include "ScreenLayer.h"
#include "engine/input/Event.h"
#include "engine/base/Ref.h"
#include "puzzle/Gimmicks.h"
#include "puzzle/Play.h"
#include "puzzle/StageFile.h"

namespace engine {
class Label;
class Sprite;
class Touch;
class Event;
class EventListenerTouchOneByOne;
}  // namespace engine
class Block;
class ExMenu;
class ExMenuItem;
class Gauge;
class Player;

class PlayLayer : public ScreenLayer {
 public:
  // The screen shows the session's phase (back to PLACING once it has left
  // a clear or a failure).
  using ePhase = puzzle::ePhase;
  static constexpr ePhase PLACING = ePhase::PLACING;
  static constexpr ePhase WALKING = ePhase::WALKING;
  static constexpr ePhase CLEARED = ePhase::CLEARED;
  static constexpr ePhase FAILED = ePhase::FAILED;

  // A placed block (or a hint marker): its board sprite, its cell, the tray
  // slot it came from and its id.
  struct PutedBlock {
    engine::Node* sprite = nullptr;
    puzzle::Vec3f pos;
    engine::Vec2 trayPos;
    int id = 0;
    // Placed blocks only: the tray entry, whether its sprite has arrived,
    // and what its landing changed on the board (a switch under it). The
    // session has made those changes at the drop; the screen shows them
    // when the block arrives.
    int trayIndex = -1;
    bool landed = false;
    std::vector<puzzle::CellChange> landChanges;
  };

  static constexpr float kBlockScale = 3.375f;
  static constexpr int kPlaneSize = 9;
  static constexpr float kPlaneHeight = 459.0f;  // level 8 of the board
  static constexpr float kDropSpeed = 540.0f;
  static constexpr int kHintPrice = game::kHintPrice;
  static constexpr float kEndWait = 3.0f;
  // Tags of the play screen's own timed steps on the layer, so that closing
  // the screen cancels exactly these.
  static constexpr int kEndStepTag = 0x504c0001;
  static constexpr int kStartWalkTag = 0x504c0002;

  // Where the stage being played came from. Only the campaign's stages keep
  // records, earn points and sell hints; the player's own stages and stages
  // from a code show their proven solution as a free hint, and the daily
  // stage keeps its own result (SaveData::recordDaily).
  enum class ePlayOrigin { CAMPAIGN, USER_STAGE, CODE, DAILY };

  static PlayLayer* create(Catalog* catalog = nullptr);
  ~PlayLayer() override;
  bool init() override;
  void update(float dt) override;

  void reset(const std::string& file, int level_, int stage_);
  // A stage that is not in the stage list (level and stage are -1).
  void reset(const puzzle::StageData& data, ePlayOrigin origin_);
  ePlayOrigin getOrigin() const { return origin_; }
  bool isCampaign() const { return origin_ == ePlayOrigin::CAMPAIGN; }
  // The stage as it was handed over (retries of a free stage replay it).
  const puzzle::StageData& getStageData() const { return stageData_; }
  // A free stage cleared (the campaign's clears go to accountClear).
  std::function<void(int rank, int steps)> onFreeClear;
  // What the header of a free stage says; set before reset().
  void setFreeTitle(const std::string& title) { freeTitle_ = title; }
  const std::string& getFreeTitle() const { return freeTitle_; }
  void open() override;
  void close() override;
  void hide() override;

  void gameClear();
  // Everything a clear changes in the save, done the moment the cat reaches
  // the can: the player may leave before the result shows. The stage's
  // record and points, the clear count (every third result offers a draw),
  // the level achievements, and one save to disk and cloud.
  static void accountClear(int level_, int stage_, int rank);
  void gameOver();
  void undo();
  // Keys on the play screen: 1-7 or Tab pick a tray block, arrows or WASD
  // move the drop cursor, Enter or Space drop, Z or Backspace undo, S
  // starts, F fast-forward, H the hint; Enter or Space also skip a clear's
  // or a failure's wait. True when the key was used.
  bool onKey(engine::EventKeyboard::KeyCode key);
  bool isKeyboardMode() const { return keyboard_; }
  // The tray block the keyboard drops next (null when the tray is empty).
  Block* getSelectedBlock() const;
  void showHintDialog();

  Block* createBlock(int id, int trayIndex, const engine::Vec2& position, const engine::Vec2& trayPosition);
  bool putBlock(const engine::Vec2& cell, engine::Node* block, int id);

  engine::Vec2 getStagePosition(int x, int y, int z) const;
  engine::Vec2 getStagePosition(float x, float y, float z) const;
  int getStageZorder(int x, int y, int z) const;
  int getStageZorder(float x, float y, float z) const;
  static engine::Rect getBlockRect(int id);
  static engine::Rect getCursorRect(int level_, bool valid);

  virtual bool getSpeedUp() const { return speedUp_; }
  virtual void setSpeedUp(bool s) { speedUp_ = s; }

  Gauge* getGauge() const { return gauge_; }
  engine::RefVector<engine::Node> getBlocks() const;
  int getLevel() const { return level_; }
  int getStage() const { return stage_; }
  const std::string& getStageFile() const { return stageFile_; }
  ePhase getPhase() const { return phase_; }
  const puzzle::PlayState& getSession() const { return session_; }
  const puzzle::Board& getStageGrid() const { return session_.getBoard(); }
  int getBlockId(int x, int y, int z) const { return session_.getBoard().getId(x, y, z); }
  engine::Sprite* getSpriteAt(int x, int y, int z) const;
  const std::vector<int>& getStarRank() const { return session_.getStarRank(); }
  const std::vector<PutedBlock>& getPutedBlocks() const { return putedBlocks_; }
  const std::vector<PutedBlock>& getHintBlocks() const { return hintBlocks_; }
  bool isHintShown() const { return hintShown_; }
  Player* getPlayer() const { return player_; }
  engine::Node* getBoardNode() const { return boardNode_; }
  engine::Node* getTrayNode() const { return trayNode_; }
  engine::Node* getDropPlane() const { return dropPlane_; }
  engine::Sprite* getDropTile(int i, int j) const { return dropTiles[i][j]; }
  engine::Node* getCursorNode() const { return cursorNode_; }
  engine::Sprite* getCursorSprite() const { return cursorSprite_; }
  bool isCursorValid() const { return cursorValid_; }
  engine::Vec2 getCursorCell() const { return cursorCell_; }
  engine::Node* getHeader() const { return header_; }
  engine::Node* getCaptionNode() const { return captionNode_; }
  engine::Sprite* getFingerIcon() const { return fingerIcon_; }
  engine::Label* getKeysCaption() const { return keysCaption_; }
  ExMenu* getMenu() const { return menu_; }
  ExMenuItem* getRetryItem() const { return retryItem_; }
  ExMenuItem* getFastOffItem() const { return fastOffItem_; }
  ExMenuItem* getFastOnItem() const { return fastOnItem_; }
  ExMenuItem* getHintItem() const { return hintItem_; }
  ExMenuItem* getHintOnItem() const { return hintOnItem_; }
  ExMenuItem* getUndoItem() const { return undoItem_; }
  ExMenuItem* getStartItem() const { return startItem_; }
  ExMenuItem* getHomeItem() const { return homeItem_; }
  // The open hint dialog's panel and buttons (null while it is closed).
  engine::Sprite* getHintPanel() const { return hintPanel_; }
  ExMenuItem* getHintPointsItem() const { return hintPointsItem_; }
  ExMenuItem* getHintVideoItem() const { return hintVideoItem_; }
  ExMenuItem* getHintBackItem() const { return hintBackItem_; }

 protected:
  PlayLayer() = default;

 private:
  void buildHeader();
  void buildHintMarkers(const puzzle::StageData& data);
  void build(const puzzle::StageData& data);
  void clearBoard();
  void start();
  void switchFast(bool on);
  void onPhaseTouch();
  void updateCursor();
  std::vector<Block*> trayInSlotOrder() const;
  void startKeyboard();
  bool keyDrop();
  void applyChanges(const std::vector<puzzle::CellChange>& changes);
  void setCellImage(int x, int y, int z, int image);
  void showLanding(engine::Node* sprite);
  void showBoard();
  void nextStep();
  void showStep(const puzzle::StepResult& r);
  bool isTrayReady() const;
  void startFingerLoop();
  void stopFinger();
  void hideGaugeAndMenu();
  void clearEndStep();
  // Hint dialog.
  void markersOn();
  void markersOff();
  void closeHintDialog(bool bought);
  void hintBuyWithPoints();
  void hintWatchVideo();
  void hintVideoReward();
  void setPlayInputEnabled(bool on);
  void showHeader();

  // Board.
  std::string stageFile_;
  ePlayOrigin origin_ = ePlayOrigin::CAMPAIGN;
  puzzle::StageData stageData_;
  std::string freeTitle_;
  int level_ = 0;
  int stage_ = 0;
  ePhase phase_ = PLACING;
  puzzle::PlayState session_;
  std::vector<engine::Sprite*> spriteGrid_;  // by board index(x, y, z)
  std::vector<int> shownIds_;                // the id each sprite shows, by the same index
  std::vector<std::pair<engine::Sprite*, puzzle::Cell>> holeShades_;  // shown while their hole is empty
  engine::Node* boardNode_ = nullptr;
  Player* player_ = nullptr;
  engine::Node* dropPlane_ = nullptr;
  engine::Sprite* dropTiles[kPlaneSize][kPlaneSize] = {};
  engine::Node* cursorNode_ = nullptr;
  engine::Sprite* cursorSprite_ = nullptr;
  bool cursorValid_ = false;
  engine::Vec2 cursorCell_{-1, -1};
  engine::Node* trayNode_ = nullptr;
  std::vector<PutedBlock> putedBlocks_;
  std::vector<PutedBlock> hintBlocks_;
  bool hintShown_ = false;
  bool speedUp_ = false;
  // Played with keys: the cursor stays where the keys put it and one tray
  // block is picked; a touch on the tray ends it.
  bool keyboard_ = false;
  size_t selectedSlot_ = 0;
  // Screen.
  ExMenu* menu_ = nullptr;
  ExMenuItem* retryItem_ = nullptr;
  ExMenuItem* fastOffItem_ = nullptr;
  ExMenuItem* fastOnItem_ = nullptr;
  ExMenuItem* hintItem_ = nullptr;
  ExMenuItem* hintOnItem_ = nullptr;
  ExMenuItem* undoItem_ = nullptr;
  ExMenuItem* startItem_ = nullptr;
  ExMenuItem* homeItem_ = nullptr;
  engine::Node* header_ = nullptr;
  Gauge* gauge_ = nullptr;
  engine::Node* captionNode_ = nullptr;
  engine::Sprite* fingerIcon_ = nullptr;
  engine::Label* keysCaption_ = nullptr;
  engine::Vec2 fingerFrom_, fingerTo_;
  int clearRank_ = 0;
  // Hint dialog.
  engine::Sprite* hintPanel_ = nullptr;
  ExMenu* hintMenu_ = nullptr;
  ExMenuItem* hintPointsItem_ = nullptr;
  ExMenuItem* hintVideoItem_ = nullptr;
  ExMenuItem* hintBackItem_ = nullptr;
  bool hintTouchOutside_ = false;
  bool hintAnswered_ = false;
  unsigned hintSerial_ = 0;  // which dialog a video reward belongs to
};
