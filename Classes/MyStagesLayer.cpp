/*
 * Shows the player's saved stages a page at a time, each row with a board preview and its buttons,
 * and lays two dialogs over the list: the delete question and the code field. init() builds the
 * fixed parts once, openShowing() reads the saved entries, and rebuild() makes the rows and their
 * menu anew when the page or the entries change. Opening a dialog disables the list menus and
 * shows the veil; closing it undoes both. Play and edit choices leave through callbacks, while
 * deleting and sharing are carried out here.
 */
#include "MyStagesLayer.h"

#include <algorithm>

#include "Catalog.h"
#include "Extension/ExMenu.h"
#include "Extension/ExMenuItem.h"
#include "FreeStageText.h"
#include "GameData.h"
#include "Helper.h"
#include "Native.h"
#include "PlayLayer.h"
#include "ScreenButton.h"
#include "ScreenGeometry.h"
#include "Utf8Text.h"
#include "engine/action/Actions.h"
#include "engine/asset/TextureCache.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "platform/Host.h"
#include "platform/PrivacyPolicyPage.h"
#include "puzzle/Board.h"

using namespace engine;

namespace {
constexpr const char* kFont = "fonts/rounded-mplus-2p-bold.ttf";
constexpr const char* kButtonSound = game::sound::kButton;
constexpr const char* kBlockSheet = "texture/block.dat";
const Color4B kInk(90, 63, 46, 255);
const Color4B kSoftInk(150, 118, 96, 255);
const Color4B kWarn(196, 72, 60, 255);
// Rows on the panel, from its centre.
constexpr float kRowY[MyStagesLayer::kRowsPerPage] = {450, 205, -40, -285};
// Rows sit 245 apart (450 to 205, and so on), so cards of this height leave a gap of 9 between
// them.
constexpr float kRowH = 236;
constexpr float kPreviewBox = 190;
// Characters of a code per line in the field (codes have no spaces to break at).
constexpr size_t kCodeLine = 30;
// Four lines of 30, so at most the last 120 characters of a code are drawn.
constexpr size_t kCodeShown = kCodeLine * 4;

Label* label(const std::string& text, float size, const Color4B& colour) {
  Label* l = Label::createWithTTF(text, kFont, size);
  l->setTextColor(colour);
  return l;
}

// The board as a small picture: the play screen's own block images, in its
// draw order, scaled to fit the box.
Node* boardPreview(const puzzle::StageData& stage, float box) {
  // The holder is returned even when there is nothing to draw, so callers can place it without a
  // null check.
  Node* holder = Node::create();
  Texture2D* sheet = TextureCache::getInstance()->addImage(kBlockSheet);
  if (!sheet || stage.isEmpty()) return holder;
  sheet->setAliasTexParameters();
  Node* board = Node::create();
  const puzzle::Board& b = stage.board;
  // The bounds start inside out, so the first block drawn sets all four. If no block is drawn,
  // maxX stays below minX and the check after the loops returns the empty holder instead of
  // dividing by a meaningless size.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (int y = 0; y < b.getLevels(); ++y)
    for (int x = 0; x < b.getRows(); ++x)
      for (int z = 0; z < b.getCols(); ++z) {
        const int id = b.getId(x, y, z);
        // Skipped cells must not reach the bounds below either, or the board would be scaled and
        // centred around blocks that are not in the picture.
        if (id < 1 || id == puzzle::START) continue;
        Sprite* s = Sprite::createWithTexture(sheet, PlayLayer::getBlockRect(id));
        s->setScale(PlayLayer::kBlockScale);
        const puzzle::Point2 p = puzzle::getStagePosition(x, y, z);
        s->setPosition(p.x, p.y);
        board->addChild(s, puzzle::getStageZorder(x, y, z, true));
        // p is the middle of a block image, so each block claims 54 to either side and 60 up and
        // down. A lone block thus measures 108 by 120.
        minX = std::min(minX, p.x - 54);
        maxX = std::max(maxX, p.x + 54);
        minY = std::min(minY, p.y - 60);
        maxY = std::max(maxY, p.y + 60);
      }
  if (maxX <= minX) return holder;
  // The tighter direction decides, which keeps the proportions. Small boards are enlarged as well:
  // a lone block in a box of 190 gets min(190/108, 190/120), about 1.58.
  const float scale = std::min(box / (maxX - minX), box / (maxY - minY));
  board->setScale(scale);
  // Brings the middle of the bounds to the holder's origin. The offset is multiplied by the scale
  // because the board's children are scaled before it is moved: bounds from -54 to 162 have their
  // middle at 54, so at scale 0.5 the board moves by -27.
  board->setPosition(-(minX + maxX) / 2 * scale, -(minY + maxY) / 2 * scale);
  holder->addChild(board);
  return holder;
}

// Declared ahead because sharePicture() uses it before its definition.
std::string wrapCode(const std::string& text);

// The picture a shared stage is posted with: its board large on a card,
// its name and size above, its code below (a friend can type it from the
// picture), laid out on the visible centre for the screenshot to take.
Node* sharePicture(const std::string& name, const puzzle::StageData& stage, const std::string& code, int lang) {
  const Director* d = Director::getInstance();
  // The visible origin is added because the visible area need not start at 0,0; the layout below
  // hangs on this one point.
  const Vec2 centre = d->getVisibleOrigin() + Vec2(d->getVisibleSize().width / 2, d->getVisibleSize().height / 2);
  Node* picture = Node::create();
  auto* ground = LayerColor::create(Color4B(206, 234, 246, 255), 1080, 1080);
  // Placed by its lower left corner, hence half of 1080 off the centre. share() asks for 540 by
  // 540 at scale 0.5, which matches this square, so the two sizes must change together.
  ground->setPosition(centre - Vec2(540, 540));
  picture->addChild(ground, 0);
  if (auto* card = platform::NineSliceSprite::create("ui_simple_bg.png", Size(1000, 1000))) {
    card->setPosition(centre);
    picture->addChild(card, 1);
  }
  Label* title = label(name, 60, kInk);
  title->fitToWidth(880, 40, 1);
  title->setPosition(centre + Vec2(0, 410));
  picture->addChild(title, 2);
  Label* info = label(free_text::stageSummary(lang, stage), 38, kSoftInk);
  info->fitToWidth(880, 28, 1);
  info->setPosition(centre + Vec2(0, 340));
  picture->addChild(info, 2);
  Node* board = boardPreview(stage, 600);
  board->setPosition(centre + Vec2(0, 10));
  picture->addChild(board, 2);
  Label* codeLabel = label(wrapCode(code), 34, kInk);
  codeLabel->setAlignment(TextHAlignment::CENTER);
  // Anchored at its top edge, so a code with more lines grows downwards, away from the board.
  codeLabel->setAnchorPoint(Vec2(0.5f, 1.0f));
  codeLabel->setPosition(centre + Vec2(0, -335));
  picture->addChild(codeLabel, 2);
  return picture;
}

// A code with a line break every kCodeLine characters, its tail only when long.
std::string wrapCode(const std::string& text) {
  // Old line breaks go first: a pasted code may bring its own, and they would upset the even line
  // lengths worked out below.
  std::string t;
  for (char c : text)
    if (c != '\n' && c != '\r') t += c;
  std::string shown = t.size() > kCodeShown ? t.substr(t.size() - kCodeShown) : t;
  std::string out = t.size() > kCodeShown ? "…" : "";
  // Lines of even length: no lonely last characters.
  const size_t lines = std::max<size_t>(1, (shown.size() + kCodeLine - 1) / kCodeLine);
  // Rounds up twice: first the number of lines, then the characters in each. 31 characters need 2
  // lines, giving 16 and 15 rather than 30 and 1; 61 need 3 lines, giving 21, 21 and 19. For empty
  // text this is 0, but then the loop below does not run.
  const size_t per = (shown.size() + lines - 1) / lines;
  for (size_t i = 0; i < shown.size(); i += per) {
    if (i > 0) out += '\n';
    out += shown.substr(i, per);
  }
  return out;
}
}  // namespace

