/*
 * Runs the screen on which a player builds a stage: a board, a tray of blocks, star limits and a
 * name, with a worker proving whether the stage can be cleared. Taps, buttons and keys change the
 * model, and a change it accepts goes through changed(), which drops the old proof, posts the new
 * stage to the worker and redraws. update() later collects the proof, which sets the limits and
 * unlocks SAVE. While a question dialog is open the editor's menus and board are switched off, and
 * update() switches them back on once the question is gone. The whole scene is built once in
 * init(); edit() then loads a stage into it for a visit.
 */
#include "EditorLayer.h"
#include "EditorLayerDialogs.h"

#include <algorithm>
#include <cmath>

#include "Catalog.h"
#include "Extension/ExMenu.h"
#include "Extension/ExMenuItem.h"
#include "Extension/ExSound.h"
#include "GameData.h"
#include "Helper.h"
#include "KeyboardFocus.h"
#include "Player.h"
#include "ScreenGeometry.h"
#include "UserStages.h"
#include "engine/action/Actions.h"
#include "engine/asset/TextureCache.h"
#include "engine/backend/RunOptions.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "platform/PrivacyPolicyPage.h"
#include "puzzle/Strategy.h"
#include "puzzle/Visibility.h"

using namespace engine;
using editor::EditorModel;
using editor::Proof;
using editor::Verdict;

namespace {

constexpr const char* kBlockSheet = "texture/block.dat";
constexpr const char* kCursorSheet = "texture/dot_drop.dat";
constexpr const char* kFont = "fonts/rounded-mplus-2p-bold.ttf";
constexpr const char* kButtonSound = game::sound::kButton;
// Screen units per texel. The bare 54 and 27 further down are 16 and 8 texels at this scale (16 *
// 3.375 = 54, 8 * 3.375 = 27), so they have to change together with it.
constexpr float kBlockScale = 3.375f;
// A cube's top face is centred 8 texels above its cell's centre.
constexpr float kTopFaceRise = 8 * kBlockScale;
// The height of one level, 17 texels at kBlockScale: 17 * 3.375 = 57.375. It does not follow
// kBlockScale by itself.
constexpr float kLevelHeight = 57.375f;
constexpr float kPaletteScale = 2.4f;
constexpr float kTrayScale = 2.4f;
constexpr float kPaletteGap = 100;
constexpr float kTrayGap = 100;
const Color4B kInk(90, 63, 46, 255);
const Color4B kCream(255, 250, 236, 255);
const Color4B kGood(46, 125, 72, 255);
const Color4B kBad(176, 62, 52, 255);

Vec2 toVec2(const puzzle::Point2& p) { return Vec2(p.x, p.y); }

// A texture that fails to load gives an empty sprite instead of null, so callers can scale and
// place the result without a check. The alias setting keeps enlarged texels sharp.
Sprite* sheetSprite(const char* file, const puzzle::Rect& r) {
  Texture2D* tex = TextureCache::getInstance()->addImage(file);
  if (!tex) return Sprite::create();
  tex->setAliasTexParameters();
  return Sprite::createWithTexture(tex, Rect(float(r.x), float(r.y), float(r.w), float(r.h)));
}

// The block as the board draws it; the cat (whose cell draws nothing) as
// the first frame of the default cat. Centred in a node as big as it is
// drawn, so a button made of it is pressed where it shows.
Node* blockIcon(int id, float scale, uint8_t opacity = 255) {
  Sprite* s = id == puzzle::START ? sheetSprite(Player::kDefaultFile, {0, 0, Player::kFrameSize, Player::kFrameSize})
                                  : sheetSprite(kBlockSheet, puzzle::getBlockRect(id));
  // At the palette's and tray's scale of 2.4 the box is 36 * 2.4 = 86.4 wide, less than the gap of
  // 100, so the press areas of neighbouring icons do not overlap.
  const float side = 36 * scale;
  Node* box = Node::create();
  box->setContentSize(Size(side, side));
  s->setScale(scale);
  s->setOpacity(opacity);
  s->setPosition(side / 2, side / 2);
  box->addChild(s);
  return box;
}

// ---------------------------------------------------------------- words

enum class Lang { JA, ES, EN };
// The case numbers are Helper's language codes; a code without a case here reads as English.
Lang lang() {
  switch (Helper::getCurrentLanguage()) {
    case 9: return Lang::JA;
    case 5: return Lang::ES;
    default: return Lang::EN;
  }
}
const char* pick(const char* ja, const char* es, const char* en) {
  switch (lang()) {
    case Lang::JA: return ja;
    case Lang::ES: return es;
    default: return en;
  }
}
// Puts n in place of the first "%d" and leaves a pattern without one as it is: "Solvable in %d
// steps" with 12 gives "Solvable in 12 steps". Translations may place the number wherever their
// grammar wants it.
std::string withNumber(const char* pattern, int n) {
  std::string s = pattern;
  const size_t at = s.find("%d");
  if (at != std::string::npos) s.replace(at, 2, std::to_string(n));
  return s;
}

// A failed save outranks the proof, because saving needs a proven stage and the text would
// otherwise still read as solvable. A null proof means that the worker has not answered for the
// current stage yet.
std::string verdictText(const Proof* p, bool failedSave) {
  if (failedSave) return pick("ほぞんできませんでした", "No se pudo guardar", "Could not save");
  if (!p) return pick("しらべています…", "Comprobando…", "Checking…");
  switch (p->verdict) {
    case Verdict::Proven:
      return withNumber(pick("クリアできる！ %d ほ", "¡Tiene solución! %d pasos", "Solvable in %d steps"), p->steps);
    case Verdict::NoStart: return pick("ネコをおいてね", "Falta el gato: colócalo", "No cat yet: place the cat");
    case Verdict::NoCan: return pick("カンをおいてね", "Falta la lata: colócala", "No can yet: place the can");
    case Verdict::NoTray:
      return pick("トレイにブロックを入れてね", "La bandeja está vacía", "The tray is empty: add a block");
    case Verdict::NoSolution: return pick("カンにとどきません", "Sin solución: no llega a la lata", "No solution: the cat never gets to the can");
    case Verdict::TooBig: return pick("大きすぎて しらべきれません", "Demasiado grande para comprobar", "Too big to prove");
  }
  // Reached only by a verdict value that has no case above.
  return "";
}

const char* rungText(int rung) {
  switch (rung) {
    case puzzle::RUNG_PLUG: return pick("すなお", "directa", "direct");
    case puzzle::RUNG_REACTIVE: return pick("その場で", "paso a paso", "step by step");
    case puzzle::RUNG_BACKTRACK: return pick("やりなおし", "prueba y error", "trial and error");
    default: return pick("ひらめき", "ingenio", "insight");
  }
}

// The keys must match the prover's strings exactly. An unknown key reads as "the path", so
// different keys can end in the same words.
const char* hiddenWhat(const std::string& what) {
  if (what == "can") return pick("カン", "la lata", "the can");
  if (what == "switch") return pick("スイッチ", "un interruptor", "a switch");
  if (what == "arrow") return pick("やじるし", "una flecha", "an arrow");
  if (what == "drop target") return pick("おく場所", "un hueco", "a drop cell");
  return pick("みち", "el camino", "the path");
}

// Builds up to three lines: the strategy, the tray blocks that can be left out, and what is hidden
// from view. A verdict other than Proven gives an empty text, since these findings describe a
// solution.
std::string detailText(const Proof& p) {
  if (p.verdict != Verdict::Proven) return "";
  std::string s = std::string(pick("とき方: ", "Estrategia: ", "Strategy: ")) + rungText(p.rung);
  std::vector<int> spare;
  // Counted from 1 to match the numbers rebuildTray() draws beside the blocks: trayNeeded of
  // {true, false, true, false} gives "Not needed: 2, 4".
  for (size_t i = 0; i < p.trayNeeded.size(); ++i)
    if (!p.trayNeeded[i]) spare.push_back(int(i) + 1);
  s += "\n";
  if (spare.empty()) {
    s += pick("トレイのブロックはぜんぶ ひつよう", "Todos los bloques hacen falta", "Every tray block is needed");
  } else {
    s += pick("なくてもいい: ", "Sobran: ", "Not needed: ");
    for (size_t i = 0; i < spare.size(); ++i) s += (i ? ", " : "") + std::to_string(spare[i]);
  }
  if (!p.hidden.empty()) {
    s += "\n";
    s += pick("かくれている: ", "Oculto: ", "Hidden: ");
    std::vector<std::string> seen;
    for (const auto& h : p.hidden) {
      const std::string w = hiddenWhat(h.what);
      // Compares the translated words, not the keys, so two hidden switches or two unknown keys
      // are named once.
      if (std::find(seen.begin(), seen.end(), w) == seen.end()) seen.push_back(w);
    }
    for (size_t i = 0; i < seen.size(); ++i) s += (i ? ", " : "") + seen[i];
  }
  return s;
}

Label* label(const std::string& text, float size, const Color4B& colour = kInk) {
  Label* l = Label::createWithTTF(text, kFont, size);
  l->setTextColor(colour);
  l->enableOutline(kCream, 4);
  return l;
}

// The action is copied into the item's callback, because it runs long after this call has
// returned. Without a disabledFrame the item gets no separate disabled picture.
ExMenuItem* button(const char* frame, const char* disabledFrame, float x, float y, const std::function<void()>& action) {
  Node* disabled = disabledFrame ? static_cast<Node*>(Sprite::createWithSpriteFrameName(disabledFrame)) : nullptr;
  auto* item = ExMenuItem::create(Sprite::createWithSpriteFrameName(frame), nullptr, disabled, [action](Ref*) {
    if (action) action();
  });
  item->setZoomScale(0.9f);
  item->setPosition(x, y);
  item->setDefPosition(Vec2(x, y));
  return item;
}

// A button drawn smaller than its frame; a press zooms from that size.
ExMenuItem* scaled(ExMenuItem* item, float s) {
  item->setScale(s);
  item->setDefScale(s);
  return item;
}

// Layout of the screen, from the visible area.
struct EditorGeometry : ScreenGeometry {
  // The header, the card and the board's upper edge hang from the top; the rows from the size
  // steppers down stand on oy. Extra screen height therefore goes to the board's band: with top
  // 1920 above oy and TI 0 it spans 1410 - 668 = 742.
  float headerY() const { return top - TI - 90; }
  float cardY() const { return top - TI - 330; }
  // The band the board is fitted into, between the size row and the card.
  float boardBottom() const { return oy + TI + 668; }
  float boardTop() const { return top - TI - 510; }
  float sizeY() const { return oy + TI + 610; }
  float trayY() const { return oy + TI + 495; }
  float paletteY(int row) const { return oy + TI + 365 - 100 * float(row); }
  float toolY() const { return oy + TI + 105; }
  float left() const { return ox + SI; }
  float right() const { return ox + W - SI; }
};

}  // namespace

