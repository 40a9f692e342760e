// The strategy ladder and what the blocks of a solution do, on corridors
// small enough to follow by hand. The cat starts walking along x (FRONT_LEFT).
#include <gtest/gtest.h>

#include "TestBoards.h"
#include "puzzle/Strategy.h"

using namespace puzzle;
using testboards::lineX;
using testboards::stage;

namespace {

// A hole right in front of the cat: the plug fills it.
StageData gap(int trayId = 1) {
  StageData s = stage(lineX({{1, 0, 1, 1}, {START, 0, 0, GOAL}}), {trayId});
  s.hints = {{0, {1, 0, 0}}};
  return s;
}

// A harmless ledge down comes first and takes the plug's block; the hole
// after it is what needs the block.
StageData ledgeThenHole() {
  StageData s = stage(lineX({{1, 1, 1, 0, 1, 1}, {1, 0, 0, 0, 0, GOAL}, {START, 0, 0, 0, 0, 0}}), {1});
  s.hints = {{0, {3, 0, 0}}};
  return s;
}

// The same with a hole two deep: its first block gets the cat no further,
// so only a player who takes drops back and tries again finds the way.
StageData ledgeThenDeepHole() {
  StageData s = stage(lineX({{1, 1, 1, 0, 1, 1},
                             {1, 1, 1, 0, 1, 1},
                             {1, 0, 0, 0, 0, GOAL},
                             {START, 0, 0, 0, 0, 0}}),
                      {1, 1});
  s.hints = {{0, {3, 0, 0}}, {1, {3, 1, 0}}};
  return s;
}

// The can lies behind the cat and a seat ahead: only a wall turns it round.
// The block could also go past the seat, so the seat is a real threat.
StageData wallBeforeSeat() {
  StageData s = stage(lineX({{1, 1, 1, 1, 1}, {GOAL, START, 0, SEAT, 0}}), {1});
  s.hints = {{0, {2, 1, 0}}};
  return s;
}

}  // namespace

TEST(Strategy, LadderGivesTheLowestRungThatClears) {
  struct Case {
    const char* name;
    StageData stage;
    int rung;
  };
  const Case cases[] = {
      {"gap", gap(), RUNG_PLUG},
      {"ledge then hole", ledgeThenHole(), RUNG_REACTIVE},
      {"ledge then deep hole", ledgeThenDeepHole(), RUNG_BACKTRACK},
      {"wall before seat", wallBeforeSeat(), RUNG_INSIGHT},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(solve(c.stage).solvable) << c.name;
    const LadderResult r = climbLadder(c.stage);
    EXPECT_EQ(r.rung, c.rung) << c.name << ": " << rungName(r.rung);
    EXPECT_TRUE(r.complete) << c.name;
    EXPECT_GT(r.totalNodes(), 0) << c.name;
  }
  // The plug fills the first way down, whatever it is.
  EXPECT_TRUE(solvedByPlug(gap()));
  EXPECT_FALSE(solvedByPlug(ledgeThenHole()));
  // A search cut short never claims a rung it did not prove.
  LadderOptions tiny;
  tiny.maxNodes = 1;
  EXPECT_EQ(climbLadder(ledgeThenDeepHole(), tiny).rung, RUNG_INSIGHT);
  EXPECT_FALSE(climbLadder(ledgeThenDeepHole(), tiny).complete);
}

TEST(Strategy, TraceKnowsWhatTheCatStandsOnAndBumpsInto) {
  StageData s = wallBeforeSeat();
  Board b = s.board;
  b.setId(2, 1, 0, 1);
  const WalkTrace t = traceWalk(b, s.getStartCell(), s.starRank);
  EXPECT_TRUE(t.outcome.cleared);
  EXPECT_TRUE(bumpsInto(t, {2, 1, 0}));
  EXPECT_TRUE(standsOn(t, {1, 0, 0}));
  EXPECT_FALSE(standsOn(t, {2, 0, 0}));
  EXPECT_EQ(routeColumns(b, t), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}}));
  // Without the wall the walk ends on the seat, and that end is its trouble.
  const WalkTrace open = traceWalk(s.board, s.getStartCell(), s.starRank);
  EXPECT_EQ(open.outcome.failure, eFailure::SEAT);
  ASSERT_GE(open.firstTrouble, 0);
  EXPECT_EQ(cellOf(open.steps[size_t(open.firstTrouble)].to), (Cell{3, 1, 0}));
}

