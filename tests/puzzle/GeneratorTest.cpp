// The generator keeps only stages the solver proves, about the mechanics asked for.
#include <gtest/gtest.h>

#include "puzzle/Generator.h"
#include "puzzle/Solver.h"
#include "puzzle/Strategy.h"

using namespace puzzle;

TEST(Generator, StagesAreProvenAndUseTheirMechanic) {
  struct Case {
    const char* mechanic;
    bool (*met)(const WalkStep&);
  };
  const Case cases[] = {
      {"arrow", [](const WalkStep& w) { return w.arrowTurned; }},
      {"jump_pad", [](const WalkStep& w) { return w.up; }},
      {"red_switch", [](const WalkStep& w) { return w.pressedRed; }},
      {"snow", [](const WalkStep& w) { return w.snow; }},
      {"ledge", [](const WalkStep& w) { return w.motion == eMotion::JUMP && w.to.y < w.from.y; }},
  };
  for (const auto& c : cases) {
    GenerateOptions o;
    o.seed = 4;
    o.tray = 2;
    o.mechanics = {c.mechanic};
    const StageData s = generateStage(o);
    ASSERT_FALSE(s.isEmpty()) << c.mechanic;
    EXPECT_EQ(s.haveBlock.size(), 2u);
    const SolveResult r = solve(s);
    ASSERT_TRUE(r.solvable) << c.mechanic;
    EXPECT_EQ(r.bestSteps, s.starRank[0]) << c.mechanic;
    EXPECT_LT(s.starRank[0], s.starRank[1]);
    EXPECT_LT(s.starRank[1], s.starRank[2]);
    // Every tray block is needed.
    for (size_t i = 0; i < s.haveBlock.size(); ++i) {
      StageData less = s;
      less.haveBlock.erase(less.haveBlock.begin() + long(i));
      EXPECT_FALSE(solve(less).solvable) << c.mechanic << " block " << i;
    }
    // The hint, dropped in tray order, clears with three stars and meets the mechanic.
    const SimResult h = simulate(s, hintDrops(s), true);
    ASSERT_TRUE(h.ok) << h.error;
    EXPECT_TRUE(h.cleared());
    EXPECT_EQ(h.stars, 3);
    bool met = false;
    for (const auto& st : h.trace) met = met || c.met(st.walk);
    // A switch may also be pressed by a hint block landing on it.
    for (const auto& p : h.placements)
      met = met || (std::string(c.mechanic) == "red_switch" && s.board.getId(p.cell.x, p.cell.y - 1, p.cell.z) == RED_SWITCH);
    EXPECT_TRUE(met) << c.mechanic;
    // The same seed makes the same stage.
    EXPECT_EQ(writeStage(generateStage(o)), writeStage(s));
  }
}

namespace {

// The gap fixture: the cat walks along x and falls into the hole at x = 1.
StageData gapStage() {
  StageData s;
  s.board = Board(2, 4, 1);
  for (int x : {0, 2, 3}) s.board.setId(x, 0, 0, 1);
  s.board.setId(0, 1, 0, START);
  s.board.setId(3, 1, 0, GOAL);
  s.haveBlock = {1};
  s.hints = {{0, {1, 0, 0}}};
  s.starRank = {3, 4, 5};
  return s;
}

// The same box turned a quarter: rows become columns, and the arrows turn along.
StageData transposed(const StageData& s) {
  StageData t = s;
  const Board& b = s.board;
  t.board = Board(b.getLevels(), b.getCols(), b.getRows());
  for (int y = 0; y < b.getLevels(); ++y)
    for (int x = 0; x < b.getRows(); ++x)
      for (int z = 0; z < b.getCols(); ++z) {
        int id = b.getId(x, y, z);
        if (id == ARROW_FRONT_LEFT) id = ARROW_FRONT_RIGHT;
        else if (id == ARROW_FRONT_RIGHT) id = ARROW_FRONT_LEFT;
        t.board.setId(z, y, x, id);
      }
  return t;
}

}  // namespace

