/*
 * Shows one level of the stage list as a page of stage buttons, with the two neighbouring levels
 * built off to its sides, and slides between them. setLevel rebuilds the page, the level number
 * and the lock panel from the list and SaveData; init, open, resetStageList and the end of a turn
 * all go through it. turnPage moves the old page first and calls setLevel when the slide is over,
 * with turning_ refusing further turns until then. A tap on a stage button passes its file, level
 * and stage index to runStagePlayFunc_. init must come first, because the screen methods use its
 * nodes without checking them.
 */
#include "StageSelectLayer.h"
#include "GameData.h"

#include "Catalog.h"

#include <cmath>
#include <cstdio>

#include "Extension/ExMenu.h"
#include "Extension/ExMenuItem.h"
#include "Extension/ExNumber.h"
#include "Extension/ExSound.h"
#include "Helper.h"
#include "MainScene.h"
#include "Player.h"
#include "SaveData.h"
#include "ScreenButton.h"
#include "ScreenGeometry.h"
#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {
constexpr const char* kButtonSound = game::sound::kButton;
constexpr const char* kFont = "fonts/rounded-mplus-2p-bold.ttf";
constexpr int kLanguageSpanish = 5;
constexpr int kLanguageJapanese = 9;
constexpr int kTurnActionTag = 0x5c4e4d10;
// The touch area reaches this far below the background panel.
constexpr float kAreaBelow = 200;

// The selected cat stands in the lower panel, drawn like on the boards.
Node* createSelectedCat(int character) {
  // When no Player can be made, a bare node takes its place, so replaceCat can position and add
  // the result without a check.
  if (Player* cat = Player::create(character)) {
    cat->setScale(3.375f);
    return cat;
  }
  return Node::create();
}

std::string emptyListText() {
  switch (Helper::getCurrentLanguage()) {
    case kLanguageJapanese: return "ステージがありません";
    case kLanguageSpanish: return "No hay fases";
    default: return "No stages";
  }
}
}  // namespace

// Having exactly the needed stars is enough: 30 stars open a level with unlock 30. An index
// outside the list counts as locked through kUnreachable.
bool StageSelectLayer::isLocked(int level) const { return SaveData::getStar() < list().getUnlock(level); }

int StageSelectLayer::getUnlockedLevel() {
  int result = -1;
  // The scan does not stop at the first level that is still locked. With newest level 2, 50 stars
  // and needs of 40, 60 and 45 for levels 3 to 5, it records 3, passes over 4, records 5 and
  // returns 5.
  for (int level = SaveData::getNewestLevel() + 1; level < list().getMaxLevel(); ++level) {
    if (SaveData::getStar() >= list().getUnlock(level)) {
      SaveData::setNewestLevel(level);
      result = level;
    }
  }
  // The notice is shown once: the level it announced must be on disk, or
  // the next start announces it again.
  if (result >= 0) SaveData::save();
  return result;
}

StageListReader& StageSelectLayer::list() const { return catalog().stages; }

bool StageSelectLayer::resetStageList(const std::string& json) {
  const bool ok = list().parse(json);
  if (ok) SaveData::setStageCounts(list().getStageCounts());
  currentLevel_ = wrapLevel(currentLevel_, list().getMaxLevel());
  // Runs after a failed parse too: the list is empty then, and the old buttons must give way to
  // the notice.
  setLevel();
  return ok;
}

