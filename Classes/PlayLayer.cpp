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
constexpr uint8_t kTileOpacity = 64;
constexpr uint8_t kTilePulseOpacity = 200;
constexpr int kPulseTag = 0x504c0101;      // start button pulse
constexpr int kImageTag = 0x504c0102;      // a coloured block's delayed image
constexpr int kFingerTag = 0x504c0103;     // finger demonstration
constexpr const char* kTrayCardName = "tray card";

Vec2 toVec2(const puzzle::Point2& p) { return Vec2(p.x, p.y); }

Texture2D* pixelSheet(const char* file) {
  Texture2D* tex = TextureCache::getInstance()->addImage(file);
  if (tex) tex->setAliasTexParameters();
  return tex;
}

Sprite* sheetSprite(const char* file, const Rect& rect) {
  Texture2D* tex = pixelSheet(file);
  Sprite* s = tex ? Sprite::createWithTexture(tex, rect) : Sprite::create();
  return s;
}

constexpr const char* kCaptionFont = "fonts/rounded-mplus-2p-bold.ttf";

ExMenuItem* button(const char* frame, const char* disabledFrame, bool emptyDisabled, float x, float y,
                   const std::function<void()>& action) {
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
int PlayLayer::getStageZorder(int x, int y, int z) const { return puzzle::getStageZorder(x, y, z, phase == PLACING); }
int PlayLayer::getStageZorder(float x, float y, float z) const {
  return puzzle::getStageZorder(x, y, z, phase == PLACING);
}
Rect PlayLayer::getBlockRect(int id) {
  if (!puzzle::isKnownBlockId(id)) NEKO_LOGW("block id %d has no image; drawn empty", id);
  const puzzle::Rect r = puzzle::getBlockRect(id);
  return Rect(float(r.x), float(r.y), float(r.w), float(r.h));
}
Rect PlayLayer::getCursorRect(int lvl, bool valid) {
  const puzzle::Rect r = puzzle::getCursorRect(lvl, valid);
  return Rect(float(r.x), float(r.y), float(r.w), float(r.h));
}

Sprite* PlayLayer::getSpriteAt(int x, int y, int z) const {
  const puzzle::Board& b = session.getBoard();
  if (!b.contains(x, y, z) || b.index(x, y, z) >= spriteGrid.size()) return nullptr;
  return spriteGrid[b.index(x, y, z)];
}

RefVector<Node> PlayLayer::getBlocks() const {
  RefVector<Node> out;
  if (trayNode)
    for (Node* n : trayNode->getChildren()) out.pushBack(n);
  return out;
}

// ---------------------------------------------------------------- creation

PlayLayer* PlayLayer::create(Catalog* catalog) {
  return engine::autoreleased(new PlayLayer(), [&](PlayLayer& l) {
    l.setCatalog(catalog);
    return l.init();
  });
}

PlayLayer::~PlayLayer() = default;

bool PlayLayer::init() {
  if (!ScreenLayer::init()) return false;
  const PlayLayout g;

  // The target plane floats at level 8 above the board.
  dropPlane = Node::create();
  dropPlane->setPosition(g.cx, g.cy + kPlaneHeight);
  addChild(dropPlane, 1);
  for (int i = 0; i < kPlaneSize; ++i)
    for (int j = 0; j < kPlaneSize; ++j) {
      Sprite* tile = sheetSprite(kBlockSheet, getBlockRect(puzzle::kDropTileImage));
      tile->setScale(kBlockScale);
      tile->setPosition(getStagePosition(i, 0, j));
      tile->setOpacity(kTileOpacity);
      dropPlane->addChild(tile, i + j);
      dropTiles[i][j] = tile;
    }

  gauge = Gauge::create(790);
  gauge->setPosition(g.cx, g.oy - 100 + g.inset);
  gauge->setVisible(false);
  addChild(gauge, 15);

  const float barY = g.oy + 135 + g.inset;
  speedUp = SaveData::isSpeedUp();
  retryItem = button("ui_game_btn_retry.png", nullptr, false, g.cx - 405, barY, [this] {
    if (MainScene* root = MainScene::getInstance()) root->retry(stageFile, level, stage);
  });
  fastOffItem = button("ui_game_btn_fast_off.png", nullptr, true, g.cx + 135, barY, [this] { switchFast(true); });
  fastOnItem = button("ui_game_btn_fast_on.png", nullptr, true, g.cx + 135, barY, [this] { switchFast(false); });
  hintItem = button("ui_game_btn_hint.png", "ui_game_btn_hint_black.png", false, g.cx + 405, barY, [this] {
    showHintDialog();
    hintOnItem->setScale(hintItem->getScale());
    hintOnItem->runAction(ScaleTo::create(0.1f, 1.0f));
  });
  hintOnItem = button("ui_game_btn_hint_on.png", nullptr, false, g.cx + 405, barY, [this] { markersOff(); });
  undoItem = button("ui_game_btn_back.png", "ui_game_btn_back_black.png", false, g.cx - 405, barY, [this] { undo(); });
  startItem = button("ui_game_btn_start.png", "ui_game_btn_start_black.png", false, g.cx - 135, barY,
                     [this] { start(); });
  // The pulse stops under the finger.
  startItem->setOnSelectedFunc([this] { startItem->stopActionByTag(kPulseTag); });
  showItem(retryItem, false, false);
  fastOffItem->setEnabled(!speedUp);
  fastOnItem->setEnabled(speedUp);
  showItem(hintOnItem, false, false);
  startItem->setEnabled(false);

  auto* barBg = ExMenuItem::create(Sprite::createWithSpriteFrameName("ui_game_bg01.png"));
  barBg->setPosition(g.cx, g.oy + 142 + g.inset);
  barBg->setEnabled(false);
  menu = ExMenu::createWithArray(
      {barBg, retryItem, fastOffItem, fastOnItem, hintItem, hintOnItem, undoItem, startItem});
  menu->setPosition(0, 0);
  menu->setActivateSoundFileName(kButtonSound);
  menu->setCascadeOpacityEnabled(true);
  addChild(menu, 50);

  // On a first play by keys, the keys are shown where the finger would point.
  keysCaption = Label::createWithTTF(dropKeysCaption(InputWay::KEYS, Helper::getCurrentLanguage()), kCaptionFont, 32);
  keysCaption->setTextColor(Color4B(90, 63, 46, 255));
  keysCaption->enableOutline(Color4B(255, 250, 236, 255), 4);
  keysCaption->setAlignment(TextHAlignment::CENTER);
  keysCaption->setMaxLineWidth(960);
  keysCaption->setPosition(g.cx, g.oy + 470 + g.inset);  // above the gauge's stars
  keysCaption->setVisible(false);
  addChild(keysCaption, 60);

  fingerIcon = Sprite::createWithSpriteFrameName("ui_game_yubi_icon.png");
  fingerIcon->setPosition(g.cx - 135, g.oy + 135 + g.inset + 100);
  fingerIcon->setVisible(false);
  addChild(fingerIcon, 60);

  // A tap while a clear or a failure is shown skips the wait.
  auto* listener = EventListenerTouchOneByOne::create();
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
  if (boardNode) boardNode->removeFromParent();
  boardNode = nullptr;
  player = nullptr;
  cursorNode = nullptr;
  cursorSprite = nullptr;
  if (trayNode) trayNode->removeFromParent();
  trayNode = nullptr;
  putedBlocks.clear();
  holeShades.clear();
  hintBlocks.clear();
  hintShown = false;
  keyboard = false;
  selectedSlot = 0;
}

void PlayLayer::reset(const std::string& file, int lvl, int stg) {
  stageFile = file;
  level = lvl;
  stage = stg;
  origin = ePlayOrigin::CAMPAIGN;
  puzzle::StageData data;
  std::string error;
  const std::string text = FileUtils::getInstance()->getStringFromFile(file);
  if (text.empty() || !puzzle::parseStage(text, data, &error)) {
    // An unreadable stage leaves an empty board; the buttons still lead away.
    NEKO_LOGW("stage %s unreadable: %s", file.c_str(), text.empty() ? "no such file or empty" : error.c_str());
    data = puzzle::StageData();
  }
  build(data);
}

void PlayLayer::reset(const puzzle::StageData& data, ePlayOrigin from) {
  stageFile.clear();
  level = -1;
  stage = -1;
  origin = from;
  if (data.isEmpty()) NEKO_LOGW("play: an empty stage handed over; the board stays empty");
  build(data);
}

void PlayLayer::build(const puzzle::StageData& data) {
  const PlayLayout g;
  stageData = data;
  phase = PLACING;
  cursorCell = Vec2(-1, -1);
  cursorValid = false;
  gauge->setNum(0);
  session = puzzle::PlayState();
  spriteGrid.clear();
  shownIds.clear();
  if (hintPanel) closeHintDialog(false);

  if (data.isEmpty()) {
    clearBoard();
    gauge->setThumbIndex(catalog().shop.getCharacterIndex(-1));
    gauge->setStarRank(session.getStarRank());
    buildHeader();
    startItem->stopAllActions();
    startItem->setScale(1.0f);
    return;
  }
  session = puzzle::PlayState(data);
  const puzzle::Board& board = session.getBoard();
  spriteGrid.assign(board.cells().size(), nullptr);
  shownIds.assign(board.cells().size(), puzzle::EMPTY);

  clearBoard();
  boardNode = Node::create();
  boardNode->setPosition(g.cx, g.cy);
  addChild(boardNode, 0);
  for (int y = 0; y < board.getLevels(); ++y)
    for (int x = 0; x < board.getRows(); ++x)
      for (int z = 0; z < board.getCols(); ++z) {
        const int id = board.getId(x, y, z);
        if (id < 1) continue;
        if (id == puzzle::START) {
          player = Player::create();
          player->setScale(kBlockScale);
          player->setPos(float(x), float(y), float(z));
          boardNode->addChild(player, 0);
          continue;
        }
        Sprite* s = sheetSprite(kBlockSheet, getBlockRect(id));
        s->setScale(kBlockScale);
        s->setPosition(getStagePosition(x, y, z));
        boardNode->addChild(s, getStageZorder(x, y, z));
        spriteGrid[board.index(x, y, z)] = s;
        shownIds[board.index(x, y, z)] = id;
      }
  holeShades.clear();
  for (int y = 1; y < board.getLevels(); ++y)
    for (int x = 0; x < board.getRows(); ++x)
      for (int z = 0; z < board.getCols(); ++z) {
        if (!puzzle::isOneDeepHole(board, x, y, z)) continue;
        Sprite* shade = sheetSprite(kBlockSheet, getBlockRect(puzzle::kHoleShadeImage));
        shade->setScale(kBlockScale);
        shade->setPosition(getStagePosition(x, y, z));
        boardNode->addChild(shade, getStageZorder(x, y, z));
        holeShades.push_back({shade, puzzle::Cell{x, y, z}});
      }

  if (player) {
    player->setSpeedUp(speedUp);
    // The cat walks as the session steps: each step is the session's, the
    // cat only draws it.
    player->setNextStepFunc([this] { nextStep(); });
    player->setEndFunc([this](bool cleared) {
      if (cleared) gameClear();
      else gameOver();
    });
    player->setWalkCountUpFunc([this] { gauge->setNum(session.getCount()); });
  }

  trayNode = Node::create();
  trayNode->setPosition(0, 0);
  addChild(trayNode, 10);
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
    const Vec2 slot(g.cx + (float(i) - float(n) / 2 + 0.5f) * 135, g.top - 240 - g.inset);
    createBlock(data.haveBlock[size_t(i)], i, slot, slot);
  }

  buildHintMarkers(data);

  cursorNode = Node::create();
  cursorNode->setPosition(getStagePosition(0, 0, 0));
  cursorNode->setVisible(false);
  boardNode->addChild(cursorNode, 2);
  cursorSprite = sheetSprite(kCursorSheet, getCursorRect(0, false));
  cursorSprite->setScale(kBlockScale);
  cursorSprite->setAnchorPoint(Vec2(0.5f, 0));
  cursorSprite->setPosition(0, -54);
  cursorNode->addChild(cursorSprite);

  gauge->setThumbIndex(catalog().shop.getCharacterIndex(-1));
  gauge->setStarRank(session.getStarRank());

  buildHeader();
  startItem->stopAllActions();
  startItem->setScale(1.0f);
}

