// Red and blue switches, coloured blocks and arrows, and snow tracks.
#pragma once

#include <vector>

#include "puzzle/Board.h"

namespace puzzle {

enum class eSwitchColor { RED, BLUE };

// One cell a switch press changed. `image` is what its sprite shows first:
// the new id, or the moving image (29, 38) for a coloured block, which shows
// `id` after kBlockMoveTime seconds.
struct CellChange {
  Cell cell;
  int before = 0;
  int id = 0;
  int image = 0;
  bool operator==(const CellChange&) const = default;
};
inline constexpr float kBlockMoveTime = 0.1f;

// Presses the switch at `at`: it becomes pressed, every other pressed switch
// of its colour with nothing on top pops up, its blocks rise or sink and its
// arrows reverse. Cells of the other colour never change. Changes are
// appended to `changes` (when given) in grid order, the switch first.
void actSwitch(Board& board, const Cell& at, eSwitchColor color, std::vector<CellChange>* changes = nullptr);
inline void actSwitchRed(Board& b, const Cell& at, std::vector<CellChange>* c = nullptr) {
  actSwitch(b, at, eSwitchColor::RED, c);
}
inline void actSwitchBlue(Board& b, const Cell& at, std::vector<CellChange>* c = nullptr) {
  actSwitch(b, at, eSwitchColor::BLUE, c);
}

// Drops block `id` into column (x, z) and lets it land, pressing a raised
// switch under it: the board as the cat finds it once the block is down.
// False, and the board unchanged, when the column takes no block.
// `landed` gets the cell, `pressed` whether a switch went down.
bool dropAndLand(Board& board, int x, int z, int id, Cell* landed = nullptr, bool* pressed = nullptr);

// Stairs with something solid above them, or a lowered coloured block that
// can rise there: the climbing cat would end inside it.
std::vector<Cell> stairsUnderBlocks(const Board& board);

// Image of a snow cell under a cat walking in `dir`: tracks along x (41) or
// along z (42). The grid keeps its id.
constexpr int snowTrackImage(eDirection dir) {
  return (dir == FRONT_LEFT || dir == BACK_RIGHT) ? SNOW_TRACK_X : SNOW_TRACK_Z;
}

}  // namespace puzzle
