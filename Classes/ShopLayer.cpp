/*
 * Shows cats and themes as pages of cells in a clipped panel and lets the player pick the one in
 * use. Opening, tab switches, finished page turns and list reloads all go through setContent(),
 * which rebuilds the current page with a neighbour on either side. currentPage_ belongs to the
 * shown tab and otherPage_ to the hidden one. markers_ holds the shown page's cell marks in cell
 * order, and the pick methods repaint those in place instead of rebuilding. init() has to build
 * the panel, clip, label and menu before its first setContent().
 */
#include "ShopLayer.h"
#include "GameData.h"

#include "Catalog.h"

#include <cstdio>

#include "Extension/ExMenu.h"
#include "Extension/ExMenuItem.h"
#include "Extension/ExSound.h"
#include "Helper.h"
#include "MainScene.h"
#include "Native.h"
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
const Color4B kTextColour(92, 76, 54, 255);
// Tags the delayed rebuild that turnPage() runs on the layer, so that showTab() can cancel it.
constexpr int kTurnActionTag = 0x5c4e4d30;
constexpr const char* kCatCell = "ui_zukan_catbg.png";
constexpr const char* kCatCellChecked = "ui_zukan_catbg_check.png";
constexpr const char* kCatCellLocked = "ui_zukan_catbg_black.png";
constexpr const char* kThemeLocked = "bg_black_tmb.png";
constexpr const char* kThemeCheck = "ui_shop_icon_check.png";

// A tab: its selected and disabled looks are empty, so the shown tab (the
// disabled one) lets the panel's own tab picture show through.
ExMenuItem* makeTab(const char* frame, float x, float y, Node* parent, const std::function<void()>& action) {
  auto* item = ExMenuItem::create(Sprite::createWithSpriteFrameName(frame), Node::create(), Node::create(),
                                  [action](Ref*) {
                                    if (action) action();
                                  });
  item->setZoomScale(0.9f);
  screen::placeButton(item, x, y, parent);
  return item;
}

// A name under its cell, as wide as the cell at most: on two lines (broken
// at a space) where there is room for them, else smaller, down to a floor.
Label* makeName(const std::string& text, float width, int maxLines, float height) {
  auto* label = Label::createWithTTF(text, kFont, 36);
  label->setTextColor(kTextColour);
  label->setAlignment(TextHAlignment::CENTER);
  label->setLineSpacing(-8);
  if (!label->fitToWidth(width, 26, maxLines, height))
    NEKO_LOGW("collection: the name '%s' is wider than its cell even at the smallest size", text.c_str());
  return label;
}

std::string emptyListText() {
  switch (Helper::getCurrentLanguage()) {
    case ShopListReader::kLanguageJapanese: return "まだ何もありません";
    case ShopListReader::kLanguageSpanish: return "Aún no hay nada";
    default: return "Nothing here yet";
  }
}
}  // namespace

// ---------------------------------------------------------------- rules

int ShopLayer::pageCount(int items, int perPage) {
  // Rounds up so that a partly filled last page counts: 13 items at 6 per page give 18 / 6 = 3. An
  // empty list has 0 pages, which setContent() and turnPage() treat as a case of its own.
  if (items <= 0 || perPage <= 0) return 0;
  return (items + perPage - 1) / perPage;
}

int ShopLayer::getPageCount() const {
  return catTabShown_ ? pageCount(list().getCharacterCount(), kCatsPerPage)
                      : pageCount(list().getTextureSetCount(), kThemesPerPage);
}

// ---------------------------------------------------------------- set-up

