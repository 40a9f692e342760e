// The stage editor: the player builds a board of up to 9 x 9 columns from
// every block the rules know, fills a tray of up to seven blocks, and saves
// the stage once the solver has proven it can be cleared.
//
// The root layer creates it once; each visit is edit(id) then open(), and
// leaving is onLeave (the back button or key). A proven stage is written
// through UserStages::save and announced through onSaved.
//
// The proof runs on a worker thread after every edit, so the screen never
// waits for it; an answer for a board edited since is dropped. With the
// virtual clock (headless runs, tests) the first frame update after an edit
// joins the worker instead, so a script sees the answer at a fixed frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EditorLayerModel.h"
#include "EditorLayerProof.h"
#include "ScreenLayer.h"
#include "engine/input/Event.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine
class EditorDiscardDialog;
class EditorNameDialog;
class ExMenu;
class ExMenuItem;
class KeyboardFocus;

class EditorLayer : public ScreenLayer {
 public:
  using KeyCode = engine::EventKeyboard::KeyCode;

  static EditorLayer* create(Catalog* catalog = nullptr);
  ~EditorLayer() override;
  bool init() override;
  void update(float dt) override;
  void open() override;
  void close() override;
  void hide() override;

  // Starts editing the player's stage `userStageId`; an empty id (or one
  // that cannot be loaded, which is logged) starts a new stage.
  void edit(const std::string& userStageId);

  // Called with the stage's id after each successful save.
  std::function<void(const std::string& id)> onSaved;
  // Called when the player leaves the editor (back).
  std::function<void()> onLeave;

  // Keys: the arrows move the cursor over the columns (up/down along x,
  // left/right along z, as on the play screen), Enter or Space stack the
  // chosen block there (on the cat: turn it; while the focus ring shows:
  // press its button), X takes the top block off, Q/E pick the previous or
  // next block of the palette, PageUp/PageDown turn its page, T puts the
  // chosen block in the tray, Z undo, Y redo, S saves (once proven), Tab
  // or H moves the focus ring over the buttons. A controller is the same
  // keys: A stacks, X undoes, Start saves, Y moves the ring, the shoulders
  // pick blocks.
  // True when the key was used; Escape is left to the root (back).
  bool onKey(KeyCode key);
  // Back (the button, Escape, a controller's B): with edits not saved since
  // the stage was opened or last saved, asks "discard changes?" first; an
  // open question is answered "keep editing". Otherwise onLeave.
  void leave();
  // Edits since the stage was opened or last saved (an edit undone is none).
  bool hasUnsavedEdits() const;

  // The palette: 16 blocks a page.
  static constexpr int kPaletteColumns = 8;
  static constexpr int kPaletteRows = 2;
  static constexpr int kPalettePage = kPaletteColumns * kPaletteRows;
  static constexpr float kLongPress = 0.5f;  // seconds a held column takes to lose its top block

  // For tests and scripts: where things are, in world (design) units.
  engine::Vec2 columnPoint(int x, int z) const;  // the centre of the column's top face
  engine::Vec2 palettePoint(int index) const;   // index into paletteIds(), on its page
  engine::Vec2 trayPoint(int index) const;
  // The column under a world point (front-most first); false when none.
  bool columnAt(const engine::Vec2& world, int& x, int& z) const;

  void choose(int paletteIndex);
  int getChosen() const { return chosen_; }
  int getPalettePage() const { return page_; }
  void turnPage(int delta);
  void setErasing(bool on);
  bool isErasing() const { return erasing_; }
  // A tap on a column: stacks the chosen block, or with the eraser takes the
  // top one off; a tap on the cat turns the way it sets out.
  void tapColumn(int x, int z);
  void undo();
  void redo();
  void addChosenToTray();
  void removeTrayBlock(int index);
  void resizeBoard(int rows, int cols, int levels);
  void moveLimit(int which, int delta);
  // SAVE (the button, S, a controller's Start): once proven, asks the
  // stage's name, prefilled with its own or, for a new stage, "Stage N"; its
  // SAVE saves under that name. False when there is nothing to save yet.
  bool askSave();
  // Saves when proven under the name chosen; false (and nothing written)
  // otherwise.
  bool save();
  // The name the stage is saved under ("" before a new stage's first save).
  const std::string& getStageName() const { return stageName_; }
  // The name SAVE offers now.
  std::string offeredName() const;