TEST(Strategy, BlockRolesTellWallsFloorsSupportsAndDummies) {
  {
    const BlockRoles r = blockRoles(wallBeforeSeat(), hintPlacements(wallBeforeSeat()));
    EXPECT_EQ(r.walls, 1);
    EXPECT_EQ(r.floors, 0);
    EXPECT_EQ(r.insights(), (std::set<std::string>{"wall"}));
  }
  {
    const StageData s = ledgeThenDeepHole();
    const BlockRoles r = blockRoles(s, hintPlacements(s));
    EXPECT_EQ(r.floors, 1);
    EXPECT_EQ(r.supports, 1);
  }
  // An arrow that points the way the cat already walks, and a jump pad over
  // flat ground, play as plain blocks.
  struct Dummy {
    int id;
    int arrows, pads;
  };
  for (const Dummy d : {Dummy{ARROW_FRONT_LEFT, 1, 0}, Dummy{ARROW_BACK_RIGHT, 0, 0}, Dummy{JUMP_PAD, 0, 1}}) {
    const StageData s = gap(d.id);
    const BlockRoles r = blockRoles(s, {{0, d.id, {1, 0, 0}}});
    EXPECT_EQ(r.dummyArrows, d.arrows) << d.id;
    EXPECT_EQ(r.dummyPads, d.pads) << d.id;
  }
}

TEST(Strategy, SeatsCountOnlyWhenSomePlacementMakesTheCatSit) {
  EXPECT_EQ(seatUse(wallBeforeSeat()).seats, 1);
  EXPECT_EQ(seatUse(wallBeforeSeat()).usable, 1);
  // A seat past the can: every walk that gets there has cleared first.
  const StageData past = stage(lineX({{1, 1, 1, 1}, {START, GOAL, 0, SEAT}, {0, 0, 0, 0}}), {1});
  EXPECT_EQ(seatUse(past).seats, 1);
  EXPECT_EQ(seatUse(past).usable, 0);
  // A seat the only legal drop walls off: the tray must be emptied first.
  const StageData walled = stage(lineX({{1, 1, 1, 1}, {GOAL, START, 0, SEAT}}), {1});
  EXPECT_EQ(seatUse(walled).usable, 0);
}

TEST(Strategy, GimmickCellsOffTheWalkCountAsUntouched) {
  StageData s = stage(lineX({{1, 0, 1, 1, 1}, {START, 0, 0, GOAL, 0}}), {1});
  s.hints = {{0, {1, 0, 0}}};
  s.board.setId(4, 0, 0, ARROW_BACK_RIGHT);  // past the can
  s.board.setId(2, 0, 0, JUMP_PAD);           // under the walk... and lifts into nothing
  const GimmickUse g = gimmickUse(s);
  EXPECT_EQ(g.cells, 2);
  EXPECT_EQ(g.untouched, 1);
  EXPECT_DOUBLE_EQ(g.untouchedShare(), 0.5);
  EXPECT_FALSE(isGimmickId(SNOW));
  EXPECT_TRUE(isGimmickId(RED_BLOCK_DOWN));
}

TEST(Strategy, StarLimitsComeFromTheTwoShortestClears) {
  struct Case {
    std::vector<int> lengths;
    std::vector<int> limits;
  };
  const Case cases[] = {
      {{}, {}},
      {{8}, {8, 10, 13}},
      {{8, 11}, {8, 11, 14}},
      {{20, 24, 30}, {20, 24, 29}},
  };
  for (const auto& c : cases) EXPECT_EQ(starLimitsFor(c.lengths), c.limits);
  // Two clears of different lengths earn different stars under such limits.
  StageData s = stage(lineX({{1, 1, 1, 0, 1}, {GOAL, START, 0, 0, 0}}), {1});
  s.starRank = starLimitsFor({1, 7});
  const StarSpread sp = starSpread(s);
  EXPECT_EQ(sp.lengths, (std::vector<int>{1, 7}));
  EXPECT_EQ(sp.distinctStars, 2);
}

TEST(Strategy, HeightSimilarityLooksThroughTurnsAndMirrors) {
  Board a(3, 3, 4);
  for (int x = 0; x < 3; ++x)
    for (int z = 0; z < 4; ++z) a.setId(x, 0, z, 1);
  a.setId(0, 1, 0, 1);
  a.setId(2, 1, 3, START);  // the cat and the can are not ground
  // The same heights turned a quarter (rows become columns) and mirrored.
  Board b(3, 4, 3);
  for (int x = 0; x < 4; ++x)
    for (int z = 0; z < 3; ++z) b.setId(x, 0, z, 1);
  b.setId(3, 1, 2, 1);
  EXPECT_DOUBLE_EQ(heightSimilarity(a, b), 1.0);
  Board c = a;
  c.setId(1, 1, 1, 1);
  EXPECT_NEAR(heightSimilarity(a, c), 11.0 / 12.0, 1e-9);
  EXPECT_DOUBLE_EQ(heightSimilarity(a, Board(3, 5, 5)), 0.0);
}
