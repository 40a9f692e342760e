/*
 * Plays one puzzle stage on screen, keeping sprites in step with a puzzle::PlayState that decides
 * the rules. reset() passes stage data to build(), which makes board, tray, hints and header, and
 * open() brings them in. While phase_ is PLACING, a finger or the keys set cursorCell_, putBlock()
 * drops a block there and undo() takes the last one back. start() changes to WALKING, where
 * nextStep() asks the session for a step and the player animates it. spriteGrid_ and shownIds_ are
 * indexed like the board's cells; putedBlocks_ keeps the drops in order.
 */
#include "PlayLayer.h"
#include "GameData.h"

#include <algorithm>

#include "Block.h"
#include "Catalog.h"
#include "Extension/ExMenu.h"
#include "Extension/ExMenuItem.h"
#include "Extension/ExNumber.h"
#include "Extension/ExSound.h"
#include "Gauge.h"
#include "Helper.h"
#include "KeyboardFocus.h"
#include "MainScene.h"
#include "PlayLayerLayout.h"
#include "Player.h"
#include "SaveData.h"
#include "engine/action/Actions.h"
#include "engine/asset/FileUtils.h"
#include "engine/asset/TextureCache.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "platform/PrivacyPolicyPage.h"
#include "puzzle/Play.h"
#include "puzzle/StarRank.h"
#include "puzzle/Visibility.h"

using namespace engine;

namespace {
constexpr const char* kBlockSheet = "texture/block.dat";
constexpr const char* kCursorSheet = "texture/dot_drop.dat";
constexpr const char* kTargetSound = game::sound::kTarget;
constexpr const char* kPutSound = game::sound::kPut;
constexpr const char* kLandSound = game::sound::kLand;
constexpr const char* kSwitchSound = game::sound::kSwitch;
constexpr const char* kButtonSound = game::sound::kButton;
// Resting opacity of the target plane's tiles; the pulse in update() rises to the next value and
// comes back to this one.
constexpr uint8_t kTileOpacity = 64;
constexpr uint8_t kTilePulseOpacity = 200;
// The tags let one action be stopped or replaced while others on the same node keep running.
constexpr int kPulseTag = 0x504c0101;      // start button pulse
constexpr int kImageTag = 0x504c0102;      // a coloured block's delayed image
constexpr int kFingerTag = 0x504c0103;     // finger demonstration
constexpr const char* kTrayCardName = "tray card";

Vec2 toVec2(const puzzle::Point2& p) { return Vec2(p.x, p.y); }

Texture2D* pixelSheet(const char* file) {
  Texture2D* tex = TextureCache::getInstance()->addImage(file);
  // Aliased sampling keeps the edges of the scaled pixel art sharp.
  if (tex) tex->setAliasTexParameters();
  return tex;
}

Sprite* sheetSprite(const char* file, const Rect& rect) {
  Texture2D* tex = pixelSheet(file);
  // A sheet that fails to load gives an empty sprite instead of null, so callers can set scale and
  // position without a check.
  Sprite* s = tex ? Sprite::createWithTexture(tex, rect) : Sprite::create();
  return s;
}

constexpr const char* kCaptionFont = "fonts/rounded-mplus-2p-bold.ttf";

ExMenuItem* button(const char* frame, const char* disabledFrame, bool emptyDisabled, float x, float y,
                   const std::function<void()>& action) {
  // An empty node as the disabled picture makes a disabled button draw nothing. The two speed
  // buttons rely on this: they share one place, and only the enabled one is seen.
  Node* disabled = nullptr;
  if (disabledFrame) disabled = Sprite::createWithSpriteFrameName(disabledFrame);
  else if (emptyDisabled) disabled = Node::create();
  auto* item = ExMenuItem::create(Sprite::createWithSpriteFrameName(frame), nullptr, disabled, [action](Ref*) {
    if (action) action();
  });
  item->setZoomScale(0.9f);
  item->setPosition(x, y);
  item->setDefPosition(Vec2(x, y));
  return item;
}

void showItem(ExMenuItem* item, bool enabled, bool visible) {
  item->setEnabled(enabled);
  item->setVisible(visible);
}
}  // namespace

// ---------------------------------------------------------------- geometry

Vec2 PlayLayer::getStagePosition(int x, int y, int z) const { return toVec2(puzzle::getStagePosition(x, y, z)); }
Vec2 PlayLayer::getStagePosition(float x, float y, float z) const {
  return toVec2(puzzle::getStagePosition(x, y, z));
}
// The order depends on the phase as well as the cell, so the same cell can sort differently once
// the walk starts. That is why update() works the orders out again every frame.
int PlayLayer::getStageZorder(int x, int y, int z) const { return puzzle::getStageZorder(x, y, z, phase_ == PLACING); }
int PlayLayer::getStageZorder(float x, float y, float z) const {
  return puzzle::getStageZorder(x, y, z, phase_ == PLACING);
}
Rect PlayLayer::getBlockRect(int id) {
  // An unknown id is only logged; the rectangle is still asked for, so a bad id does not stop the
  // stage from being built.
  if (!puzzle::isKnownBlockId(id)) NEKO_LOGW("block id %d has no image; drawn empty", id);
  const puzzle::Rect r = puzzle::getBlockRect(id);
  return Rect(float(r.x), float(r.y), float(r.w), float(r.h));
}
Rect PlayLayer::getCursorRect(int lvl, bool valid) {
  const puzzle::Rect r = puzzle::getCursorRect(lvl, valid);
  return Rect(float(r.x), float(r.y), float(r.w), float(r.h));
}

Sprite* PlayLayer::getSpriteAt(int x, int y, int z) const {
  const puzzle::Board& b = session_.getBoard();
  // The size check matters for an empty stage, where build() leaves spriteGrid_ with no entries. A
  // cell without a sprite, such as the player's start, also gives null.
  if (!b.contains(x, y, z) || b.index(x, y, z) >= spriteGrid_.size()) return nullptr;
  return spriteGrid_[b.index(x, y, z)];
}

RefVector<Node> PlayLayer::getBlocks() const {
  RefVector<Node> out;
  if (trayNode_)
    for (Node* n : trayNode_->getChildren()) out.pushBack(n);
  return out;
}

// ---------------------------------------------------------------- creation

PlayLayer* PlayLayer::create(Catalog* catalog) {
  return engine::autoreleased(new PlayLayer(), [&](PlayLayer& l) {
    // The catalog is set before init() runs, so it is there for whatever the screen builds from
    // it.
    l.setCatalog(catalog);
    return l.init();
  });
}

PlayLayer::~PlayLayer() = default;