MyStagesLayer::~MyStagesLayer() {
  // The dispatcher's two functions capture this layer and would be called on a destroyed object if
  // left set. They are cleared only while the field is open, so functions set by someone else in
  // the meantime stay in place.
  if (codeOpen_) {
    Director::getInstance()->getEventDispatcher()->setTextInputFunc(nullptr);
    Director::getInstance()->getEventDispatcher()->setPasteFunc(nullptr);
  }
}

bool MyStagesLayer::init() {
  if (!ScreenLayer::init()) return false;
  const ScreenGeometry g;
  const int lang = Helper::getCurrentLanguage();

  // The panel keeps between the header and the back button: a size smaller
  // on a screen too short for it (4:3, landscape).
  panel_ = Sprite::createWithSpriteFrameName("ui_mystages_bg.png");
  const float below = g.oy + g.TI + 165, above = g.top - g.TI - 250;
  auto* holder = Node::create();
  holder->setPosition(g.cx, (above + below) / 2);
  // Only ever shrinks: with 1200 of room a panel 1500 high is drawn at 0.8, while a panel that
  // fits stays at 1. Everything added to the panel shrinks with it.
  holder->setScale(std::min(1.0f, (above - below) / panel_->getContentSize().height));
  addChild(holder);
  panel_->setPosition(0, 0);
  holder->addChild(panel_);

  note_ = label(free_text::emptyList(lang), 40, kSoftInk);
  note_->setAlignment(TextHAlignment::CENTER);
  note_->setMaxLineWidth(820);
  note_->setPosition(Helper::createCenterPointWithParent(0, 120, panel_));
  panel_->addChild(note_, 2);

  auto* newButton = screen::makeButton("ui_mystages_btn_new.png", -225, -625, panel_, [this] {
    // An empty id asks for a new stage.
    if (onEdit && isOpen() && !isDeleteAsked() && !codeOpen_) onEdit("");
  });
  auto* codeButton = screen::makeButton("ui_mystages_btn_code.png", 225, -625, panel_, [this] {
    if (isOpen() && !isDeleteAsked()) openCodeField();
  });
  auto* back = screen::makeButton("ui_btn_back.png", 0, 0, panel_, [this] {
    if (onBack && isOpen()) onBack();
  });
  // This button's menu hangs on the layer and not on the scaled panel, so the place given to
  // makeButton is replaced by one in screen coordinates, and the default position has to follow.
  back->setPosition(g.ox + g.SI + 190, g.oy + g.TI + 90);
  back->setDefPosition(back->getPosition());
  newButton->setFocusDefault(true);
  fixedMenu_ = ExMenu::createWithArray({newButton, codeButton});
  fixedMenu_->setActivateSoundFileName(kButtonSound);
  fixedMenu_->setPosition(0, 0);
  panel_->addChild(fixedMenu_, 5);
  auto* backMenu = ExMenu::createWithArray({back});
  backMenu->setActivateSoundFileName(kButtonSound);
  backMenu->setPosition(0, 0);
  // No member keeps this menu; setListEnabled() finds it by this name, so the two strings must
  // stay the same.
  backMenu->setName("mystages.back");
  addChild(backMenu, 5);

  // The dialogs over the list dim it.
  veil_ = LayerColor::create(Color4B(40, 24, 16, 110), g.W, g.H);
  veil_->setPosition(g.ox, g.oy);
  veil_->setVisible(false);
  // Between the list and back menu (up to 5) and the dialogs (20), so it dims the former and
  // leaves the latter bright.
  addChild(veil_, 15);
  // The delete question, over the list.
  deletePanel_ = Sprite::createWithSpriteFrameName("ui_mystages_delete_bg.png");
  deletePanel_->setPosition(g.cx, g.cy);
  deletePanel_->setVisible(false);
  addChild(deletePanel_, 20);
  deleteLabel_ = label("", 44, kInk);
  deleteLabel_->setAlignment(TextHAlignment::CENTER);
  deleteLabel_->setPosition(Helper::createCenterPointWithParent(0, 110, deletePanel_));
  deletePanel_->addChild(deleteLabel_, 2);
  auto* keep = screen::makeButton("ui_mystages_btn_keep.png", 0, -50, deletePanel_, [this] { cancelDelete(); });
  keep->setFocusDefault(true);  // Enter twice must not delete
  auto* remove = screen::makeButton("ui_mystages_btn_delete.png", 0, -200, deletePanel_, [this] { confirmDelete(); });
  deleteMenu_ = ExMenu::createWithArray({keep, remove});
  deleteMenu_->setActivateSoundFileName(kButtonSound);
  deleteMenu_->setPosition(0, 0);
  // Both dialog menus start disabled and are enabled only while their panel is up; hiding the
  // panel and disabling its menu are separate steps throughout.
  deleteMenu_->setEnabled(false);
  deletePanel_->addChild(deleteMenu_, 5);

  // The code field.
  codePanel_ = Sprite::createWithSpriteFrameName("ui_mystages_code_bg.png");
  codePanel_->setPosition(g.cx, g.cy - 40);
  codePanel_->setVisible(false);
  addChild(codePanel_, 20);
  if (auto* field = platform::NineSliceSprite::create("ui_simple_bg.png", Size(880, 300))) {
    field->setPosition(Helper::createCenterPointWithParent(0, 40, codePanel_));
    codePanel_->addChild(field, 1);
  }
  codeLabel_ = label("", 38, kInk);
  codeLabel_->setAlignment(TextHAlignment::CENTER);
  codeLabel_->setPosition(Helper::createCenterPointWithParent(0, 40, codePanel_));
  codePanel_->addChild(codeLabel_, 2);
  codeMessageLabel_ = label("", 36, kWarn);
  codeMessageLabel_->setAlignment(TextHAlignment::CENTER);
  codeMessageLabel_->setMaxLineWidth(860);
  codeMessageLabel_->setPosition(Helper::createCenterPointWithParent(0, -165, codePanel_));
  codePanel_->addChild(codeMessageLabel_, 2);
  auto* paste = screen::makeButton("ui_mystages_btn_paste.png", -225, -300, codePanel_, [this] {
    // A host that reads its clipboard later (a browser asks the player
    // first) hands the text on as a paste instead.
    pasteCode(platform::getHost() ? platform::getHost()->getClipboardText() : std::string());
  });
  auto* clear = screen::makeButton("ui_mystages_btn_clear.png", 380, 130, codePanel_, [this] {
    codeText_.clear();
    codeMessage_.clear();
    refusal_ = puzzle::eCodeRefusal::NONE;
    refreshCodeField();
  });
  auto* play = screen::makeButton("ui_mystages_btn_codeplay.png", 225, -300, codePanel_, [this] { submitCode(); });
  play->setFocusDefault(true);
  auto* close = screen::makeButton("ui_btn_close.png", 405, 310, codePanel_, [this] { closeCodeField(); });
  codeMenu_ = ExMenu::createWithArray({paste, play, clear, close});
  codeMenu_->setActivateSoundFileName(kButtonSound);
  codeMenu_->setPosition(0, 0);
  codeMenu_->setEnabled(false);
  codePanel_->addChild(codeMenu_, 5);

  // Comes last because the layer is built at start-up and has to wait unseen until it is opened.
  hide();
  return true;
}

