// How much thought a stage asks for, measured by the simplest kind of player
// that clears it, and what each block and gimmick of its solution does.
//
// The ladder, lowest rung first:
//   0 plug:      drop the next tray block where the cat first goes down (or
//                where its walk ends badly), watch again, repeat;
//   1 reactive:  drop any tray block as a floor patch under the cat's feet
//                on its current walk, each drop getting the cat further before
//                the first trouble; no going back on a drop;
//   2 reactive with backtracking: floor patches on the current walk in any
//                order, taking drops back when they lead nowhere;
//   3 insight:   every clear needs a block that is not a floor patch under
//                the walking cat: a wall it turns at, a block pressing a
//                switch, a support under another block, or a block off the
//                cat's route.
// A floor patch is a drop into a column the current walk occupies or bumps
// into that the walk after the drop stands on, and that presses no switch.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "puzzle/Play.h"
#include "puzzle/Solver.h"

namespace puzzle {

// One step of a traced walk: where the cat was and what it stood on and met.
struct TraceStep {
  Vec3f from, to;
  bool hasGround = false;
  Cell ground;         // the cell under the cat at the start of the step
  bool bumped = false;
  Cell bumpCell;       // what it turned back at (may be outside the box)
  eDirection directionBefore = FRONT_LEFT, directionAfter = FRONT_LEFT;
  bool up = false;     // jump pad
  bool counted = false;
  eMotion motion = eMotion::NONE;
};

struct WalkTrace {
  WalkOutcome outcome;
  std::vector<TraceStep> steps;
  Board finalBoard;    // after the switches the walk pressed
  Cell end;            // where the walk ended
  // First step that goes down (a ledge, a hole, off stairs) or, when there is
  // none and the walk fails, the last one; -1 when neither (a clear on level
  // ground, or a loop).
  int firstTrouble = -1;
};

// The walk on a finished board, step by step.
WalkTrace traceWalk(const Board& board, const Cell& start, const std::vector<int>& starRank);

// Columns (x, z) the walk occupies or bumps into, inside the box.
std::set<std::pair<int, int>> routeColumns(const Board& board, const WalkTrace& t);
// Whether the walk stands on `c` at the start of some step.
bool standsOn(const WalkTrace& t, const Cell& c);
// Whether the walk turns back at `c`.
bool bumpsInto(const WalkTrace& t, const Cell& c);

enum eRung : int { RUNG_PLUG = 0, RUNG_REACTIVE = 1, RUNG_BACKTRACK = 2, RUNG_INSIGHT = 3 };
const char* rungName(int rung);  // "plug", "reactive", "backtrack", "insight"

// The plug rule over the stage's tray order. `walks` counts the walks made.
bool solvedByPlug(const StageData& stage, int64_t* walks = nullptr);

struct LadderOptions {
  int64_t maxNodes = 60000;  // per searched rung; a rung cut short counts as failed
};

struct LadderResult {
  int rung = RUNG_INSIGHT;
  int64_t nodes[3] = {0, 0, 0};  // boards each rung searched (rung 0: walks)
  bool complete = true;          // no search hit its node limit
  int64_t totalNodes() const { return nodes[0] + nodes[1] + nodes[2]; }
};
LadderResult climbLadder(const StageData& stage, const LadderOptions& options = {});

// What the blocks of one clearing placement do on its walk.
struct BlockRoles {
  int floors = 0;     // stood on by the cat
  int walls = 0;      // the cat turns back at them
  int switches = 0;   // landed on a raised switch
  int supports = 0;   // under another placed block, never stood on
  int offRoute = 0;   // neither stood on, bumped, pressing nor supporting
  int orderedStacks = 0;  // columns holding placed blocks of different ids
  // Tray arrows that never turn the cat and jump pads that never lift it.
  int dummyArrows = 0, dummyPads = 0;
  std::set<std::string> insights() const;  // "wall", "switch", "support", "off_route", "stack"
};
BlockRoles blockRoles(const StageData& stage, const std::vector<Placement>& placements);
// The hint's placements (tray order), as simulate() makes them.
std::vector<Placement> hintPlacements(const StageData& stage);

// Mechanics the hint's walk meets: "wall" (a turn back), "ledge", "stairs",
// "arrow", "jump_pad", "seat" (passes right by one), "red_switch",
// "blue_switch", "red_arrow", "blue_arrow", "snow".
std::set<std::string> mechanicsMet(const StageData& stage);

// Seats some legal placement of the whole tray makes the cat sit on, and
// those none does.
struct SeatUse {
  int seats = 0;
  int usable = 0;
};
SeatUse seatUse(const StageData& stage, int64_t maxNodes = 200000);

// Cells whose block changes the cat's walk: stairs, arrows, seats, jump
// pads, switches and coloured blocks (snow has no rule of its own and counts
// as scenery). `untouched` of them the hint's walk never stands on, enters,
// bumps into, and no hint block lands on.
struct GimmickUse {
  int cells = 0;
  int untouched = 0;
  double untouchedShare() const { return cells ? double(untouched) / double(cells) : 0; }
};
GimmickUse gimmickUse(const StageData& stage);
// Those untouched cells, in grid order.
std::vector<Cell> untouchedGimmicks(const StageData& stage);
bool isGimmickId(int id);

// Clearing walks of different lengths and the stars each earns.
struct StarSpread {
  std::vector<int> lengths;  // distinct clearing walk lengths, shortest first
  int distinctStars = 0;     // different star counts among them under the stage's limits
  bool complete = true;
};
StarSpread starSpread(const StageData& stage, int64_t maxNodes = 400000);

// Star limits from the shortest and second-shortest clearing walk: the short
// one earns three stars, the next two, and the step limit leaves room for a
// one-star clear beyond it.
std::vector<int> starLimitsFor(const std::vector<int>& lengths);

// Column heights (top solid level + 1, 0 when none: the cat, the can, seats
// and lowered blocks do not count) as rows x cols.
std::vector<int> columnHeights(const Board& board);
// Largest share of equal column heights between two boards over the eight
// turns and mirrors; 0 when no symmetry makes the sizes match.
double heightSimilarity(const Board& a, const Board& b);
inline constexpr double kTwinSimilarity = 0.9;

}  // namespace puzzle