void PlayLayer::buildHintMarkers(const puzzle::StageData& data) {
  for (const puzzle::HintEntry& h : data.hints) {
    if (h.trayIndex < 0 || h.trayIndex >= int(data.haveBlock.size())) continue;
    const int id = data.haveBlock[size_t(h.trayIndex)];
    const puzzle::Cell c = h.cell;
    Sprite* marker = sheetSprite(kBlockSheet, getBlockRect(puzzle::kHintMarkerImage));
    marker->setScale(kBlockScale);
    marker->setPosition(getStagePosition(c.x, c.y, c.z));
    marker->setOpacity(128);
    marker->setVisible(false);
    marker->runAction(RepeatForever::create(Sequence::create(EaseSineInOut::create(FadeTo::create(0.5f, 200)),
                                                             EaseSineInOut::create(FadeTo::create(0.5f, 128)),
                                                             nullptr)));
    boardNode->addChild(marker, getStageZorder(c.x, c.y, c.z));
    Sprite* mark = sheetSprite(kBlockSheet, getBlockRect(puzzle::kPlaneMarkerImage));
    mark->setScale(kBlockScale);
    mark->setPosition(getStagePosition(c.x, 8, c.z));
    mark->setVisible(false);
    boardNode->addChild(mark, getStageZorder(c.x, 8, c.z));
    const puzzle::Vec3f pos{float(c.x), float(c.y), float(c.z)};
    hintBlocks.push_back({marker, pos, Vec2(0, 0), id, h.trayIndex, false, {}});
    hintBlocks.push_back({mark, pos, Vec2(0, 0), id, h.trayIndex, false, {}});
  }
}