bool PlayLayer::init() {
  if (!ScreenLayer::init()) return false;
  const PlayLayout g;

  // The target plane floats at level 8 above the board.
  dropPlane_ = Node::create();
  // The plane is a node of its own, raised above the board's origin. Any cell position computed
  // for level 0 therefore needs dropPlane_->getPosition() added to land on the plane.
  dropPlane_->setPosition(g.cx, g.cy + kPlaneHeight);
  addChild(dropPlane_, 1);
  for (int i = 0; i < kPlaneSize; ++i)
    for (int j = 0; j < kPlaneSize; ++j) {
      Sprite* tile = sheetSprite(kBlockSheet, getBlockRect(puzzle::kDropTileImage));
      tile->setScale(kBlockScale);
      tile->setPosition(getStagePosition(i, 0, j));
      tile->setOpacity(kTileOpacity);
      // Tiles overlap like the board's cells, so the sum of both indices sets which is drawn in
      // front.
      dropPlane_->addChild(tile, i + j);
      dropTiles[i][j] = tile;
    }

  gauge_ = Gauge::create(790);
  // The gauge waits hidden 100 points below the bottom edge; open() slides it up and close() sends
  // it back here.
  gauge_->setPosition(g.cx, g.oy - 100 + g.inset);
  gauge_->setVisible(false);
  addChild(gauge_, 15);

  const float barY = g.oy + 135 + g.inset;
  speedUp_ = SaveData::isSpeedUp();
  retryItem_ = button("ui_game_btn_retry.png", nullptr, false, g.cx - 405, barY, [this] {
    if (MainScene* root = MainScene::getInstance()) root->retry(stageFile_, level_, stage_);
  });
  // The two speed buttons are a pair: pressing the "off" picture turns fast walking on, and
  // pressing the "on" picture turns it off.
  fastOffItem_ = button("ui_game_btn_fast_off.png", nullptr, true, g.cx + 135, barY, [this] { switchFast(true); });
  fastOnItem_ = button("ui_game_btn_fast_on.png", nullptr, true, g.cx + 135, barY, [this] { switchFast(false); });
  hintItem_ = button("ui_game_btn_hint.png", "ui_game_btn_hint_black.png", false, g.cx + 405, barY, [this] {
    showHintDialog();
    // The lit button takes over the scale of the one just pressed and grows back to 1, so the swap
    // looks like one button being released.
    hintOnItem_->setScale(hintItem_->getScale());
    hintOnItem_->runAction(ScaleTo::create(0.1f, 1.0f));
  });
  hintOnItem_ = button("ui_game_btn_hint_on.png", nullptr, false, g.cx + 405, barY, [this] { markersOff(); });
  undoItem_ = button("ui_game_btn_back.png", "ui_game_btn_back_black.png", false, g.cx - 405, barY, [this] { undo(); });
  startItem_ = button("ui_game_btn_start.png", "ui_game_btn_start_black.png", false, g.cx - 135, barY,
                     [this] { start(); });
  // The pulse stops under the finger.
  startItem_->setOnSelectedFunc([this] { startItem_->stopActionByTag(kPulseTag); });
  // Retry and undo share one place on the bar, as do the two hint buttons. Visibility decides
  // which of a pair is seen: undo while placing, retry once the walk has started.
  showItem(retryItem_, false, false);
  fastOffItem_->setEnabled(!speedUp_);
  fastOnItem_->setEnabled(speedUp_);
  showItem(hintOnItem_, false, false);
  startItem_->setEnabled(false);

  auto* barBg = ExMenuItem::create(Sprite::createWithSpriteFrameName("ui_game_bg01.png"));
  barBg->setPosition(g.cx, g.oy + 142 + g.inset);
  // The bar's picture is a menu item that is disabled, so it takes no presses. It comes first in
  // the list to lie behind the buttons.
  barBg->setEnabled(false);
  menu_ = ExMenu::createWithArray(
      {barBg, retryItem_, fastOffItem_, fastOnItem_, hintItem_, hintOnItem_, undoItem_, startItem_});
  menu_->setPosition(0, 0);
  menu_->setActivateSoundFileName(kButtonSound);
  menu_->setCascadeOpacityEnabled(true);
  addChild(menu_, 50);

  // On a first play by keys, the keys are shown where the finger would point.
  keysCaption_ = Label::createWithTTF(dropKeysCaption(InputWay::KEYS, Helper::getCurrentLanguage()), kCaptionFont, 32);
  keysCaption_->setTextColor(Color4B(90, 63, 46, 255));
  keysCaption_->enableOutline(Color4B(255, 250, 236, 255), 4);
  keysCaption_->setAlignment(TextHAlignment::CENTER);
  keysCaption_->setMaxLineWidth(960);
  keysCaption_->setPosition(g.cx, g.oy + 470 + g.inset);  // above the gauge's stars
  keysCaption_->setVisible(false);
  addChild(keysCaption_, 60);

  fingerIcon_ = Sprite::createWithSpriteFrameName("ui_game_yubi_icon.png");
  fingerIcon_->setPosition(g.cx - 135, g.oy + 135 + g.inset + 100);
  fingerIcon_->setVisible(false);
  addChild(fingerIcon_, 60);

  // A tap while a clear or a failure is shown skips the wait.
  auto* listener = EventListenerTouchOneByOne::create();
  // The touch is not swallowed, so the buttons and the tray still get it during play;
  // onPhaseTouch() ignores it outside the two end phases.
  listener->setSwallowTouches(false);
  listener->onTouchBegan = [this](Touch*, Event*) {
    if (!isVisible()) return false;
    onPhaseTouch();
    return true;
  };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

  hide();
  scheduleUpdate();
  return true;
}

// ---------------------------------------------------------------- reset

void PlayLayer::clearBoard() {
  if (boardNode_) boardNode_->removeFromParent();
  boardNode_ = nullptr;
  player_ = nullptr;
  cursorNode_ = nullptr;
  cursorSprite_ = nullptr;
  if (trayNode_) trayNode_->removeFromParent();
  trayNode_ = nullptr;
  putedBlocks_.clear();
  holeShades_.clear();
  hintBlocks_.clear();
  hintShown_ = false;
  keyboard_ = false;
  selectedSlot_ = 0;
}

// Starts a campaign stage from its file. The file name, level and stage are kept because the retry
// button and a tap after a failure pass them back to MainScene.
void PlayLayer::reset(const std::string& file, int lvl, int stg) {
  stageFile_ = file;
  level_ = lvl;
  stage_ = stg;
  origin_ = ePlayOrigin::CAMPAIGN;
  puzzle::StageData data;
  std::string error;
  const std::string text = FileUtils::getInstance()->getStringFromFile(file);
  if (text.empty() || !puzzle::parseStage(text, data, &error)) {
    // An unreadable stage leaves an empty board; the buttons still lead away.
    NEKO_LOGW("stage %s unreadable: %s", file.c_str(), text.empty() ? "no such file or empty" : error.c_str());
    // Parsing may have filled part of the data before it failed, so it is replaced whole and
    // build() takes its empty path.
    data = puzzle::StageData();
  }
  build(data);
}

// Starts a stage that does not come from the campaign. The file name is empty and level and stage
// are -1, so nothing left from an earlier campaign stage can be taken for this one's.
void PlayLayer::reset(const puzzle::StageData& data, ePlayOrigin from) {
  stageFile_.clear();
  level_ = -1;
  stage_ = -1;
  origin_ = from;
  if (data.isEmpty()) NEKO_LOGW("play: an empty stage handed over; the board stays empty");
  build(data);
}