// ---------------------------------------------------------------- creation

EditorLayer* EditorLayer::create(Catalog* catalog) {
  // The catalog is handed over before init() runs, so that init() and what it calls can already
  // rely on it.
  return engine::autoreleased(new EditorLayer(), [&](EditorLayer& l) {
    l.setCatalog(catalog);
    return l.init();
  });
}

EditorLayer::~EditorLayer() = default;

bool EditorLayer::init() {
  if (!ScreenLayer::init()) return false;
  const EditorGeometry g;
  worker_ = std::make_unique<editor::ProofWorker>();
  // In a headless run update() asks the worker with wait() instead of take().
  joinsProof_ = currentRunOptions().headless;

  // The proof card under the header.
  if (auto* card = platform::NineSliceSprite::create("ui_simple_bg.png", Size(1000, 330))) {
    card->setPosition(g.cx, g.cardY());
    card->setOpacity(235);
    addChild(card, 5);
  }
  verdictLabel_ = label("", 46);
  verdictLabel_->setPosition(g.cx, g.cardY() + 118);
  addChild(verdictLabel_, 6);
  detailLabel_ = label("", 32);
  detailLabel_->setAlignment(TextHAlignment::CENTER);
  detailLabel_->setMaxLineWidth(940);
  detailLabel_->setPosition(g.cx, g.cardY() + 30);
  addChild(detailLabel_, 6);

  std::vector<ExMenuItem*> items;
  backItem_ = button("ui_btn_back.png", nullptr, g.left() + 185, g.headerY(), [this] { leave(); });
  items.push_back(backItem_);
  auto* title = Sprite::createWithSpriteFrameName("ui_edit_title.png");
  title->setPosition(g.cx + 175, g.headerY());
  addChild(title, 6);

  // Star limits: three steppers along the card's foot, each behind what it
  // limits (three stars, two stars, the steps before the walk fails).
  for (int i = 0; i < 3; ++i) {
    // The three steppers centre on cx - 310, cx + 10 and cx + 330. The value at x + 18 lies midway
    // between the minus at x - 50 and the plus at x + 86.
    const float x = g.cx + (float(i) - 1) * 320 + 10;
    const float y = g.cardY() - 112;
    if (i < 2) {
      auto* stars = Sprite::createWithSpriteFrameName(i == 0 ? "ui_stage_star03.png" : "ui_stage_star02.png");
      stars->setPosition(x - 125, y);
      stars->setScale(0.62f);
      addChild(stars, 6);
    } else {
      // Four kana at the others' size would touch the two-star stepper's plus.
      Label* steps = label(pick("さいだい", "máx.", "limit"), lang() == Lang::JA ? 22 : 26);
      steps->setAnchorPoint(Vec2(1, 0.5f));
      steps->setPosition(x - 88, y);
      addChild(steps, 6);
    }
    limitLabels_[i] = label("", 40);
    limitLabels_[i]->setPosition(x + 18, y);
    addChild(limitLabels_[i], 6);
    items.push_back(scaled(button("ui_edit_btn_minus.png", nullptr, x - 50, y, [this, i] { moveLimit(i, -1); }), 0.85f));
    items.push_back(scaled(button("ui_edit_btn_plus.png", nullptr, x + 86, y, [this, i] { moveLimit(i, 1); }), 0.85f));
    // Takes the minus and plus just pushed, so nothing may be added to items between those two
    // pushes and these lines. refreshButtons() fades and disables them through this list.
    limitItems_.push_back(items[items.size() - 2]);
    limitItems_.push_back(items.back());
  }

  // Board size: rows along x, columns along z, levels.
  const char* sizeNames[3] = {pick("たて", "largo", "depth"), pick("よこ", "ancho", "width"),
                              pick("たかさ", "alto", "height")};
  for (int i = 0; i < 3; ++i) {
    const float x = g.cx + (float(i) - 1) * 345 + 40;
    Label* name = label(sizeNames[i], 28);
    name->setAnchorPoint(Vec2(1, 0.5f));
    name->setPosition(x - 92, g.sizeY());
    addChild(name, 6);
    sizeLabels_[i] = label("", 40);
    sizeLabels_[i]->setPosition(x + 18, g.sizeY());
    addChild(sizeLabels_[i], 6);
    // Reads the board at the moment of the press, so the callback stays right after other resizes.
    // For i = 1 and d = 1 a 5 x 5 x 3 board asks for 5 x 6 x 3; if the model refuses the size,
    // nothing changes.
    auto sizeBy = [this, i](int d) {
      const puzzle::Board& b = model_.board();
      int dims[3] = {b.getRows(), b.getCols(), b.getLevels()};
      dims[i] += d;
      resizeBoard(dims[0], dims[1], dims[2]);
    };
    items.push_back(scaled(button("ui_edit_btn_minus.png", nullptr, x - 50, g.sizeY(), [sizeBy] { sizeBy(-1); }), 0.85f));
    items.push_back(scaled(button("ui_edit_btn_plus.png", nullptr, x + 86, g.sizeY(), [sizeBy] { sizeBy(1); }), 0.85f));
  }

  // The tray: the add button, then up to seven slots on a card.
  trayItem_ = button("ui_edit_btn_tray.png", "ui_edit_btn_tray_black.png", g.left() + 145, g.trayY(),
                     [this] { addChosenToTray(); });
  items.push_back(trayItem_);
  if (auto* card = platform::NineSliceSprite::create("ui_simple_bg.png", Size(kTrayGap * 7 + 30, 124))) {
    // Slot 3 is the middle of the seven slots 0 to 6, so the card is centred on the row.
    card->setPosition(trayPoint(3));
    card->setOpacity(225);
    addChild(card, 5);
  }

  // The palette card, its page arrows and its count.
  if (auto* card = platform::NineSliceSprite::create("ui_simple_bg.png", Size(kPaletteGap * 8 + 30, 224))) {
    card->setPosition(g.cx, (g.paletteY(0) + g.paletteY(1)) / 2);
    card->setOpacity(225);
    addChild(card, 5);
  }
  items.push_back(button("ui_select_btn_left.png", nullptr, g.left() + 52, (g.paletteY(0) + g.paletteY(1)) / 2,
                         [this] { turnPage(-1); }));
  items.push_back(button("ui_select_btn_right.png", nullptr, g.right() - 52, (g.paletteY(0) + g.paletteY(1)) / 2,
                         [this] { turnPage(1); }));
  // Relies on the right arrow being the last item and the left arrow the one before it.
  scaled(items.back(), 0.85f);
  scaled(items[items.size() - 2], 0.85f);
  pageLabel_ = label("", 26);
  pageLabel_->setPosition(g.cx, g.paletteY(1) - 78);
  addChild(pageLabel_, 6);

  // Tools along the foot: undo, redo, the eraser and SAVE.
  undoItem_ = button("ui_edit_btn_undo.png", "ui_edit_btn_undo_black.png", g.left() + 90, g.toolY(), [this] { undo(); });
  redoItem_ = button("ui_edit_btn_undo.png", "ui_edit_btn_undo_black.png", g.left() + 230, g.toolY(), [this] { redo(); });
  // Redo is undo's arrow the other way round.
  for (Node* n : redoItem_->getChildren())
    if (auto* s = dynamic_cast<Sprite*>(n)) s->setFlippedX(true);
  // The two eraser items share one place, and refreshButtons() shows and enables just one of them.
  // Pressing the plain one starts erasing, pressing the lit one stops it.
  eraseItem_ = button("ui_edit_btn_erase.png", nullptr, g.cx - 30, g.toolY(), [this] { setErasing(true); });
  eraseOnItem_ = button("ui_edit_btn_erase_on.png", nullptr, g.cx - 30, g.toolY(), [this] { setErasing(false); });
  saveItem_ = button("ui_edit_btn_save.png", "ui_edit_btn_save_black.png", g.right() - 185, g.toolY(), [this] { askSave(); });
  saveItem_->setFocusDefault(true);
  for (ExMenuItem* i : {undoItem_, redoItem_, eraseItem_, eraseOnItem_, saveItem_}) items.push_back(i);

  menu_ = ExMenu::createWithArray(items);
  menu_->setPosition(0, 0);
  menu_->setActivateSoundFileName(kButtonSound);
  addChild(menu_, 50);

  // Palette and tray hold menus of their own, as their items are thrown away and rebuilt while
  // menu_ stays. Whatever switches menus on or off has to reach these as well, see
  // setEditingEnabled().
  paletteNode_ = Node::create();
  addChild(paletteNode_, 51);
  trayNode_ = Node::create();
  addChild(trayNode_, 51);

  focus_ = KeyboardFocus::create();
  addChild(focus_, 100);

  // Touches on the board: a tap stacks or erases, a long press erases.
  auto* listener = EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(false);
  listener->onTouchBegan = [this](Touch* t, Event*) {
    // Returning false gives up the whole touch: the move, end and cancel handlers below then do
    // not see it.
    if (!isVisible() || !isOpen() || asking()) return false;
    if (focus_) focus_->hideRing();
    keyboard_ = false;
    int x, z;
    if (!columnAt(t->getLocation(), x, z)) return false;
    // Starts the state that update() reads to time a long press. All five fields are set anew
    // here, since the flags of the previous touch are still in place.
    touching_ = true;
    touchMoved_ = false;
    touchDone_ = false;
    touchTime_ = 0;
    touchStart_ = t->getLocation();
    return true;
  };
  listener->onTouchMoved = [this](Touch* t, Event*) {
    // More than 30 units from the start turns the touch into a drag, which is neither a tap nor a
    // long press. The flag holds until the next touch, so sliding back does not undo it.
    if (t->getLocation().distance(touchStart_) > 30) touchMoved_ = true;
  };
  listener->onTouchEnded = [this](Touch* t, Event*) {
    // Worked out before touching_ is cleared. touchDone_ rules out a touch whose long press has
    // already fired, or lifting the finger would stack a block where one was just removed.
    const bool wasTap = touching_ && !touchMoved_ && !touchDone_;
    touching_ = false;
    int x, z;
    // The column under the lifted finger counts, which within those 30 units may differ from the
    // one touched first.
    if (wasTap && columnAt(t->getLocation(), x, z)) tapColumn(x, z);
  };
  listener->onTouchCancelled = [this](Touch*, Event*) { touching_ = false; };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

  // The questions, over everything of the editor.
  nameDialog_ = EditorNameDialog::create();
  addChild(nameDialog_, 90);  // under the focus ring
  // The name is stored first because save() reads stageName_.
  nameDialog_->onSave = [this](const std::string& name) {
    stageName_ = name;
    setEditingEnabled(true);
    save();
  };
  nameDialog_->onCancel = [this] { setEditingEnabled(true); };
  discardDialog_ = EditorDiscardDialog::create();
  addChild(discardDialog_, 90);
  // Calls onLeave directly: the edits are still unsaved, so going through leave() would ask the
  // same question again.
  discardDialog_->onDiscard = [this] {
    setEditingEnabled(true);
    if (onLeave) onLeave();
  };

  setVisible(false);
  scheduleUpdate();
  // Has to come last: it fills the labels, palette, tray and buttons and posts to the worker, all
  // created above.
  edit("");
  return true;
}