bool StageSelectLayer::init() {
  if (!PagedLayer::init()) return false;
  // A missing or broken list was logged by the reader; the screen still
  // works (and says there is nothing to play) instead of taking the game down.

  const ScreenGeometry g;

  background_ = Sprite::createWithSpriteFrameName("ui_stage_bg.png");
  background_->setPosition(g.cx, g.cy);
  addChild(background_);

  // The stencil is the panel's own picture, so the neighbour pages stay hidden outside the panel
  // until a turn slides them in. The high threshold lets only nearly opaque stencil pixels count.
  pageClip_ = ClippingNode::create(Sprite::createWithSpriteFrameName("ui_stage_bg.png"));
  pageClip_->setInverted(false);
  pageClip_->setAlphaThreshold(0.99f);
  pageClip_->setPosition(Helper::createCenterPointWithParent(0, 0, background_));
  background_->addChild(pageClip_);

  // The two numbers lie on the same spot, back picture first, so setLevel must always give both
  // the same value.
  levelNumberBack_ = ExNumber::createWithSpriteFrameName(2, "ui_stage_num0", "_b", true, -22);
  levelNumberFront_ = ExNumber::createWithSpriteFrameName(2, "ui_stage_num0", "_a", true, -22);
  for (ExNumber* n : {levelNumberBack_, levelNumberFront_}) {
    n->setPosition(Helper::createCenterPointWithParent(50, 486, background_));
    background_->addChild(n);
  }

  fixedMenu_ = ExMenu::createWithArray({
      screen::makeButton("ui_select_btn_left.png", -440, 0, background_,
                 [this] {
                   ExSound::getInstance()->playEffect(kPageSound);
                   turnPage(-1);
                 }),
      screen::makeButton("ui_select_btn_right.png", 440, 0, background_,
                 [this] {
                   ExSound::getInstance()->playEffect(kPageSound);
                   turnPage(1);
                 }),
      screen::makeButton("ui_btn_back.png", 0, -430, background_,
                 [] {
                   if (MainScene* root = MainScene::getInstance()) root->runTitleMenu();
                 }),
  });
  fixedMenu_->setActivateSoundFileName(kButtonSound);
  fixedMenu_->setPosition(0, 0);
  // Order 5 keeps the arrows and the back button above the lock panel (1) and the empty notice
  // (2), so a locked level can still be left.
  background_->addChild(fixedMenu_, 5);

  lowerPanel_ = Sprite::createWithSpriteFrameName("ui_stage_bg02.png");
  lowerPanel_->setPosition(Helper::createCenterPointWithParent(0, -670, background_));
  background_->addChild(lowerPanel_);
  auto* cushion = Sprite::createWithSpriteFrameName("ui_stage_cat_select.png");
  cushion->setPosition(Helper::createCenterPointWithParent(-240, -50, lowerPanel_));
  lowerPanel_->addChild(cushion, 1);
  const float zukanX = Helper::getCurrentLanguage() == kLanguageJapanese ? 200 : 180;
  // From here the shop opens as the collection (the root layer tells it where
  // it was opened from).
  lowerMenu_ = ExMenu::createWithArray({screen::makeButton("ui_btn_stage_zukan.png", zukanX, 0, lowerPanel_, [] {
    if (MainScene* root = MainScene::getInstance()) root->runShop();
  })});
  lowerMenu_->setActivateSoundFileName(kButtonSound);
  lowerMenu_->setPosition(0, 0);
  lowerPanel_->addChild(lowerMenu_, 2);

  listenForSwipes();

  // Needs the clip node and the level numbers built above. The page is made now but stays hidden
  // until open.
  setLevel(SaveData::getLastPlayLevel());
  hide();
  return true;
}

void StageSelectLayer::update(float) {}

// ---------------------------------------------------------------- screen

void StageSelectLayer::open() {
  // Rebuilds the page each time the screen opens, so stars and ranks earned since the last visit
  // show up.
  setLevel(currentLevel_);
  openPanel(background_);
  // If this stayed true from an earlier turn, turnPage would ignore the arrows and swipes.
  turning_ = false;
  fixedMenu_->setEnabled(true);
  lowerMenu_->setEnabled(true);
  // The selected character may have changed in the collection, so the cat is made anew.
  replaceCat();
}

void StageSelectLayer::close() {
  if (!closePanel(background_)) return;
  // This also switches off the back action, since isBackEnabled reads this menu's state.
  fixedMenu_->setEnabled(false);
  lowerMenu_->setEnabled(false);
  // There is no stage menu while the list is empty.
  if (stageMenu_) stageMenu_->setEnabled(false);
  touchTracked_ = false;
}

void StageSelectLayer::hide() { setVisible(false); }

bool StageSelectLayer::isBackEnabled() const { return fixedMenu_->isEnabled(); }

void StageSelectLayer::back() {
  if (MainScene* root = MainScene::getInstance()) root->runTitleMenu();
}

void StageSelectLayer::replaceCat() {
  if (cat_) {
    cat_->removeFromParent();
    cat_ = nullptr;
  }
  cat_ = createSelectedCat(SaveData::getCharacter());
  cat_->setPosition(Helper::createCenterPointWithParent(-240, 14, lowerPanel_));
  lowerPanel_->addChild(cat_, 3);
}

// ---------------------------------------------------------------- pages

void StageSelectLayer::setLevel() { setLevel(currentLevel_); }