TEST(Generator, TrivialPlacementPlugsTheFirstHole) {
  EXPECT_TRUE(solvedByTrivialPlacement(gapStage()));
  // The block has to go elsewhere: the cat must be turned by a wall first.
  StageData s;
  s.board = Board(3, 3, 3);
  for (int x = 0; x < 3; ++x)
    for (int z = 0; z < 3; ++z) s.board.setId(x, 0, z, 1);
  s.board.setId(0, 0, 0, ARROW_FRONT_RIGHT);
  s.board.setId(0, 1, 0, START);
  s.board.setId(0, 1, 2, GOAL);
  s.board.setId(0, 0, 1, EMPTY);
  s.haveBlock = {1};
  s.starRank = {10, 12, 15};
  // The cat turns FRONT_RIGHT and falls at (0, 1): plugging it clears.
  EXPECT_TRUE(solvedByTrivialPlacement(s));
  // Without the arrow it paces along x, turned by the box edges, and never
  // meets the hole: the naive play has nothing to plug.
  s.board.setId(0, 0, 0, 1);
  EXPECT_FALSE(solvedByTrivialPlacement(s));
}

TEST(Generator, SymmetryKeyMatchesMirrorsAndPlainColoursOnly) {
  StageData s = gapStage();
  s.board.setId(2, 0, 0, ARROW_FRONT_LEFT);
  const std::string key = symmetryKey(s);
  EXPECT_EQ(symmetryKey(transposed(s)), key);
  StageData recoloured = s;
  recoloured.board.setId(3, 0, 0, 4);
  EXPECT_EQ(symmetryKey(recoloured), key);
  StageData other = s;
  other.board.setId(2, 0, 0, ARROW_BACK_LEFT);  // turns the other way: a different puzzle
  EXPECT_NE(symmetryKey(other), key);
  StageData moreTray = s;
  moreTray.haveBlock.push_back(1);
  EXPECT_NE(symmetryKey(moreTray), key);
}

TEST(Generator, DifficultyGrowsWithTheSearch) {
  GenerateOptions small;
  small.seed = 7;
  small.tray = 1;
  GenerateOptions big = small;
  big.tray = 3;
  big.rows = big.cols = 6;
  const StageData a = generateStage(small), b = generateStage(big);
  ASSERT_FALSE(a.isEmpty());
  ASSERT_FALSE(b.isEmpty());
  const Difficulty da = measureDifficulty(a), db = measureDifficulty(b);
  EXPECT_EQ(da.tray, 1);
  EXPECT_EQ(db.tray, 3);
  EXPECT_GT(db.nodes, da.nodes);
  EXPECT_GT(db.score, da.score);
  EXPECT_EQ(da.steps, a.starRank[0]);
}

// Seats are threats, never ornaments: every seat of a seat stage is one some
// placement of the tray makes the cat sit on, and the hint's walk is kept
// off one by what the tray builds.
TEST(Generator, SeatsAreThreatsTheTrayKeepsTheCatFrom) {
  GenerateOptions o;
  o.rows = 6;
  o.cols = 6;
  o.levels = 4;
  o.tray = 1;
  o.minSteps = 2;
  o.mechanics = {"seat"};
  o.insight = true;
  o.attempts = 1500;
  int made = 0;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    o.seed = seed;
    const StageData s = generateStage(o);
    if (s.isEmpty()) continue;
    ++made;
    const SeatUse u = seatUse(s);
    EXPECT_GT(u.seats, 0) << seed;
    EXPECT_EQ(u.usable, u.seats) << seed;
    EXPECT_TRUE(mechanicsMet(s).count("seat")) << seed;
    const SimResult h = simulate(s, hintDrops(s));
    EXPECT_TRUE(h.cleared()) << seed;
  }
  EXPECT_GE(made, 3);
}