// ---------------------------------------------------------------- open / close

void MyStagesLayer::open() { openShowing(""); }

// Reads the saved stages afresh and turns to the page holding showId: with four rows a page, the
// entry at index 9 is on page 9 / 4 = 2, the third. An empty or unknown id leaves the first page.
// Leftovers of either dialog are cleared before the rows are built.
void MyStagesLayer::openShowing(const std::string& showId) {
  entries_ = UserStages::list();
  page_ = 0;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (!showId.empty() && entries_[i].id == showId) page_ = static_cast<int>(i) / kRowsPerPage;
  deleteId_.clear();
  deletePanel_->setVisible(false);
  deleteMenu_->setEnabled(false);
  veil_->setVisible(false);
  if (codeOpen_) closeCodeField();
  rebuild();
  openPanel(panel_);
  // Needed after openPanel(): rebuild() sets the new menu from isOpen(), which it read before the
  // panel was opened.
  setListEnabled(true);
}

// The code field is closed first, even if closePanel() then declines, so its input functions do
// not outlast the screen. Closing it may enable the list again, which is why the list is disabled
// after it.
void MyStagesLayer::close() {
  if (codeOpen_) closeCodeField();
  if (!closePanel(panel_)) return;
  setListEnabled(false);
  deletePanel_->setVisible(false);
  deleteMenu_->setEnabled(false);
  veil_->setVisible(false);
}

