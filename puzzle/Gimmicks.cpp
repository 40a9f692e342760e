/*
 * Applies switch presses to the board and drops blocks that may cause them. A press edits the
 * board in place and can list each changed cell; a drop lands a block first, then presses an
 * unpressed switch right below it. One routine serves both colours through a table of ids.
 */
#include "puzzle/Gimmicks.h"

namespace puzzle {

namespace {
// arrowFirst is the lowest of four consecutive arrow ids, which the rotation arithmetic relies on.
struct ColorIds {
  int switchUp, switchOn, block, moving, down, arrowFirst;
};
constexpr ColorIds kRed{RED_SWITCH, RED_SWITCH_ON, RED_BLOCK, RED_BLOCK_MOVING, RED_BLOCK_DOWN, RED_ARROW_BACK_LEFT};
constexpr ColorIds kBlue{BLUE_SWITCH, BLUE_SWITCH_ON, BLUE_BLOCK, BLUE_BLOCK_MOVING, BLUE_BLOCK_DOWN,
                         BLUE_ARROW_BACK_LEFT};
}  // namespace

void actSwitch(Board& board, const Cell& at, eSwitchColor color, std::vector<CellChange>* changes) {
  const ColorIds& c = color == eSwitchColor::RED ? kRed : kBlue;
  auto record = [&](const Cell& cell, int before, int id, int image) {
    if (changes) changes->push_back({cell, before, id, image});
  };
  if (board.contains(at.x, at.y, at.z)) {
    const int before = board.getId(at);
    board.setId(at, c.switchOn);
    if (before != c.switchOn) record(at, before, c.switchOn, c.switchOn);
  }
  const auto& cells = board.cells();
  for (size_t i = 0; i < cells.size(); ++i) {
    const Cell cell = board.cellAt(i);
    // Without this skip, a switch pressed with nothing above it would be released again in the
    // same call.
    if (cell == at) continue;
    const int id = cells[i];
    int next = id, image = id;
    if (id == c.switchOn) {
      // Only grid contents hold a switch down; the top of the box is open.
      const int above = board.contains(cell.x, cell.y + 1, cell.z) ? board.getId(cell.x, cell.y + 1, cell.z) : EMPTY;
      if (above == EMPTY) next = image = c.switchUp;
    } else if (id == c.block) {
      next = c.down;
      // The board takes the final id at once; the moving id goes only into the change record.
      image = c.moving;
    } else if (id == c.down) {
      next = c.block;
      image = c.moving;
    } else if (id >= c.arrowFirst && id < c.arrowFirst + 4) {
      // Offset 3 becomes (3 + 2) % 4 = 1, and a second press brings it back to 3.
      next = image = c.arrowFirst + (id - c.arrowFirst + 2) % 4;
    }
    if (next != id) {
      board.setId(cell, next);
      record(cell, id, next, image);
    }
  }
}

bool dropAndLand(Board& b, int x, int z, int id, Cell* landed, bool* pressed) {
  const DropTarget t = findDropTarget(b, x, z);
  if (!t.valid) return false;
  const Cell c{x, t.level, z};
  b.setId(c, id);
  bool p = false;
  if (c.y > 0) {
    const Cell below{c.x, c.y - 1, c.z};
    // A switch already on does not match, so landing on it toggles nothing.
    if (b.getId(below) == RED_SWITCH) actSwitchRed(b, below), p = true;
    else if (b.getId(below) == BLUE_SWITCH) actSwitchBlue(b, below), p = true;
  }
  if (landed) *landed = c;
  if (pressed) *pressed = p;
  return true;
}

// Stairs under something solid, or under a lowered block that can rise.
std::vector<Cell> stairsUnderBlocks(const Board& b) {
  std::vector<Cell> out;
  // Results are grouped by stairs id, which must be consecutive.
  for (int id = STAIRS_BACK_RIGHT; id <= STAIRS_FRONT_LEFT; ++id)
    for (const Cell& c : b.find(id)) {
      const int above = b.getId(c.x, c.y + 1, c.z);
      if (above >= 0 && (!isPassable(above) || above == RED_BLOCK_DOWN || above == BLUE_BLOCK_DOWN)) out.push_back(c);
    }
  return out;
}

}  // namespace puzzle
