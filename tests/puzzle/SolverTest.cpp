// The solver: known solutions, proofs of no solution, and agreement with
// trying every drop sequence on small random boards.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "TestBoards.h"
#include "puzzle/Solver.h"

using namespace puzzle;
using testboards::lineX;
using testboards::stage;

// The only gap in the floor is at x 1, so tray block 0 (id 1) has to land at level 0 there. The
// can is three cells from the cat, hence 3 steps; that just meets the first limit of {3, 4, 5},
// and the expected rating is 3 stars.
TEST(Solver, FindsTheOneBlockSolution) {
  const StageData s = stage(lineX({{1, 0, 1, 1}, {7, 0, 0, 6}}), {1}, {3, 4, 5});
  const SolveResult r = solve(s);
  ASSERT_TRUE(r.solvable);
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(r.bestSteps, 3);
  ASSERT_EQ(r.solutions.size(), 1u);
  EXPECT_EQ(r.solutions[0].placements, (std::vector<Placement>{{0, 1, {1, 0, 0}}}));
  EXPECT_EQ(r.solutions[0].stars, 3);
  EXPECT_EQ(r.solutionCount, 1);
}

TEST(Solver, ProvesThatNoDropHelps) {
  // A wall two levels high between the cat and the can.
  const StageData s = stage(lineX({{1, 1, 1}, {7, 1, 6}, {0, 1, 0}}), {1});
  const SolveResult r = solve(s);
  EXPECT_FALSE(r.solvable);
  EXPECT_TRUE(r.complete);
  // -1 stands for "no solution"; the random tests below start their own best value at -1 so that
  // both sides also compare equal on unsolvable boards.
  EXPECT_EQ(r.bestSteps, -1);
  // Without this check the next one would also pass for a search that visited nothing, since 0
  // equals 0.
  EXPECT_GT(r.nodes, 0);
  EXPECT_EQ(r.deadEnds, r.nodes);
  EXPECT_DOUBLE_EQ(r.deadEndRate(), 1.0);
}

// Block 0 at x 1 with block 1 at x 2, and the same pair swapped, leave the same board. They must
// count once, or the solution count would grow with the number of equal blocks in the tray.
TEST(Solver, IdenticalBlocksAreOneMultiset) {
  // Two gaps, two equal blocks: one way to fill them, whatever the order.
  const StageData s = stage(lineX({{1, 0, 0, 1}, {7, 0, 0, 6}}), {2, 2});
  SolveOptions all;
  all.all = true;
  const SolveResult r = solve(s, all);
  ASSERT_TRUE(r.solvable);
  EXPECT_EQ(r.solutionCount, 1);
  ASSERT_EQ(r.solutions.size(), 1u);
  EXPECT_EQ(r.solutions[0].steps, 3);
  EXPECT_EQ(r.solutions[0].freeBlocks, 0);
}

TEST(Solver, ASpareBlockIsReportedAsFree) {
  // One gap in the cat's row (x along z = 0); the row z = 1 is never read.
  const StageData s = stage(Board::fromGrid({{{1, 1}, {0, 1}, {1, 1}}, {{7, 0}, {0, 0}, {6, 0}}}), {1, 1});
  // One of the two equal blocks fills the gap at x 1, z 0 and the other can lie elsewhere without
  // changing the walk, so one block is expected as free.
  const SolveResult r = solve(s);
  ASSERT_TRUE(r.solvable);
  EXPECT_EQ(r.solutions[0].freeBlocks, 1);
  // The answer is played back through simulate to show that the spare block's placement is legal
  // too. A DropRequest takes the tray index, then x, z and y, which is not the x, y, z order of
  // Cell.
  const SimResult replay = simulate(s, [&] {
    std::vector<DropRequest> d;
    for (const auto& p : r.solutions[0].placements) d.push_back({p.trayIndex, p.cell.x, p.cell.z, p.cell.y});
    return d;
  }());
  EXPECT_TRUE(replay.cleared());
}