void MyStagesLayer::hide() { ScreenLayer::hide(); }

void MyStagesLayer::setListEnabled(bool on) {
  // menu_ is null until the first rebuild().
  if (menu_) menu_->setEnabled(on);
  fixedMenu_->setEnabled(on);
  if (auto* back = dynamic_cast<ExMenu*>(getChildByName("mystages.back"))) back->setEnabled(on);
}

// ---------------------------------------------------------------- the list

int MyStagesLayer::getPageCount() const {
  // Rounds up, and an empty list still counts as one page: 9 entries give (9 + 3) / 4 = 3, none
  // give 1. The clamps on page_ rely on the result being at least 1.
  return std::max(1, static_cast<int>((entries_.size() + kRowsPerPage - 1) / kRowsPerPage));
}

void MyStagesLayer::turnPage(int delta) {
  // Clamped at both ends, so a turn past the first or last page changes nothing and skips the
  // rebuild.
  const int next = std::clamp(page_ + delta, 0, getPageCount() - 1);
  if (next == page_) return;
  page_ = next;
  rebuild();
}

// Null for an unknown id. The pointer leads into entries_, so it must not be kept across a new
// UserStages::list().
const UserStages::Entry* MyStagesLayer::find(const std::string& id) const {
  for (const UserStages::Entry& e : entries_)
    if (e.id == id) return &e;
  return nullptr;
}