void StageSelectLayer::setLevel(int level) {
  const int count = list().getMaxLevel();
  // Callers may pass an index one past either end; from here on only the wrapped level is used.
  currentLevel_ = wrapLevel(level, count);

  if (lockPanel_) lockPanel_->removeFromParent();
  lockPanel_ = nullptr;
  // Both numbers are children of the lock panel and go with it, so their pointers must be cleared
  // too.
  unlockNumberBack_ = unlockNumberFront_ = nullptr;
  if (pageNode_) pageNode_->removeFromParent();  // takes the stage menus with it
  pageNode_ = nullptr;
  stageMenu_ = nullptr;

  pageNode_ = Node::create();
  pageNode_->setPosition(0, 0);
  pageClip_->addChild(pageNode_);

  levelNumberBack_->setNum(currentLevel_ + 1);
  levelNumberFront_->setNum(currentLevel_ + 1);

  if (count == 0) {
    // Nothing to play: say so rather than show an empty board of buttons.
    if (!emptyNotice_) {
      emptyNotice_ = Label::createWithTTF(emptyListText(), kFont, 56);
      emptyNotice_->setTextColor(Color4B(120, 90, 80, 255));
      emptyNotice_->setPosition(Helper::createCenterPointWithParent(0, 0, background_));
      background_->addChild(emptyNotice_, 2);
    }
    // An empty node stands in for the lock panel, so lockPanel_ is set after setLevel on this path
    // as well. stageMenu_ stays null here.
    lockPanel_ = Node::create();
    background_->addChild(lockPanel_, 1);
    return;
  }
  if (emptyNotice_) {
    emptyNotice_->removeFromParent();
    emptyNotice_ = nullptr;
  }

  buildLockPanel();

  stageMenu_ = getStageList(currentLevel_);
  stageMenu_->setPosition(0, 0);
  pageNode_->addChild(stageMenu_);
  // The neighbours are complete pages, so their buttons and stars are already there when a slide
  // brings them into view. They are disabled because only the middle page may take taps.
  for (int side : {-1, 1}) {
    ExMenu* neighbour = getStageList(currentLevel_ + side);
    neighbour->setPosition(side * kPageWidth, 0);
    neighbour->setEnabled(false);
    pageNode_->addChild(neighbour);
  }
}

void StageSelectLayer::buildLockPanel() {
  const int unlock = list().getUnlock(currentLevel_);
  // A playable level gets an empty node as its lock panel, which lets turnPage run its fades
  // without telling the two cases apart.
  if (SaveData::getStar() >= unlock) {
    lockPanel_ = Node::create();
    background_->addChild(lockPanel_, 1);
    return;
  }
  auto* panel = Sprite::createWithSpriteFrameName("ui_stage_unlock.png");
  panel->setPosition(Helper::createCenterPointWithParent(0, 0, background_));
  // Without this the fades in turnPage would change the panel but not the star numbers on it.
  panel->setCascadeOpacityEnabled(true);
  background_->addChild(panel, 1);
  lockPanel_ = panel;
  unlockNumberBack_ = ExNumber::createWithSpriteFrameName(4, "ui_star_num0", "_b01", false, -22);
  unlockNumberFront_ = ExNumber::createWithSpriteFrameName(4, "ui_star_num0", "_a01", false, -22);
  for (ExNumber* n : {unlockNumberBack_, unlockNumberFront_}) {
    // Must come before the position, which depends on the number of visible digits. For a
    // two-digit need, x is 24 * 2 - 120 = -72, then -82 after the -10 shift, or 78 in Spanish.
    n->setNum(unlock);
    float x = 24.0f * static_cast<float>(n->getVisibleDigits()) - 120;
    x += Helper::getCurrentLanguage() == kLanguageSpanish ? 150 : -10;
    n->setPosition(Helper::createCenterPointWithParent(x, 42, panel));
    panel->addChild(n);
  }
}

