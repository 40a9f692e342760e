// Makes stages by reverse construction: build a finished board, let the cat
// walk it, put the can on its path, then take blocks the walk stands on into
// the tray. A candidate is kept only when the solver proves it: solvable,
// every tray block needed, few distinct solutions, the hint a best solution,
// and nothing the player needs hidden from the camera (puzzle/Visibility.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "puzzle/StageFile.h"

namespace puzzle {

struct GenerateOptions {
  uint32_t seed = 1;
  int rows = 5, cols = 5, levels = 4;  // board size (x, z, y)
  int tray = 1;                        // blocks to take into the tray
  int minSteps = 4;                    // shortest walk worth a stage
  int maxSolutions = 8;                // distinct clearing boards allowed
  // Mechanics to build: "wall", "ledge", "stairs", "arrow", "jump_pad",
  // "seat", "red_switch", "blue_switch", "red_arrow", "blue_arrow", "snow".
  std::vector<std::string> mechanics;
  bool requireMechanics = true;        // the solution's walk meets every mechanic listed
  // Mechanics that may appear on the board without being required.
  std::vector<std::string> extras;
  // Refuse stages that plugging the first hole in the cat's way, block by
  // block in tray order, already clears.
  bool nonTrivial = false;
  // Build the intended solution around blocks that are more than floor
  // patches under the cat: walls, switch presses, supports.
  bool insight = false;
  // Some tray block must turn the cat back (a wall level).
  bool requireWallBlock = false;
  int attempts = 4000;                 // candidates tried before giving up
};

inline constexpr int kGeneratorVersion = 3;

struct GenerateStats {
  int attempts = 0;
  int64_t solverNodes = 0;
  // Why candidates were dropped, by the first test each failed.
  int unbuilt = 0, plugged = 0, unproven = 0, tooMany = 0, spare = 0, tooShort = 0, unneeded = 0, badHint = 0, hidden = 0,
      unmet = 0, dummy = 0, noWall = 0, idleSeat = 0;
};

// One proven stage, or an empty StageData when no candidate passed. The
// stage's "generator" member records seed, version and options.
StageData generateStage(const GenerateOptions& options, GenerateStats* stats = nullptr);

// The naive play (the plug rule of puzzle/Strategy.h): walk, drop the next
// tray block where the cat first goes down or its walk ends, walk again.
// True when that clears.
bool solvedByTrivialPlacement(const StageData& stage);

// The same text for two stages whose boards and trays differ only by a
// mirror or turn of the box (with every directed block turned along) or by
// the colour of plain blocks.
std::string symmetryKey(const StageData& stage);

// How hard a stage is to solve: the solver's effort on it.
struct Difficulty {
  int tray = 0;
  int steps = 0;          // fewest steps of a clear
  int64_t nodes = 0;      // boards the solver searched
  double deadEndRate = 0; // share of them from which nothing clears
  int solutions = 0;      // distinct clearing boards
  double score = 0;       // one number that grows with all of the above
};
Difficulty measureDifficulty(const StageData& stage);

}  // namespace puzzle