void MyStagesLayer::rebuild() {
  const int lang = Helper::getCurrentLanguage();
  // Rows and buttons live in two separate nodes, and both have to go, or old buttons would remain
  // under new cards. Each is null the first time.
  if (rows_) rows_->removeFromParent();
  if (menu_) menu_->removeFromParent();
  rows_ = Node::create();
  panel_->addChild(rows_, 1);
  std::vector<ExMenuItem*> items;
  // Deleting can remove the last page: with 5 entries and page_ at 1, deleting one leaves 4 on a
  // single page, and page_ falls back to 0.
  page_ = std::clamp(page_, 0, getPageCount() - 1);
  note_->setVisible(entries_.empty());
  for (int r = 0; r < kRowsPerPage; ++r) {
    // Page 1, row 2 is entry 1 * 4 + 2 = 6. The last page may be short, so the loop stops at the
    // end of the entries.
    const size_t i = static_cast<size_t>(page_ * kRowsPerPage + r);
    if (i >= entries_.size()) break;
    const UserStages::Entry& e = entries_[i];
    const float y = kRowY[r];
    if (auto* card = platform::NineSliceSprite::create("ui_simple_bg.png", Size(900, kRowH))) {
      card->setPosition(Helper::createCenterPointWithParent(0, y, panel_));
      rows_->addChild(card, 0);
    }
    Node* preview = boardPreview(e.stage, kPreviewBox);
    preview->setPosition(Helper::createCenterPointWithParent(-335, y, panel_));
    rows_->addChild(preview, 1);
    Label* name = label(e.name.empty() ? free_text::unnamed(lang) : e.name, 44, kInk);
    name->setAnchorPoint(Vec2(0, 0.5f));
    name->fitToWidth(600, 32, 1);
    name->setPosition(Helper::createCenterPointWithParent(-215, y + 74, panel_));
    rows_->addChild(name, 2);
    Label* info = label(free_text::stageSummary(lang, e.stage), 32, kSoftInk);
    info->setAnchorPoint(Vec2(0, 0.5f));
    info->fitToWidth(600, 24, 1);
    info->setPosition(Helper::createCenterPointWithParent(-215, y + 26, panel_));
    rows_->addChild(info, 2);
    // The buttons capture a copy of the id, not the entry, because entries_ may be replaced while
    // they exist. Play looks the entry up again when pressed.
    const std::string id = e.id;
    const float by = y - 50;
    auto* play = screen::makeButton("ui_mystages_btn_play.png", -150, by, panel_, [this, id] {
      if (const UserStages::Entry* entry = find(id); entry && onPlay && isOpen() && !isDeleteAsked()) onPlay(*entry);
    });
    if (r == 0) play->setFocusDefault(true);
    auto* edit = screen::makeButton("ui_mystages_btn_edit.png", 0, by, panel_, [this, id] {
      if (onEdit && isOpen() && !isDeleteAsked()) onEdit(id);
    });
    auto* shareButton = screen::makeButton("ui_mystages_btn_share.png", 150, by, panel_, [this, id] { share(id); });
    auto* remove = screen::makeButton("ui_mystages_btn_remove.png", 340, by, panel_, [this, id] { askDelete(id); });
    for (ExMenuItem* b : {play, edit, shareButton, remove}) {
      b->setName(b == play ? "mystages.play" : b == edit ? "mystages.edit" : b == shareButton ? "mystages.share" : "mystages.delete");
      items.push_back(b);
    }
  }
  if (getPageCount() > 1) {
    auto* left = screen::makeButton("ui_select_btn_left.png", -160, -485, panel_, [this] { turnPage(-1); });
    auto* right = screen::makeButton("ui_select_btn_right.png", 160, -485, panel_, [this] { turnPage(1); });
    // An arrow shows only if there is a page on its side; on the first of three pages only the
    // right one does.
    screen::showButton(left, page_ > 0);
    screen::showButton(right, page_ + 1 < getPageCount());
    items.push_back(left);
    items.push_back(right);
    Label* pageLabel = label(free_text::pageOf(lang, page_ + 1, getPageCount()), 40, kInk);
    pageLabel->setPosition(Helper::createCenterPointWithParent(0, -485, panel_));
    rows_->addChild(pageLabel, 2);
  }
  menu_ = ExMenu::createWithArray(items);
  menu_->setActivateSoundFileName(kButtonSound);
  menu_->setPosition(0, 0);
  // A fresh menu has to take over the current state, since the list may be rebuilt while closed or
  // under a dialog.
  menu_->setEnabled(isOpen() && !isDeleteAsked() && !codeOpen_);
  panel_->addChild(menu_, 5);
}