void PlayLayer::buildHeader() {
  const PlayLayout g;
  if (header) header->removeFromParent();
  header = Layer::create();
  header->setPosition(0, 220);
  header->setCascadeOpacityEnabled(true);
  header->setVisible(false);
  addChild(header, 50);
  if (!isCampaign()) {
    // No level and stage to show: the pink header card carries the stage's
    // title (the player's name for it, or the day) instead.
    if (auto* card = platform::NineSliceSprite::create("ui_simple_bg.png", Size(860, 130))) {
      card->setPosition(g.cx + 70, g.top - 88 - g.inset);
      header->addChild(card);
    }
    auto* title = Label::createWithTTF(freeTitle, kCaptionFont, 46);
    title->setTextColor(Color4B(90, 63, 46, 255));
    title->setAlignment(TextHAlignment::CENTER);
    title->setMaxLineWidth(800);
    title->setPosition(g.cx + 70, g.top - 88 - g.inset);
    header->addChild(title, 1);
  }
  auto* bg = isCampaign() ? Sprite::createWithSpriteFrameName("ui_game_bg02.png") : nullptr;
  if (bg) {
    bg->setPosition(g.cx, g.top - 81 - g.inset);
    header->addChild(bg);
  }
  auto number = [&](int value, float x) {
    if (!bg) return;
    for (const char* suffix : {"_b", "_a"}) {
      auto* n = ExNumber::createWithSpriteFrameName(2, "ui_stage_num0", suffix, true, -22);
      n->setNum(value);
      n->setAnchorPoint(Vec2(0.5f, 0.5f));
      n->setPosition(x, g.top - 68 - g.inset);
      header->addChild(n);
    }
  };
  number(stage + 1, g.cx + 374);
  number(level + 1, g.cx - 85);
  homeItem = button("ui_game_btn_home.png", nullptr, false, g.cx - 450, g.top - 88 - g.inset, [] {
    if (MainScene* root = MainScene::getInstance()) root->leavePlay();
  });
  auto* homeMenu = ExMenu::createWithArray({homeItem});
  homeMenu->setPosition(0, 0);
  homeMenu->setActivateSoundFileName(kButtonSound);
  homeMenu->setCascadeOpacityEnabled(true);
  header->addChild(homeMenu);
}