  const editor::EditorModel& getModel() const { return model_; }
  // The answer for the board as it is now; null while it is being worked on.
  const editor::Proof* getProof() const { return proofCurrent_ ? &proof_ : nullptr; }
  const std::string& getStageId() const { return stageId_; }
  engine::Vec2 getCursor() const { return cursor_; }
  ExMenuItem* getSaveItem() const { return saveItem_; }
  ExMenuItem* getUndoItem() const { return undoItem_; }
  ExMenuItem* getRedoItem() const { return redoItem_; }
  ExMenuItem* getEraseItem() const { return eraseItem_; }
  ExMenuItem* getTrayItem() const { return trayItem_; }
  ExMenuItem* getBackItem() const { return backItem_; }
  engine::Label* getVerdictLabel() const { return verdictLabel_; }
  KeyboardFocus* getFocus() const { return focus_; }
  EditorNameDialog* getNameDialog() const { return nameDialog_; }
  EditorDiscardDialog* getDiscardDialog() const { return discardDialog_; }
  engine::Node* getBoardNode() const { return boardNode_; }
  // Joins the worker at the next frame update instead of polling it (on by
  // default when the clock is virtual).
  void setJoinsProof(bool join) { joinsProof_ = join; }

 protected:
  EditorLayer() = default;

 private:
  void changed();
  // Places and sizes the board in its band for the box's size.
  void fitBoard();
  void rebuildBoard();
  void rebuildTray();
  void rebuildPalette();
  void refreshPanel();
  void refreshButtons();
  void refreshCursor();
  void placeCursorSprite();
  void showMessage(const std::string& text);
  // A question over the editor: its own buttons, the board and keys wait.
  bool asking() const;
  void setEditingEnabled(bool on);
  void markSaved();

  editor::EditorModel model_;
  std::unique_ptr<editor::ProofWorker> worker_;
  editor::Proof proof_;
  bool proofCurrent_ = false;
  bool proofPending_ = false;
  bool joinsProof_ = false;
  std::string stageId_;
  std::string stageName_;

  int chosen_ = 2;  // index into paletteIds(): a plain block
  int page_ = 0;
  bool erasing_ = false;
  engine::Vec2 cursor_{0, 0};  // (x, z)
  bool keyboard_ = false;

  // A touch on the board: where it began, how long it has been held and
  // whether the hold has already taken a block off.
  bool touching_ = false;
  bool touchMoved_ = false;
  bool touchDone_ = false;
  float touchTime_ = 0;
  engine::Vec2 touchStart_;

  engine::Vec2 boardOrigin_;
  float boardScale_ = 1;
  engine::Node* boardNode_ = nullptr;
  engine::Node* cursorNode_ = nullptr;
  engine::Sprite* cursorSprite_ = nullptr;
  engine::Node* trayNode_ = nullptr;
  engine::Node* paletteNode_ = nullptr;
  engine::Node* chosenMark_ = nullptr;
  engine::Label* verdictLabel_ = nullptr;
  engine::Label* detailLabel_ = nullptr;
  engine::Label* limitLabels_[3] = {nullptr, nullptr, nullptr};
  engine::Label* sizeLabels_[3] = {nullptr, nullptr, nullptr};
  engine::Label* pageLabel_ = nullptr;
  ExMenu* menu_ = nullptr;
  ExMenuItem* backItem_ = nullptr;
  ExMenuItem* saveItem_ = nullptr;
  ExMenuItem* undoItem_ = nullptr;
  ExMenuItem* redoItem_ = nullptr;
  ExMenuItem* eraseItem_ = nullptr;
  ExMenuItem* eraseOnItem_ = nullptr;
  ExMenuItem* trayItem_ = nullptr;
  std::vector<ExMenuItem*> limitItems_;  // minus and plus per limit
  std::vector<ExMenuItem*> trayButtons_;
  KeyboardFocus* focus_ = nullptr;
  EditorNameDialog* nameDialog_ = nullptr;
  EditorDiscardDialog* discardDialog_ = nullptr;
  bool editingEnabled_ = true;
  // The stage as last opened or saved, to tell whether leaving loses edits.
  puzzle::Board savedBoard_;
  std::vector<int> savedTray_;
  bool limitsMoved_ = false;
};
