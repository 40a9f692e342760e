/*
 * Holds the board, tray and star limits of the stage being edited, and changes board and tray one
 * undoable step at a time. An edit first checks that it can apply, then calls record() to snapshot
 * both, and only then changes them; a refused edit returns false and leaves the history alone.
 * undo() and redo() pass such snapshots between two stacks. revision_ rises with each edit, undo
 * and redo, and stage() hands out the current state as StageData.
 */
#include "EditorLayerModel.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace editor {

using namespace puzzle;

// The order is part of the interface: the editor layer keeps its chosen block as an index into
// this list and shows 16 entries a page. The 32 entries fill two pages, the first ending with the
// plain arrows.
const std::vector<int>& paletteIds() {
  static const std::vector<int> ids = {
      START, GOAL, 1, 2, 3, 4, 5, SNOW,
      STAIRS_BACK_RIGHT, STAIRS_BACK_LEFT, STAIRS_FRONT_RIGHT, STAIRS_FRONT_LEFT,
      ARROW_BACK_LEFT, ARROW_BACK_RIGHT, ARROW_FRONT_RIGHT, ARROW_FRONT_LEFT,
      SEAT, JUMP_PAD, RED_SWITCH, RED_BLOCK, RED_BLOCK_DOWN, BLUE_SWITCH, BLUE_BLOCK, BLUE_BLOCK_DOWN,
      RED_ARROW_BACK_LEFT, RED_ARROW_BACK_RIGHT, RED_ARROW_FRONT_RIGHT, RED_ARROW_FRONT_LEFT,
      BLUE_ARROW_BACK_LEFT, BLUE_ARROW_BACK_RIGHT, BLUE_ARROW_FRONT_RIGHT, BLUE_ARROW_FRONT_LEFT,
  };
  return ids;
}

// The cat, the can and the two lowered block forms can stand on the board but not in the tray.
bool isTrayBlock(int id) {
  return isKnownBlockId(id) && id != EMPTY && id != START && id != GOAL && id != RED_BLOCK_DOWN &&
         id != BLUE_BLOCK_DOWN;
}

EditorModel::EditorModel() {
  // Board takes levels first, then rows and columns: 4 levels over 5 x 5 columns, with the ground
  // laid at level 0.
  board_ = Board(4, 5, 5);
  for (int x = 0; x < 5; ++x)
    for (int z = 0; z < 5; ++z) board_.setId(x, 0, z, 2);
  // The cat sets out towards larger x: the can waits at the far end.
  board_.setId(0, 1, 2, START);
  board_.setId(4, 1, 2, GOAL);
}

// Copies a stage into the editor's limits, dropping what does not fit and logging how much was
// lost. The extents are clamped first, so both the copy and the count of lost blocks work against
// the final board size.
EditorModel::EditorModel(const StageData& stage) {
  const Board& b = stage.board;
  const int rows = std::clamp(b.getRows(), kMinExtent, kMaxExtent);
  const int cols = std::clamp(b.getCols(), kMinExtent, kMaxExtent);
  const int levels = std::clamp(b.getLevels(), kMinLevels, kMaxLevels);
  board_ = Board(levels, rows, cols);
  // A cell the source board does not have may read as negative; it is stored as 0.
  for (int y = 0; y < levels; ++y)
    for (int x = 0; x < rows; ++x)
      for (int z = 0; z < cols; ++z) board_.setId(x, y, z, std::max(0, b.getId(x, y, z)));
  int cut = 0;
  for (int y = 0; y < b.getLevels(); ++y)
    for (int x = 0; x < b.getRows(); ++x)
      for (int z = 0; z < b.getCols(); ++z)
        if (b.getId(x, y, z) > 0 && !board_.contains(x, y, z)) ++cut;
  if (cut > 0)
    NEKO_LOGW("the stage is %d x %d x %d, larger than the editor's %d x %d x %d; what lies beyond is left out (blocks: %d)",
              b.getRows(), b.getCols(), b.getLevels(), kMaxExtent, kMaxExtent, kMaxLevels, cut);
  int dropped = 0;
  // Order is kept: the first blocks that qualify fill the tray, and the rest are counted as
  // dropped.
  for (int id : stage.haveBlock) {
    if (isTrayBlock(id) && int(tray_.size()) < kMaxTray) tray_.push_back(id);
    else ++dropped;
  }
  if (dropped > 0)
    NEKO_LOGW("%d of the stage's %zu tray blocks do not fit the editor's tray of %d; left out", dropped,
              stage.haveBlock.size(), kMaxTray);
  // Limits that come with a stage count as chosen by the player. With fewer than three, limits_ is
  // left as it was.
  if (stage.starRank.size() >= 3) {
    limits_.assign(stage.starRank.begin(), stage.starRank.begin() + 3);
    limitsChosen_ = true;
  }
}

