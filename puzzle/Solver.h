// Finds the drops that clear a stage. Identical tray blocks are one multiset,
// and only drops that change a cell the cat's walk reads are tried (a drop
// anywhere else leaves the walk exactly as it was), so a stage is proven in
// a few thousand walks instead of every column for every block.
#pragma once

#include <cstdint>
#include <vector>

#include "puzzle/Play.h"

namespace puzzle {

struct SolveOptions {
  bool all = false;             // keep every solution, not just the best
  int64_t maxNodes = 4000000;   // give up (incomplete) beyond this many searched boards
};

struct Solution {
  std::vector<Placement> placements;  // in the order to drop them
  int steps = 0;
  int stars = 0;
  int freeBlocks = 0;  // blocks dropped where the walk never looks (they are not needed)
};

struct SolveResult {
  bool solvable = false;
  bool complete = true;                // false: the node limit cut the search short
  std::vector<Solution> solutions;     // fewest steps first; only the best unless asked for all
  int solutionCount = 0;               // distinct final boards that clear
  int bestSteps = -1;
  int64_t nodes = 0;                   // boards searched (each one walk)
  int64_t deadEnds = 0;                // boards from which no drop sequence clears
  int64_t walks = 0;
  double deadEndRate() const { return nodes ? double(deadEnds) / double(nodes) : 0; }
};

SolveResult solve(const StageData& stage, const SolveOptions& options = {});

// The walk on a finished board, without drops: whether it clears, its steps,
// and when it first read each cell (index of the read, INT_MAX if never;
// `read` must have one entry per cell, all INT_MAX).
struct WalkOutcome {
  bool cleared = false;
  eFailure failure = eFailure::NONE;
  int steps = 0;
};
WalkOutcome runWalk(const Board& board, const Cell& start, const std::vector<int>& starRank,
                    std::vector<int>* read = nullptr);

}  // namespace puzzle