// Replaces whatever stage was shown. The session is made before any sprite, because sprite
// positions in the grids come from the session's board and not from the stage data.
void PlayLayer::build(const puzzle::StageData& data) {
  const PlayLayout g;
  stageData_ = data;
  phase_ = PLACING;
  cursorCell_ = Vec2(-1, -1);
  cursorValid_ = false;
  gauge_->setNum(0);
  session_ = puzzle::PlayState();
  // The grids are emptied before clearBoard() removes the sprites, so they do not keep pointers to
  // released nodes.
  spriteGrid_.clear();
  shownIds_.clear();
  if (hintPanel_) closeHintDialog(false);

  // An empty stage gets a header and a gauge but no board, tray or player. start() refuses without
  // a player and isTrayReady() without a tray, so the walk cannot begin.
  if (data.isEmpty()) {
    clearBoard();
    gauge_->setThumbIndex(catalog().shop.getCharacterIndex(-1));
    gauge_->setStarRank(session_.getStarRank());
    buildHeader();
    startItem_->stopAllActions();
    startItem_->setScale(1.0f);
    return;
  }
  session_ = puzzle::PlayState(data);
  const puzzle::Board& board = session_.getBoard();
  // One entry for each cell of the board, empty cells included, so board.index() can be used on
  // both grids directly.
  spriteGrid_.assign(board.cells().size(), nullptr);
  shownIds_.assign(board.cells().size(), puzzle::EMPTY);

  clearBoard();
  boardNode_ = Node::create();
  boardNode_->setPosition(g.cx, g.cy);
  addChild(boardNode_, 0);
  for (int y = 0; y < board.getLevels(); ++y)
    for (int x = 0; x < board.getRows(); ++x)
      for (int z = 0; z < board.getCols(); ++z) {
        const int id = board.getId(x, y, z);
        if (id < 1) continue;
        // The start cell becomes the player and gets no entry in spriteGrid_, because the player
        // moves freely and is placed by update().
        if (id == puzzle::START) {
          player_ = Player::create();
          player_->setScale(kBlockScale);
          player_->setPos(float(x), float(y), float(z));
          boardNode_->addChild(player_, 0);
          continue;
        }
        Sprite* s = sheetSprite(kBlockSheet, getBlockRect(id));
        s->setScale(kBlockScale);
        s->setPosition(getStagePosition(x, y, z));
        boardNode_->addChild(s, getStageZorder(x, y, z));
        spriteGrid_[board.index(x, y, z)] = s;
        shownIds_[board.index(x, y, z)] = id;
      }
  holeShades_.clear();
  // Shades start at level 1: the lowest level is not looked at.
  for (int y = 1; y < board.getLevels(); ++y)
    for (int x = 0; x < board.getRows(); ++x)
      for (int z = 0; z < board.getCols(); ++z) {
        if (!puzzle::isOneDeepHole(board, x, y, z)) continue;
        Sprite* shade = sheetSprite(kBlockSheet, getBlockRect(puzzle::kHoleShadeImage));
        shade->setScale(kBlockScale);
        shade->setPosition(getStagePosition(x, y, z));
        boardNode_->addChild(shade, getStageZorder(x, y, z));
        holeShades_.push_back({shade, puzzle::Cell{x, y, z}});
      }

  if (player_) {
    // The speed switch outlives the stage, so each new player has to be told about it.
    player_->setSpeedUp(speedUp_);
    // The cat walks as the session steps: each step is the session's, the
    // cat only draws it.
    player_->setNextStepFunc([this] { nextStep(); });
    player_->setEndFunc([this](bool cleared) {
      if (cleared) gameClear();
      else gameOver();
    });
    // The gauge reads the session's count whenever the player reports a step, so the number on
    // screen follows the animation.
    player_->setWalkCountUpFunc([this] { gauge_->setNum(session_.getCount()); });
  }

  trayNode_ = Node::create();
  trayNode_->setPosition(0, 0);
  addChild(trayNode_, 10);
  const int n = int(data.haveBlock.size());
  // A card behind the tray, so its blocks stand on something instead of
  // hanging in the sky; as wide as the row of blocks, under the header.
  if (Node* old = getChildByName(kTrayCardName)) old->removeFromParent();
  if (auto* card = n > 0 ? platform::NineSliceSprite::create("ui_simple_bg.png", Size(n * 135.0f + 24, 150)) : nullptr) {
    card->setPosition(g.cx, g.top - 245 - g.inset);
    card->setOpacity(225);
    card->setName(kTrayCardName);
    addChild(card, 9);
  }
  for (int i = 0; i < n; ++i) {
    // Slots are 135 points apart and centred on the screen: three blocks stand at -135, 0 and 135
    // from the middle, four at -202.5, -67.5, 67.5 and 202.5.
    const Vec2 slot(g.cx + (float(i) - float(n) / 2 + 0.5f) * 135, g.top - 240 - g.inset);
    createBlock(data.haveBlock[size_t(i)], i, slot, slot);
  }

  buildHintMarkers(data);

  cursorNode_ = Node::create();
  cursorNode_->setPosition(getStagePosition(0, 0, 0));
  cursorNode_->setVisible(false);
  boardNode_->addChild(cursorNode_, 2);
  cursorSprite_ = sheetSprite(kCursorSheet, getCursorRect(0, false));
  cursorSprite_->setScale(kBlockScale);
  // The cursor hangs from its bottom edge, so pictures of different heights for different levels
  // all stand on the same foot point.
  cursorSprite_->setAnchorPoint(Vec2(0.5f, 0));
  cursorSprite_->setPosition(0, -54);
  cursorNode_->addChild(cursorSprite_);

  gauge_->setThumbIndex(catalog().shop.getCharacterIndex(-1));
  gauge_->setStarRank(session_.getStarRank());

  buildHeader();
  startItem_->stopAllActions();
  startItem_->setScale(1.0f);
}

// Makes two hidden sprites for each hint, one in the target cell and one above it at the level of
// the target plane. Both records carry the same pos, so code that compares positions shows or
// hides the pair together.
void PlayLayer::buildHintMarkers(const puzzle::StageData& data) {
  for (const puzzle::HintEntry& h : data.hints) {
    // A hint that names a tray slot the stage does not have is skipped, since its block id could
    // not be looked up.
    if (h.trayIndex < 0 || h.trayIndex >= int(data.haveBlock.size())) continue;
    const int id = data.haveBlock[size_t(h.trayIndex)];
    const puzzle::Cell c = h.cell;
    Sprite* marker = sheetSprite(kBlockSheet, getBlockRect(puzzle::kHintMarkerImage));
    marker->setScale(kBlockScale);
    marker->setPosition(getStagePosition(c.x, c.y, c.z));
    marker->setOpacity(128);
    marker->setVisible(false);
    // The pulse starts at 128, the opacity set above, so it begins without a jump. It runs while
    // the marker is hidden too, and showing the marker is a matter of visibility alone.
    marker->runAction(RepeatForever::create(Sequence::create(EaseSineInOut::create(FadeTo::create(0.5f, 200)),
                                                             EaseSineInOut::create(FadeTo::create(0.5f, 128)),
                                                             nullptr)));
    boardNode_->addChild(marker, getStageZorder(c.x, c.y, c.z));
    Sprite* mark = sheetSprite(kBlockSheet, getBlockRect(puzzle::kPlaneMarkerImage));
    mark->setScale(kBlockScale);
    mark->setPosition(getStagePosition(c.x, 8, c.z));
    mark->setVisible(false);
    boardNode_->addChild(mark, getStageZorder(c.x, 8, c.z));
    const puzzle::Vec3f pos{float(c.x), float(c.y), float(c.z)};
    hintBlocks_.push_back({marker, pos, Vec2(0, 0), id, h.trayIndex, false, {}});
    hintBlocks_.push_back({mark, pos, Vec2(0, 0), id, h.trayIndex, false, {}});
  }
}