void MyStagesLayer::askDelete(const std::string& id) {
  const UserStages::Entry* e = find(id);
  // An id no longer in the list is ignored, and the question cannot open over the code field, as
  // both share the veil.
  if (!e || !isOpen() || codeOpen_) return;
  deleteId_ = id;
  const int lang = Helper::getCurrentLanguage();
  deleteLabel_->setString(free_text::deleteQuestion(lang, e->name.empty() ? free_text::unnamed(lang) : e->name));
  // Fitted after each change of text, as names differ in length.
  deleteLabel_->fitToWidth(800, 30, 2);
  setListEnabled(false);
  veil_->setVisible(true);
  // Stops an opening still running from an earlier question, which would otherwise work on the
  // scale along with the new one.
  deletePanel_->stopAllActions();
  deletePanel_->setVisible(true);
  deletePanel_->setScale(1.0f, 0.0f);
  deletePanel_->runAction(ScaleTo::create(kPanelOpenTime, 1.0f, 1.0f));
  deleteMenu_->setEnabled(true);
}

void MyStagesLayer::confirmDelete() {
  if (deleteId_.empty()) return;
  // Copied because cancelDelete() below clears deleteId_.
  const std::string id = deleteId_;
  if (!UserStages::remove(id)) NEKO_LOGW("my stages: %s was already gone", id.c_str());
  // The question is closed before the list is rebuilt; with it still pending, rebuild() would
  // leave the new menu disabled. The list is read again even if the stage was already gone, so the
  // rows match what is saved.
  cancelDelete();
  entries_ = UserStages::list();
  rebuild();
}