bool ShopLayer::init() {
  if (!PagedLayer::init()) return false;
  list().setLanguageFunc([] { return Helper::getCurrentLanguage(); });
  // A missing or broken list is logged by the reader; the screen still works
  // (and says there is nothing in it) and the other screens get the lookups'
  // fallbacks, instead of the game not starting at all.

  const ScreenGeometry g;

  background_ = Sprite::createWithSpriteFrameName("ui_shop_bg.png");
  background_->setPosition(g.cx, g.cy);
  addChild(background_);

  // The panel's own picture is the stencil: the neighbour pages stand one page width aside and
  // show only where they slide inside its opaque pixels.
  pageClip_ = ClippingNode::create(Sprite::createWithSpriteFrameName("ui_shop_bg.png"));
  pageClip_->setInverted(false);
  pageClip_->setAlphaThreshold(0.99f);
  pageClip_->setPosition(Helper::createCenterPointWithParent(0, 0, background_));
  background_->addChild(pageClip_);

  // Placeholder text; the setContent() call below replaces it through updatePageLabel().
  pageLabel_ = Label::createWithTTF("1/4", kFont, 56);
  pageLabel_->setTextColor(kTextColour);
  pageLabel_->setPosition(Helper::createCenterPointWithParent(280, -420, background_));
  background_->addChild(pageLabel_, 2);

  themeTab_ = makeTab("ui_shop_tab_bg01.png", 63, 501, background_, [this] { showTab(false); });
  catTab_ = makeTab("ui_shop_tab_bg02.png", -279, 501, background_, [this] { showTab(true); });
  catTab_->setEnabled(false);  // the cats are shown first
  auto pageSound = [] { ExSound::getInstance()->playEffect(kPageSound); };
  menu_ = ExMenu::createWithArray({
      themeTab_,
      catTab_,
      screen::makeButton("ui_select_btn_left.png", -440, -40, background_,
                 [this, pageSound] {
                   pageSound();
                   turnPage(-1);
                 }),
      screen::makeButton("ui_select_btn_right.png", 440, -40, background_,
                 [this, pageSound] {
                   pageSound();
                   turnPage(1);
                 }),
      screen::makeButton("ui_btn_back.png", 0, -440, background_, [this] { back(); }),
  });
  menu_->setActivateSoundFileName(kButtonSound);
  menu_->setPosition(0, 0);
  background_->addChild(menu_, 5);

  // The cat tab comes first, so the hidden tab's page is the one with the selected theme. Integer
  // division turns an index into a page: at 4 per page, index 5 is on page 1.
  otherPage_ = SaveData::getTextureSet() / kThemesPerPage;
  setContent(SaveData::getCharacter() / kCatsPerPage);

  listenForSwipes();

  scheduleUpdate();
  // Has to follow the building of menu_, which this class's hide() disables.
  hide();
  return true;
}

ShopListReader& ShopLayer::list() const { return catalog().shop; }

// The order matters: the save record learns the new list sizes before free items are granted into
// it, and the page is rebuilt last so that its cells show the resulting locks. After a failed
// parse the sizes are still passed on and the page still rebuilt, but nothing is granted.
bool ShopLayer::resetShopList(const std::string& json) {
  const bool ok = list().parse(json);
  SaveData::setShopCounts(list().getTextureSetCount(), list().getCharacterCount());
  if (ok) list().grantFreeItems();
  // The condition is the reverse of getPageCount()'s because otherPage_ belongs to the hidden tab:
  // while cats are shown it is checked against the theme pages.
  otherPage_ = wrapPage(otherPage_, catTabShown_ ? pageCount(list().getTextureSetCount(), kThemesPerPage)
                                                 : pageCount(list().getCharacterCount(), kCatsPerPage));
  setContent(currentPage_);
  return ok;
}

void ShopLayer::update(float) {}

// ---------------------------------------------------------------- screen

void ShopLayer::open(bool fromStageSelect) {
  // Remembered until back() needs it to choose the screen to return to.
  fromStageSelect_ = fromStageSelect;
  // Rebuilt on every opening: a capsule draw may have added items since.
  setContent(currentPage_);
  turning_ = false;
  touchTracked_ = false;
  openPanel(background_);
  menu_->setEnabled(true);
  Native::unlockAchievementsOfCollection();
}

void ShopLayer::close() {
  // A screen that is not open leaves here with its menus untouched. Otherwise both menus go dead
  // at once, so the folding panel takes no taps.
  if (!closePanel(background_)) return;
  menu_->setEnabled(false);
  // Null while the list is empty. It is not enabled again later: open() builds a new page menu
  // instead.
  if (pageMenu_) pageMenu_->setEnabled(false);
  touchTracked_ = false;
}

void ShopLayer::hide() {
  setVisible(false);
  menu_->setEnabled(false);
}

// Follows the menu, which open() enables and both close() and hide() disable.
bool ShopLayer::isBackEnabled() const { return menu_->isEnabled(); }

