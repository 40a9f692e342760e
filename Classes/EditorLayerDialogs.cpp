/*
 * Asks the player for a stage name, or whether to drop unsaved edits, and reports the answer
 * through callbacks. ask() puts a cleaned name in the field, opens the panel and sets the
 * dispatcher's text function; typed text then reaches typeText, while Backspace and Enter come
 * through onKey. Typing and Backspace both end in refresh, which redraws the field from text_,
 * offered_ and untouched_. Each dialog closes itself before it calls out, and closing the name
 * dialog clears the text function again.
 */
#include "EditorLayerDialogs.h"

#include <algorithm>

#include "Extension/ExMenu.h"
#include "Extension/ExMenuItem.h"
#include "Helper.h"
#include "ScreenButton.h"
#include "ScreenGeometry.h"
#include "UserStages.h"
#include "Utf8Text.h"
#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "platform/PrivacyPolicyPage.h"

using namespace engine;

namespace {
constexpr const char* kFont = "fonts/rounded-mplus-2p-bold.ttf";
const Color4B kInk(90, 63, 46, 255);
// The field is as wide as a long name; the clear button sits at its end.
constexpr float kFieldWidth = 700;
constexpr float kFieldY = 50;
// Shifted left to leave room for the clear button: the field spans -395 to 305 and the button is
// centred at 375.
constexpr float kFieldX = -45;

// The editor under a question is dimmed, as the list is under its own.
void addVeil(Node* dialog) {
  const ScreenGeometry g;
  auto* veil = LayerColor::create(Color4B(40, 24, 16, 110), g.W, g.H);
  veil->setPosition(g.ox, g.oy);
  dialog->addChild(veil, -1);
}
}  // namespace

// ---------------------------------------------------------------- names

namespace editor_text {

// Tries numbers upwards until one is free: with a count of 3 and "Stage 4" taken it returns "Stage
// 5". The loop ends because each number gives a different name and `taken` is finite.
std::string defaultName(int language, int count, const std::vector<std::string>& taken) {
  const char* pattern = language == 9 ? "ステージ %d" : language == 5 ? "Fase %d" : "Stage %d";
  for (int n = std::max(1, count + 1);; ++n) {
    std::string s = pattern;
    s.replace(s.find("%d"), 2, std::to_string(n));
    if (std::find(taken.begin(), taken.end(), s) == taken.end()) return s;
  }
}

// A name of nothing but blanks comes back empty, which submit() takes as "use the offered name".
std::string cleanName(const std::string& name, size_t maxBytes) {
  std::string s;
  for (char c : name) s += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  s = s.substr(first, s.find_last_not_of(' ') - first + 1);
  if (s.size() > maxBytes) {
    // The cut can leave a space at the end again: "Stage 12" cut to 6 bytes is "Stage ", so the
    // end is trimmed a second time.
    utf8::cutTo(s, maxBytes);
    while (!s.empty() && s.back() == ' ') s.pop_back();
  }
  return s;
}

}  // namespace editor_text

// ---------------------------------------------------------------- the name

EditorNameDialog::~EditorNameDialog() {
  // The text function captures `this`, so it must not outlive a dialog destroyed while open. It is
  // cleared only if this dialog set it.
  if (listening_) Director::getInstance()->getEventDispatcher()->setTextInputFunc(nullptr);
}

bool EditorNameDialog::init() {
  if (!DialogLayer::init()) return false;
  const ScreenGeometry g;
  addVeil(this);
  createPanel("ui_edit_name_bg.png", Vec2(g.cx, g.cy + 60));
  if (auto* box = platform::NineSliceSprite::create("ui_simple_bg.png", Size(kFieldWidth, 120))) {
    box->setPosition(Helper::createCenterPointWithParent(kFieldX, kFieldY, panel_));
    panel_->addChild(box, 1);
  }
  field_ = Label::createWithTTF("", kFont, 46);
  field_->setTextColor(kInk);
  field_->setPosition(Helper::createCenterPointWithParent(kFieldX, kFieldY, panel_));
  panel_->addChild(field_, 3);
  // Clearing does not lose the offered name: refresh() shows it as a placeholder and submit()
  // falls back on it.
  auto* clear = screen::makeButton("ui_mystages_btn_clear.png", kFieldX + kFieldWidth / 2 + 70, kFieldY, panel_, [this] {
    text_.clear();
    untouched_ = false;
    refresh();
  });
  saveButton_ = screen::makeButton("ui_edit_btn_name_save.png", 0, -130, panel_, [this] { submit(); });
  saveButton_->setFocusDefault(true);
  closeButton_ = screen::makeButton("ui_btn_close.png", 380, 260, panel_, [this] {
    close();
    if (onCancel) onCancel();
  });
  finishDialog(ExMenu::createWithArray({saveButton_, clear, closeButton_}), 5);
  return true;
}