StageData EditorModel::stage() const {
  StageData s;
  s.board = board_;
  s.haveBlock = tray_;
  // StageData gets three limits in any case: unless exactly three are held, each is given as
  // kMaxStarLimit.
  s.starRank = limits_.size() == 3 ? limits_ : std::vector<int>{kMaxStarLimit, kMaxStarLimit, kMaxStarLimit};
  return s;
}

// Scans from the top, so gaps count towards the height: blocks at levels 0 and 2 give 3. Outside
// the board it is 0, the same as an empty column.
int EditorModel::columnHeight(int x, int z) const {
  if (!board_.containsColumn(x, z)) return 0;
  for (int y = board_.getLevels() - 1; y >= 0; --y)
    if (board_.getId(x, y, z) != EMPTY) return y + 1;
  return 0;
}

int EditorModel::topId(int x, int z) const {
  const int h = columnHeight(x, z);
  return h > 0 ? board_.getId(x, h - 1, z) : EMPTY;
}

// The level the next block would land on, or -1 if none can: outside the board, column full, or a
// passable block on top. With 4 levels, a solid column of height 2 gives 2 and one of height 4
// gives -1.
int EditorModel::stackLevel(int x, int z) const {
  if (!board_.containsColumn(x, z)) return -1;
  const int h = columnHeight(x, z);
  if (h >= board_.getLevels()) return -1;
  const int top = topId(x, z);
  if (h > 0 && isPassable(top)) return -1;
  return h;
}

// Must run after the last check and before the first change. Called earlier, a refused edit would
// leave an empty undo step and wipe redo_; called later, the snapshot would hold the new state.
// The oldest step is dropped beyond kMaxUndo.
void EditorModel::record() {
  undo_.push_back({board_, tray_});
  if (undo_.size() > kMaxUndo) undo_.erase(undo_.begin());
  redo_.clear();
  ++revision_;
}

// Does not record; stack() has already done so when it calls this.
void EditorModel::removeId(int id) {
  for (const Cell& c : board_.find(id)) board_.setId(c, EMPTY);
}

bool EditorModel::stack(int x, int z, int id) {
  if (!isKnownBlockId(id) || id == EMPTY) return false;
  int level = stackLevel(x, z);
  if (level < 0) {
    // Tapping the cat's or the can's own cell with it changes nothing.
    return false;
  }
  record();
  // The cat and the can exist once, so placing one clears it elsewhere first. Coming after
  // record(), the removal and the placing undo as a single step.
  if (id == START || id == GOAL) {
    removeId(id);
    level = stackLevel(x, z);  // unchanged: the moved figure was elsewhere or on top of nothing here
  }
  board_.setId(x, level, z, id);
  return true;
}

// The cat's direction is not stored: it is read from the block beneath it, with FRONT_LEFT when
// that gives none or there is no cat.
eDirection EditorModel::startFacing() const {
  const std::vector<Cell> cats = board_.find(START);
  if (cats.empty()) return FRONT_LEFT;
  const Cell c = cats.front();
  const int d = arrowDirection(board_.getId(c.x, c.y - 1, c.z));
  return d >= 0 ? eDirection(d) : FRONT_LEFT;
}

