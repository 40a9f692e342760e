// What the stage editor edits, without the screen: a board of up to 9 x 9
// columns and 8 levels, a tray of up to seven blocks and the star limits,
// with undo and redo of every change to the board and the tray.
#pragma once

#include <vector>

#include "puzzle/StageFile.h"

namespace editor {

// Every block the rules know that a stage may hold, in palette order: the
// cat and the can, the plain materials, snow, the four stairs and arrows,
// then the seat, the jump pad, the switches and coloured blocks (raised
// and lowered) and the coloured arrows.
const std::vector<int>& paletteIds();
// Whether `id` may go into the tray (a block to drop: not the cat, the can
// or a lowered block, which is a hole, not a block).
bool isTrayBlock(int id);

class EditorModel {
 public:
  static constexpr int kMaxTray = 7;
  static constexpr int kMinExtent = 2;
  static constexpr int kMaxExtent = puzzle::kMaxExtent;  // 9
  static constexpr int kMinLevels = 2;
  // Eight levels: a block dropped from the tray lands at level 6 at most,
  // and the cat stands one above it.
  static constexpr int kMaxLevels = 8;
  static constexpr size_t kMaxUndo = 200;

  // A new stage: a 5 x 5 floor four levels high, the cat at one end of the
  // middle row and the can at the other; the tray empty.
  EditorModel();
  // Edits a stage as it was loaded (sizes beyond the editor's are cut).
  explicit EditorModel(const puzzle::StageData& stage);

  const puzzle::Board& board() const { return board_; }
  const std::vector<int>& tray() const { return tray_; }
  // The stage as the proof and the save see it (limits as set; hints none).
  puzzle::StageData stage() const;

  // The level a block stacked on column (x, z) would fill, -1 when it may
  // not: outside the board, full, or topped by the cat, the can, a seat or
  // a lowered block (figures and holes, not ground to stack on).
  int stackLevel(int x, int z) const;
  // Stacks `id` on the column. The cat and the can are one each: placing
  // one moves it. False (nothing changes) when the column refuses it.
  bool stack(int x, int z, int id);
  // The way the cat sets out: the direction of an arrow it stands on, else
  // the rules' own start (FRONT_LEFT, towards larger x).
  puzzle::eDirection startFacing() const;
  // Turns the cat a quarter round (clockwise on screen). The stage has no
  // facing of its own: a cat standing on an arrow sets out its way, so the
  // block under the cat becomes the arrow (undo gives the block back). False
  // when there is no cat or it does not stand on a plain block or an arrow.
  bool turnStart();
  // Removes the column's topmost block; false on an empty column.
  bool removeTop(int x, int z);
  // The topmost filled cell's id of a column, 0 when it is empty.
  int topId(int x, int z) const;
  int columnHeight(int x, int z) const;  // levels filled up to its top (0: empty)

  // Board size: rows along x, columns along z, levels. Cells outside the
  // new size are cut (undo brings them back). False when nothing changes.
  bool resize(int rows, int cols, int levels);

  bool addToTray(int id);
  bool removeFromTray(int index);

  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  bool undo();
  bool redo();
  // Changes since the model was made or last marked saved.
  int revision() const { return revision_; }

  // Star limits: proposed by each proof until the player moves one.
  const std::vector<int>& limits() const { return limits_; }
  bool limitsChosen() const { return limitsChosen_; }
  void setLimits(const std::vector<int>& l, bool chosenByPlayer);

 private:
  struct Snapshot {
    puzzle::Board board;
    std::vector<int> tray;
  };
  void record();
  void removeId(int id);

  puzzle::Board board_;
  std::vector<int> tray_;
  std::vector<int> limits_;
  bool limitsChosen_ = false;
  std::vector<Snapshot> undo_, redo_;
  int revision_ = 0;
};

}  // namespace editor