// ---------------------------------------------------------------- visits

void EditorLayer::edit(const std::string& userStageId) {
  // An empty id starts a new stage. So does an id that cannot be loaded: stageId_ then stays
  // empty, and a later save() is not tied to the stage that failed to open.
  stageId_.clear();
  stageName_.clear();
  model_ = EditorModel();
  if (!userStageId.empty()) {
    UserStages::Entry e;
    if (UserStages::load(userStageId, e)) {
      model_ = EditorModel(e.stage);
      stageId_ = e.id;
      stageName_ = e.name;
    } else {
      NEKO_LOGW("user stage %s could not be opened; the editor starts a new stage", userStageId.c_str());
    }
  }
  erasing_ = false;
  cursor_ = Vec2(0, 0);
  // The chosen block carries over from the last visit, so the palette opens on the page that shows
  // it. The eraser and the cursor start afresh.
  page_ = chosen_ / kPalettePage;
  if (nameDialog_) nameDialog_->close();
  if (discardDialog_) discardDialog_->close();
  setEditingEnabled(true);
  // Taken before the player can touch the stage, so a stage that was just opened counts as
  // unedited.
  markSaved();
  rebuildPalette();
  changed();
}

// Records the state that hasUnsavedEdits() compares against. Called after a stage is opened and
// after a successful save, not after a failed one.
void EditorLayer::markSaved() {
  savedBoard_ = model_.board();
  savedTray_ = model_.tray();
  limitsMoved_ = false;
}