void MyStagesLayer::cancelDelete() {
  deleteId_.clear();
  deleteMenu_->setEnabled(false);
  deletePanel_->setVisible(false);
  veil_->setVisible(false);
  // Not simply true: if the panel is no longer open, its buttons must stay off.
  setListEnabled(isOpen());
}

void MyStagesLayer::share(const std::string& id) {
  const UserStages::Entry* e = find(id);
  if (!e || !isOpen() || isDeleteAsked()) return;
  std::string code, error;
  // A stage that cannot be encoded stops here, before the clipboard, the post or the note is
  // touched.
  if (!puzzle::encodeStageCode(e->stage, code, &error)) {
    NEKO_LOGW("my stages: %s has no code: %s", id.c_str(), error.c_str());
    return;
  }
  const int lang = Helper::getCurrentLanguage();
  const std::string name = e->name.empty() ? free_text::unnamed(lang) : e->name;
  lastShare_ = free_text::codeShareText(lang, name, code);
  if (platform::Host* host = platform::getHost()) host->setClipboardText(code);
  // With its picture when one can be drawn (it goes out once written, on
  // the next tick); a text post otherwise.
  bool pictured = false;
  if (Renderer* renderer = Director::getInstance()->getRenderer()) {
    Node* picture = sharePicture(name, e->stage, code, lang);
    // The post may go out after this method has returned, so it gets its own copy of the text;
    // lastShare_ could hold another stage's by then.
    const std::string text = lastShare_;
    // The picture is not added to the scene; it is drawn only by the last function given here. A
    // false result means no picture will come, and the text is posted alone below.
    pictured = Helper::takeScreenShot(
        Vec2::ZERO, Size(540, 540), 0.5f, [text](const std::string& path) { Native::postTweet(text, path); },
        [picture, renderer] { picture->visit(renderer, Affine(), true); });
  }
  if (!pictured) Native::postTweet(lastShare_, "");
  // Borrows the empty-list note for two seconds as a message at the foot of the panel. The action
  // then restores its text and place, and shows it only if the list is empty at that moment.
  note_->setString(free_text::codeCopied(lang));
  note_->setVisible(true);
  note_->setPosition(Helper::createCenterPointWithParent(0, -520, panel_));
  // Without this, sharing again after 1.5 seconds would let the first timer remove the second
  // message half a second later.
  note_->stopAllActions();
  note_->runAction(Sequence::create(DelayTime::create(2.0f), CallFunc::create([this] {
                                      const int l = Helper::getCurrentLanguage();
                                      note_->setString(free_text::emptyList(l));
                                      note_->setPosition(Helper::createCenterPointWithParent(0, 120, panel_));
                                      note_->setVisible(entries_.empty());
                                    }),
                                    nullptr));
}

// ---------------------------------------------------------------- the code field

void MyStagesLayer::openCodeField() {
  // A second call must not restart the opening or report it twice. Text from an earlier visit is
  // kept; only the old refusal is dropped.
  if (codeOpen_) return;
  codeOpen_ = true;
  codeMessage_.clear();
  refusal_ = puzzle::eCodeRefusal::NONE;
  setListEnabled(false);
  veil_->setVisible(true);
  codePanel_->stopAllActions();
  codePanel_->setVisible(true);
  codePanel_->setScale(1.0f, 0.0f);
  codePanel_->runAction(ScaleTo::create(kPanelOpenTime, 1.0f, 1.0f));
  codeMenu_->setEnabled(true);
  refreshCodeField();
  // From here typed and pasted text reaches this layer through the dispatcher. Both functions
  // capture this, so closeCodeField() and the destructor have to clear them.
  Director::getInstance()->getEventDispatcher()->setTextInputFunc([this](const std::string& text) { typeText(text); });
  Director::getInstance()->getEventDispatcher()->setPasteFunc([this](const std::string& text) { pasteCode(text); });
  if (onCodeField) onCodeField(true);
}