// ---------------------------------------------------------------- open / close

void PlayLayer::open() {
  const PlayLayout g;
  openPanel(nullptr);
  dropPlane->setVisible(true);
  for (auto& row : dropTiles)
    for (Sprite* tile : row) {
      tile->setOpacity(0);
      tile->setScale(kBlockScale);
      tile->stopAllActions();
      tile->runAction(Sequence::create(DelayTime::create(1.0f), FadeTo::create(0.2f, kTileOpacity), nullptr));
    }
  if (trayNode) {
    trayNode->setVisible(true);
    for (Node* b : trayNode->getChildren()) {
      b->setOpacity(0);
      b->runAction(Sequence::create(DelayTime::create(1.2f), FadeIn::create(0.2f), nullptr));
    }
  }
  // A stage with nothing to show has no hint to sell.
  showItem(hintItem, !hintBlocks.empty(), true);
  showItem(hintOnItem, false, false);
  showItem(startItem, false, true);
  showItem(retryItem, false, false);
  showItem(undoItem, false, true);
  menu->stopAllActions();
  menu->setOpacity(0);
  menu->setEnabled(true);
  menu->runAction(Sequence::create(DelayTime::create(1.0f), FadeIn::create(0.2f), nullptr));
  gauge->stopAllActions();
  gauge->runAction(Sequence::create(DelayTime::create(1.2f), Show::create(),
                                    MoveTo::create(0.2f, Vec2(g.cx, g.oy + 360 + g.inset)), nullptr));
  header->stopAllActions();
  header->setOpacity(0);
  header->runAction(Sequence::create(DelayTime::create(1.0f), Show::create(), FadeIn::create(0.0f),
                                     MoveTo::create(0.2f, Vec2(0, 0)), nullptr));
  fingerIcon->stopAllActions();
  fingerIcon->setVisible(false);
  if (SaveData::isFirstPlay() && !hintBlocks.empty() && trayNode && !trayNode->getChildren().empty()) {
    const puzzle::Vec3f c = hintBlocks.front().pos;
    fingerTo = getStagePosition(c.x, 0.0f, c.z) + dropPlane->getPosition() + Vec2(-10, 30);
    fingerFrom = trayNode->getChildren().front()->getPosition() + Vec2(-10, 80);
    fingerIcon->setPosition(fingerFrom);
    fingerIcon->setOpacity(0);
    fingerIcon->setVisible(true);
    startFingerLoop();
    // Come this far by keys or a controller: their way shows from the start,
    // where the finger shows a touch's.
    if (currentInputWay() != InputWay::POINTER) startKeyboard();
  }
}

void PlayLayer::close() {
  const PlayLayout g;
  if (player) {
    if (player->getState() == Player::WALK) player->setState(Player::IDLE);
    player->stopAllActions();
  }
  if (!closePanel(nullptr)) return;
  // The play screen stays a little longer than a dialog: its pieces slide out.
  stopActionByTag(kHideActionTag);
  Action* hideLater = Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { hide(); }), nullptr);
  hideLater->setTag(kHideActionTag);
  runAction(hideLater);
  // Nothing the stage run armed may fire once the screen has left.
  clearEndStep();
  stopActionByTag(kStartWalkTag);
  if (hintPanel) closeHintDialog(false);
  for (auto& row : dropTiles)
    for (Sprite* tile : row) {
      tile->setScale(kBlockScale);
      tile->stopAllActions();
      tile->runAction(FadeOut::create(0.1f));
    }
  if (trayNode)
    for (Node* b : trayNode->getChildren()) {
      b->runAction(FadeOut::create(0.1f));
      if (auto* block = dynamic_cast<Block*>(b)) block->setEnable(false);
    }
  menu->setEnabled(false);
  menu->stopAllActions();
  menu->runAction(FadeOut::create(0.1f));
  gauge->stopAllActions();
  gauge->runAction(Sequence::create(MoveTo::create(0.2f, Vec2(g.cx, g.oy - 100 + g.inset)), Hide::create(), nullptr));
  header->stopAllActions();
  header->runAction(Sequence::create(MoveTo::create(0.2f, Vec2(0, 220)), Hide::create(), nullptr));
  stopFinger();
  if (captionNode) captionNode->removeFromParent();
  captionNode = nullptr;
  phase = PLACING;
}

void PlayLayer::hide() { ScreenLayer::hide(); }

// ---------------------------------------------------------------- frame

void PlayLayer::updateCursor() {
  if (!cursorNode) return;
  const int x = int(cursorCell.x), z = int(cursorCell.y);
  if (cursorCell.x < 0 || cursorCell.y < 0) {
    cursorNode->setVisible(false);
    return;
  }
  cursorNode->setVisible(true);
  const puzzle::DropTarget t = session.findDrop(x, z);
  const int lvl = std::max(0, t.level);
  cursorValid = t.valid;
  cursorNode->setPosition(getStagePosition(x, lvl, z));
  cursorNode->setLocalZOrder(getStageZorder(x, lvl, z));
  cursorSprite->setTextureRect(getCursorRect(lvl, t.valid));
}