// The offered name goes through the same cleaning and byte limit as typed text, so it is already
// in the form submit() would hand out.
void EditorNameDialog::ask(const std::string& name) {
  offered_ = editor_text::cleanName(name, UserStages::kMaxNameBytes);
  text_ = offered_;
  untouched_ = true;
  refresh();
  open();
  listening_ = true;
  Director::getInstance()->getEventDispatcher()->setTextInputFunc([this](const std::string& t) { typeText(t); });
}

void EditorNameDialog::close() {
  // listening_ makes a second close harmless: the text function is cleared once, not again after
  // something else may have set it.
  if (listening_) {
    listening_ = false;
    Director::getInstance()->getEventDispatcher()->setTextInputFunc(nullptr);
  }
  DialogLayer::close();
}

// Appends to the field, except that the first text replaces an untouched name: with "Stage 4"
// offered, typing "M" then "y" gives "M", then "My". Cleaning strips a space typed at the end, so
// it is put back afterwards if there is room; a space typed into an empty field stays dropped.
void EditorNameDialog::typeText(const std::string& text) {
  if (!isOpen()) return;
  if (untouched_) text_.clear();
  untouched_ = false;
  // Kept to what the store keeps, so what shows is what is saved.
  text_ = editor_text::cleanName(text_ + text, UserStages::kMaxNameBytes);
  // A space typed at the end is kept while typing (the next word follows it).
  if (!text.empty() && text.back() == ' ' && !text_.empty() && text_.size() < UserStages::kMaxNameBytes) text_ += ' ';
  refresh();
}

// Keys not handled or swallowed here return false, which leaves them to the caller.
bool EditorNameDialog::onKey(KeyCode key) {
  if (!isOpen()) return false;
  if (key == KeyCode::KEY_BACKSPACE) {
    if (untouched_) {
      text_.clear();
    } else {
      utf8::popLast(text_);
    }
    untouched_ = false;
    refresh();
    return true;
  }
  if (key == KeyCode::KEY_ENTER) {
    submit();
    return true;
  }
  // Letters and digits arrive as text too; as keys they must not edit the board.
  return (key >= KeyCode::KEY_0 && key <= KeyCode::KEY_9) || (key >= KeyCode::KEY_A && key <= KeyCode::KEY_Z) ||
         key == KeyCode::KEY_SPACE;
}

// The name is settled before close(), and onSave runs with the dialog already shut. A disabled
// menu blocks Enter as well as the button.
void EditorNameDialog::submit() {
  if (!isOpen() || !menu_->isEnabled()) return;
  std::string name = editor_text::cleanName(text_, UserStages::kMaxNameBytes);
  if (name.empty()) name = offered_;
  close();
  if (onSave) onSave(name);
}

void EditorNameDialog::refresh() {
  const bool placeholder = text_.empty();
  field_->setString(placeholder ? offered_ : text_);
  // The offered name, untouched, reads as chosen: typing replaces it whole.
  field_->setTextColor(placeholder ? Color4B(180, 160, 145, 255) : untouched_ ? Color4B(46, 104, 160, 255) : kInk);
  // Back to full size first, or a short name would keep the scale of a longer one before it. A
  // text 1300 wide is then scaled by 650 / 1300 = 0.5.
  field_->setScale(1);
  const float w = field_->getContentSize().width;
  if (w > kFieldWidth - 50) field_->setScale((kFieldWidth - 50) / w);
}

// Same outcome as the close button: the typed text is not handed on, and the owner hears of it
// through onCancel.
void EditorNameDialog::onOutsideTap() {
  close();
  if (onCancel) onCancel();
}

// ---------------------------------------------------------------- discard?

bool EditorDiscardDialog::init() {
  if (!DialogLayer::init()) return false;
  const ScreenGeometry g;
  addVeil(this);
  createPanel("ui_edit_discard_bg.png", Vec2(g.cx, g.cy));
  keepButton_ = screen::makeButton("ui_edit_btn_keep.png", 0, -60, panel_, [this] { close(); });
  keepButton_->setFocusDefault(true);  // a second Enter must not throw the edits away
  discardButton_ = screen::makeButton("ui_edit_btn_discard.png", 0, -220, panel_, [this] {
    close();
    if (onDiscard) onDiscard();
  });
  finishDialog(ExMenu::createWithArray({keepButton_, discardButton_}), 1);
  return true;
}

// Counts as "keep editing": onDiscard is not called, so the edits stay.
void EditorDiscardDialog::onOutsideTap() { close(); }
