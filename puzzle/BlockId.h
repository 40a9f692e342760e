// Block ids and directions, and what each id means to the walking cat and to
// a dropped block. Everything here is a constant-time pure function.
#pragma once

namespace puzzle {

enum eBlockId : int {
  EMPTY = 0,
  GOAL = 6,
  START = 7,
  STAIRS_BACK_RIGHT = 12,
  STAIRS_BACK_LEFT = 13,
  STAIRS_FRONT_RIGHT = 14,
  STAIRS_FRONT_LEFT = 15,
  ARROW_BACK_LEFT = 16,
  ARROW_BACK_RIGHT = 17,
  ARROW_FRONT_RIGHT = 18,
  ARROW_FRONT_LEFT = 19,
  SEAT = 24,
  JUMP_PAD = 25,
  RED_SWITCH = 26,
  RED_SWITCH_ON = 27,
  RED_BLOCK = 28,
  RED_BLOCK_MOVING = 29,
  RED_BLOCK_DOWN = 30,
  BLUE_SWITCH = 35,
  BLUE_SWITCH_ON = 36,
  BLUE_BLOCK = 37,
  BLUE_BLOCK_MOVING = 38,
  BLUE_BLOCK_DOWN = 39,
  SNOW = 40,
  SNOW_TRACK_X = 41,
  SNOW_TRACK_Z = 42,
  RED_ARROW_BACK_LEFT = 48,
  RED_ARROW_BACK_RIGHT = 49,
  RED_ARROW_FRONT_RIGHT = 50,
  RED_ARROW_FRONT_LEFT = 51,
  BLUE_ARROW_BACK_LEFT = 52,
  BLUE_ARROW_BACK_RIGHT = 53,
  BLUE_ARROW_FRONT_RIGHT = 54,
  BLUE_ARROW_FRONT_LEFT = 55,
};

// "texture/block.dat" has 8 x 7 image cells, so the game knows ids EMPTY to
// kMaxBlockId; every other number names no block (unnamed ids in the range
// are plain blocks, the id only picks the picture).
inline constexpr int kMaxBlockId = 55;
constexpr bool isKnownBlockId(int id) { return id >= EMPTY && id <= kMaxBlockId; }

// Image cells of "texture/block.dat" that are not board blocks of their own.
inline constexpr int kDropTileImage = 1;     // target tile of the drop plane
inline constexpr int kPlaneMarkerImage = 2;  // hint mark on the drop plane
inline constexpr int kHintMarkerImage = 23;  // hint block in its cell
inline constexpr int kHoleShadeImage = 7;    // shade in a one-deep hole (the start cell is the cat's)

// Walking direction: BACK_LEFT is z - 1, BACK_RIGHT x - 1, FRONT_LEFT x + 1,
// FRONT_RIGHT z + 1.
enum eDirection : int {
  BACK_LEFT = 0,
  BACK_RIGHT = 1,
  FRONT_LEFT = 2,
  FRONT_RIGHT = 3,
};

enum class eBlockKind { PASSABLE, STAIRS, SOLID };

// The cat can occupy these cells.
constexpr bool isPassable(int id) {
  return id == EMPTY || id == GOAL || id == START || id == SEAT || id == RED_BLOCK_DOWN ||
         id == BLUE_BLOCK_DOWN;
}
constexpr bool isStairs(int id) { return id >= STAIRS_BACK_RIGHT && id <= STAIRS_FRONT_LEFT; }
constexpr eBlockKind getBlockKind(int id) {
  return isPassable(id) ? eBlockKind::PASSABLE : isStairs(id) ? eBlockKind::STAIRS : eBlockKind::SOLID;
}

// The only direction in which stairs can be entered (they are climbed).
constexpr eDirection stairsEntryDirection(int id) {
  switch (id) {
    case STAIRS_BACK_RIGHT: return BACK_RIGHT;
    case STAIRS_BACK_LEFT: return BACK_LEFT;
    case STAIRS_FRONT_RIGHT: return FRONT_RIGHT;
    default: return FRONT_LEFT;
  }
}
// Walking off the top of stairs this way is the smooth way down.
constexpr eDirection stairsDescentDirection(int id) {
  switch (id) {
    case STAIRS_BACK_RIGHT: return FRONT_LEFT;
    case STAIRS_BACK_LEFT: return FRONT_RIGHT;
    case STAIRS_FRONT_RIGHT: return BACK_LEFT;
    default: return BACK_RIGHT;
  }
}

// Whether the cat, walking in `dir`, may enter a cell holding `id`
// (-1, outside the board, never).
constexpr bool isMovable(int id, eDirection dir) {
  if (isPassable(id)) return true;
  if (isStairs(id)) return stairsEntryDirection(id) == dir;
  return false;
}

// Direction an arrow under the cat sets, or -1 when the id is no arrow.
constexpr int arrowDirection(int id) {
  switch (id) {
    case ARROW_BACK_LEFT: case RED_ARROW_BACK_LEFT: case BLUE_ARROW_BACK_LEFT: return BACK_LEFT;
    case ARROW_BACK_RIGHT: case RED_ARROW_BACK_RIGHT: case BLUE_ARROW_BACK_RIGHT: return BACK_RIGHT;
    case ARROW_FRONT_RIGHT: case RED_ARROW_FRONT_RIGHT: case BLUE_ARROW_FRONT_RIGHT: return FRONT_RIGHT;
    case ARROW_FRONT_LEFT: case RED_ARROW_FRONT_LEFT: case BLUE_ARROW_FRONT_LEFT: return FRONT_LEFT;
    default: return -1;
  }
}

constexpr bool isSnow(int id) { return id >= SNOW && id <= SNOW_TRACK_Z; }

// A column whose topmost filled cell holds one of these takes no block.
constexpr bool refusesDrop(int id) {
  return id == GOAL || id == START || isStairs(id) || id == SEAT || (id >= RED_BLOCK && id <= RED_BLOCK_DOWN) ||
         (id >= BLUE_BLOCK && id <= BLUE_BLOCK_DOWN);
}

// Ids that a switch press changes or that change how a press works: every
// switch, coloured block and coloured arrow.
constexpr bool isSwitchSensitive(int id) {
  return (id >= RED_SWITCH && id <= RED_BLOCK_DOWN) || (id >= BLUE_SWITCH && id <= BLUE_BLOCK_DOWN) ||
         (id >= RED_ARROW_BACK_LEFT && id <= BLUE_ARROW_FRONT_LEFT);
}

constexpr eDirection turnBack(eDirection d) {
  switch (d) {
    case BACK_LEFT: return FRONT_RIGHT;
    case FRONT_RIGHT: return BACK_LEFT;
    case BACK_RIGHT: return FRONT_LEFT;
    default: return BACK_RIGHT;
  }
}
constexpr int directionDx(eDirection d) { return d == BACK_RIGHT ? -1 : d == FRONT_LEFT ? 1 : 0; }
constexpr int directionDz(eDirection d) { return d == BACK_LEFT ? -1 : d == FRONT_RIGHT ? 1 : 0; }

const char* directionName(eDirection d);  // "BACK_LEFT", ...

}  // namespace puzzle