// Builds the header again for each stage, because its content depends on the origin, the level and
// the title. It starts hidden and 220 points too high, from where open() slides it down.
void PlayLayer::buildHeader() {
  const PlayLayout g;
  if (header_) header_->removeFromParent();
  header_ = Layer::create();
  header_->setPosition(0, 220);
  header_->setCascadeOpacityEnabled(true);
  header_->setVisible(false);
  addChild(header_, 50);
  if (!isCampaign()) {
    // No level and stage to show: the pink header card carries the stage's
    // title (the player's name for it, or the day) instead.
    if (auto* card = platform::NineSliceSprite::create("ui_simple_bg.png", Size(860, 130))) {
      card->setPosition(g.cx + 70, g.top - 88 - g.inset);
      header_->addChild(card);
    }
    auto* title = Label::createWithTTF(freeTitle_, kCaptionFont, 46);
    title->setTextColor(Color4B(90, 63, 46, 255));
    title->setAlignment(TextHAlignment::CENTER);
    title->setMaxLineWidth(800);
    title->setPosition(g.cx + 70, g.top - 88 - g.inset);
    header_->addChild(title, 1);
  }
  auto* bg = isCampaign() ? Sprite::createWithSpriteFrameName("ui_game_bg02.png") : nullptr;
  if (bg) {
    bg->setPosition(g.cx, g.top - 81 - g.inset);
    header_->addChild(bg);
  }
  // Draws nothing without the campaign's background, which keeps the -1 of other stages off the
  // screen. Each number is drawn twice, with the "_a" digits over the "_b" ones.
  auto number = [&](int value, float x) {
    if (!bg) return;
    for (const char* suffix : {"_b", "_a"}) {
      auto* n = ExNumber::createWithSpriteFrameName(2, "ui_stage_num0", suffix, true, -22);
      n->setNum(value);
      n->setAnchorPoint(Vec2(0.5f, 0.5f));
      n->setPosition(x, g.top - 68 - g.inset);
      header_->addChild(n);
    }
  };
  // Level and stage count from 0 inside and from 1 on screen, so stage 4 is shown as 5.
  number(stage_ + 1, g.cx + 374);
  number(level_ + 1, g.cx - 85);
  homeItem_ = button("ui_game_btn_home.png", nullptr, false, g.cx - 450, g.top - 88 - g.inset, [] {
    if (MainScene* root = MainScene::getInstance()) root->leavePlay();
  });
  auto* homeMenu = ExMenu::createWithArray({homeItem_});
  homeMenu->setPosition(0, 0);
  homeMenu->setActivateSoundFileName(kButtonSound);
  homeMenu->setCascadeOpacityEnabled(true);
  header_->addChild(homeMenu);
}

// ---------------------------------------------------------------- open / close

void PlayLayer::open() {
  const PlayLayout g;
  openPanel(nullptr);
  dropPlane_->setVisible(true);
  for (auto& row : dropTiles)
    for (Sprite* tile : row) {
      tile->setOpacity(0);
      tile->setScale(kBlockScale);
      // Actions left from the last closing, such as the fade out, are stopped so that they cannot
      // pull the tiles back to nothing.
      tile->stopAllActions();
      tile->runAction(Sequence::create(DelayTime::create(1.0f), FadeTo::create(0.2f, kTileOpacity), nullptr));
    }
  if (trayNode_) {
    trayNode_->setVisible(true);
    for (Node* b : trayNode_->getChildren()) {
      b->setOpacity(0);
      b->runAction(Sequence::create(DelayTime::create(1.2f), FadeIn::create(0.2f), nullptr));
    }
  }
  // A stage with nothing to show has no hint to sell.
  showItem(hintItem_, !hintBlocks_.empty(), true);
  showItem(hintOnItem_, false, false);
  // Start is disabled here whatever the stage; update() enables it once the tray is empty and the
  // blocks have landed.
  showItem(startItem_, false, true);
  showItem(retryItem_, false, false);
  showItem(undoItem_, false, true);
  menu_->stopAllActions();
  menu_->setOpacity(0);
  menu_->setEnabled(true);
  menu_->runAction(Sequence::create(DelayTime::create(1.0f), FadeIn::create(0.2f), nullptr));
  gauge_->stopAllActions();
  gauge_->runAction(Sequence::create(DelayTime::create(1.2f), Show::create(),
                                    MoveTo::create(0.2f, Vec2(g.cx, g.oy + 360 + g.inset)), nullptr));
  header_->stopAllActions();
  header_->setOpacity(0);
  // The opacity was set to 0 above, so the fade of no length brings the header back to full before
  // it slides.
  header_->runAction(Sequence::create(DelayTime::create(1.0f), Show::create(), FadeIn::create(0.0f),
                                     MoveTo::create(0.2f, Vec2(0, 0)), nullptr));
  fingerIcon_->stopAllActions();
  fingerIcon_->setVisible(false);
  if (SaveData::isFirstPlay() && !hintBlocks_.empty() && trayNode_ && !trayNode_->getChildren().empty()) {
    const puzzle::Vec3f c = hintBlocks_.front().pos;
    // The finger ends over the first hint's column on the target plane. Level 0 plus the plane's
    // own position gives that point, and the small offset brings the fingertip onto it.
    fingerTo_ = getStagePosition(c.x, 0.0f, c.z) + dropPlane_->getPosition() + Vec2(-10, 30);
    fingerFrom_ = trayNode_->getChildren().front()->getPosition() + Vec2(-10, 80);
    fingerIcon_->setPosition(fingerFrom_);
    fingerIcon_->setOpacity(0);
    fingerIcon_->setVisible(true);
    // The loop starts before the keyboard check on purpose: startKeyboard() stops the finger again
    // for players who use keys or a controller.
    startFingerLoop();
    // Come this far by keys or a controller: their way shows from the start,
    // where the finger shows a touch's.
    if (currentInputWay() != InputWay::POINTER) startKeyboard();
  }
}

// Slides the pieces out and cancels what the stage still had waiting. The player is halted even
// when closePanel() refuses and the rest is skipped.
void PlayLayer::close() {
  const PlayLayout g;
  if (player_) {
    if (player_->getState() == Player::WALK) player_->setState(Player::IDLE);
    player_->stopAllActions();
  }
  if (!closePanel(nullptr)) return;
  // The play screen stays a little longer than a dialog: its pieces slide out.
  stopActionByTag(kHideActionTag);
  Action* hideLater = Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { hide(); }), nullptr);
  hideLater->setTag(kHideActionTag);
  runAction(hideLater);
  // Nothing the stage run armed may fire once the screen has left.
  clearEndStep();
  // A start pressed just before closing may still have its first step waiting, and that step must
  // not run.
  stopActionByTag(kStartWalkTag);
  if (hintPanel_) closeHintDialog(false);
  for (auto& row : dropTiles)
    for (Sprite* tile : row) {
      tile->setScale(kBlockScale);
      tile->stopAllActions();
      tile->runAction(FadeOut::create(0.1f));
    }
  if (trayNode_)
    for (Node* b : trayNode_->getChildren()) {
      b->runAction(FadeOut::create(0.1f));
      if (auto* block = dynamic_cast<Block*>(b)) block->setEnable(false);
    }
  menu_->setEnabled(false);
  menu_->stopAllActions();
  menu_->runAction(FadeOut::create(0.1f));
  gauge_->stopAllActions();
  gauge_->runAction(Sequence::create(MoveTo::create(0.2f, Vec2(g.cx, g.oy - 100 + g.inset)), Hide::create(), nullptr));
  header_->stopAllActions();
  header_->runAction(Sequence::create(MoveTo::create(0.2f, Vec2(0, 220)), Hide::create(), nullptr));
  stopFinger();
  if (captionNode_) captionNode_->removeFromParent();
  captionNode_ = nullptr;
  // Outside WALKING, nextStep() returns at once, so a late call from the player cannot move the
  // session on.
  phase_ = PLACING;
}

void PlayLayer::hide() { ScreenLayer::hide(); }

// ---------------------------------------------------------------- frame