bool PlayLayer::isTrayReady() const {
  if (!trayNode || !trayNode->getChildren().empty()) return false;
  for (const PutedBlock& p : putedBlocks)
    if (!p.landed) return false;
  return true;
}

void PlayLayer::update(float) {
  if (!isVisible()) return;
  const PlayLayout g;
  if (phase == PLACING) {
    updateCursor();
    undoItem->setEnabled(!putedBlocks.empty());
  } else if (cursorNode) {
    cursorNode->setVisible(false);
  }
  if (boardNode) {
    const puzzle::Board& board = session.getBoard();
    for (int y = 0; y < board.getLevels(); ++y)
      for (int x = 0; x < board.getRows(); ++x)
        for (int z = 0; z < board.getCols(); ++z) {
          const size_t i = board.index(x, y, z);
          const int id = board.cells()[i];
          if (id == 0 || !spriteGrid[i]) continue;
          const bool lowered = id == puzzle::RED_BLOCK_DOWN || id == puzzle::BLUE_BLOCK_DOWN;
          const int order = getStageZorder(x, y, z) - (lowered ? 1 : 0);
          if (spriteGrid[i]->getLocalZOrder() != order) spriteGrid[i]->setLocalZOrder(order);
        }
    // A hole's shade sorts as a block in it would, and goes once one is.
    for (const auto& [shade, c] : holeShades) {
      shade->setVisible(board.getId(c.x, c.y, c.z) == puzzle::EMPTY);
      const int order = getStageZorder(c.x, c.y, c.z);
      if (shade->getLocalZOrder() != order) shade->setLocalZOrder(order);
    }
  }
  if (player && player->getState() != Player::GAME_OVER) {
    const puzzle::Vec3f p = player->getPos();
    const Vec2 offset = player->getState() == Player::SIT ? Vec2(0, 6.75f) : player->getOffset();
    player->setPosition(getStagePosition(p.x, p.y, p.z) + offset);
    const int order = getStageZorder(p.x, p.y, p.z);
    if (player->getLocalZOrder() != order) player->setLocalZOrder(order);
  }
  if (keysCaption) {
    keysCaption->setVisible(keyboard && phase == PLACING && SaveData::isFirstPlay());
    // In the words of what the player holds: a controller's buttons, else the keys.
    const InputWay way = currentInputWay() == InputWay::PAD ? InputWay::PAD : InputWay::KEYS;
    const std::string text = dropKeysCaption(way, Helper::getCurrentLanguage());
    if (keysCaption->isVisible() && keysCaption->getString() != text) keysCaption->setString(text);
  }
  if (trayNode) {
    const Block* picked = keyboard && phase == PLACING ? getSelectedBlock() : nullptr;
    for (Block* b : trayInSlotOrder())
      if (b->getState() == Block::IN_TRAY) b->setScale(b == picked ? kBlockScale * 1.25f : kBlockScale);
  }
  if (phase == PLACING && trayNode && player) {
    if (isTrayReady() && !startItem->isEnabled()) {
      startItem->setEnabled(true);
      startItem->stopActionByTag(kPulseTag);
      Action* pulse = RepeatForever::create(Sequence::create(
          DelayTime::create(1.0f), ScaleTo::create(0.2f, 1.05f), ScaleTo::create(0.2f, 1.0f),
          ScaleTo::create(0.2f, 1.05f), ScaleTo::create(0.2f, 1.0f), DelayTime::create(1.5f), nullptr));
      pulse->setTag(kPulseTag);
      startItem->runAction(pulse);
      if (SaveData::isFirstPlay()) {
        fingerIcon->stopAllActions();
        fingerIcon->setPosition(g.cx - 135, g.oy + 135 + g.inset + 100);
        fingerIcon->setOpacity(0);
        fingerIcon->setVisible(true);
        fingerIcon->runAction(RepeatForever::create(
            Sequence::create(EaseSineInOut::create(MoveBy::create(0.5f, Vec2(0, 80))),
                             EaseSineInOut::create(MoveBy::create(0.5f, Vec2(0, -80))), nullptr)));
        fingerIcon->runAction(Sequence::create(DelayTime::create(0.5f), FadeIn::create(0.2f), nullptr));
      }
    } else {
      bool dragging = false;
      for (Node* n : trayNode->getChildren())
        if (auto* b = dynamic_cast<Block*>(n); b && b->getState() == Block::DRAGGING) dragging = true;
      if (dragging || keyboard) {
        for (auto& row : dropTiles)
          for (Sprite* tile : row)
            if (tile->getNumberOfRunningActions() == 0)
              tile->runAction(Sequence::create(EaseSineInOut::create(FadeTo::create(0.5f, kTilePulseOpacity)),
                                               EaseSineInOut::create(FadeTo::create(0.5f, kTileOpacity)), nullptr));
      } else if (!keyboard) {
        cursorCell = Vec2(-1, -1);
      }
    }
  }
}

// ---------------------------------------------------------------- tray