// Board and tray are compared by content, so undoing back to the saved state leaves nothing to
// discard. Limits go by a flag instead, because update() also changes them on its own when a proof
// arrives, and that is no edit of the player's. Stepping a limit up and down again still counts as
// an edit.
bool EditorLayer::hasUnsavedEdits() const {
  return limitsMoved_ || !(model_.board() == savedBoard_) || model_.tray() != savedTray_;
}

// True while either question is open; board touches, keys and saving give way to it.
bool EditorLayer::asking() const {
  return (nameDialog_ && nameDialog_->isOpen()) || (discardDialog_ && discardDialog_->isOpen());
}

// Switches the fixed menu and the rebuilt palette and tray menus together. The state is also kept
// in editingEnabled_, because a palette or tray rebuilt later has to give its new menu the same
// setting.
void EditorLayer::setEditingEnabled(bool on) {
  editingEnabled_ = on;
  if (menu_) menu_->setEnabled(on);
  for (Node* holder : {paletteNode_, trayNode_})
    if (holder)
      for (Node* n : holder->getChildren())
        if (auto* m = dynamic_cast<ExMenu*>(n)) m->setEnabled(on);
  // Drops a held finger, or its long press could remove a block behind the question.
  if (!on) touching_ = false;
}

// A stage that already has a name keeps it. A new one gets a default made from the language, the
// number of saved stages and the names already taken.
std::string EditorLayer::offeredName() const {
  if (!stageName_.empty()) return stageName_;
  const std::vector<UserStages::Entry> stages = UserStages::list();
  std::vector<std::string> names;
  for (const auto& e : stages) names.push_back(e.name);
  return editor_text::defaultName(Helper::getCurrentLanguage(), int(stages.size()), names);
}

void EditorLayer::open() {
  openPanel(nullptr);
  // A question that is still open keeps the editor's menus off.
  setEditingEnabled(!asking());
  refreshCursor();
}

void EditorLayer::close() {
  if (!isOpen()) return;
  touching_ = false;
  if (focus_) focus_->hideRing();
  if (nameDialog_) nameDialog_->close();
  if (discardDialog_) discardDialog_->close();
  closePanel(nullptr);
}

// Besides hiding, forgets a held finger, which update() would otherwise go on timing towards a
// long press.
void EditorLayer::hide() {
  ScreenLayer::hide();
  touching_ = false;
}

// Back means one of three things: with a question open it closes the question and stays, with
// unsaved edits it asks whether to discard them, and otherwise it leaves through onLeave. A screen
// that is not open skips the second step.
void EditorLayer::leave() {
  if (asking()) {
    // Back over a question answers it the safe way: keep editing.
    if (nameDialog_->isOpen()) nameDialog_->close();
    if (discardDialog_->isOpen()) discardDialog_->close();
    setEditingEnabled(true);
    return;
  }
  if (isOpen() && hasUnsavedEdits()) {
    // True when the player is working with keys or a controller. The question then opens with the
    // focus ring shown, so it can be answered without a pointer.
    const bool keys = focus_ && (focus_->isShown() || keyboard_ || currentInputWay() != InputWay::POINTER);
    setEditingEnabled(false);
    discardDialog_->open();
    if (keys && focus_) focus_->showRing();
    return;
  }
  if (onLeave) onLeave();
}

// ---------------------------------------------------------------- frame