void PlayLayer::updateCursor() {
  if (!cursorNode_) return;
  const int x = int(cursorCell_.x), z = int(cursorCell_.y);
  if (cursorCell_.x < 0 || cursorCell_.y < 0) {
    cursorNode_->setVisible(false);
    return;
  }
  cursorNode_->setVisible(true);
  const puzzle::DropTarget t = session_.findDrop(x, z);
  // A column with no landing place may report a level below 0. The cursor is then drawn at level 0
  // with its invalid picture, and cursorValid_ makes putBlock() refuse.
  const int lvl = std::max(0, t.level);
  cursorValid_ = t.valid;
  cursorNode_->setPosition(getStagePosition(x, lvl, z));
  cursorNode_->setLocalZOrder(getStageZorder(x, lvl, z));
  cursorSprite_->setTextureRect(getCursorRect(lvl, t.valid));
}

// True when no block is left in the tray and the last one has finished falling. Waiting for the
// landing keeps the walk from starting under a block still in the air.
bool PlayLayer::isTrayReady() const {
  if (!trayNode_ || !trayNode_->getChildren().empty()) return false;
  for (const PutedBlock& p : putedBlocks_)
    if (!p.landed) return false;
  return true;
}

// Brings the screen in line with the state once a frame: cursor, drawing orders, player position,
// key caption, tray highlight, and the start button or the plane's pulse. Nothing runs while the
// screen is hidden.
void PlayLayer::update(float) {
  if (!isVisible()) return;
  const PlayLayout g;
  if (phase_ == PLACING) {
    updateCursor();
    undoItem_->setEnabled(!putedBlocks_.empty());
  } else if (cursorNode_) {
    cursorNode_->setVisible(false);
  }
  if (boardNode_) {
    const puzzle::Board& board = session_.getBoard();
    for (int y = 0; y < board.getLevels(); ++y)
      for (int x = 0; x < board.getRows(); ++x)
        for (int z = 0; z < board.getCols(); ++z) {
          const size_t i = board.index(x, y, z);
          const int id = board.cells()[i];
          if (id == 0 || !spriteGrid_[i]) continue;
          const bool lowered = id == puzzle::RED_BLOCK_DOWN || id == puzzle::BLUE_BLOCK_DOWN;
          // A lowered block sorts one step further back than a raised one in the same cell, so
          // that what shares its place is drawn over it.
          const int order = getStageZorder(x, y, z) - (lowered ? 1 : 0);
          if (spriteGrid_[i]->getLocalZOrder() != order) spriteGrid_[i]->setLocalZOrder(order);
        }
    // A hole's shade sorts as a block in it would, and goes once one is.
    for (const auto& [shade, c] : holeShades_) {
      shade->setVisible(board.getId(c.x, c.y, c.z) == puzzle::EMPTY);
      const int order = getStageZorder(c.x, c.y, c.z);
      if (shade->getLocalZOrder() != order) shade->setLocalZOrder(order);
    }
  }
  // After a game over the position is left alone, so this does not overwrite what the player's
  // sprite does from then on.
  if (player_ && player_->getState() != Player::GAME_OVER) {
    const puzzle::Vec3f p = player_->getPos();
    const Vec2 offset = player_->getState() == Player::SIT ? Vec2(0, 6.75f) : player_->getOffset();
    player_->setPosition(getStagePosition(p.x, p.y, p.z) + offset);
    const int order = getStageZorder(p.x, p.y, p.z);
    if (player_->getLocalZOrder() != order) player_->setLocalZOrder(order);
  }
  if (keysCaption_) {
    keysCaption_->setVisible(keyboard_ && phase_ == PLACING && SaveData::isFirstPlay());
    // In the words of what the player holds: a controller's buttons, else the keys.
    const InputWay way = currentInputWay() == InputWay::PAD ? InputWay::PAD : InputWay::KEYS;
    const std::string text = dropKeysCaption(way, Helper::getCurrentLanguage());
    // The text is set only when it differs, so a change from keys to controller shows at once
    // without rebuilding the label each frame.
    if (keysCaption_->isVisible() && keysCaption_->getString() != text) keysCaption_->setString(text);
  }
  if (trayNode_) {
    const Block* picked = keyboard_ && phase_ == PLACING ? getSelectedBlock() : nullptr;
    // The picked block is drawn a quarter larger. Blocks in other states keep their own scale, so
    // a block being dragged is not touched.
    for (Block* b : trayInSlotOrder())
      if (b->getState() == Block::IN_TRAY) b->setScale(b == picked ? kBlockScale * 1.25f : kBlockScale);
  }
  if (phase_ == PLACING && trayNode_ && player_) {
    // Runs once for each time the tray becomes ready, because enabling the button makes the test
    // fail on the next frame. undo() disables it and so lets this run again.
    if (isTrayReady() && !startItem_->isEnabled()) {
      startItem_->setEnabled(true);
      startItem_->stopActionByTag(kPulseTag);
      Action* pulse = RepeatForever::create(Sequence::create(
          DelayTime::create(1.0f), ScaleTo::create(0.2f, 1.05f), ScaleTo::create(0.2f, 1.0f),
          ScaleTo::create(0.2f, 1.05f), ScaleTo::create(0.2f, 1.0f), DelayTime::create(1.5f), nullptr));
      pulse->setTag(kPulseTag);
      startItem_->runAction(pulse);
      if (SaveData::isFirstPlay()) {
        fingerIcon_->stopAllActions();
        fingerIcon_->setPosition(g.cx - 135, g.oy + 135 + g.inset + 100);
        fingerIcon_->setOpacity(0);
        fingerIcon_->setVisible(true);
        fingerIcon_->runAction(RepeatForever::create(
            Sequence::create(EaseSineInOut::create(MoveBy::create(0.5f, Vec2(0, 80))),
                             EaseSineInOut::create(MoveBy::create(0.5f, Vec2(0, -80))), nullptr)));
        fingerIcon_->runAction(Sequence::create(DelayTime::create(0.5f), FadeIn::create(0.2f), nullptr));
      }
    } else {
      // The plane pulses while a block is dragged or the keys are in use. A tile gets a new pulse
      // when it has no action running, so the fade of open() finishes first and each pulse ends at
      // the resting opacity.
      bool dragging = false;
      for (Node* n : trayNode_->getChildren())
        if (auto* b = dynamic_cast<Block*>(n); b && b->getState() == Block::DRAGGING) dragging = true;
      if (dragging || keyboard_) {
        for (auto& row : dropTiles)
          for (Sprite* tile : row)
            if (tile->getNumberOfRunningActions() == 0)
              tile->runAction(Sequence::create(EaseSineInOut::create(FadeTo::create(0.5f, kTilePulseOpacity)),
                                               EaseSineInOut::create(FadeTo::create(0.5f, kTileOpacity)), nullptr));
      } else if (!keyboard_) {
        // With no drag and no keyboard the cell is cleared, so the cursor does not stay behind
        // after a drag.
        cursorCell_ = Vec2(-1, -1);
      }
    }
  }
}

// ---------------------------------------------------------------- tray