TEST(Solver, SwitchInTheTray) {
  // A red block bars the way; the cat must walk over the dropped switch to
  // lower it.
  const StageData s = stage(lineX({{1, 0, 1, 1, 1}, {7, 0, 0, RED_BLOCK, 6}, {0, 0, 0, 0, 0}}), {RED_SWITCH});
  const SolveResult r = solve(s);
  ASSERT_TRUE(r.solvable);
  // The switch fills the gap at x 1, so the cat crosses it and presses it before reaching the red
  // block at x 3. From x 0 to x 4 makes 4 steps.
  EXPECT_EQ(r.bestSteps, 4);
  EXPECT_EQ(r.solutions[0].placements[0].cell, (Cell{1, 0, 0}));
}

namespace {

// Every ordered drop sequence of the whole tray, over every column.
void bruteForce(const StageData& s, PlayState ps, bool& solvable, int& best) {
  // Stays false only when the tray is empty, which marks the end of a drop sequence.
  bool any = false;
  for (int i = 0; i < int(s.haveBlock.size()); ++i) {
    if (!ps.isInTray(i)) continue;
    any = true;
    for (int x = 0; x < s.board.getRows(); ++x)
      for (int z = 0; z < s.board.getCols(); ++z) {
        // Each branch plays on its own copy, so a sibling starts from the same board and tray and
        // nothing has to be undone.
        PlayState next = ps;
        // A refused drop ends its branch here. Each accepted one takes a block out of the tray, so
        // the recursion is never deeper than the tray is long.
        if (next.placeBlock(i, x, z)) bruteForce(s, next, solvable, best);
      }
  }
  // Only boards with the whole tray placed are walked. If blocks remain but no column accepts
  // them, the branch ends without a result.
  if (any) return;
  ps.start();
  while (!ps.isOver()) ps.step();
  if (ps.getPhase() == ePhase::CLEARED) {
    solvable = true;
    // A negative best means nothing found yet, so the first cleared walk is taken as it is; later
    // ones only replace it when shorter.
    best = best < 0 ? ps.getCount() : std::min(best, ps.getCount());
  }
}

}  // namespace

TEST(Solver, AgreesWithTryingEverySequence) {
  // The fixed seed gives the same boards on each run, so a round number printed by a failure can
  // be reproduced.
  std::mt19937 rng(12345);
  // Repeated entries act as weights: of the 21 entries, 3 are air and 4 are the plain block 1.
  const std::vector<int> palette{0, 0, 0, 1, 1, 1, 1, 2, STAIRS_BACK_RIGHT, STAIRS_FRONT_LEFT, ARROW_FRONT_RIGHT,
                                 ARROW_BACK_LEFT, JUMP_PAD, SEAT, RED_SWITCH, RED_BLOCK, RED_BLOCK_DOWN,
                                 RED_ARROW_FRONT_LEFT, BLUE_SWITCH, BLUE_BLOCK_DOWN, SNOW};
  const std::vector<int> trayPalette{1, 1, 2, ARROW_FRONT_LEFT, ARROW_FRONT_RIGHT, JUMP_PAD, STAIRS_FRONT_LEFT,
                                     RED_SWITCH, RED_BLOCK};
  int solvableBoards = 0;
  for (int round = 0; round < 1500; ++round) {
    // At least 2 rows keep rng() % (rows - 1) below from dividing by zero, and at least 3 levels
    // make room for the cell cleared above the can. The largest board has 4 x 3 = 12 columns, so
    // brute force walks at most 3! * 12^3 = 10368 sequences for a three-block tray.
    const int rows = 2 + int(rng() % 3), cols = 1 + int(rng() % 3), levels = 3 + int(rng() % 2);
    Board b(levels, rows, cols);
    for (int y = 0; y < levels - 1; ++y)
      for (int x = 0; x < rows; ++x)
        for (int z = 0; z < cols; ++z) {
          // Mostly a floor at level 0, fewer blocks higher up.
          const int id = palette[rng() % palette.size()];
          if (y == 0) b.setId(x, y, z, rng() % 10 < 6 ? 1 : id);
          else if (rng() % 4 == 0) b.setId(x, y, z, id);
        }
    // Cat and can are written after the random fill, so nothing overwrites them, and the palette
    // holds no START that could add a second cat.
    b.setId(0, 1, 0, START);
    b.setId(0, 0, 0, 1);
    // gx runs from 1 to rows - 1, so the can never replaces the cat at x 0.
    const int gx = 1 + int(rng() % (rows - 1)), gz = int(rng() % cols);
    b.setId(gx, 1, gz, GOAL);
    b.setId(gx, 0, gz, 1);
    b.setId(gx, 2, gz, 0);
    std::vector<int> tray;
    const int n = 1 + int(rng() % 3);
    for (int i = 0; i < n; ++i) tray.push_back(trayPalette[rng() % trayPalette.size()]);
    const StageData s = stage(b, tray, {6, 9, 12});

    bool solvable = false;
    int best = -1;
    bruteForce(s, PlayState(s), solvable, best);
    const SolveResult r = solve(s);
    // An incomplete search proves nothing about solvability or the shortest walk, so the
    // comparison stops here.
    ASSERT_TRUE(r.complete);
    ASSERT_EQ(r.solvable, solvable) << "round " << round;
    ASSERT_EQ(r.bestSteps, best) << "round " << round;
    if (solvable) ++solvableBoards;
    // The solver's own answer replays through the same rules.
    for (const auto& sol : r.solutions) {
      std::vector<DropRequest> d;
      for (const auto& p : sol.placements) d.push_back({p.trayIndex, p.cell.x, p.cell.z, p.cell.y});
      const SimResult sim = simulate(s, d);
      ASSERT_TRUE(sim.ok) << sim.error;
      EXPECT_TRUE(sim.cleared());
      EXPECT_EQ(sim.steps, sol.steps);
    }
  }
  EXPECT_GT(solvableBoards, 100);  // the comparison saw both answers often enough
}

