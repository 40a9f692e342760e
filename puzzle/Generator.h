// Makes stages by reverse construction: build a finished board, let the cat
// walk it, put the can on its path, then take blocks the walk stands on into
// the tray. A candidate is kept only when the solver proves it: solvable,
// every tray block needed, few distinct solutions, the hint a best solution.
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
  int maxSolutions = 3;                // distinct clearing boards allowed
  // Mechanics to sprinkle: "ledge", "stairs", "arrow", "jump_pad", "seat",
  // "red_switch", "blue_switch", "red_arrow", "blue_arrow", "snow".
  std::vector<std::string> mechanics;
  bool requireMechanics = true;        // the solution's walk meets every mechanic listed
  int attempts = 4000;                 // candidates tried before giving up
};

inline constexpr int kGeneratorVersion = 1;

struct GenerateStats {
  int attempts = 0;
  int64_t solverNodes = 0;
};

// One proven stage, or an empty StageData when no candidate passed. The
// stage's "generator" member records seed, version and options.
StageData generateStage(const GenerateOptions& options, GenerateStats* stats = nullptr);

}  // namespace puzzle
