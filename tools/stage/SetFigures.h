// What the stage set asks of the player, in figures: the strategy rung of
// every stage, what its blocks and gimmicks do, how its stars spread, and
// how alike the boards are; per level and for the whole set, against the
// goals the set is held to.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include "puzzle/StageFile.h"
#include "puzzle/Strategy.h"

namespace stagetool {

struct StageFigures {
  int rung = puzzle::RUNG_INSIGHT;
  int64_t nodes = 0;             // boards the ladder searched
  bool ladderComplete = true;
  puzzle::BlockRoles roles;      // of the hint's blocks
  puzzle::SeatUse seats;
  puzzle::GimmickUse gimmicks;
  puzzle::StarSpread stars;
  std::set<std::string> met;     // mechanics the hint's walk meets
  double twin = 0;               // highest column-height likeness to another stage of the set
  // Mechanics this stage needs: met by the hint's walk (a wall only when a
  // tray block is one, a seat only when some placement makes the cat sit).
  std::set<std::string> needs() const;
};

// The figures of one stage, without its likeness to others.
StageFigures measureStage(const puzzle::StageData& stage);

struct LevelFigures {
  std::string name;
  int stages = 0;
  int rungs[4] = {0, 0, 0, 0};
  int dummy = 0;           // stages with a tray arrow that never turns or a pad that never lifts
  int idleSeats = 0;       // stages with a seat no placement can use
  int starSpread = 0;      // stages whose clears earn different stars
  int twins = 0;           // stages with a >= 90 % column-height twin in the set
  double untouched = 0;    // mean share of untouched gimmick cells (stages with gimmicks)
  int withGimmicks = 0;
  double meanNodes = 0;
};

struct SetFigures {
  std::vector<std::vector<StageFigures>> stages;  // [level][stage]
  std::vector<LevelFigures> levels;
  // Over stages from `fromLevel` on (index, 0-based) unless named "all".
  int fromLevel = 4;
  int counted = 0;
  double plugShare = 0;
  double spreadShare = 0;
  double untouchedMean = 0;
  int dummyAll = 0, idleSeatsAll = 0;
  double twinShareAll = 0;
  std::vector<std::pair<std::string, int>> insightNeeds;  // mechanic, rung-3 stages that need it
};

// Every stage measured (in parallel) and put together. `names` are the level
// names for the table.
SetFigures measureSet(const std::vector<std::vector<puzzle::StageData>>& levels,
                      const std::vector<std::string>& names, int threads);

// The goals; each failed one as a line ("plug rule clears 7.1 % of stages
// from level 5 on, at most 5 %").
struct SetGoals {
  double maxPlugShare = 0.05;
  double minSpreadShare = 0.30;
  double maxTwinShare = 0.02;
  double maxUntouched = 0.40;
  int minInsightPerMechanic = 3;
};
std::vector<std::string> missedGoals(const SetFigures& f, const SetGoals& goals = {});
// The mechanics every one of which needs its insight stages.
const std::vector<std::string>& goalMechanics();

void printFigures(std::ostream& out, const SetFigures& f, const SetGoals& goals = {});

}  // namespace stagetool