void MyStagesLayer::closeCodeField() {
  // Makes the call harmless when the field is closed, and keeps onCodeField(false) paired with an
  // earlier onCodeField(true).
  if (!codeOpen_) return;
  codeOpen_ = false;
  Director::getInstance()->getEventDispatcher()->setTextInputFunc(nullptr);
  Director::getInstance()->getEventDispatcher()->setPasteFunc(nullptr);
  codeMenu_->setEnabled(false);
  codePanel_->setVisible(false);
  veil_->setVisible(false);
  setListEnabled(isOpen());
  if (onCodeField) onCodeField(false);
}

// A paste replaces the field's text: a paste is a whole code.
void MyStagesLayer::pasteCode(const std::string& text) {
  // An empty clipboard, or a host that delivers its text later, leaves what is already in the
  // field.
  if (text.empty()) return;
  codeText_.clear();
  typeText(text);
}

void MyStagesLayer::typeText(const std::string& text) {
  if (!codeOpen_) return;
  // Nothing longer than any code is kept: a pasted novel stays out.
  const size_t room = puzzle::kMaxStageCodeLength + 64 > codeText_.size() ? puzzle::kMaxStageCodeLength + 64 - codeText_.size() : 0;
  // room is 0 once the limit is reached; the comparison above keeps the unsigned subtraction from
  // wrapping round. With 5 bytes of room, a text of 10 adds its first 5. Any change to the text
  // also withdraws the refusal shown for the old one.
  codeText_ += text.substr(0, room);
  codeMessage_.clear();
  refusal_ = puzzle::eCodeRefusal::NONE;
  refreshCodeField();
}

// True means the key is used up here. With the field closed nothing is taken, so keys keep their
// usual meaning.
bool MyStagesLayer::onCodeKey(KeyCode key) {
  if (!codeOpen_) return false;
  if (key == KeyCode::KEY_BACKSPACE) {
    utf8::popLast(codeText_);
    codeMessage_.clear();
    refreshCodeField();
    return true;
  }
  if (key == KeyCode::KEY_ENTER) {
    // Enter is used up whether or not the code is accepted, so it cannot also press the focused
    // button.
    submitCode();
    return true;
  }
  // Letters and digits arrive as text too; as keys they must not move the ring.
  if ((key >= KeyCode::KEY_0 && key <= KeyCode::KEY_9) || (key >= KeyCode::KEY_A && key <= KeyCode::KEY_Z) ||
      key == KeyCode::KEY_SPACE)
    return true;
  // Other keys, such as the arrows, are left to the caller.
  return false;
}

bool MyStagesLayer::submitCode() {
  if (!codeOpen_) return false;
  puzzle::StageData stage;
  std::string error;
  puzzle::eCodeRefusal why = puzzle::eCodeRefusal::NONE;
  if (!puzzle::decodeStageCode(codeText_, stage, &error, &why)) {
    // A failure for which the decoder gives no reason is treated as not being a code, so the
    // player still gets a message. The decoder's own error text goes only to the log.
    refusal_ = why == puzzle::eCodeRefusal::NONE ? puzzle::eCodeRefusal::NOT_A_CODE : why;
    codeMessage_ = free_text::codeRefusal(Helper::getCurrentLanguage(), refusal_);
    NEKO_LOGI("code refused: %s", error.c_str());
    refreshCodeField();
    return false;
  }
  refusal_ = puzzle::eCodeRefusal::NONE;
  codeMessage_.clear();
  // The field is not closed here, and its text stays; leaving the screen is up to the receiver.
  // The stage is a local that ends with this call.
  if (onPlayCode) onPlayCode(stage);
  return true;
}

// The labels are drawn from codeText_ and codeMessage_ alone, so a change to either shows only
// after this has run. The placeholder has its own paler colour, so the ink colour must be set
// again once there is text.
void MyStagesLayer::refreshCodeField() {
  const int lang = Helper::getCurrentLanguage();
  if (codeText_.empty()) {
    codeLabel_->setString(free_text::codePlaceholder(lang));
    codeLabel_->setTextColor(Color4B(180, 160, 145, 255));
  } else {
    codeLabel_->setString(wrapCode(codeText_));
    codeLabel_->setTextColor(kInk);
  }
  codeMessageLabel_->setString(codeMessage_);
  codeMessageLabel_->setVisible(!codeMessage_.empty());
}