void ShopLayer::back() {
  // Only asks the root to switch screens; this layer does not close itself here.
  MainScene* root = MainScene::getInstance();
  if (!root) return;
  if (fromStageSelect_)
    root->runStageSelect();
  else
    root->runTitleMenu();
}

// ---------------------------------------------------------------- tabs

void ShopLayer::showTab(bool cats) {
  // Without this check, choosing the shown tab again would swap the two page numbers and jump to
  // the other tab's page.
  if (cats == catTabShown_) return;
  // Set before setContent(), which reads it to choose the list, the page size and the selection.
  catTabShown_ = cats;
  catTab_->setEnabled(!cats);
  themeTab_->setEnabled(cats);
  // Read before it is overwritten. With cats on page 2 and themes left on page 1, switching shows
  // themes page 1 and keeps 2 for the cats.
  const int shown = otherPage_;
  otherPage_ = currentPage_;
  // A turn still sliding belongs to the tab being left.
  stopActionByTag(kTurnActionTag);
  // The cancelled action would have cleared this flag; left set, it would make turnPage() refuse
  // every later turn.
  turning_ = false;
  setContent(shown);
}

// ---------------------------------------------------------------- pages

void ShopLayer::setContent(int page) {
  const std::vector<ProductData>& items = catTabShown_ ? list().getCharacters() : list().getTextureSets();
  const int perPage = catTabShown_ ? kCatsPerPage : kThemesPerPage;
  const int selected = catTabShown_ ? SaveData::getCharacter() : SaveData::getTextureSet();
  const int count = pageCount(static_cast<int>(items.size()), perPage);
  // Callers may pass a page just outside the list, such as currentPage_ + 1 from the last page;
  // wrapPage() settles it here.
  currentPage_ = wrapPage(page, count);

  // pageMenu_ and markers_ point into the node being removed, so they are reset along with it
  // before anything new is built.
  if (pageNode_) pageNode_->removeFromParent();  // takes the page menus with it
  pageNode_ = nullptr;
  pageMenu_ = nullptr;
  markers_.clear();

  pageNode_ = Node::create();
  pageNode_->setPosition(0, 0);
  pageClip_->addChild(pageNode_);

  if (count == 0) {
    // An empty list: say so instead of showing a blank panel.
    if (!emptyNotice_) {
      // Created once and kept over further empty rebuilds; the first rebuild with items removes
      // it.
      emptyNotice_ = Label::createWithTTF(emptyListText(), kFont, 56);
      emptyNotice_->setTextColor(kTextColour);
      emptyNotice_->setPosition(Helper::createCenterPointWithParent(0, 40, background_));
      background_->addChild(emptyNotice_, 2);
    }
    updatePageLabel();
    return;
  }
  if (emptyNotice_) {
    emptyNotice_->removeFromParent();
    emptyNotice_ = nullptr;
  }

  // The neighbours first, so only the current page's cells end up as markers.
  for (int side : {-1, 1}) {
    // Side -1 stands one page width to the left and +1 to the right, ready to slide in. They are
    // there to be seen only, so their menus are disabled.
    ExMenu* neighbour = getContentList(wrapPage(currentPage_ + side, count), items, selected);
    neighbour->setPosition(static_cast<float>(side) * kPageWidth, 0);
    neighbour->setEnabled(false);
    pageNode_->addChild(neighbour);
  }
  // getContentList() appends marks for each page it builds. Without this clear, markers_[0] would
  // be a neighbour's cell and the pick methods would repaint the wrong one.
  markers_.clear();
  pageMenu_ = getContentList(currentPage_, items, selected);
  pageMenu_->setPosition(0, 0);
  pageNode_->addChild(pageMenu_);
  updatePageLabel();
}

void ShopLayer::updatePageLabel() {
  const int count = getPageCount();
  char text[32];
  // Pages count from 0 inside and from 1 on screen: page 0 of 4 reads "1/4". An empty list shows a
  // total of 1 instead of 0.
  std::snprintf(text, sizeof text, "%d/%d", currentPage_ + 1, count > 0 ? count : 1);
  pageLabel_->setString(text);
}

