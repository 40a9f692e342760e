// The walking cat, one tiny board per rule.
#include <gtest/gtest.h>

#include "TestBoards.h"

using namespace puzzle;
using testboards::lineX;
using testboards::stage;
using M = eMotion;

namespace {

// The trace has one entry for each call of step(), turns on the spot included, so it can be longer
// than the count in end.
struct WalkRun {
  std::vector<StepResult> trace;
  PlayState end;
};

// Plays a stage with no drops. The cap on calls ends the loop even if a broken rule lets the cat
// walk for ever; end is then a play that is not over, so checks on its phase or failure catch it.
WalkRun walkToEnd(const StageData& s) {
  WalkRun r;
  PlayState ps(s);
  ps.start();
  for (int i = 0; i < 100000 && !ps.isOver(); ++i) r.trace.push_back(ps.step());
  r.end = ps;
  return r;
}

std::vector<M> motions(const WalkRun& r) {
  std::vector<M> m;
  for (const auto& s : r.trace) m.push_back(s.walk.motion);
  return m;
}

// Indices run y, x, z. Unlike lineX this allows a second cell along z, which an arrow to
// FRONT_RIGHT needs.
Board grid(std::vector<std::vector<std::vector<int>>> g) { return Board::fromGrid(g); }

// A turn back appears in motions but adds nothing to steps. Standing on the can or a seat is
// noticed by one more call, whose motion is NONE.
struct WalkCase {
  const char* name;
  Board board;
  std::vector<int> starRank;
  ePhase phase;
  eFailure failure;
  int steps;
  std::vector<M> motions;
};

}  // namespace