void EditorLayer::update(float dt) {
  // A question answered by its own buttons or a tap outside gives the
  // editor back.
  if (!editingEnabled_ && !asking()) setEditingEnabled(true);
  // Runs from changed() until a proof arrives; an empty result leaves proofPending_ set and the
  // next frame asks again.
  if (proofPending_) {
    std::optional<Proof> p = joinsProof_ ? worker_->wait() : worker_->take();
    if (p) {
      proof_ = std::move(*p);
      // Set before the redraws below, which show the proof as valid only with this flag on.
      proofCurrent_ = true;
      proofPending_ = false;
      if (proof_.verdict == Verdict::Proven) {
        // Limits follow the walks until the player sets them, and stay within
        // what the walks allow after.
        model_.setLimits(model_.limitsChosen() ? editor::clampLimits(model_.limits(), proof_) : proof_.proposedLimits,
                         false);
      }
      refreshPanel();
      refreshButtons();
      // changed() drew the tray while the proof was out of date, with no block faded; now the
      // spare ones are known.
      rebuildTray();
    }
  }
  if (touching_ && !touchMoved_ && !touchDone_) {
    touchTime_ += dt;
    // The press ends here whether or not a block comes off, so lifting the finger from an empty
    // column does not stack one. The column is looked up at the starting point, which the finger
    // has not left by more than 30 units.
    if (touchTime_ >= kLongPress) {
      // A long press takes the top block off whichever tool is chosen.
      touchDone_ = true;
      int x, z;
      if (columnAt(touchStart_, x, z) && model_.removeTop(x, z)) {
        ExSound::getInstance()->playEffect(game::sound::kPut);
        changed();
      }
    }
  }
}

// ---------------------------------------------------------------- geometry

namespace {
// How high a column stands where a finger finds it: the cat and the can are
// figures on the ground, not cubes, so their column is found by its ground.
int groundHeight(const EditorModel& m, int x, int z) {
  // A cat standing on two cubes makes a column of height 3, for which this gives 2. A cat alone on
  // the floor gives 0, the same as an empty column.
  const int h = m.columnHeight(x, z);
  const int top = m.topId(x, z);
  return (top == puzzle::START || top == puzzle::GOAL) ? h - 1 : h;
}
}  // namespace

// Gives screen coordinates, so it depends on the origin and scale fitBoard() set for the current
// board. Three cubes put the point on level 2's top face; an empty column gives level -1, where
// rebuildBoard() lays the footprint tile.
Vec2 EditorLayer::columnPoint(int x, int z) const {
  // The top face of the column's top cube; an empty column's floor tile.
  const Vec2 local = toVec2(puzzle::getStagePosition(x, groundHeight(model_, x, z) - 1, z)) + Vec2(0, kTopFaceRise);
  return boardOrigin_ + local * boardScale_;
}

// Finds the scale and origin that centre the board in its band. The box covers the full number of
// levels, filled or not, so stacking blocks does not shift or rescale the board; resizing it can.
void EditorLayer::fitBoard() {
  const EditorGeometry g;
  const puzzle::Board& b = model_.board();
  const float rows = float(b.getRows()), cols = float(b.getCols()), levels = float(b.getLevels());
  // The box as drawn at full size: cubes reach 16 texels either side of
  // their cell's centre, the footprint lies one level under the floor.
  const float cube = 16 * kBlockScale;
  // Moving one row shifts a cell 54 left, one column 54 right, and either one 27 down. A 5 x 5 x 3
  // board thus spans -270 to 270 across and -327.375 to 168.75 upwards.
  const float left = -54 * (rows - 1) - cube, right = 54 * (cols - 1) + cube;
  const float bottom = -27 * (rows + cols - 2) - kLevelHeight - cube;
  const float topY = kLevelHeight * (levels - 1) + cube;
  const float band = g.boardTop() - g.boardBottom();
  // A bigger box is drawn at a smaller whole or half texel size, so the
  // pixels stay even.
  boardScale_ = 1;
  // Takes the first size that fits, largest first. A 10 x 10 x 6 box is 938.25 high: in a band of
  // 742, 3.0 still gives 834, while 2.5 gives 695 and is taken if the width fits too. When none
  // fits, the scale stays at the last, 2.0.
  for (float texel : {3.375f, 3.0f, 2.5f, 2.0f}) {
    boardScale_ = texel / kBlockScale;
    if ((topY - bottom) * boardScale_ <= band && (right - left) * boardScale_ <= g.W - 40) break;
  }
  const float midY = (g.boardTop() + g.boardBottom()) / 2;
  // Shifts the origin by the box's own centre. For the 5 x 5 x 3 board at full scale that centre
  // is 79.3125 below the origin, so the origin goes that far above the band's middle.
  boardOrigin_ = Vec2(g.cx - (left + right) / 2 * boardScale_, midY - (topY + bottom) / 2 * boardScale_);
}

// Finds the column drawn under a screen point. On false outX and outZ are left unwritten, so
// callers must test the result before using them.
bool EditorLayer::columnAt(const Vec2& world, int& outX, int& outZ) const {
  const puzzle::Board& b = model_.board();
  // Front-most columns first: they are drawn over the ones behind.
  int best = -1;
  for (int x = 0; x < b.getRows(); ++x)
    for (int z = 0; z < b.getCols(); ++z) {
      const Vec2 c = columnPoint(x, z);
      const float half = 54 * boardScale_;
      const float dx = std::fabs(world.x - c.x);
      if (dx >= half) continue;
      const float dy = world.y - c.y;
      // The top face is a diamond: its half height is 27 in the middle, 13.5 halfway to the side
      // corner and 0 at the corner, times the board's scale.
      const float rim = 27 * boardScale_ * (1 - dx / half);
      const int h = groundHeight(model_, x, z);
      // The top face, or the column's front sides under it.
      const bool top = std::fabs(dy) <= rim;
      // The sides hang below the face by one level height per cube. A column of two at full scale
      // is hit down to 27 + 114.75 = 141.75 below its face's centre.
      const bool side = h > 0 && dy < 0 && dy >= -rim - kLevelHeight * boardScale_ * float(h);
      if (!top && !side) continue;
      // One step nearer to the viewer outweighs a height difference of less than 16: column (2, 1)
      // of height 1 scores 49 and beats (1, 1) of height 4 with 36.
      const int order = (x + z) * 16 + h;
      if (order > best) {
        best = order;
        outX = x;
        outZ = z;
      }
    }
  return best >= 0;
}

// Takes an index into the whole palette and places it within its own page. The eight columns run
// from cx - 350 to cx + 350, with 3.5 as the middle of 0 to 7.
Vec2 EditorLayer::palettePoint(int index) const {
  const EditorGeometry g;
  const int onPage = index % kPalettePage;
  const int row = onPage / kPaletteColumns, col = onPage % kPaletteColumns;
  return Vec2(g.cx + (float(col) - 3.5f) * kPaletteGap, g.paletteY(row));
}

// The row sits 120 right of the centre to leave room for the add button: slot 0 is at cx - 180,
// slot 3 at cx + 120 and slot 6 at cx + 420.
Vec2 EditorLayer::trayPoint(int index) const {
  const EditorGeometry g;
  return Vec2(g.cx + 120 + (float(index) - 3) * kTrayGap, g.trayY());
}

// ---------------------------------------------------------------- drawing