// Turns the cat by replacing the block under it with an arrow, so only plain blocks, snow and
// existing arrows qualify. From ground that gives no direction, the first turn lays
// ARROW_BACK_LEFT; a full circle ends on ARROW_FRONT_LEFT, not on the old block.
bool EditorModel::turnStart() {
  const std::vector<Cell> cats = board_.find(START);
  if (cats.empty() || cats.front().y == 0) return false;
  const Cell under{cats.front().x, cats.front().y - 1, cats.front().z};
  const int ground = board_.getId(under);
  const bool plain = (ground >= 1 && ground <= 5) || ground == SNOW;
  const bool arrow = ground >= ARROW_BACK_LEFT && ground <= ARROW_FRONT_LEFT;
  if (!plain && !arrow) return false;
  // Clockwise on screen: down-left, up-left, up-right, down-right.
  eDirection next = BACK_LEFT;
  switch (startFacing()) {
    case FRONT_LEFT: next = BACK_LEFT; break;
    case BACK_LEFT: next = BACK_RIGHT; break;
    case BACK_RIGHT: next = FRONT_RIGHT; break;
    case FRONT_RIGHT: next = FRONT_LEFT; break;
  }
  // Indexed by the direction's numeric value, so the entries must follow the order of eDirection.
  static constexpr int kArrowOf[4] = {ARROW_BACK_LEFT, ARROW_BACK_RIGHT, ARROW_FRONT_LEFT, ARROW_FRONT_RIGHT};
  static_assert(arrowDirection(ARROW_BACK_LEFT) == BACK_LEFT && arrowDirection(ARROW_BACK_RIGHT) == BACK_RIGHT &&
                arrowDirection(ARROW_FRONT_LEFT) == FRONT_LEFT && arrowDirection(ARROW_FRONT_RIGHT) == FRONT_RIGHT);
  record();
  board_.setId(under, kArrowOf[int(next)]);
  return true;
}

bool EditorModel::removeTop(int x, int z) {
  const int h = columnHeight(x, z);
  if (h == 0) return false;
  record();
  board_.setId(x, h - 1, z, EMPTY);
  return true;
}

// Clamping comes before the comparison, so asking for more than the maximum at the maximum is no
// edit. Blocks outside the new size are dropped, but undo() restores them from the whole-board
// snapshot.
bool EditorModel::resize(int rows, int cols, int levels) {
  rows = std::clamp(rows, kMinExtent, kMaxExtent);
  cols = std::clamp(cols, kMinExtent, kMaxExtent);
  levels = std::clamp(levels, kMinLevels, kMaxLevels);
  if (rows == board_.getRows() && cols == board_.getCols() && levels == board_.getLevels()) return false;
  record();
  Board b(levels, rows, cols);
  for (int y = 0; y < levels; ++y)
    for (int x = 0; x < rows; ++x)
      for (int z = 0; z < cols; ++z) b.setId(x, y, z, std::max(0, board_.getId(x, y, z)));
  board_ = b;
  return true;
}

bool EditorModel::addToTray(int id) {
  if (!isTrayBlock(id) || int(tray_.size()) >= kMaxTray) return false;
  record();
  tray_.push_back(id);
  return true;
}

bool EditorModel::removeFromTray(int index) {
  if (index < 0 || index >= int(tray_.size())) return false;
  record();
  tray_.erase(tray_.begin() + index);
  return true;
}

bool EditorModel::undo() {
  if (undo_.empty()) return false;
  // The current state is saved for redo() before it is overwritten. record() cannot be used here,
  // since it clears redo_.
  redo_.push_back({board_, tray_});
  board_ = undo_.back().board;
  tray_ = undo_.back().tray;
  undo_.pop_back();
  ++revision_;
  return true;
}

bool EditorModel::redo() {
  if (redo_.empty()) return false;
  // Needs no size check: each redo entry comes from an undo step that was popped, so undo_ only
  // regains what it had.
  undo_.push_back({board_, tray_});
  board_ = redo_.back().board;
  tray_ = redo_.back().tray;
  redo_.pop_back();
  ++revision_;
  return true;
}

// Not an undo step, and revision_ stays as it is. Passing false does not withdraw an earlier
// choice by the player.
void EditorModel::setLimits(const std::vector<int>& l, bool chosenByPlayer) {
  limits_ = l;
  if (chosenByPlayer) limitsChosen_ = true;
}

}  // namespace editor