// Builds one page's cells and appends their marks to markers_, so the caller decides which page's
// marks remain.
ExMenu* ShopLayer::getContentList(int page, const std::vector<ProductData>& items, int selected) {
  const bool cats = catTabShown_;
  const int perPage = cats ? kCatsPerPage : kThemesPerPage;
  std::vector<ExMenuItem*> cells;
  const int total = static_cast<int>(items.size());
  for (int i = 0; i < perPage; ++i) {
    const int index = page * perPage + i;
    // The last page may be short: with 14 items at 6 per page, page 2 starts at index 12 and stops
    // after two cells.
    if (index < 0 || index >= total) break;
    const ProductData& item = items[static_cast<size_t>(index)];
    cells.push_back(cats ? createCatCell(i, index, item, selected) : createThemeCell(i, index, item, selected));
  }
  auto* menu = ExMenu::createWithArray(cells);
  menu->setActivateSoundFileName(kButtonSound);
  return menu;
}

// `cell` is the slot on the page and sets the position; `index` is the place in the whole list and
// is what the save record's locks and selection use.
ExMenuItem* ShopLayer::createCatCell(int cell, int index, const ProductData& item, int selected) {
  auto* node = Node::create();
  node->setContentSize(Size(286, 184));
  auto* bg = Sprite::createWithSpriteFrameName(index == selected ? kCatCellChecked : kCatCell);
  bg->setAnchorPoint(Vec2::ZERO);
  bg->setPosition(0, 0);
  node->addChild(bg);
  // Added for locked cells too, so that marker i is always cell i, as pickCharacter() assumes.
  markers_.push_back(bg);

  auto* thumb = Sprite::createWithSpriteFrameName(item.thumb);
  thumb->setPosition(Helper::createCenterPointWithParent(0, 0, node));
  node->addChild(thumb, 1);

  const bool locked = SaveData::isLockCharacter(index);
  // One line: the next row's cell starts just below.
  auto* name = makeName(locked ? kLockedName : ShopListReader::nameForLanguage(item, list().getLanguage()),
                        node->getContentSize().width - 10, 1, 0);
  name->setPosition(Helper::createCenterPointWithParent(0, -110, node));
  node->addChild(name, 2);

  if (locked) {
    // Tinting the thumbnail black leaves only its outline. It sits at z-order 1, above the locked
    // background added below at 0.
    thumb->setColor(Color3B::BLACK);
    auto* black = Sprite::createWithSpriteFrameName(kCatCellLocked);
    black->setAnchorPoint(Vec2::ZERO);
    black->setPosition(0, 0);
    node->addChild(black);
    // Hidden also serves as the sign by which pickCharacter() skips a locked cell.
    bg->setVisible(false);
    bg->setSpriteFrame(kCatCellLocked);
  }

  // Captures the index and not `item`, a reference into a list that resetShopList() can replace.
  auto* button = ExMenuItem::create(node, [this, index](Ref*) { pickCharacter(index); });
  button->setZoomScale(0.9f);
  // Two columns, filled row by row; cell / 2 is an integer division. Cell 3 gets x = (1 - 0.5) *
  // 340 = 170 and y = 310 - 1 * 250 = 60.
  const Vec2 p(static_cast<float>((cell % 2) - 0.5) * 340, 310 - static_cast<float>(cell / 2) * 250);
  button->setPosition(p);
  button->setDefPosition(p);
  button->setTag(index);
  button->setEnabled(!locked);
  return button;
}