void EditorLayer::rebuildBoard() {
  // The old cursor node goes away with the board node, so cursorNode_ and cursorSprite_ must be
  // replaced further down before refreshCursor() uses them.
  if (boardNode_) boardNode_->removeFromParent();
  fitBoard();
  boardNode_ = Node::create();
  boardNode_->setPosition(boardOrigin_);
  boardNode_->setScale(boardScale_);
  addChild(boardNode_, 1);
  const puzzle::Board& b = model_.board();
  // The footprint: a faint tile under every empty column, so the board's
  // size shows where nothing stands yet.
  for (int x = 0; x < b.getRows(); ++x)
    for (int z = 0; z < b.getCols(); ++z) {
      if (model_.columnHeight(x, z) > 0) continue;
      Sprite* tile = sheetSprite(kBlockSheet, puzzle::getBlockRect(puzzle::kDropTileImage));
      tile->setScale(kBlockScale);
      tile->setPosition(toVec2(puzzle::getStagePosition(x, -1, z)));
      tile->setOpacity(80);
      // The large negative order puts the tiles beneath the blocks, while x + z still lets nearer
      // tiles cover farther ones.
      boardNode_->addChild(tile, -1000 + x + z);
    }
  for (int y = 0; y < b.getLevels(); ++y)
    for (int x = 0; x < b.getRows(); ++x)
      for (int z = 0; z < b.getCols(); ++z) {
        const int id = b.getId(x, y, z);
        if (id <= 0) continue;
        // What covers what is settled by this order, not by the sequence in which the loops add
        // the sprites.
        const int order = puzzle::getStageZorder(x, y, z, true);
        if (id == puzzle::START) {
          Player* cat = Player::create();
          cat->setScale(kBlockScale);
          cat->setPos(float(x), float(y), float(z));
          cat->setPosition(toVec2(puzzle::getStagePosition(x, y, z)) + cat->getOffset());
          // The cat treads on the spot, facing the way it will set out.
          cat->setDirection(Player::eDirection(model_.startFacing()));
          cat->setState(Player::WALK_IN_PLACE);
          boardNode_->addChild(cat, order);
          continue;
        }
        Sprite* s = sheetSprite(kBlockSheet, puzzle::getBlockRect(id));
        s->setScale(kBlockScale);
        s->setPosition(toVec2(puzzle::getStagePosition(x, y, z)));
        boardNode_->addChild(s, order);
      }
  for (int y = 1; y < b.getLevels(); ++y)
    for (int x = 0; x < b.getRows(); ++x)
      for (int z = 0; z < b.getCols(); ++z) {
        if (!puzzle::isOneDeepHole(b, x, y, z)) continue;
        Sprite* shade = sheetSprite(kBlockSheet, puzzle::getBlockRect(puzzle::kHoleShadeImage));
        shade->setScale(kBlockScale);
        shade->setPosition(toVec2(puzzle::getStagePosition(x, y, z)));
        // Uses the order of the cell itself, so the shade is sorted among the cubes as a block in
        // that place would be.
        boardNode_->addChild(shade, puzzle::getStageZorder(x, y, z, true));
      }
  cursorNode_ = Node::create();
  boardNode_->addChild(cursorNode_, 2000);
  cursorSprite_ = sheetSprite(kCursorSheet, puzzle::getCursorRect(0, false));
  cursorSprite_->setScale(kBlockScale);
  // Anchored at the foot and set 54 down, half a cube, so cursor pictures of different heights all
  // stand on the bottom of the cell.
  cursorSprite_->setAnchorPoint(Vec2(0.5f, 0));
  cursorSprite_->setPosition(0, -54);
  cursorNode_->addChild(cursorSprite_);
  refreshCursor();
}

// Moves the cursor to its cell and picks its picture. cursor_.x holds the board's row x and
// cursor_.y its column z, not a height.
void EditorLayer::refreshCursor() {
  if (!cursorNode_) return;
  const puzzle::Board& b = model_.board();
  // The limits are applied here, so the arrow keys and a shrinking board may leave the cursor
  // outside: on 6 rows, Down from row 5 gives 6 and comes back to 5.
  cursor_.x = std::clamp(cursor_.x, 0.0f, float(b.getRows() - 1));
  cursor_.y = std::clamp(cursor_.y, 0.0f, float(b.getCols() - 1));
  cursorNode_->setVisible(keyboard_);
  const int x = int(cursor_.x), z = int(cursor_.y);
  const int level = model_.stackLevel(x, z);
  // Shows whether the tool in hand would work here: erasing needs something to take off, stacking
  // needs a level that is free, which a negative level denies.
  const bool valid = erasing_ ? model_.columnHeight(x, z) > 0 : level >= 0;
  // Where nothing can be stacked the cursor still needs a place, so it sits at the column's
  // height.
  const int shown = level >= 0 ? level : std::max(0, model_.columnHeight(x, z));
  cursorNode_->setPosition(toVec2(puzzle::getStagePosition(x, shown, z)));
  const puzzle::Rect r = puzzle::getCursorRect(shown, valid);
  cursorSprite_->setTextureRect(Rect(float(r.x), float(r.y), float(r.w), float(r.h)));
}

void EditorLayer::rebuildPalette() {
  paletteNode_->removeAllChildren();
  // The mark was among the children just removed. If the chosen block is on another page no new
  // one is made, and setErasing() would otherwise reach for a deleted node.
  chosenMark_ = nullptr;
  const auto& ids = editor::paletteIds();
  std::vector<ExMenuItem*> items;
  const int first = page_ * kPalettePage;
  for (int i = first; i < std::min<int>(int(ids.size()), first + kPalettePage); ++i) {
    Node* icon = blockIcon(ids[size_t(i)], kPaletteScale);
    auto* item = ExMenuItem::create(icon, [this, i](Ref*) { choose(i); });
    item->setZoomScale(0.9f);
    item->setPosition(palettePoint(i));
    item->setDefPosition(palettePoint(i));
    item->setName("palette " + std::to_string(ids[size_t(i)]));
    items.push_back(item);
  }
  auto* menu = ExMenu::createWithArray(items);
  menu->setPosition(0, 0);
  menu->setActivateSoundFileName(kButtonSound);
  menu->setEnabled(editingEnabled_);
  paletteNode_->addChild(menu, 1);
  if (chosen_ / kPalettePage == page_) {
    auto* mark = Sprite::createWithSpriteFrameName("ui_simple_bg.png");
    mark->setScale(0.55f);
    mark->setColor(Color3B(255, 205, 110));
    mark->setPosition(palettePoint(chosen_) + Vec2(0, -4));
    mark->setVisible(!erasing_);
    paletteNode_->addChild(mark, 0);
    chosenMark_ = mark;
  }
  // Rounds up, so a partly filled last page counts: 20 blocks at 16 a page give (20 + 15) / 16 =
  // 2.
  const int pages = (int(ids.size()) + kPalettePage - 1) / kPalettePage;
  pageLabel_->setString(std::to_string(page_ + 1) + " / " + std::to_string(pages));
}

