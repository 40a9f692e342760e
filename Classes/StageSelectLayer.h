// The stage select screen: one level at a time as a page of up to 16 stage
// buttons with their best star ranks, a lock panel with the stars a locked
// level still needs, arrows and swipes to turn to the neighbouring levels,
// and a lower panel with the selected cat and the way to the collection.
// It owns the stage list and decides which level has just become playable.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ScreenFactory.h"
#include "ScreenLayer.h"
#include "ScreenTouchListener.h"
#include "StageListData.h"

namespace engine {
class ClippingNode;
class Label;
class Node;
class Sprite;
class Touch;
}  // namespace engine

class ExMenu;
class ExNumber;

class StageSelectLayer : public ScreenLayer {
 public:
  static constexpr int kStagesPerPage = 16;
  static constexpr float kPageWidth = 900;
  // A swipe must travel further than this to turn the page.
  static constexpr int kSwipeTurnDistance = 300;
  // A drag further than this is a swipe, no longer a press on a stage.
  static constexpr int kPressCancelDistance = 10;
  static constexpr float kTurnTime = 0.1f;
  static constexpr const char* kPageSound = "sound/page09.ogg";

  using RunStagePlayFunc = std::function<void(const std::string&, int, int)>;

  NEKO_SCREEN_CREATE_FUNC(StageSelectLayer)
  bool init() override;

  void open() override;
  void close() override;
  void hide() override;
  void update(float dt) override;

  // Builds the page of `level` (wrapping around the list); without an
  // argument, rebuilds the current level.
  void setLevel(int level);
  void setLevel();
  // The stage buttons of a level (wrapping like setLevel).
  ExMenu* getStageList(int level);
  // Turns by delta levels with the slide (arrows and swipes).
  void turnPage(int delta);

  // Stage list lookups.
  int getMaxLevel() const { return list_.getMaxLevel(); }
  std::string getLevelName(int level) const { return list_.getLevelName(level); }
  std::string getStageName(int level, int stage) const { return list_.getStageName(level, stage); }
  std::vector<std::string> getStageNameArray(int level) const { return list_.getStageNameArray(level); }
  const StageListReader& getStageList() const { return list_; }
  // Replaces the stage list with the given JSON text (a content update, and
  // the way tests give the screen a list); false keeps an empty list.
  bool resetStageList(const std::string& json);

  void setRunStagePlayFunc(const RunStagePlayFunc& f) { runStagePlayFunc_ = f; }
  const RunStagePlayFunc& getRunStagePlayFunc() const { return runStagePlayFunc_; }
  // Highest newly reachable level beyond the newest one recorded; records it.
  // -1 when none.
  int getUnlockedLevel();

  // ---- pure rules ----
  // Level index wrapped into 0..count-1 (below 0: the last; at or beyond
  // the count: 0). 0 for an empty list.
  static int wrapLevel(int level, int count);
  // +1 (next level), -1 (previous) or 0 (spring back) for a horizontal
  // swipe of `distance` points (end X - start X).
  static int turnForSwipe(int distance);

  // ---- inspection ----
  int getCurrentLevel() const { return currentLevel_; }
  bool isLocked(int level) const;
  engine::Sprite* getBackground() const { return background_; }
  engine::Node* getPageNode() const { return pageNode_; }
  engine::Node* getLockPanel() const { return lockPanel_; }
  ExMenu* getStageMenu() const { return stageMenu_; }
  ExMenu* getFixedMenu() const { return fixedMenu_; }
  ExMenu* getLowerMenu() const { return lowerMenu_; }
  ExNumber* getLevelNumber() const { return levelNumberFront_; }
  ExNumber* getUnlockNumber() const { return unlockNumberFront_; }
  // The area whose outside taps lead back to the title (world space).
  engine::Rect getTouchArea() const;

 private:
  StageSelectLayer() = default;
  void buildLockPanel();
  void replaceCat();
  bool onTouchBegan(engine::Touch* touch);
  void onTouchMoved(engine::Touch* touch);
  void onTouchEnded(engine::Touch* touch);
  void onTouchCancelled(engine::Touch* touch);
  void springBack();

  StageListReader list_;
  engine::Sprite* background_ = nullptr;
  engine::ClippingNode* pageClip_ = nullptr;
  ExNumber* levelNumberBack_ = nullptr;
  ExNumber* levelNumberFront_ = nullptr;
  ExNumber* unlockNumberBack_ = nullptr;
  ExNumber* unlockNumberFront_ = nullptr;
  ExMenu* fixedMenu_ = nullptr;
  ExMenu* stageMenu_ = nullptr;
  ExMenu* lowerMenu_ = nullptr;
  engine::Node* lockPanel_ = nullptr;
  engine::Node* pageNode_ = nullptr;
  engine::Sprite* lowerPanel_ = nullptr;
  engine::Node* cat_ = nullptr;
  engine::Label* emptyNotice_ = nullptr;
  int currentLevel_ = 0;
  bool touchStartedOutside_ = false;
  bool touchTracked_ = false;
  float touchStartX_ = 0;
  bool turning_ = false;
  ScreenTouchListener touchListener_;  // fixed priority, removed with the screen
  RunStagePlayFunc runStagePlayFunc_;
};