ExMenu* StageSelectLayer::getStageList(int level) {
  // Wrapped before anything else, because the lookups and the tap callback below all need the real
  // index. For level 0 the left neighbour asks for -1 and gets the last level.
  level = wrapLevel(level, list().getMaxLevel());
  const std::vector<std::string> files = list().getStageNameArray(level);
  const bool playable = SaveData::getStar() >= list().getUnlock(level);
  std::vector<ExMenuItem*> items;
  // Stage files beyond the sixteenth get no button; a shorter list simply fills fewer cells.
  const int n = static_cast<int>(files.size()) < kStagesPerPage ? static_cast<int>(files.size()) : kStagesPerPage;
  for (int i = 0; i < n; ++i) {
    char on[32], off[32];
    std::snprintf(on, sizeof on, "ui_stage_on%02d.png", i + 1);
    std::snprintf(off, sizeof off, "ui_stage_off%02d.png", i + 1);
    const std::string file = files[static_cast<size_t>(i)];
    auto* item = ExMenuItem::create(Sprite::createWithSpriteFrameName(on), nullptr,
                                    Sprite::createWithSpriteFrameName(off), [this, file, level, i](Ref*) {
                                      // A tap that lands while the screen folds away starts nothing.
                                      if (!isOpen() || !runStagePlayFunc_) return;
                                      runStagePlayFunc_(file, level, i);
                                    });
    item->setZoomScale(0.9f);
    // Four columns 170 apart and rows 160 apart, centred on the page and filled from the top left.
    // Stage 0 lands at (-255, 240), stage 5 at (-85, 80) and stage 15 at (255, -240). The integer
    // division i / 4 gives the row.
    const Vec2 p(static_cast<float>((i % 4) - 1.5) * 170, -static_cast<float>((i / 4) - 1.5) * 160);
    item->setPosition(p);
    item->setDefPosition(p);
    // The tag is the stage index; the focus choice below reads it back to ask the save model.
    item->setTag(i);

    Sprite* star = nullptr;
    const int rank = SaveData::getStarRank(level, i);
    if (rank >= 1 && rank <= 3) {
      char name[32];
      std::snprintf(name, sizeof name, "ui_stage_star%02d.png", rank);
      star = Sprite::createWithSpriteFrameName(name);
    } else {
      // Any other rank gets a sprite without a picture, so the placing below works for both cases.
      star = Sprite::create();
    }
    star->setPosition(Helper::createCenterPointWithParent(0, 75, item));
    item->addChild(star, 1);
    // Buttons of a locked level are still built and shown, but cannot be pressed.
    item->setEnabled(playable);
    items.push_back(item);
  }
  // The keys start on the first stage not cleared yet (or the first).
  for (ExMenuItem* item : items)
    if (!SaveData::isClear(level, item->getTag())) {
      item->setFocusDefault(true);
      break;
    }
  if (!items.empty() && SaveData::isClear(level, items.back()->getTag())) items.front()->setFocusDefault(true);
  auto* menu = ExMenu::createWithArray(items);
  menu->setActivateSoundFileName(kButtonSound);
  return menu;
}

void StageSelectLayer::turnPage(int delta) {
  const int count = list().getMaxLevel();
  if (count == 0 || turning_) return;
  turning_ = true;
  // target serves only the lock test. The callback passes the unwrapped sum to setLevel, which
  // wraps it itself.
  int target = currentLevel_ + delta;
  if (target < 0) target = count - 1;
  if (target >= count) target = 0;
  // Read now, because setLevel will have changed currentLevel_ by the time the callback needs it.
  const bool leftWasPlayable = !isLocked(currentLevel_);
  // The lock panel hangs on the background, not on the sliding page, so it fades instead of
  // moving. If the target is locked too, it stays as it is.
  if (!isLocked(target) && lockPanel_) lockPanel_->runAction(FadeOut::create(kTurnTime));
  pageNode_->stopAllActions();
  // Turning by +1 moves the node to -kPageWidth, which brings the right neighbour to 0. setLevel
  // then builds the same level at 0, so the exchange is not noticed.
  pageNode_->runAction(MoveTo::create(kTurnTime, Vec2(-static_cast<float>(delta) * kPageWidth, 0)));
  stopActionByTag(kTurnActionTag);
  // The delay equals the slide time, so the rebuild waits for the slide to finish. The sequence
  // runs on the layer, not on pageNode_, because setLevel removes that node.
  Action* after = Sequence::create(DelayTime::create(kTurnTime), CallFunc::create([this, delta, leftWasPlayable] {
                                     turning_ = false;
                                     setLevel(currentLevel_ + delta);
                                     // A lock panel after a playable level fades in; one lock
                                     // panel after another simply stays.
                                     if (leftWasPlayable && lockPanel_) {
                                       // Starts from invisible so that the panel does not flash at
                                       // full strength before the fade. For a playable level this
                                       // is the empty node and nothing shows.
                                       lockPanel_->setOpacity(0);
                                       lockPanel_->runAction(FadeIn::create(kTurnTime));
                                     }
                                   }),
                                   nullptr);
  after->setTag(kTurnActionTag);
  runAction(after);
}

// ---------------------------------------------------------------- swipes

Rect StageSelectLayer::getTouchArea() const {
  // The height grows by as much as the lower edge drops, so the upper edge stays at the panel's
  // top. A panel starting at 300 with height 1200 gives 100 and 1400, which still ends at 1500.
  const Rect bg = background_->getBoundingBox();
  return ScreenGeometry().band(bg.getMinY() - kAreaBelow, bg.size.height + kAreaBelow);
}