Block* PlayLayer::createBlock(int id, int trayIndex, const Vec2& position, const Vec2& trayPosition) {
  Block* b = Block::create(id);
  if (!b || !trayNode) return b;
  b->setTrayIndex(trayIndex);
  b->setScale(kBlockScale);
  b->setPosition(position);
  b->setDefPosition(trayPosition);
  trayNode->addChild(b);
  b->setPutPositionFunc([this](const Vec2& touch, bool moving) -> Vec2 {
    if (!moving) {
      if (cursorCell.x < 0 || cursorCell.y < 0) return Vec2(-1, -1);
      return getStagePosition(cursorCell.x, 0.0f, cursorCell.y) + dropPlane->getPosition();
    }
    for (int x = 0; x < session.getBoard().getRows(); ++x)
      for (int z = 0; z < session.getBoard().getCols(); ++z) {
        const Vec2 c = getStagePosition(x, 0, z) + dropPlane->getPosition();
        if (Helper::isCollisionRhombus(c + Vec2(54, 0), c + Vec2(0, 27), c + Vec2(-54, 0), c + Vec2(0, -27), touch)) {
          if (Vec2(float(x), float(z)) != cursorCell) {
            ExSound::getInstance()->playEffect(kTargetSound);
            cursorCell = Vec2(float(x), float(z));
            cursorValid = true;
          }
          return c;
        }
      }
    cursorCell = Vec2(-1, -1);
    cursorValid = false;
    return Vec2(-1, -1);
  });
  b->setPutFunc([this](Node* block, int blockId) {
    // The cursor of this frame may be stale: bring it up to date first, so
    // the drop obeys exactly the rule the player sees.
    updateCursor();
    const bool placed = putBlock(cursorCell, block, blockId);
    if (placed) ExSound::getInstance()->playEffect(kPutSound);
    return placed;
  });
  b->setTouchBeganFunc([this] {
    // Back to the finger: the keyboard's cursor and pick go.
    if (keyboard) {
      keyboard = false;
      cursorCell = Vec2(-1, -1);
      for (Block* t : trayInSlotOrder()) t->setScale(kBlockScale);
    }
    fingerIcon->stopAllActions();
    fingerIcon->runAction(FadeOut::create(0.2f));
  });
  b->setTouchCancelFunc([this] {
    if (SaveData::isFirstPlay() && putedBlocks.empty()) startFingerLoop();
  });
  return b;
}

bool PlayLayer::putBlock(const Vec2& cell, Node* block, int id) {
  if (!isOpen() || phase != PLACING || !boardNode || !cursorNode || !cursorNode->isVisible() || !cursorValid)
    return false;
  auto* tray = dynamic_cast<Block*>(block);
  if (!tray) return false;
  // The session drops and lands the block at once, in drop order, so a
  // block still falling can never make the next drop land elsewhere than
  // the rules say; the screen shows the landing when the sprite arrives.
  puzzle::Placement p;
  std::vector<puzzle::CellChange> changes;
  if (!session.placeBlock(tray->getTrayIndex(), int(cell.x), int(cell.y), &p, nullptr, &changes)) return false;
  const int x = p.cell.x, lvl = p.cell.y, z = p.cell.z;
  Sprite* s = sheetSprite(kBlockSheet, getBlockRect(id));
  s->setScale(kBlockScale);
  s->setPosition(getStagePosition(float(x), 8.5f, float(z)));
  boardNode->addChild(s, getStageZorder(x, lvl, z));
  s->runAction(Sequence::create(Helper::createMoveToWithSpeed(kDropSpeed, getStagePosition(x, lvl, z), s),
                                CallFunc::create([this, s] { showLanding(s); }), nullptr));
  putedBlocks.push_back({s, {float(x), float(lvl), float(z)}, tray->getDefPosition(), id, p.trayIndex, false,
                         std::move(changes)});
  const size_t at = session.getBoard().index(x, lvl, z);
  spriteGrid[at] = s;
  shownIds[at] = id;
  cursorCell = Vec2(-1, -1);
  return true;
}

void PlayLayer::showLanding(Node* sprite) {
  PutedBlock* rec = nullptr;
  for (PutedBlock& p : putedBlocks)
    if (p.sprite == sprite) rec = &p;
  if (!rec || rec->landed) return;
  if (!rec->landChanges.empty()) {
    ExSound::getInstance()->playEffect(kSwitchSound);
    applyChanges(rec->landChanges);
  }
  rec->landed = true;
  for (const PutedBlock& h : hintBlocks)
    if (hintShown && h.pos == rec->pos) h.sprite->setVisible(false);
  ExSound::getInstance()->playEffect(kLandSound);
}

// Every sprite shows what the session's board holds, except the cells a
// block still in the air is about to change (shown when it arrives).
void PlayLayer::showBoard() {
  const puzzle::Board& board = session.getBoard();
  std::vector<bool> pending(spriteGrid.size(), false);
  for (const PutedBlock& p : putedBlocks)
    if (!p.landed)
      for (const puzzle::CellChange& c : p.landChanges)
        if (board.contains(c.cell.x, c.cell.y, c.cell.z)) pending[board.index(c.cell.x, c.cell.y, c.cell.z)] = true;
  for (int y = 0; y < board.getLevels(); ++y)
    for (int x = 0; x < board.getRows(); ++x)
      for (int z = 0; z < board.getCols(); ++z) {
        const size_t i = board.index(x, y, z);
        const int id = board.cells()[i];
        if (!spriteGrid[i] || pending[i] || shownIds[i] == id || id == puzzle::EMPTY) continue;
        setCellImage(x, y, z, id);
      }
}

