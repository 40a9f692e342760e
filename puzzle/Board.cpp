/*
 * Stores the cubes in one flat array, level by level, then x, then z, and answers the questions
 * play and drawing ask of it. The landing height and the drop target both scan a column downwards
 * but stop at different cells: the cat falls through whatever isPassable accepts, a dropped block
 * only through EMPTY. The stage position and z-order functions depend on coordinates alone.
 */
#include "puzzle/Board.h"

#include <algorithm>

namespace puzzle {

const char* directionName(eDirection d) {
  switch (d) {
    case BACK_LEFT: return "BACK_LEFT";
    case BACK_RIGHT: return "BACK_RIGHT";
    case FRONT_LEFT: return "FRONT_LEFT";
    case FRONT_RIGHT: return "FRONT_RIGHT";
  }
  return "?";
}

Board::Board(int levels, int rows, int cols, int fill) {
  // A size of zero or less leaves the default 0 x 0 x 0 board, which contains no cell.
  if (levels <= 0 || rows <= 0 || cols <= 0) return;
  levels_ = levels;
  rows_ = rows;
  cols_ = cols;
  cells_.assign(size_t(levels) * rows * cols, fill);
}

// Undoes index(), so the board must not be empty: rows_ and cols_ are divisors. With 3 rows and 4
// cols, 18 gives z = 2, then 4 gives x = 1, y = 1.
Cell Board::cellAt(size_t i) const {
  Cell c;
  c.z = int(i % cols_);
  i /= cols_;
  c.x = int(i % rows_);
  c.y = int(i / rows_);
  return c;
}

std::vector<std::vector<std::vector<int>>> Board::toGrid() const {
  std::vector<std::vector<std::vector<int>>> g(levels_, std::vector<std::vector<int>>(rows_, std::vector<int>(cols_)));
  for (int y = 0; y < levels_; ++y)
    for (int x = 0; x < rows_; ++x)
      for (int z = 0; z < cols_; ++z) g[y][x][z] = cells_[index(x, y, z)];
  return g;
}

Board Board::fromGrid(const std::vector<std::vector<std::vector<int>>>& g) {
  if (g.empty() || g[0].empty() || g[0][0].empty()) return {};
  const size_t rows = g[0].size(), cols = g[0][0].size();
  // Ragged input is refused here because the copy below indexes every level and row by the first
  // one's size.
  for (const auto& level : g) {
    if (level.size() != rows) return {};
    for (const auto& row : level)
      if (row.size() != cols) return {};
  }
  Board b(int(g.size()), int(rows), int(cols));
  for (int y = 0; y < b.levels_; ++y)
    for (int x = 0; x < b.rows_; ++x)
      for (int z = 0; z < b.cols_; ++z) b.cells_[b.index(x, y, z)] = g[y][x][z];
  return b;
}

std::vector<Cell> Board::find(int id) const {
  std::vector<Cell> out;
  for (size_t i = 0; i < cells_.size(); ++i)
    if (cells_[i] == id) out.push_back(cellAt(i));
  return out;
}

uint64_t Board::hash() const {
  // The sizes go into the seed so that equal cells in differently shaped boxes start from
  // different values.
  uint64_t h = 1469598103934665603ull ^ (uint64_t(levels_) << 16 | uint64_t(rows_) << 8 | uint64_t(cols_));
  for (int v : cells_) {
    h ^= uint64_t(uint32_t(v));
    h *= 1099511628211ull;
  }
  return h;
}

float getLandingHeight(const Board& board, float x, float y, float z) {
  const int ix = int(x), iz = int(z);
  int n = int(y);
  // Above the box there is nothing to stand on.
  if (n >= board.getLevels()) n = board.getLevels() - 1;
  while (n >= 0) {
    // The sign tests are needed because -0.5 truncates to column 0.
    if (!board.containsColumn(ix, iz) || x < 0 || z < 0) return 0;
    if (isPassable(board.getId(ix, n, iz))) {
      --n;
      continue;
    }
    return float(n + 1);
  }
  return 0;
}

DropTarget findDropTarget(const Board& board, int x, int z) {
  if (!board.containsColumn(x, z)) return {};
  for (int k = board.getLevels() - 1; k >= 0; --k) {
    const int id = board.getId(x, k, z);
    if (id == EMPTY) continue;
    if (refusesDrop(id)) return {k, false};
    const int level = k + 1;
    // A top block at level 5 gives level 6, allowed if the box has at least 7 levels; one at level
    // 6 gives 7, refused.
    return {level, level <= kMaxDropLevel && level < board.getLevels()};
  }
  return {0, true};
}

Point2 getStagePosition(int x, int y, int z) {
  return {float(54 * (z - x)), float(-27 * (x + z)) + 57.375f * float(y)};
}

Point2 getStagePosition(float x, float y, float z) {
  return {(z - x) * 54.0f, -(x + z) * 54.0f * 0.5f + 57.375f * y};
}

int getStageZorder(int x, int y, int z, bool placing) { return placing ? (x + z) * 9 + y : x + y + z + 3; }

int getStageZorder(float x, float y, float z, bool placing) {
  // At whole coordinates this equals the integer version; in between, the sum is truncated, so 7.5
  // sorts as 7.
  return placing ? int((x + z) * 9.0f + y) : int((x + 1.0f) + (y + 1.0f) + (z + 1.0f));
}

Rect getBlockRect(int id) {
  // The reader refuses other ids, but a board can be handed one from
  // elsewhere: it gets the empty cell, never a rectangle past the range of int.
  if (!isKnownBlockId(id)) id = EMPTY;
  return {36 * (id % 8), 36 * (id / 8), 36, 36};
}

Rect getCursorRect(int level, bool valid) {
  level = std::clamp(level, 0, 8);
  // Columns run right to left: level 0 is at 288, level 8 at 0.
  return {36 * (8 - level), valid ? 2 : 162, 32, 158};
}

}  // namespace puzzle