ExMenuItem* ShopLayer::createThemeCell(int cell, int index, const ProductData& item, int selected) {
  const bool locked = SaveData::isLockTextureSet(index);
  // A locked theme swaps its whole thumbnail for a common picture, where a locked cat keeps its
  // outline.
  auto* thumb = Sprite::createWithSpriteFrameName(locked ? kThemeLocked : item.thumb);

  auto* button = ExMenuItem::create(thumb, [this, index](Ref*) { pickTextureSet(index); });
  button->setZoomScale(0.9f);

  // Hung from the thumbnail's bottom edge (one line sits where it always
  // did); a second line takes the gap above the next row.
  const float thumbH = thumb->getContentSize().height;
  // Rows are 360 apart, so the name may use what the thumbnail leaves, less 8: a thumbnail 260
  // high leaves 92.
  auto* name = makeName(locked ? kLockedName : ShopListReader::nameForLanguage(item, list().getLanguage()),
                        thumb->getContentSize().width - 6, 2, 360 - thumbH - 8);
  name->setAnchorPoint(Vec2(0.5f, 1.0f));
  name->setPosition(Helper::createCenterPointWithParent(0, -thumbH / 2 - 12, button));
  button->addChild(name, 2);

  auto* check = Sprite::createWithSpriteFrameName(kThemeCheck);
  check->setPosition(Helper::createCenterPointWithParent(100, 140, button));
  // Every cell gets a check mark, shown or not, so pickTextureSet() can move the selection by
  // visibility alone.
  check->setVisible(index == selected);
  button->addChild(check, 3);
  markers_.push_back(check);

  // The same two-column layout with other spacing: cell 2 gets x = (0 - 0.5) * 320 = -160 and y =
  // 240 - 1 * 360 = -120.
  const Vec2 p(static_cast<float>((cell % 2) - 0.5) * 320, 240 - static_cast<float>(cell / 2) * 360);
  button->setPosition(p);
  button->setDefPosition(p);
  button->setTag(index);
  button->setEnabled(!locked);
  return button;
}

// ---------------------------------------------------------------- picking

void ShopLayer::pickCharacter(int index) {
  // closePanel() clears the open flag before the fold starts, so a tap arriving while the panel
  // folds changes nothing.
  if (!isOpen() || SaveData::isLockCharacter(index)) return;
  // markers_ covers the current page only, so marker i stands for list index first + i.
  const int first = currentPage_ * kCatsPerPage;
  for (size_t i = 0; i < markers_.size(); ++i) {
    Sprite* bg = markers_[i];
    // Blacked-out cells keep their look; they stay hidden anyway.
    if (!bg->isVisible()) continue;
    bg->setSpriteFrame(first + static_cast<int>(i) == index ? kCatCellChecked : kCatCell);
  }
  // Picking the cat already in use repaints the cells but writes nothing.
  if (index != SaveData::getCharacter()) {
    SaveData::setCharacter(index);
    SaveData::save();
  }
}

void ShopLayer::pickTextureSet(int index) {
  if (!isOpen() || SaveData::isLockTextureSet(index)) return;
  const int first = currentPage_ * kThemesPerPage;
  // Shows the picked cell's check and hides the others, including the previous selection's if it
  // is on this page.
  for (size_t i = 0; i < markers_.size(); ++i) markers_[i]->setVisible(first + static_cast<int>(i) == index);
  if (index != SaveData::getTextureSet()) {
    SaveData::setTextureSet(index);
    // The root is told after the record holds the new theme. Without a root, the choice is still
    // saved.
    if (MainScene* root = MainScene::getInstance()) root->resetTextureSet(true);
    SaveData::save();
  }
}

// ---------------------------------------------------------------- turning

void ShopLayer::turnPage(int delta) {
  // A turn in progress swallows further requests, so quick taps do not queue up.
  if (getPageCount() == 0 || turning_ || !pageNode_) return;
  turning_ = true;
  pageNode_->stopAllActions();
  // The strip moves against the turn: delta 1 slides it to -kPageWidth, which brings the
  // right-hand neighbour to the centre.
  pageNode_->runAction(MoveTo::create(kTurnTime, Vec2(-static_cast<float>(delta) * kPageWidth, 0)));
  stopActionByTag(kTurnActionTag);
  // Run by the layer and not by pageNode_, since setContent() removes that node. The rebuild puts
  // the page that slid in at position 0 of a new strip, with new neighbours around it.
  Action* after = Sequence::create(DelayTime::create(kTurnTime), CallFunc::create([this, delta] {
                                     turning_ = false;
                                     setContent(currentPage_ + delta);
                                   }),
                                   nullptr);
  after->setTag(kTurnActionTag);
  runAction(after);
}

// ---------------------------------------------------------------- swipes

Rect ShopLayer::getTouchArea() const {
  // The bounding box follows the panel's scale, so the band is lower while the panel unfolds or
  // folds.
  const Rect bg = background_->getBoundingBox();
  return ScreenGeometry().band(bg.getMinY(), bg.size.height);
}