// The callbacks hold slot numbers, which shift when a block is removed, so the tray has to be
// rebuilt after each change to it. changed() does that, and update() does it again once the proof
// tells which blocks are spare.
void EditorLayer::rebuildTray() {
  trayNode_->removeAllChildren();
  trayButtons_.clear();
  const auto& tray = model_.tray();
  std::vector<ExMenuItem*> items;
  for (size_t i = 0; i < tray.size(); ++i) {
    // A block the stage clears without is shown faded.
    const bool spare = proofCurrent_ && proof_.verdict == Verdict::Proven && i < proof_.trayNeeded.size() &&
                       !proof_.trayNeeded[i];
    Node* icon = blockIcon(tray[i], kTrayScale, spare ? 110 : 255);
    const int index = int(i);
    auto* item = ExMenuItem::create(icon, [this, index](Ref*) { removeTrayBlock(index); });
    item->setZoomScale(0.9f);
    item->setPosition(trayPoint(index));
    item->setDefPosition(trayPoint(index));
    item->setName("tray " + std::to_string(index));
    items.push_back(item);
    trayButtons_.push_back(item);
    Label* n = label(std::to_string(i + 1), 24);
    n->setPosition(trayPoint(index) + Vec2(34, -34));
    trayNode_->addChild(n, 2);
  }
  auto* menu = ExMenu::createWithArray(items);
  menu->setPosition(0, 0);
  menu->setActivateSoundFileName(kButtonSound);
  menu->setEnabled(editingEnabled_);
  trayNode_->addChild(menu, 1);
  // The slots still free, so the tray's size shows without words.
  for (int i = int(tray.size()); i < EditorModel::kMaxTray; ++i) {
    // A plain dimple, unlike any block (a faded block is a spare one).
    auto* slot = Sprite::createWithSpriteFrameName("ui_simple_bg.png");
    slot->setScale(0.42f);
    slot->setColor(Color3B(226, 212, 190));
    slot->setOpacity(150);
    slot->setPosition(trayPoint(i));
    trayNode_->addChild(slot, 0);
  }
}

// Brings the labels in line with the proof and the model. It also replaces a "Saved!" or
// showMessage() text, since those share the verdict label.
void EditorLayer::refreshPanel() {
  const Proof* p = getProof();
  verdictLabel_->setString(verdictText(p, false));
  verdictLabel_->setTextColor(!p ? kInk : p->verdict == Verdict::Proven ? kGood : kBad);
  detailLabel_->setString(p ? detailText(*p) : "");
  const auto& l = model_.limits();
  for (int i = 0; i < 3; ++i) {
    // Without a proof, or with a list that is not three long, a dash stands in place of the
    // numbers.
    const bool shown = p && p->verdict == Verdict::Proven && l.size() == 3;
    limitLabels_[i]->setString(shown ? std::to_string(l[size_t(i)]) : "–");
  }
  const puzzle::Board& b = model_.board();
  const int dims[3] = {b.getRows(), b.getCols(), b.getLevels()};
  for (int i = 0; i < 3; ++i) sizeLabels_[i]->setString(std::to_string(dims[i]));
}

// Has to follow whatever changes the proof, the undo history, the tray, the chosen block or the
// eraser, as these decide which buttons answer.
void EditorLayer::refreshButtons() {
  const Proof* p = getProof();
  const bool proven = p && p->verdict == Verdict::Proven;
  saveItem_->setEnabled(proven);
  undoItem_->setEnabled(model_.canUndo());
  redoItem_->setEnabled(model_.canRedo());
  trayItem_->setEnabled(int(model_.tray().size()) < EditorModel::kMaxTray &&
                        editor::isTrayBlock(editor::paletteIds()[size_t(chosen_)]));
  eraseItem_->setVisible(!erasing_);
  eraseItem_->setEnabled(!erasing_);
  eraseOnItem_->setVisible(erasing_);
  eraseOnItem_->setEnabled(erasing_);
  // Limits follow a proof: without one their steppers stand faded.
  for (ExMenuItem* i : limitItems_) {
    i->setEnabled(proven);
    // Makes the opacity set on the item reach the pictures that are its children.
    i->setCascadeOpacityEnabled(true);
    i->setOpacity(proven ? 255 : 110);
  }
}

// Changes the words but not the colour, and lasts until the next refreshPanel().
void EditorLayer::showMessage(const std::string& text) {
  verdictLabel_->setString(text);
}

// ---------------------------------------------------------------- edits

void EditorLayer::changed() {
  // Comes before the redraws so that they show the stage as still being checked and not by the
  // proof of the previous one. An edit that skipped this method would leave SAVE enabled on an
  // outdated proof.
  proofCurrent_ = false;
  proofPending_ = true;
  worker_->post(model_.stage());
  rebuildBoard();
  rebuildTray();
  refreshPanel();
  refreshButtons();
}

// An index outside the palette is ignored, which keeps chosen_ usable as an index elsewhere. The
// page follows the choice, so picking a block by key also turns to its page.
void EditorLayer::choose(int paletteIndex) {
  const auto& ids = editor::paletteIds();
  if (paletteIndex < 0 || paletteIndex >= int(ids.size())) return;
  chosen_ = paletteIndex;
  page_ = chosen_ / kPalettePage;
  // Picking a block means building: the eraser goes down.
  erasing_ = false;
  rebuildPalette();
  refreshButtons();
  refreshCursor();
}

void EditorLayer::turnPage(int delta) {
  const int pages = (int(editor::paletteIds().size()) + kPalettePage - 1) / kPalettePage;
  // Wraps in both directions; the added pages keep the remainder from going negative. With 3
  // pages, going back from page 0 gives (-1 + 3) % 3 = 2. The chosen block stays as it was.
  page_ = ((page_ + delta) % pages + pages) % pages;
  rebuildPalette();
}

void EditorLayer::setErasing(bool on) {
  erasing_ = on;
  // While erasing no block is in hand.
  if (chosenMark_) chosenMark_->setVisible(!erasing_);
  refreshButtons();
  refreshCursor();
}

void EditorLayer::tapColumn(int x, int z) {
  // A tap on the cat turns it; anything else stacks (or, erasing, takes off).
  const bool onCat = !erasing_ && model_.topId(x, z) == puzzle::START;
  const bool done = onCat ? model_.turnStart()
                    : erasing_ ? model_.removeTop(x, z)
                               : model_.stack(x, z, editor::paletteIds()[size_t(chosen_)]);
  // A refused action, such as erasing an empty column, makes no sound and starts no new proof.
  if (!done) return;
  ExSound::getInstance()->playEffect(erasing_ ? game::sound::kPut : game::sound::kLand);
  changed();
}

// With nothing to undo the model answers false, and the current proof stays valid.
void EditorLayer::undo() {
  if (model_.undo()) changed();
}