// The step limit is tested as a step is taken, the can only on the next call. With limits {1, 1,
// 2} the third step enters the can's cell, makes the count 3 and fails with STEPS; with {1, 2, 3}
// that step is allowed and the fourth call clears. In the boards 7 is the start and 6 the can.
TEST(Walk, EveryCaseOfTheCat) {
  const std::vector<int> roomy{50, 60, 99};
  const std::vector<WalkCase> cases = {
      {"flat ground to the can", lineX({{1, 1, 1, 1}, {7, 0, 0, 6}}), roomy, ePhase::CLEARED, eFailure::NONE, 3,
       {M::WALK, M::WALK, M::WALK, M::NONE}},
      {"a wall turns the cat back", lineX({{1, 1, 1}, {6, 7, 1}}), roomy, ePhase::CLEARED, eFailure::NONE, 1,
       {M::TURN_BACK, M::WALK, M::NONE}},
      {"the board's edge turns the cat back like a wall", lineX({{1, 1}, {6, 7}}), roomy, ePhase::CLEARED,
       eFailure::NONE, 1, {M::TURN_BACK, M::WALK, M::NONE}},
      {"boxed in: the second turn at the same cell fails", lineX({{1, 1, 1}, {1, 7, 1}}), roomy, ePhase::FAILED,
       eFailure::STUCK, 0, {M::TURN_BACK, M::TURN_BACK}},
      {"down a ledge is a jump", lineX({{1, 1, 1}, {1, 0, 6}, {7, 0, 0}}), roomy, ePhase::CLEARED, eFailure::NONE, 2,
       {M::JUMP, M::WALK, M::NONE}},
      {"over a ledge with nothing below: lands at level 0, then falls out", lineX({{1, 0, 1}, {7, 0, 6}}), roomy,
       ePhase::FAILED, eFailure::FALL, 1, {M::JUMP, M::TURN_BACK}},
      {"stairs entered in their direction are climbed as a walk", lineX({{1, 1, 1}, {7, STAIRS_FRONT_LEFT, 1}, {0, 0, 6}}),
       roomy, ePhase::CLEARED, eFailure::NONE, 2, {M::CLIMB, M::WALK, M::NONE}},
      {"stairs 12 climbed moving BACK_RIGHT", lineX({{1, 1, ARROW_BACK_RIGHT}, {1, STAIRS_BACK_RIGHT, 7}, {6, 0, 0}}),
       roomy, ePhase::CLEARED, eFailure::NONE, 2, {M::CLIMB, M::WALK, M::NONE}},
      {"stairs from another side turn the cat back", lineX({{1, 1, 1}, {6, 7, STAIRS_BACK_RIGHT}}), roomy,
       ePhase::CLEARED, eFailure::NONE, 1, {M::TURN_BACK, M::WALK, M::NONE}},
      {"off stairs 12 moving FRONT_LEFT is a smooth descent", lineX({{1, 1, 1}, {STAIRS_BACK_RIGHT, 0, 6}, {7, 0, 0}}),
       roomy, ePhase::CLEARED, eFailure::NONE, 2, {M::DESCEND, M::WALK, M::NONE}},
      {"off stairs down a ledge another way is a jump", lineX({{1, 1, 1}, {STAIRS_BACK_LEFT, 0, 6}, {7, 0, 0}}), roomy,
       ePhase::CLEARED, eFailure::NONE, 2, {M::JUMP, M::WALK, M::NONE}},
      {"an arrow under the cat sets its direction", grid({{{ARROW_FRONT_RIGHT, 1}}, {{7, 6}}}), roomy, ePhase::CLEARED,
       eFailure::NONE, 1, {M::WALK, M::NONE}},
      {"an arrow into the edge turns the cat back, and again: stuck", lineX({{ARROW_BACK_RIGHT, 1}, {7, 6}}), roomy,
       ePhase::FAILED, eFailure::STUCK, 0, {M::TURN_BACK, M::TURN_BACK}},
      {"a jump pad aims one level up", lineX({{1, 1, 1}, {JUMP_PAD, 1, 1}, {7, 1, 1}, {0, 0, 6}}), roomy,
       ePhase::CLEARED, eFailure::NONE, 2, {M::JUMP, M::WALK, M::NONE}},
      {"a jump pad on flat ground hops to the same level", lineX({{1, 1, 1}, {JUMP_PAD, 1, 1}, {7, 0, 6}, {0, 0, 0}}),
       roomy, ePhase::CLEARED, eFailure::NONE, 2, {M::JUMP, M::WALK, M::NONE}},
      {"a wall one level up turns the cat back from a jump pad",
       lineX({{1, 1, 1}, {JUMP_PAD, 1, 1}, {7, 1, 1}, {0, 1, 6}}), roomy, ePhase::FAILED, eFailure::STUCK, 0,
       {M::TURN_BACK, M::TURN_BACK}},
      {"a seat: the cat sits down and the stage fails", lineX({{1, 1, 1}, {7, SEAT, 6}}), roomy, ePhase::FAILED,
       eFailure::SEAT, 1, {M::WALK, M::NONE}},
      {"the step after the limit fails", lineX({{1, 1, 1, 1}, {7, 0, 0, 6}}), {1, 1, 2}, ePhase::FAILED,
       eFailure::STEPS, 3, {M::WALK, M::WALK, M::WALK}},
      {"the last allowed step still clears", lineX({{1, 1, 1, 1}, {7, 0, 0, 6}}), {1, 2, 3}, ePhase::CLEARED,
       eFailure::NONE, 3, {M::WALK, M::WALK, M::WALK, M::NONE}},
      {"a lowered red block is passable", lineX({{1, 1, 1}, {7, RED_BLOCK_DOWN, 6}}), roomy, ePhase::CLEARED,
       eFailure::NONE, 2, {M::WALK, M::WALK, M::NONE}},
      {"a raised red block is a wall", lineX({{1, 1, 1}, {7, RED_BLOCK, 6}}), roomy, ePhase::FAILED, eFailure::STUCK, 0,
       {M::TURN_BACK, M::TURN_BACK}},
  };
  // An empty board stops the whole test, while a failed EXPECT lets the remaining cases run and
  // names the one that broke.
  for (const auto& c : cases) {
    ASSERT_FALSE(c.board.isEmpty()) << c.name;
    const WalkRun r = walkToEnd(stage(c.board, {}, c.starRank));
    EXPECT_EQ(r.end.getPhase(), c.phase) << c.name;
    EXPECT_EQ(r.end.getFailure(), c.failure) << c.name;
    EXPECT_EQ(r.end.getCount(), c.steps) << c.name;
    EXPECT_EQ(motions(r), c.motions) << c.name;
  }
}