void PlayLayer::undo() {
  if (phase != PLACING || putedBlocks.empty()) return;
  puzzle::Placement removed;
  if (!session.undo(&removed)) return;
  const PutedBlock rec = putedBlocks.back();
  putedBlocks.pop_back();
  const int x = removed.cell.x, y = removed.cell.y, z = removed.cell.z;
  // The session's board is exactly as before the drop, every switch and
  // coloured block its landing changed included; the screen follows.
  if (rec.landed && !rec.landChanges.empty()) ExSound::getInstance()->playEffect(kSwitchSound);
  const puzzle::Board& board = session.getBoard();
  if (board.contains(x, y, z)) {
    spriteGrid[board.index(x, y, z)] = nullptr;
    shownIds[board.index(x, y, z)] = puzzle::EMPTY;
  }
  showBoard();
  if (rec.sprite) {
    const Vec2 p = rec.sprite->getPosition() + (boardNode ? boardNode->getPosition() : Vec2());
    if (Block* b = createBlock(rec.id, rec.trayIndex, p, rec.trayPos))
      b->runAction(EaseBackOut::create(MoveTo::create(0.2f, rec.trayPos)));
    rec.sprite->removeFromParent();
  }
  if (hintShown)
    for (const PutedBlock& h : hintBlocks)
      if (h.pos == rec.pos) h.sprite->setVisible(true);
  startItem->setEnabled(false);
  startItem->stopAllActions();
  startItem->runAction(ScaleTo::create(0.2f, 1.0f));
  if (SaveData::isFirstPlay()) {
    fingerIcon->stopAllActions();
    fingerIcon->runAction(FadeOut::create(0.2f));
    if (putedBlocks.empty()) startFingerLoop();
  }
}

void PlayLayer::startFingerLoop() {
  // The demonstration needs a block to point at and a place to point to.
  if (hintBlocks.empty() || !trayNode || trayNode->getChildren().empty()) return;
  fingerIcon->stopAllActions();
  fingerIcon->setVisible(true);
  Action* loop = RepeatForever::create(Sequence::create(EaseSineInOut::create(MoveTo::create(1.5f, fingerTo)),
                                                        FadeOut::create(0.2f), MoveTo::create(0.0f, fingerFrom),
                                                        FadeIn::create(0.2f), nullptr));
  loop->setTag(kFingerTag);
  fingerIcon->runAction(loop);
}

void PlayLayer::stopFinger() {
  fingerIcon->stopAllActions();
  fingerIcon->runAction(FadeOut::create(0.2f));
}

// ---------------------------------------------------------------- buttons

void PlayLayer::start() {
  if (phase != PLACING || !player || !isTrayReady()) return;
  phase = WALKING;
  session.start();
  Action* go = CallFunc::create([this] {
    if (phase == WALKING && player) nextStep();
  });
  go->setTag(kStartWalkTag);
  runAction(go);
  for (auto& row : dropTiles)
    for (Sprite* tile : row) {
      tile->stopAllActions();
      tile->setScale(kBlockScale);
      tile->runAction(FadeOut::create(0.1f));
    }
  showItem(hintItem, false, true);
  showItem(hintOnItem, false, false);
  for (const PutedBlock& h : hintBlocks) h.sprite->setVisible(false);
  showItem(retryItem, true, true);
  showItem(undoItem, false, false);
  startItem->setEnabled(false);
  startItem->setScale(1.0f);
  startItem->stopAllActions();
  stopFinger();
  // The empty tray's card goes with the tray (it would peek out behind the result).
  if (Node* card = getChildByName(kTrayCardName)) card->runAction(FadeOut::create(0.2f));
}

void PlayLayer::switchFast(bool on) {
  if (player) player->setSpeedUp(on);
  speedUp = on;
  ExMenuItem* from = on ? fastOffItem : fastOnItem;
  ExMenuItem* to = on ? fastOnItem : fastOffItem;
  from->setEnabled(false);
  to->setEnabled(true);
  to->stopAllActions();
  to->setScale(from->getScale());
  to->runAction(ScaleTo::create(0.1f, 1.0f));
  from->stopAllActions();
  from->setScale(1.0f);
  SaveData::setSpeed(on);
}

void PlayLayer::onPhaseTouch() {
  if (phase == CLEARED) {
    const int rank = session.getStars();
    clearEndStep();
    if (captionNode) captionNode->removeFromParent();
    captionNode = nullptr;
    if (MainScene* root = MainScene::getInstance())
      root->runResult(SaveData::isClear(level, stage), rank * 10, rank, level, stage);
    phase = PLACING;
  }
  if (phase == FAILED) {
    clearEndStep();
    if (captionNode) captionNode->removeFromParent();
    captionNode = nullptr;
    phase = PLACING;
    if (MainScene* root = MainScene::getInstance()) root->retry(stageFile, level, stage);
  }
}

// ---------------------------------------------------------------- keys

std::vector<Block*> PlayLayer::trayInSlotOrder() const {
  std::vector<Block*> out;
  if (!trayNode) return out;
  for (Node* n : trayNode->getChildren())
    if (auto* b = dynamic_cast<Block*>(n); b && b->getState() != Block::PUT) out.push_back(b);
  std::sort(out.begin(), out.end(), [](const Block* a, const Block* b) { return a->getTrayIndex() < b->getTrayIndex(); });
  return out;
}

Block* PlayLayer::getSelectedBlock() const {
  const std::vector<Block*> tray = trayInSlotOrder();
  if (tray.empty()) return nullptr;
  return tray[std::min(selectedSlot, tray.size() - 1)];
}