Block* PlayLayer::createBlock(int id, int trayIndex, const Vec2& position, const Vec2& trayPosition) {
  Block* b = Block::create(id);
  if (!b || !trayNode_) return b;
  b->setTrayIndex(trayIndex);
  b->setScale(kBlockScale);
  b->setPosition(position);
  b->setDefPosition(trayPosition);
  trayNode_->addChild(b);
  // Answers where a dragged block should snap to, or (-1, -1) for nowhere. While moving it
  // searches for the cell under the touch and stores it in cursorCell_; otherwise it answers from
  // the cell already stored.
  b->setPutPositionFunc([this](const Vec2& touch, bool moving) -> Vec2 {
    if (!moving) {
      if (cursorCell_.x < 0 || cursorCell_.y < 0) return Vec2(-1, -1);
      return getStagePosition(cursorCell_.x, 0.0f, cursorCell_.y) + dropPlane_->getPosition();
    }
    for (int x = 0; x < session_.getBoard().getRows(); ++x)
      for (int z = 0; z < session_.getBoard().getCols(); ++z) {
        const Vec2 c = getStagePosition(x, 0, z) + dropPlane_->getPosition();
        // A cell on the plane is a rhombus 108 points wide and 54 high, tested by its right, top,
        // left and bottom corners.
        if (Helper::isCollisionRhombus(c + Vec2(54, 0), c + Vec2(0, 27), c + Vec2(-54, 0), c + Vec2(0, -27), touch)) {
          // The sound plays on entering a new cell and not on each move within it. The cursor
          // counts as valid for now; updateCursor() settles it by the session's rules.
          if (Vec2(float(x), float(z)) != cursorCell_) {
            ExSound::getInstance()->playEffect(kTargetSound);
            cursorCell_ = Vec2(float(x), float(z));
            cursorValid_ = true;
          }
          return c;
        }
      }
    cursorCell_ = Vec2(-1, -1);
    cursorValid_ = false;
    return Vec2(-1, -1);
  });
  b->setPutFunc([this](Node* block, int blockId) {
    // The cursor of this frame may be stale: bring it up to date first, so
    // the drop obeys exactly the rule the player sees.
    updateCursor();
    const bool placed = putBlock(cursorCell_, block, blockId);
    if (placed) ExSound::getInstance()->playEffect(kPutSound);
    return placed;
  });
  b->setTouchBeganFunc([this] {
    // Back to the finger: the keyboard's cursor and pick go.
    if (keyboard_) {
      keyboard_ = false;
      cursorCell_ = Vec2(-1, -1);
      for (Block* t : trayInSlotOrder()) t->setScale(kBlockScale);
    }
    fingerIcon_->stopAllActions();
    fingerIcon_->runAction(FadeOut::create(0.2f));
  });
  b->setTouchCancelFunc([this] {
    // The demonstration comes back after an abandoned drag, but only until the first block is
    // placed.
    if (SaveData::isFirstPlay() && putedBlocks_.empty()) startFingerLoop();
  });
  return b;
}

// Drops a tray block into the column of the given cell and returns false, with nothing changed, if
// the phase, the cursor or the session forbids it. Callers run updateCursor() first, because
// cursorValid_ is tested here. Removing the tray block and playing the sound are left to them.
bool PlayLayer::putBlock(const Vec2& cell, Node* block, int id) {
  if (!isOpen() || phase_ != PLACING || !boardNode_ || !cursorNode_ || !cursorNode_->isVisible() || !cursorValid_)
    return false;
  auto* tray = dynamic_cast<Block*>(block);
  if (!tray) return false;
  // The session drops and lands the block at once, in drop order, so a
  // block still falling can never make the next drop land elsewhere than
  // the rules say; the screen shows the landing when the sprite arrives.
  puzzle::Placement p;
  std::vector<puzzle::CellChange> changes;
  if (!session_.placeBlock(tray->getTrayIndex(), int(cell.x), int(cell.y), &p, nullptr, &changes)) return false;
  const int x = p.cell.x, lvl = p.cell.y, z = p.cell.z;
  Sprite* s = sheetSprite(kBlockSheet, getBlockRect(id));
  s->setScale(kBlockScale);
  // The sprite starts half a level above the target plane and falls at a set speed, so a deeper
  // drop takes longer.
  s->setPosition(getStagePosition(float(x), 8.5f, float(z)));
  boardNode_->addChild(s, getStageZorder(x, lvl, z));
  s->runAction(Sequence::create(Helper::createMoveToWithSpeed(kDropSpeed, getStagePosition(x, lvl, z), s),
                                CallFunc::create([this, s] { showLanding(s); }), nullptr));
  // The record keeps what undo() needs: home position, id and tray index. It also keeps the
  // landing's changes, which the session has already made but the screen shows later.
  putedBlocks_.push_back({s, {float(x), float(lvl), float(z)}, tray->getDefPosition(), id, p.trayIndex, false,
                         std::move(changes)});
  const size_t at = session_.getBoard().index(x, lvl, z);
  // The cell has its sprite from now on, though it is still falling. The drawing order in update()
  // and the undo therefore treat it as placed.
  spriteGrid_[at] = s;
  shownIds_[at] = id;
  cursorCell_ = Vec2(-1, -1);
  return true;
}

// Runs when a falling sprite arrives and shows what the session did at the moment of the drop. A
// sprite with no record, or one that has already landed, is ignored.
void PlayLayer::showLanding(Node* sprite) {
  PutedBlock* rec = nullptr;
  for (PutedBlock& p : putedBlocks_)
    if (p.sprite == sprite) rec = &p;
  if (!rec || rec->landed) return;
  if (!rec->landChanges.empty()) {
    ExSound::getInstance()->playEffect(kSwitchSound);
    applyChanges(rec->landChanges);
  }
  rec->landed = true;
  // The hint for this cell is fulfilled, so both of its markers are hidden; undo() shows them
  // again.
  for (const PutedBlock& h : hintBlocks_)
    if (hintShown_ && h.pos == rec->pos) h.sprite->setVisible(false);
  ExSound::getInstance()->playEffect(kLandSound);
}

// Every sprite shows what the session's board holds, except the cells a
// block still in the air is about to change (shown when it arrives).
void PlayLayer::showBoard() {
  const puzzle::Board& board = session_.getBoard();
  std::vector<bool> pending(spriteGrid_.size(), false);
  for (const PutedBlock& p : putedBlocks_)
    if (!p.landed)
      for (const puzzle::CellChange& c : p.landChanges)
        if (board.contains(c.cell.x, c.cell.y, c.cell.z)) pending[board.index(c.cell.x, c.cell.y, c.cell.z)] = true;
  for (int y = 0; y < board.getLevels(); ++y)
    for (int x = 0; x < board.getRows(); ++x)
      for (int z = 0; z < board.getCols(); ++z) {
        const size_t i = board.index(x, y, z);
        const int id = board.cells()[i];
        // Empty cells are skipped because there is no picture to set for them; undo() clears the
        // entry of a removed block before it calls this.
        if (!spriteGrid_[i] || pending[i] || shownIds_[i] == id || id == puzzle::EMPTY) continue;
        setCellImage(x, y, z, id);
      }
}