TEST(Walk, TurnBackDetails) {
  // FRONT_LEFT into a wall: turns to BACK_RIGHT in place, no step counted.
  const WalkRun r = walkToEnd(stage(lineX({{1, 1, 1}, {6, 7, 1}})));
  const WalkStep& w = r.trace[0].walk;
  EXPECT_EQ(w.directionBefore, FRONT_LEFT);
  EXPECT_EQ(w.directionAfter, BACK_RIGHT);
  EXPECT_EQ(w.to, w.from);
  EXPECT_FALSE(w.counted);
  EXPECT_EQ(r.trace[0].count, 0);
  EXPECT_EQ(r.trace[1].walk.to, (Vec3f{0, 1, 0}));
}

TEST(Walk, FirstTurnBackAtTheOriginIsNotStuck) {
  // The cat starts at (0, 0, 0); before its first step there is no previous
  // step to compare with, so only the second turn fails.
  const WalkRun r = walkToEnd(stage(lineX({{7, 1}})));
  // The size must be settled first, because reading trace[1] of a shorter vector is undefined.
  ASSERT_EQ(r.trace.size(), 2u);
  EXPECT_FALSE(r.trace[0].walk.stuck);
  EXPECT_EQ(r.trace[0].phase, ePhase::WALKING);
  EXPECT_TRUE(r.trace[1].walk.stuck);
}

// The can lies straight ahead, so a cat that missed the arrow would simply walk to it. The arrow
// aims it at x = -1, outside the board, where the id is -1, and the turn back restores the
// starting direction. Only arrowTurned shows that the arrow was taken at all.
TEST(Walk, ArrowIsTakenBeforeTheBlockedTest) {
  const WalkRun r = walkToEnd(stage(lineX({{ARROW_BACK_RIGHT, 1}, {7, 6}})));
  const WalkStep& w = r.trace[0].walk;
  EXPECT_TRUE(w.arrowTurned);
  EXPECT_EQ(w.targetId, -1);
  EXPECT_EQ(w.directionAfter, FRONT_LEFT);  // turned back from the arrow's BACK_RIGHT
}

// The pad is at y = 1 and the cat at y = 2, so the cell tested is (1, 3, 0). A block there turns
// the cat back; when it is empty the cat lands on it, although the block at (1, 2, 0) would stop
// an ordinary step.
TEST(Walk, JumpPadLooksOneLevelUp) {
  const WalkRun r = walkToEnd(stage(lineX({{1, 1, 1}, {JUMP_PAD, 1, 1}, {7, 1, 1}, {0, 1, 6}})));
  EXPECT_TRUE(r.trace[0].walk.up);
  EXPECT_EQ(r.trace[0].walk.targetId, 1);
  const WalkRun ok = walkToEnd(stage(lineX({{1, 1, 1}, {JUMP_PAD, 1, 1}, {7, 1, 1}, {0, 0, 6}})));
  EXPECT_EQ(ok.trace[0].walk.to, (Vec3f{1, 3, 0}));
  EXPECT_TRUE(ok.trace[0].walk.jump);
}

TEST(Walk, FallStillFinishesTheStep) {
  // Falling out ends the stage, but the step is still taken (the gauge moves).
  const WalkRun r = walkToEnd(stage(lineX({{1, 0, 0}, {7, 0, 6}})));
  // The first step drops the cat from y = 1 to y = 0 at x = 1, where nothing is below; the second
  // moves on and falls, which makes the count 2.
  ASSERT_EQ(r.trace.size(), 2u);
  EXPECT_TRUE(r.trace[1].walk.fell);
  EXPECT_TRUE(r.trace[1].walk.counted);
  EXPECT_EQ(r.end.getCount(), 2);
  EXPECT_EQ(r.end.getFailure(), eFailure::FALL);
}