void PlayLayer::startKeyboard() {
  if (keyboard) return;
  keyboard = true;
  stopFinger();
  if (cursorCell.x < 0 || cursorCell.y < 0) {
    // On a first play the cursor starts where the hint puts the first block;
    // otherwise in the middle of the board.
    const puzzle::Board& b = session.getBoard();
    cursorCell = Vec2(float(b.getRows() / 2), float(b.getCols() / 2));
    if (SaveData::isFirstPlay() && !hintBlocks.empty())
      cursorCell = Vec2(hintBlocks.front().pos.x, hintBlocks.front().pos.z);
  }
}

bool PlayLayer::keyDrop() {
  Block* b = getSelectedBlock();
  if (!b) return false;
  updateCursor();
  if (!putBlock(cursorCell, b, b->getId())) return false;
  ExSound::getInstance()->playEffect(kPutSound);
  b->setState(Block::PUT);
  b->removeFromParent();
  // The cursor stays for the next block, on the column just filled.
  cursorCell = Vec2(putedBlocks.back().pos.x, putedBlocks.back().pos.z);
  return true;
}

bool PlayLayer::onKey(EventKeyboard::KeyCode key) {
  using K = EventKeyboard::KeyCode;
  if (!isOpen() || !isVisible() || hintPanel) return false;
  const bool press = key == K::KEY_ENTER || key == K::KEY_SPACE;
  if (phase == CLEARED || phase == FAILED) {
    if (!press) return false;
    onPhaseTouch();
    return true;
  }
  if (key == K::KEY_F) {
    switchFast(!speedUp);
    return true;
  }
  if (phase != PLACING) return false;
  const puzzle::Board& board = session.getBoard();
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
  if (key == K::KEY_S && isTrayReady() && startItem->isEnabled()) {
    start();
    return true;
  }
  if (key == K::KEY_S && dx == 0) return true;  // Start with blocks left: nothing yet
  if (dx || dz) {
    const bool wasKeyboard = keyboard;
    startKeyboard();
    if (wasKeyboard) {
      cursorCell.x = float(std::clamp(int(cursorCell.x) + dx, 0, board.getRows() - 1));
      cursorCell.y = float(std::clamp(int(cursorCell.y) + dz, 0, board.getCols() - 1));
    }
    ExSound::getInstance()->playEffect(kTargetSound);
    return true;
  }
  if (key >= K::KEY_1 && key <= K::KEY_7) {
    const size_t slot = size_t(int(key) - int(K::KEY_1));
    if (slot >= trayInSlotOrder().size()) return true;
    startKeyboard();
    selectedSlot = slot;
    return true;
  }
  switch (key) {
    case K::KEY_TAB:
    case K::KEY_E:
    case K::KEY_Q: {
      // Tab and E the next block, Q the one before (a controller's shoulders).
      const size_t n = trayInSlotOrder().size();
      startKeyboard();
      if (n > 0) selectedSlot = (std::min(selectedSlot, n - 1) + (key == K::KEY_Q ? n - 1 : 1)) % n;
      return true;
    }
    case K::KEY_ENTER:
    case K::KEY_SPACE:
      if (!trayInSlotOrder().empty()) {
        startKeyboard();
        keyDrop();
        return true;
      }
      if (isTrayReady() && startItem->isEnabled()) start();
      return true;
    case K::KEY_Z:
    case K::KEY_BACKSPACE:
      if (!putedBlocks.empty()) undo();
      return true;
    case K::KEY_H:
      if (hintItem->isVisible() && hintItem->isEnabled()) hintItem->activate();
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------- gimmicks

void PlayLayer::setCellImage(int x, int y, int z, int image) {
  Sprite* s = getSpriteAt(x, y, z);
  if (!s) return;
  s->stopActionByTag(kImageTag);
  s->setTextureRect(getBlockRect(image));
  shownIds[session.getBoard().index(x, y, z)] = image;
}

void PlayLayer::applyChanges(const std::vector<puzzle::CellChange>& changes) {
  for (const puzzle::CellChange& c : changes) {
    Sprite* s = getSpriteAt(c.cell.x, c.cell.y, c.cell.z);
    if (!s) continue;
    setCellImage(c.cell.x, c.cell.y, c.cell.z, c.image);
    shownIds[session.getBoard().index(c.cell.x, c.cell.y, c.cell.z)] = c.id;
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
  if (phase != WALKING || !player) return;
  const puzzle::StepResult r = session.step();
  showStep(r);
  const bool walked = r.walk.motion != puzzle::eMotion::NONE || r.walk.endsWalk();
  if (walked) player->animate(r.walk, session.getWalker());
  // The rules end some walks that the cat's own step does not: the step
  // limit passed, or a walk come round to a board and cat it had before.
  if (r.phase == puzzle::ePhase::FAILED && !r.walk.endsWalk()) {
    gauge->setNum(r.count);
    gameOver();
    player->gameOver();
  }
}

void PlayLayer::showStep(const puzzle::StepResult& r) {
  if (r.walk.pressedRed || r.walk.pressedBlue) {
    ExSound::getInstance()->playEffect(kSwitchSound);
    applyChanges(r.changes);
  }
  if (r.walk.snow) {
    setCellImage(r.snowCell.x, r.snowCell.y, r.snowCell.z, r.snowImage);
    // The board keeps snow's id; only its picture shows the tracks.
    shownIds[session.getBoard().index(r.snowCell.x, r.snowCell.y, r.snowCell.z)] =
        session.getBoard().getId(r.snowCell);
  }
}