TEST(Solver, AgreesWithTryingEverySequenceOnSwitchlessBoards) {
  // Without switches plain drops commute and the solver tries each set in
  // one order only; three-block trays make that ordering matter.
  std::mt19937 rng(777);
  // No switch appears here or in the tray palette, so the red blocks keep their state throughout.
  const std::vector<int> palette{0, 1, 1, 1, 2, STAIRS_BACK_RIGHT, STAIRS_FRONT_LEFT, STAIRS_FRONT_RIGHT,
                                 ARROW_FRONT_RIGHT, ARROW_BACK_LEFT, ARROW_FRONT_LEFT, JUMP_PAD, SEAT, RED_BLOCK,
                                 RED_BLOCK_DOWN, SNOW};
  const std::vector<int> trayPalette{1, 1, 2, ARROW_FRONT_LEFT, ARROW_FRONT_RIGHT, ARROW_BACK_RIGHT, JUMP_PAD,
                                     STAIRS_FRONT_LEFT, STAIRS_BACK_LEFT};
  int solvableBoards = 0;
  for (int round = 0; round < 400; ++round) {
    const int rows = 2 + int(rng() % 2), cols = 2 + int(rng() % 2), levels = 4;
    Board b(levels, rows, cols);
    for (int y = 0; y < levels - 1; ++y)
      for (int x = 0; x < rows; ++x)
        for (int z = 0; z < cols; ++z) {
          const int id = palette[rng() % palette.size()];
          if (y == 0) b.setId(x, y, z, rng() % 10 < 5 ? 1 : id);
          else if (rng() % 4 == 0) b.setId(x, y, z, id);
        }
    b.setId(0, 1, 0, START);
    b.setId(0, 0, 0, 1);
    // The fill reaches level 2 on these four-level boards, so the cells above the cat and the can
    // are emptied again.
    b.setId(0, 2, 0, 0);
    const int gx = 1 + int(rng() % (rows - 1)), gz = int(rng() % cols);
    b.setId(gx, 1, gz, GOAL);
    b.setId(gx, 0, gz, 1);
    b.setId(gx, 2, gz, 0);
    std::vector<int> tray;
    for (int i = 0; i < 3; ++i) tray.push_back(trayPalette[rng() % trayPalette.size()]);
    const StageData s = stage(b, tray, {8, 10, 14});
    bool solvable = false;
    int best = -1;
    bruteForce(s, PlayState(s), solvable, best);
    const SolveResult r = solve(s);
    ASSERT_TRUE(r.complete);
    ASSERT_EQ(r.solvable, solvable) << "round " << round;
    ASSERT_EQ(r.bestSteps, best) << "round " << round;
    if (solvable) ++solvableBoards;
  }
  EXPECT_GT(solvableBoards, 40);
}
