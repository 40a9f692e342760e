// The box of stacked cubes: a grid of block ids indexed (x, y, z) with y the
// level, the drop rule of a column, the landing height of the walking cat,
// and the isometric projection and drawing order used to draw it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "puzzle/BlockId.h"

namespace puzzle {

struct Cell {
  int x = 0, y = 0, z = 0;
  bool operator==(const Cell&) const = default;
};

struct Vec3f {
  float x = 0, y = 0, z = 0;
  bool operator==(const Vec3f&) const = default;
};

// The cell of a position: each coordinate truncated towards zero.
inline Cell cellOf(const Vec3f& p) { return {int(p.x), int(p.y), int(p.z)}; }
inline Vec3f toVec(const Cell& c) { return {float(c.x), float(c.y), float(c.z)}; }

class Board {
 public:
  Board() = default;
  // levels along y, rows along x, cols along z.
  Board(int levels, int rows, int cols, int fill = EMPTY);

  int getLevels() const { return levels_; }
  int getRows() const { return rows_; }
  int getCols() const { return cols_; }
  bool isEmpty() const { return cells_.empty(); }

  bool contains(int x, int y, int z) const {
    return y >= 0 && y < levels_ && x >= 0 && x < rows_ && z >= 0 && z < cols_;
  }
  bool containsColumn(int x, int z) const { return x >= 0 && x < rows_ && z >= 0 && z < cols_; }
  // Block id of a cell; -1 outside the box.
  int getId(int x, int y, int z) const { return contains(x, y, z) ? cells_[index(x, y, z)] : -1; }
  int getId(const Cell& c) const { return getId(c.x, c.y, c.z); }
  // Writes outside the box are ignored.
  void setId(int x, int y, int z, int id) {
    if (contains(x, y, z)) cells_[index(x, y, z)] = id;
  }
  void setId(const Cell& c, int id) { setId(c.x, c.y, c.z, id); }

  size_t index(int x, int y, int z) const { return (size_t(y) * rows_ + x) * cols_ + z; }
  Cell cellAt(size_t index) const;
  const std::vector<int>& cells() const { return cells_; }

  // The same grid as nested vectors [y][x][z], the shape the play screen keeps.
  std::vector<std::vector<std::vector<int>>> toGrid() const;
  // Empty board when the nested vectors are not a full box.
  static Board fromGrid(const std::vector<std::vector<std::vector<int>>>& grid);

  // Cells holding `id`, levels from 0, rows x from 0, cols z from 0.
  std::vector<Cell> find(int id) const;
  uint64_t hash() const;

  bool operator==(const Board&) const = default;

 private:
  int levels_ = 0, rows_ = 0, cols_ = 0;
  std::vector<int> cells_;
};

// Height the cat lands at when it enters (x, y, z): one above the first cell
// from level y down that the cat cannot occupy, or 0 when there is none (it
// drops out of the box). Levels above the box count as air.
float getLandingHeight(const Board& board, float x, float y, float z);

// Where a block dropped into column (x, z) lands and whether the drop is
// allowed: a column topped by a refused id lands "on" that cell and is
// refused; a full column (landing level above 6 or above the box) is refused;
// an empty column takes the block at level 0. Columns outside the box give
// level -1, refused.
struct DropTarget {
  int level = -1;
  bool valid = false;
};
inline constexpr int kMaxDropLevel = 6;
DropTarget findDropTarget(const Board& board, int x, int z);

// Isometric projection: a step in x or z moves 54 across and 27 down, a level
// is 57.375 high; the origin is cell (0, 0, 0).
struct Point2 {
  float x = 0, y = 0;
  bool operator==(const Point2&) const = default;
};
Point2 getStagePosition(int x, int y, int z);
Point2 getStagePosition(float x, float y, float z);

// Drawing order inside the board node: while blocks are being placed the
// board is sorted by column and level, while the cat walks by x + y + z.
int getStageZorder(int x, int y, int z, bool placing);
int getStageZorder(float x, float y, float z, bool placing);

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};
// Image cell of an id in "texture/block.dat" (36 x 36 cells, 8 per row); an
// id outside the block set gets the empty cell of id 0.
Rect getBlockRect(int id);
// Column of dots in "texture/dot_drop.dat" for a landing level; the sheet
// holds levels 0 to 8, so other levels show the nearest one.
Rect getCursorRect(int level, bool valid);

}  // namespace puzzle