// Takes back the last drop, even one still falling. The session goes first, and if it refuses
// nothing on screen changes. putedBlocks_ is popped in step with it, so both must hold the drops
// in the same order.
void PlayLayer::undo() {
  if (phase_ != PLACING || putedBlocks_.empty()) return;
  puzzle::Placement removed;
  if (!session_.undo(&removed)) return;
  // Copied, not referenced, because the next line removes the entry from the vector.
  const PutedBlock rec = putedBlocks_.back();
  putedBlocks_.pop_back();
  const int x = removed.cell.x, y = removed.cell.y, z = removed.cell.z;
  // The session's board is exactly as before the drop, every switch and
  // coloured block its landing changed included; the screen follows.
  if (rec.landed && !rec.landChanges.empty()) ExSound::getInstance()->playEffect(kSwitchSound);
  const puzzle::Board& board = session_.getBoard();
  if (board.contains(x, y, z)) {
    // The pointer is cleared before the sprite is removed below, so that showBoard() and later
    // frames do not use a released node.
    spriteGrid_[board.index(x, y, z)] = nullptr;
    shownIds_[board.index(x, y, z)] = puzzle::EMPTY;
  }
  showBoard();
  if (rec.sprite) {
    // The sprite's position is relative to the board and the tray sits at 0, so the board's
    // position is added to make the new block appear where the old one was.
    const Vec2 p = rec.sprite->getPosition() + (boardNode_ ? boardNode_->getPosition() : Vec2());
    if (Block* b = createBlock(rec.id, rec.trayIndex, p, rec.trayPos))
      b->runAction(EaseBackOut::create(MoveTo::create(0.2f, rec.trayPos)));
    rec.sprite->removeFromParent();
  }
  if (hintShown_)
    for (const PutedBlock& h : hintBlocks_)
      if (h.pos == rec.pos) h.sprite->setVisible(true);
  // A block is back in the tray, so the walk may not start. The pulse is stopped and the button
  // eased back to its normal size.
  startItem_->setEnabled(false);
  startItem_->stopAllActions();
  startItem_->runAction(ScaleTo::create(0.2f, 1.0f));
  if (SaveData::isFirstPlay()) {
    fingerIcon_->stopAllActions();
    fingerIcon_->runAction(FadeOut::create(0.2f));
    if (putedBlocks_.empty()) startFingerLoop();
  }
}

void PlayLayer::startFingerLoop() {
  // The demonstration needs a block to point at and a place to point to.
  if (hintBlocks_.empty() || !trayNode_ || trayNode_->getChildren().empty()) return;
  fingerIcon_->stopAllActions();
  fingerIcon_->setVisible(true);
  // The finger travels from tray to target in 1.5 seconds, fades, jumps back unseen by a move of
  // no length, and fades in again.
  Action* loop = RepeatForever::create(Sequence::create(EaseSineInOut::create(MoveTo::create(1.5f, fingerTo_)),
                                                        FadeOut::create(0.2f), MoveTo::create(0.0f, fingerFrom_),
                                                        FadeIn::create(0.2f), nullptr));
  loop->setTag(kFingerTag);
  fingerIcon_->runAction(loop);
}

void PlayLayer::stopFinger() {
  fingerIcon_->stopAllActions();
  fingerIcon_->runAction(FadeOut::create(0.2f));
}

// ---------------------------------------------------------------- buttons

void PlayLayer::start() {
  if (phase_ != PLACING || !player_ || !isTrayReady()) return;
  phase_ = WALKING;
  session_.start();
  // The first step is run as an action and not called directly. The phase is tested again inside,
  // and close() can cancel it by its tag.
  Action* go = CallFunc::create([this] {
    if (phase_ == WALKING && player_) nextStep();
  });
  go->setTag(kStartWalkTag);
  runAction(go);
  for (auto& row : dropTiles)
    for (Sprite* tile : row) {
      tile->stopAllActions();
      tile->setScale(kBlockScale);
      tile->runAction(FadeOut::create(0.1f));
    }
  showItem(hintItem_, false, true);
  showItem(hintOnItem_, false, false);
  for (const PutedBlock& h : hintBlocks_) h.sprite->setVisible(false);
  showItem(retryItem_, true, true);
  showItem(undoItem_, false, false);
  startItem_->setEnabled(false);
  startItem_->setScale(1.0f);
  startItem_->stopAllActions();
  stopFinger();
  // The empty tray's card goes with the tray (it would peek out behind the result).
  if (Node* card = getChildByName(kTrayCardName)) card->runAction(FadeOut::create(0.2f));
}

// Switches between normal and fast walking for the current player, and stores the choice in
// speedUp_ for the next one and in the save data.
void PlayLayer::switchFast(bool on) {
  if (player_) player_->setSpeedUp(on);
  speedUp_ = on;
  ExMenuItem* from = on ? fastOffItem_ : fastOnItem_;
  ExMenuItem* to = on ? fastOnItem_ : fastOffItem_;
  from->setEnabled(false);
  to->setEnabled(true);
  to->stopAllActions();
  // The button that appears takes the pressed scale of the one that goes, so the pair looks like a
  // single button.
  to->setScale(from->getScale());
  to->runAction(ScaleTo::create(0.1f, 1.0f));
  from->stopAllActions();
  from->setScale(1.0f);
  SaveData::setSpeed(on);
}

// Skips the wait after a clear or a failure and goes straight to the result or the retry. In other
// phases it does nothing, so it can be called for each touch.
void PlayLayer::onPhaseTouch() {
  if (phase_ == CLEARED) {
    const int rank = session_.getStars();
    // The timed end step is cancelled first, otherwise it could lead to the same change of screen
    // a second time.
    clearEndStep();
    if (captionNode_) captionNode_->removeFromParent();
    captionNode_ = nullptr;
    if (MainScene* root = MainScene::getInstance())
      root->runResult(SaveData::isClear(level_, stage_), rank * 10, rank, level_, stage_);
    phase_ = PLACING;
  }
  if (phase_ == FAILED) {
    clearEndStep();
    if (captionNode_) captionNode_->removeFromParent();
    captionNode_ = nullptr;
    // The phase changes before the retry, so another tap does not ask for a second one.
    phase_ = PLACING;
    if (MainScene* root = MainScene::getInstance()) root->retry(stageFile_, level_, stage_);
  }
}

// ---------------------------------------------------------------- keys

std::vector<Block*> PlayLayer::trayInSlotOrder() const {
  std::vector<Block*> out;
  if (!trayNode_) return out;
  for (Node* n : trayNode_->getChildren())
    if (auto* b = dynamic_cast<Block*>(n); b && b->getState() != Block::PUT) out.push_back(b);
  std::sort(out.begin(), out.end(), [](const Block* a, const Block* b) { return a->getTrayIndex() < b->getTrayIndex(); });
  return out;
}

Block* PlayLayer::getSelectedBlock() const {
  const std::vector<Block*> tray = trayInSlotOrder();
  if (tray.empty()) return nullptr;
  // The slot may point past the end once the tray has shrunk: slot 2 with two blocks left gives
  // the block at index 1.
  return tray[std::min(selectedSlot_, tray.size() - 1)];
}

// Hands control to the keys, and does nothing if they already have it. A cell chosen by the finger
// is kept as the cursor's starting point.
void PlayLayer::startKeyboard() {
  if (keyboard_) return;
  keyboard_ = true;
  stopFinger();
  if (cursorCell_.x < 0 || cursorCell_.y < 0) {
    // On a first play the cursor starts where the hint puts the first block;
    // otherwise in the middle of the board.
    const puzzle::Board& b = session_.getBoard();
    // The middle is found by whole division, so a board of 5 rows starts at row 2.
    cursorCell_ = Vec2(float(b.getRows() / 2), float(b.getCols() / 2));
    if (SaveData::isFirstPlay() && !hintBlocks_.empty())
      cursorCell_ = Vec2(hintBlocks_.front().pos.x, hintBlocks_.front().pos.z);
  }
}

// Drops the selected block at the cursor, doing what the put callback does for a dragged one. On a
// refusal the block stays in the tray and the cursor stays where it is.
bool PlayLayer::keyDrop() {
  Block* b = getSelectedBlock();
  if (!b) return false;
  updateCursor();
  if (!putBlock(cursorCell_, b, b->getId())) return false;
  ExSound::getInstance()->playEffect(kPutSound);
  // The block is marked as put before it leaves the tray, so trayInSlotOrder() no longer offers
  // it.
  b->setState(Block::PUT);
  b->removeFromParent();
  // The cursor stays for the next block, on the column just filled.
  cursorCell_ = Vec2(putedBlocks_.back().pos.x, putedBlocks_.back().pos.z);
  return true;
}