TEST(Walk, EndlessWalkEnds) {
  // Two arrows send the cat back and forth for ever.
  const Board b = lineX({{ARROW_FRONT_LEFT, 1, ARROW_BACK_RIGHT}, {7, 0, 0}});
  // The 41st step is the first past the limit of 40.
  const WalkRun limited = walkToEnd(stage(b, {}, {1, 2, 40}));
  EXPECT_EQ(limited.end.getFailure(), eFailure::STEPS);
  EXPECT_EQ(limited.end.getCount(), 41);
  // No count can pass INT_MAX, so only loop detection can end this walk, and it must do so well
  // before the cap in walkToEnd.
  const WalkRun unlimited = walkToEnd(stage(b, {}, {1, 2, INT_MAX}));
  EXPECT_EQ(unlimited.end.getPhase(), ePhase::FAILED);
  EXPECT_EQ(unlimited.end.getFailure(), eFailure::LOOP);
  EXPECT_LT(unlimited.trace.size(), 5000u);
}

// The clear takes three steps each time and only the limits move: 3 is within the first limit,
// then the second, then the third.
TEST(Walk, StarsOfAClear) {
  const Board b = lineX({{1, 1, 1, 1}, {7, 0, 0, 6}});
  EXPECT_EQ(walkToEnd(stage(b, {}, {3, 4, 5})).end.getStars(), 3);
  EXPECT_EQ(walkToEnd(stage(b, {}, {2, 3, 5})).end.getStars(), 2);
  EXPECT_EQ(walkToEnd(stage(b, {}, {1, 2, 5})).end.getStars(), 1);
}

TEST(Walk, FunctionsThatAreNotSetAreSkipped) {
  // A cat without a board walks straight on.
  Walker w;
  w.pos = {2, 1, 2};
  FunctionEnv none;
  WalkStep s = walk(w, none);
  EXPECT_EQ(s.motion, M::WALK);
  EXPECT_EQ(s.to, (Vec3f{3, 1, 2}));
  EXPECT_TRUE(s.counted);

  // Without an end function the can and the seat are just cells.
  const Board b = lineX({{1, 1, 1}, {6, 0, 0}});
  FunctionEnv env;
  // Both functions hold b by reference, so the board has to outlive env.
  env.blockIdFunc = [&](int x, int y, int z) { return b.getId(x, y, z); };
  env.posYFunc = [&](float x, float y, float z) { return getLandingHeight(b, x, y, z); };
  Walker cat;
  cat.pos = {0, 1, 0};
  s = walk(cat, env);
  EXPECT_FALSE(s.reachedGoal);
  EXPECT_EQ(s.to, (Vec3f{1, 1, 0}));
  env.endSet = true;
  // The can is tested in the cell the cat stands in, not the one it steps to, so the cat goes back
  // to (0, 1, 0) before the second try.
  cat.pos = {0, 1, 0};
  EXPECT_TRUE(walk(cat, env).reachedGoal);
  EXPECT_EQ(cat.state, CAT_CLEAR);
}

TEST(Walk, JumpCurve) {
  const Vec3f a{0, 1, 0}, b{1, 1, 0};
  EXPECT_EQ(interpolateStep(a, b, false, 0.5f), (Vec3f{0.5f, 1, 0}));
  const Vec3f mid = interpolateStep(a, b, true, 0.5f);
  EXPECT_FLOAT_EQ(mid.x, 0.5f);
  EXPECT_FLOAT_EQ(mid.y, 2.125f);
  EXPECT_EQ(interpolateStep(a, b, true, 1.0f), b);
}

TEST(Walk, LoopGuardForCatsWalkingOnFunctions) {
  // The guard stays quiet for a long walk, then spots the first repeat.
  WalkLoopGuard guard;
  Walker w;
  const Board b(1, 1, 1);
  int calls = 0;
  while (!guard.repeats(b, w) && calls < 5000) ++calls;
  // Board and cat never change here, yet the first kQuietSteps + 1 calls report nothing and the
  // next one does. The bound of 5000 keeps a guard that never reports from hanging the test.
  EXPECT_EQ(calls, WalkLoopGuard::kQuietSteps + 1);
  guard.reset();
  // Each round gives the cat a new x, so any repeat reported after the reset would be a false
  // alarm.
  for (int i = 0; i < 3000; ++i) {
    w.pos.x = float(i);  // never the same cat twice
    ASSERT_FALSE(guard.repeats(b, w)) << i;
  }
}