void EditorLayer::redo() {
  if (model_.redo()) changed();
}

void EditorLayer::addChosenToTray() {
  // The T key gets here whether or not the add button is enabled, so the model's answer decides,
  // not the button's state.
  if (model_.addToTray(editor::paletteIds()[size_t(chosen_)])) changed();
}

void EditorLayer::removeTrayBlock(int index) {
  if (model_.removeFromTray(index)) changed();
}

void EditorLayer::resizeBoard(int rows, int cols, int levels) {
  if (model_.resize(rows, cols, levels)) changed();
}

// Does not go through changed(): limits have no part in whether the stage can be solved, so the
// proof stands. The proof bounds the step, which is why nothing moves without one.
void EditorLayer::moveLimit(int which, int delta) {
  const Proof* p = getProof();
  if (!p || p->verdict != Verdict::Proven) return;
  model_.setLimits(editor::stepLimit(model_.limits(), which, delta, *p), true);
  // hasUnsavedEdits() does not compare limits, so it has to be told here.
  limitsMoved_ = true;
  refreshPanel();
}

// Opens the name question; the saving itself happens in the dialog's onSave. The S key arrives
// here even while SAVE is disabled, so the proof is tested again, and the result tells whether the
// question was opened.
bool EditorLayer::askSave() {
  const Proof* p = getProof();
  if (!p || p->verdict != Verdict::Proven || asking() || !isOpen()) return false;
  const bool keys = focus_ && (focus_->isShown() || keyboard_ || currentInputWay() != InputWay::POINTER);
  setEditingEnabled(false);
  nameDialog_->ask(offeredName());
  if (keys && focus_) focus_->showRing();
  return true;
}

// Stores the stage under stageName_, which the name dialog has just set. Limits and hints come
// from the proof, so without a proven one nothing is written and the result is false.
bool EditorLayer::save() {
  const Proof* p = getProof();
  if (!p || p->verdict != Verdict::Proven) return false;
  puzzle::StageData stage = model_.stage();
  stage.starRank = editor::clampLimits(model_.limits(), *p);
  stage.hints = p->hints;
  const std::string id = UserStages::save(stage, stageId_, stageName_);
  // An empty id reports failure. stageId_ and the saved state stay as they were, so the edits
  // still count as unsaved and leaving asks about them.
  if (id.empty()) {
    verdictLabel_->setString(verdictText(p, true));
    verdictLabel_->setTextColor(kBad);
    return false;
  }
  // Kept so that the next save passes the same id.
  stageId_ = id;
  UserStages::Entry e;
  // Reads the stage back to take over the name as it was stored.
  if (UserStages::load(id, e)) stageName_ = e.name;
  markSaved();
  verdictLabel_->setString(pick("ほぞんしました！", "¡Guardado!", "Saved!"));
  verdictLabel_->setTextColor(kGood);
  if (onSaved) onSaved(id);
  return true;
}

// ---------------------------------------------------------------- keys

bool EditorLayer::onKey(KeyCode key) {
  // The result tells the caller whether the key was used up. An open question comes first and
  // holds back the keys meant for the board.
  if (!isOpen()) return false;
  using K = KeyCode;
  const bool ring = focus_ && focus_->isShown();
  if (asking()) {
    // The question's keys: the ring over its buttons, the name's own typing;
    // nothing reaches the board behind it.
    if (key == K::KEY_ESCAPE || key == K::KEY_BACK) return false;
    const bool moves = key == K::KEY_TAB || key == K::KEY_UP_ARROW || key == K::KEY_DOWN_ARROW ||
                       key == K::KEY_LEFT_ARROW || key == K::KEY_RIGHT_ARROW;
    if (nameDialog_->isOpen()) {
      // Enter belongs to the buttons only while the ring is shown; otherwise it goes to the name
      // dialog like the other typed keys.
      if (moves || (ring && key == K::KEY_ENTER)) return focus_ && focus_->onKey(key);
      nameDialog_->onKey(key);
      return true;
    }
    if (moves || key == K::KEY_ENTER || key == K::KEY_SPACE || key == K::KEY_H)
      return focus_ && focus_->onKey(key == K::KEY_H ? K::KEY_TAB : key);
    return true;
  }
  switch (key) {
    case K::KEY_TAB:
    case K::KEY_H:  // a controller's Y: it has no Tab
      // Tab passes control from the board cursor to the focus ring, so the cursor is hidden first;
      // the arrow keys pass it back.
      keyboard_ = false;
      refreshCursor();
      return focus_ && focus_->onKey(K::KEY_TAB);
    case K::KEY_ENTER:
    case K::KEY_SPACE:
      if (ring) return focus_->onKey(key);
      // The first press just brings the cursor into view, so a block is not placed in a cell the
      // player could not see marked. The next press acts.
      if (!keyboard_) {
        keyboard_ = true;
        refreshCursor();
        return true;
      }
      tapColumn(int(cursor_.x), int(cursor_.y));
      return true;
    case K::KEY_UP_ARROW:
    case K::KEY_DOWN_ARROW:
    case K::KEY_LEFT_ARROW:
    case K::KEY_RIGHT_ARROW: {
      if (focus_) focus_->hideRing();
      // With the cursor hidden an arrow key only shows it, in its old place; from the next press
      // on it moves.
      if (keyboard_) {
        // Up runs up-left on screen: smaller x; right runs right-down: larger z.
        if (key == K::KEY_UP_ARROW) cursor_.x -= 1;
        if (key == K::KEY_DOWN_ARROW) cursor_.x += 1;
        if (key == K::KEY_LEFT_ARROW) cursor_.y -= 1;
        if (key == K::KEY_RIGHT_ARROW) cursor_.y += 1;
      }
      keyboard_ = true;
      refreshCursor();
      return true;
    }
    case K::KEY_X:
      // Erases at the cursor whichever tool is chosen, and also while the cursor is hidden.
      if (model_.removeTop(int(cursor_.x), int(cursor_.y))) changed();
      return true;
    case K::KEY_Q:
    case K::KEY_E: {
      const int n = int(editor::paletteIds().size());
      // Steps through the whole palette across pages and wraps at both ends: with 20 blocks, Q on
      // block 0 gives (-1 + 20) % 20 = 19. Through choose() this also puts the eraser down.
      choose(((chosen_ + (key == K::KEY_Q ? -1 : 1)) % n + n) % n);
      return true;
    }
    case K::KEY_PG_UP:
    case K::KEY_PG_DOWN:
      turnPage(key == K::KEY_PG_UP ? -1 : 1);
      return true;
    case K::KEY_T:
      addChosenToTray();
      return true;
    case K::KEY_Z:
      undo();
      return true;
    case K::KEY_S:  // a controller's Start
      askSave();
      return true;
    case K::KEY_Y:
      redo();
      return true;
    default:
      return false;
  }
}
