// The how-to-play screen: a panel of four pages turned by two arrows or a
// swipe. Each page runs a live 3 x 3 x 3 board with the same walking cat as
// the play screen, moving by the same rules, under a caption in the player's
// language: a block dropped so the cat reaches the can, arrows and stairs, a
// wall that turns the cat back, and a full step gauge.
//
// Created once by the root layer and then opened, closed and hidden. Opened
// from the title (nothing follows) or before the player's very first stage,
// in which case leaving the tutorial starts that stage.
#pragma once

#include <string>
#include <vector>

#include "GameData.h"
#include "DialogTap.h"
#include "ScreenFactory.h"
#include "ScreenLayer.h"
#include "engine/base/Types.h"

namespace engine {
class Label;
class Sprite;
class Touch;
namespace ui {
class PageView;
}
}  // namespace engine
class ExMenu;
class ExMenuItem;
class Player;

class TutorialLayer : public ScreenLayer {
 public:
  // [y][x][z], y the level.
  using Grid = std::vector<std::vector<std::vector<int>>>;

  static constexpr int kPageCount = 4;
  static constexpr float kBlockScale = 3.375f;
  static constexpr const char* kFont = "fonts/rounded-mplus-2p-bold.ttf";
  static constexpr float kFontSize = 56;
  static constexpr const char* kPageSound = game::sound::kPage;
  static constexpr const char* kDropSound = game::sound::kLand;
  static constexpr const char* kButtonSound = game::sound::kButton;
  static constexpr const char* kBlockSheet = "texture/block.dat";
  // Tag of the delayed hide-and-clear that close() runs on the layer; the
  // same tag as the plain screens use, so that open() cancels it.
  static constexpr int kCloseActionTag = kHideActionTag;

  NEKO_SCREEN_CREATE_FUNC(TutorialLayer)
  bool init() override;
  void update(float dt) override;

  // An empty file with -1, -1: the tutorial alone, no stage afterwards.
  void reset(const std::string& file, int level_, int stage_);
  void open() override;
  void close() override;
  void hide() override;

  // Projection, drawing order and image cell of the page boards.
  static engine::Vec2 getStagePosition(float x, float y, float z);
  static int getStageZorder(float x, float y, float z);
  static engine::Rect getBlockRect(int id);

  // The fixed board and caption of a page (0-based); language codes as
  // Helper::getCurrentLanguage() gives them (9 Japanese, 5 Spanish, else
  // English). Out-of-range pages give an empty grid and an empty caption.
  static Grid getPageBoard(int page);
  static std::string getCaption(int page, int language);

  // Inspection (tests, scripted runs).
  engine::Sprite* getPanel() const { return panel_; }
  ExMenu* getMenu() const { return menu_; }
  ExMenuItem* getBackItem() const { return backItem_; }
  ExMenuItem* getPrevItem() const { return prevItem_; }
  ExMenuItem* getNextItem() const { return nextItem_; }
  engine::Label* getPageLabel() const { return pageLabel_; }
  engine::ui::PageView* getPageView() const { return pageView_; }
  int getCurPage() const { return curPage_; }
  const std::string& getStageFile() const { return stageFile_; }
  int getLevel() const { return level_; }
  int getStage() const { return stage_; }
  const std::vector<Grid>& getPageGrids() const { return pageGrids_; }
  const std::vector<Player*>& getCats() const { return cats_; }
  engine::Sprite* getDropBlock() const { return dropBlock_; }
  engine::Sprite* getCan() const { return can_; }
  engine::Sprite* getBox() const { return box_; }
  // The line under a page's caption naming the keys or controller buttons
  // for what the page shows (pages 1 and 4; hidden while the player points).
  engine::Label* getKeysLine(int page) const;
  // The band beside which a tap leaves: the full visible width at the
  // panel's height (layer coordinates).
  engine::Rect getBand() const;

 protected:
  TutorialLayer() = default;

 private:
  void buildPage(int p);
  void clearPages();
  void leave();
  void startDemonstration();
  void restartDemonstration();
  void refreshKeysLines();
  bool isOutsideBand(engine::Touch* touch) const;

  engine::Sprite* panel_ = nullptr;
  ExMenu* menu_ = nullptr;
  ExMenuItem* backItem_ = nullptr;
  ExMenuItem* prevItem_ = nullptr;
  ExMenuItem* nextItem_ = nullptr;
  engine::Label* pageLabel_ = nullptr;
  engine::ui::PageView* pageView_ = nullptr;
  int curPage_ = -1;
  int level_ = 0;
  int stage_ = 0;
  std::string stageFile_;
  std::vector<Grid> pageGrids_;
  std::vector<Player*> cats_;  // not owning: the pages hold them
  DialogTap outsideTap_;
  // Page 1's demonstration pieces (not owning; null while no pages exist).
  engine::Sprite* dropBlock_ = nullptr;
  engine::Sprite* can_ = nullptr;
  engine::Sprite* box_ = nullptr;
  // The pages that have a keys line: the line and the caption it stands
  // under (the pages hold both), and where the caption stands without it.
  struct KeysLine {
    int page;
    engine::Label* line;
    engine::Label* caption;
    float captionY;
  };
  std::vector<KeysLine> keysLines_;
  int keysWay_ = -1;  // the InputWay the lines were laid out for
};
