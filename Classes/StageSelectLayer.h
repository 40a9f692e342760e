// The stage select screen: one level at a time as a page of up to 16 stage
// buttons with their best star ranks, a lock panel with the stars a locked
// level still needs, arrows and swipes to turn to the neighbouring levels,
// and a lower panel with the selected cat and the way to the collection.
// It owns the stage list and decides which level has just become playable.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "PagedLayer.h"
#include "ScreenFactory.h"
#include "StageListData.h"

namespace engine {
class ClippingNode;
class Label;
class Node;
class Sprite;
}  // namespace engine

class ExMenu;
class ExNumber;

class StageSelectLayer : public PagedLayer {
 public:
  static constexpr int kStagesPerPage = 16;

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
  void turnPage(int delta) override;

  // Stage list lookups.
  int getMaxLevel() const { return list().getMaxLevel(); }
  std::string getLevelName(int level) const { return list().getLevelName(level); }
  std::string getStageName(int level, int stage) const { return list().getStageName(level, stage); }
  std::vector<std::string> getStageNameArray(int level) const { return list().getStageNameArray(level); }
  const StageListReader& getStageList() const { return list(); }
  // Replaces the stage list with the given JSON text (a content update, and
  // the way tests give the screen a list); false keeps an empty list.
  bool resetStageList(const std::string& json);

  void setRunStagePlayFunc(const RunStagePlayFunc& f) { runStagePlayFunc_ = f; }
  const RunStagePlayFunc& getRunStagePlayFunc() const { return runStagePlayFunc_; }
  // Highest newly reachable level beyond the newest one recorded; records it.
  // -1 when none.
  int getUnlockedLevel();

  // ---- pure rules ----
  // Level index wrapped like a page (wrapPage).
  static int wrapLevel(int level, int count) { return wrapPage(level, count); }

  // ---- inspection ----
  int getCurrentLevel() const { return currentLevel_; }
  bool isLocked(int level) const;
  engine::Node* getLockPanel() const { return lockPanel_; }
  ExMenu* getStageMenu() const { return stageMenu_; }
  ExMenu* getFixedMenu() const { return fixedMenu_; }
  ExMenu* getLowerMenu() const { return lowerMenu_; }
  ExNumber* getLevelNumber() const { return levelNumberFront_; }
  ExNumber* getUnlockNumber() const { return unlockNumberFront_; }
  // The area whose outside taps lead back to the title (world space).
  engine::Rect getTouchArea() const override;

 private:
  StageSelectLayer() = default;
  void buildLockPanel();
  void replaceCat();
  int swipePageCount() const override { return list().getMaxLevel(); }
  ExMenu* swipePressMenu() const override { return stageMenu_; }
  bool isBackEnabled() const override;
  void back() override;

  StageListReader& list() const;
  engine::ClippingNode* pageClip_ = nullptr;
  ExNumber* levelNumberBack_ = nullptr;
  ExNumber* levelNumberFront_ = nullptr;
  ExNumber* unlockNumberBack_ = nullptr;
  ExNumber* unlockNumberFront_ = nullptr;
  ExMenu* fixedMenu_ = nullptr;
  ExMenu* stageMenu_ = nullptr;
  ExMenu* lowerMenu_ = nullptr;
  engine::Node* lockPanel_ = nullptr;
  engine::Sprite* lowerPanel_ = nullptr;
  engine::Node* cat_ = nullptr;
  engine::Label* emptyNotice_ = nullptr;
  int currentLevel_ = 0;
  RunStagePlayFunc runStagePlayFunc_;
};