// Handles one key and returns true if it was used up, which includes keys that had nothing to do
// just now. An open hint dialog gets its keys by this returning false.
bool PlayLayer::onKey(EventKeyboard::KeyCode key) {
  using K = EventKeyboard::KeyCode;
  if (!isOpen() || !isVisible() || hintPanel_) return false;
  const bool press = key == K::KEY_ENTER || key == K::KEY_SPACE;
  if (phase_ == CLEARED || phase_ == FAILED) {
    if (!press) return false;
    onPhaseTouch();
    return true;
  }
  if (key == K::KEY_F) {
    switchFast(!speedUp_);
    return true;
  }
  if (phase_ != PLACING) return false;
  const puzzle::Board& board = session_.getBoard();
  int dx = 0, dz = 0;
  switch (key) {
    // The board's x runs up-left on screen and z up-right.
    case K::KEY_UP_ARROW: case K::KEY_W: dx = 1; break;
    case K::KEY_DOWN_ARROW: dx = -1; break;
    // S is WASD's down too, but a controller's Start only ever starts: its
    // d-pad moves the cursor.
    case K::KEY_S: dx = currentInputWay() == InputWay::PAD ? 0 : -1; break;
    case K::KEY_RIGHT_ARROW: case K::KEY_D: dz = 1; break;
    case K::KEY_LEFT_ARROW: case K::KEY_A: dz = -1; break;
    default: break;
  }
  // S starts the walk when the button is ready, and otherwise falls through to its meaning as a
  // direction. This test has to come before the movement below.
  if (key == K::KEY_S && isTrayReady() && startItem_->isEnabled()) {
    start();
    return true;
  }
  if (key == K::KEY_S && dx == 0) return true;  // Start with blocks left: nothing yet
  if (dx || dz) {
    const bool wasKeyboard = keyboard_;
    startKeyboard();
    // The first arrow press only shows the cursor; moving starts with the second. Clamping stops
    // the cursor at the board's edges instead of wrapping it.
    if (wasKeyboard) {
      cursorCell_.x = float(std::clamp(int(cursorCell_.x) + dx, 0, board.getRows() - 1));
      cursorCell_.y = float(std::clamp(int(cursorCell_.y) + dz, 0, board.getCols() - 1));
    }
    ExSound::getInstance()->playEffect(kTargetSound);
    return true;
  }
  if (key >= K::KEY_1 && key <= K::KEY_7) {
    const size_t slot = size_t(int(key) - int(K::KEY_1));
    // A number beyond the blocks left is used up without effect. Slots count the blocks still
    // there, so key 2 picks the second of those and not a fixed tray place.
    if (slot >= trayInSlotOrder().size()) return true;
    startKeyboard();
    selectedSlot_ = slot;
    return true;
  }
  switch (key) {
    case K::KEY_TAB:
    case K::KEY_E:
    case K::KEY_Q: {
      // Tab and E the next block, Q the one before (a controller's shoulders).
      const size_t n = trayInSlotOrder().size();
      startKeyboard();
      // Going back is written as n - 1 steps forward to keep the unsigned value from going below
      // 0: with three blocks, slot 0 becomes (0 + 2) % 3 = 2.
      if (n > 0) selectedSlot_ = (std::min(selectedSlot_, n - 1) + (key == K::KEY_Q ? n - 1 : 1)) % n;
      return true;
    }
    case K::KEY_ENTER:
    case K::KEY_SPACE:
      // One key serves both stages of play: it drops while blocks remain and starts the walk once
      // the tray is empty.
      if (!trayInSlotOrder().empty()) {
        startKeyboard();
        keyDrop();
        return true;
      }
      if (isTrayReady() && startItem_->isEnabled()) start();
      return true;
    case K::KEY_Z:
    case K::KEY_BACKSPACE:
      if (!putedBlocks_.empty()) undo();
      return true;
    case K::KEY_H:
      // Activating the button itself keeps the key on the same path as a touch, and a disabled or
      // hidden hint stays out of reach.
      if (hintItem_->isVisible() && hintItem_->isEnabled()) hintItem_->activate();
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------- gimmicks

void PlayLayer::setCellImage(int x, int y, int z, int image) {
  Sprite* s = getSpriteAt(x, y, z);
  if (!s) return;
  // A delayed picture still waiting would otherwise replace the new one when its time came.
  s->stopActionByTag(kImageTag);
  s->setTextureRect(getBlockRect(image));
  shownIds_[session_.getBoard().index(x, y, z)] = image;
}

// Shows cell changes that the session has already made, both for landings and for switches pressed
// during the walk. Cells without a sprite are passed over.
void PlayLayer::applyChanges(const std::vector<puzzle::CellChange>& changes) {
  for (const puzzle::CellChange& c : changes) {
    Sprite* s = getSpriteAt(c.cell.x, c.cell.y, c.cell.z);
    if (!s) continue;
    setCellImage(c.cell.x, c.cell.y, c.cell.z, c.image);
    // The final id is recorded at once, though the moving picture may still show, so showBoard()
    // leaves the cell alone meanwhile.
    shownIds_[session_.getBoard().index(c.cell.x, c.cell.y, c.cell.z)] = c.id;
    if (c.image != c.id) {
      // A coloured block shows its moving picture for a moment.
      const Rect settled = getBlockRect(c.id);
      Action* a = Sequence::create(DelayTime::create(puzzle::kBlockMoveTime),
                                   CallFunc::create([s, settled] { s->setTextureRect(settled); }), nullptr);
      a->setTag(kImageTag);
      s->runAction(a);
    }
  }
}

// ---------------------------------------------------------------- the walk

// One step of the session, drawn: the cat animates it and asks for the next
// when its time is up.
void PlayLayer::nextStep() {
  if (phase_ != WALKING || !player_) return;
  // The session moves on first and the screen then draws the result, so the cat cannot decide a
  // step by itself.
  const puzzle::StepResult r = session_.step();
  showStep(r);
  // A step without motion is still animated if it ends the walk, because the player reports the
  // end.
  const bool walked = r.walk.motion != puzzle::eMotion::NONE || r.walk.endsWalk();
  if (walked) player_->animate(r.walk, session_.getWalker());
  // The rules end some walks that the cat's own step does not: the step
  // limit passed, or a walk come round to a board and cat it had before.
  if (r.phase == puzzle::ePhase::FAILED && !r.walk.endsWalk()) {
    // The player was not told of an ending by this step, so the count, the game over and the
    // player's own state are set from here.
    gauge_->setNum(r.count);
    gameOver();
    player_->gameOver();
  }
}

// Shows what a step did to the board, apart from the cat itself: pressed switches with the blocks
// they move, and tracks in snow.
void PlayLayer::showStep(const puzzle::StepResult& r) {
  if (r.walk.pressedRed || r.walk.pressedBlue) {
    ExSound::getInstance()->playEffect(kSwitchSound);
    applyChanges(r.changes);
  }
  if (r.walk.snow) {
    setCellImage(r.snowCell.x, r.snowCell.y, r.snowCell.z, r.snowImage);
    // The board keeps snow's id; only its picture shows the tracks.
    shownIds_[session_.getBoard().index(r.snowCell.x, r.snowCell.y, r.snowCell.z)] =
        session_.getBoard().getId(r.snowCell);
  }
}
