// What the fixed camera shows of a board: a cell is hidden only when cubes
// drawn after it paint over most of its top face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "puzzle/Generator.h"
#include "puzzle/Play.h"
#include "puzzle/Visibility.h"
#include "TestBoards.h"

using namespace puzzle;

namespace {

// A 5 x 5 floor at level 0, five levels high, with the listed columns raised.
struct Column {
  int x, z, height;  // blocks from level 0 up
};
Board floorWith(const std::vector<Column>& columns) {
  Board b(5, 5, 5);
  for (int x = 0; x < 5; ++x)
    for (int z = 0; z < 5; ++z) b.setId(x, 0, z, 1);
  for (const Column& c : columns)
    for (int y = 0; y < c.height; ++y) b.setId(c.x, y, c.z, 2);
  return b;
}

}  // namespace

// The cell looked at is (1, 1, 1), where the cat stands on the floor block
// (1, 0, 1). Heights count blocks from the floor's own level, as the
// generator's walls do (a wall is three blocks: the floor and two above).
TEST(Visibility, CoverOfACellByTheColumnsAroundIt) {
  struct Case {
    const char* what;
    std::vector<Column> columns;
    double cover;
  };
  const Case cases[] = {
      {"open floor", {}, 0},
      {"2-high wall right in front", {{2, 2, 2}}, 0},
      {"3-high wall right in front", {{2, 2, 3}}, 1},
      {"4-high wall two cells in front", {{3, 3, 4}}, 1},
      {"3-high wall two cells in front", {{3, 3, 3}}, -1},  // a sliver at the bottom only
      {"3-high wall at the front left", {{2, 1, 3}}, 0.5},
      {"3-high wall at the front right", {{1, 2, 3}}, 0.5},
      {"3-high walls at both front sides", {{2, 1, 3}, {1, 2, 3}}, 1},
      {"5-high wall behind", {{0, 0, 5}}, 0},
      {"5-high walls at the back sides", {{0, 1, 5}, {1, 0, 5}}, 0},
      {"5-high wall level with it to the left", {{2, 0, 5}}, 0},
  };
  for (const auto& c : cases) {
    const double cover = topFaceCover(floorWith(c.columns), {1, 1, 1});
    if (c.cover < 0) {
      EXPECT_GT(cover, 0) << c.what;
      EXPECT_LT(cover, 0.25) << c.what;
    } else {
      EXPECT_DOUBLE_EQ(cover, c.cover) << c.what;
    }
    EXPECT_EQ(isTopFaceHidden(floorWith(c.columns), {1, 1, 1}), cover > kHiddenCover) << c.what;
  }
  // The cell beside the 3-high wall in front of (1, 1, 1) keeps its face.
  EXPECT_LE(topFaceCover(floorWith({{2, 2, 3}}), {1, 1, 2}), kHiddenCover);
  EXPECT_LE(topFaceCover(floorWith({{2, 2, 3}}), {2, 1, 1}), kHiddenCover);
  // Low or flat things in front are seen through.
  Board b = floorWith({});
  for (int id : {int(GOAL), int(START), int(SEAT), int(RED_BLOCK_DOWN), int(BLUE_BLOCK_DOWN)}) {
    b.setId(2, 1, 2, id);
    b.setId(2, 2, 2, id);
    EXPECT_EQ(topFaceCover(b, {1, 1, 1}), 0) << id;
  }
  EXPECT_EQ(topFaceCover(b, {9, 9, 9}), 0);
}

namespace {

// A corridor along x (the cat's way) with a gap at (1, 0, 0) for the one
// tray block and the can at (2, 1, 0); beside it a column at (wallX, 1)
// whose height decides what shows.
StageData corridor(int wallHeight, int can = GOAL, int groundUnderCan = 1, int wallX = 3) {
  Board b(4, 4, 2);
  for (int x = 0; x < 4; ++x)
    for (int z = 0; z < 2; ++z) b.setId(x, 0, z, 1);
  b.setId(1, 0, 0, EMPTY);
  b.setId(2, 0, 0, groundUnderCan);
  b.setId(0, 1, 0, START);
  b.setId(2, 1, 0, can);
  for (int y = 0; y < wallHeight; ++y) b.setId(wallX, y, 1, 2);
  StageData s = testboards::stage(b, {1}, {2, 4, 6});
  s.hints = {{0, {1, 0, 0}}};
  return s;
}

}  // namespace

TEST(Visibility, FindsTheCellsThePlayerNeeds) {
  EXPECT_TRUE(findHiddenCells(corridor(2)).empty());
  const auto hidden = findHiddenCells(corridor(3));
  ASSERT_EQ(hidden.size(), 1u);
  EXPECT_EQ(hidden[0].what, "can");
  EXPECT_EQ(hidden[0].cell, (Cell{2, 1, 0}));
  EXPECT_EQ(hidden[0].seen, hidden[0].cell);
  EXPECT_DOUBLE_EQ(hidden[0].cover, 1);
  EXPECT_EQ(describe(hidden[0]), "can 2,1,0 is 100% covered by blocks in front of it");
  // Without the can the same cell is still on the walk; an arrow under it
  // is named first.
  StageData s = corridor(3, EMPTY, ARROW_FRONT_LEFT);
  s.board.setId(3, 1, 0, GOAL);
  const auto arrow = findHiddenCells(s);
  ASSERT_FALSE(arrow.empty());
  EXPECT_EQ(arrow[0].what, "arrow");
  EXPECT_EQ(arrow[0].cell, (Cell{2, 0, 0}));
  EXPECT_EQ(arrow[0].seen, (Cell{2, 1, 0}));
  EXPECT_EQ(describe(arrow[0]), "arrow 2,0,0: the cell above it is 100% covered by blocks in front of it");
  // The cell over the dropped block, where the cat crosses the gap.
  const auto drop = findHiddenCells(corridor(3, GOAL, 1, 2));
  ASSERT_FALSE(drop.empty());
  EXPECT_EQ(drop[0].what, "drop target");
  EXPECT_EQ(drop[0].cell, (Cell{1, 0, 0}));
  EXPECT_TRUE(findHiddenCells(corridor(2, GOAL, 1, 2)).empty());
  EXPECT_TRUE(findHiddenCells(StageData{}).empty());
}

// The goal moment as drawn: the can's whole tin and the cat's body, not only
// their tops. The figure stands at (1, 1, 1) on the floor, as above.
TEST(Visibility, CoverOfTheCanAndTheCatAsDrawn) {
  struct Case {
    const char* what;
    std::vector<Column> columns;
    double can, cat;  // shares of the figure painted over
  };
  const Case cases[] = {
      {"open floor", {}, 0.02, 0},  // the floor in front clips the can's rim
      {"a block right in front", {{2, 2, 2}}, 0.46, 0.29},
      {"a block at the front left", {{2, 1, 2}}, 0.38, 0.27},
      {"a column at the front left", {{2, 1, 3}}, 0.51, 0.50},
      {"a 2-high column two cells in front", {{3, 3, 3}}, 0.50, 0.34},
      {"a ledge along two front sides", {{2, 1, 2}, {2, 2, 2}}, 0.59, 0.41},
      {"walled on three front sides", {{2, 1, 2}, {1, 2, 2}, {2, 2, 2}}, 0.73, 0.53},
      {"a 3-high wall right in front", {{2, 2, 3}}, 1, 1},
  };
  for (const auto& c : cases) {
    const Board b = floorWith(c.columns);
    EXPECT_NEAR(figureCover(b, {1, 1, 1}, Figure::Can), c.can, 0.01) << c.what;
    EXPECT_NEAR(figureCover(b, {1, 1, 1}, Figure::Cat), c.cat, 0.01) << c.what;
    // None of the low ones hides the top face: only the figure as drawn can tell.
    if (c.can < 1) {
      EXPECT_LE(topFaceCover(b, {1, 1, 1}), kHiddenCover) << c.what;
    }
  }
  EXPECT_EQ(figureCover(floorWith({}), {9, 9, 9}, Figure::Can), 0);
}

namespace {

// A corridor along x at z = 0 as above, the gap at (1, 0, 0) for the one
// tray block and the can at (2, 1, 0), with the listed blocks at the cat's
// level (y = 1) and above.
StageData goalCorridor(int rows, const std::vector<Cell>& blocks) {
  Board b(4, rows, 2);
  for (int x = 0; x < rows; ++x)
    for (int z = 0; z < 2; ++z) b.setId(x, 0, z, 1);
  b.setId(1, 0, 0, EMPTY);
  b.setId(0, 1, 0, START);
  b.setId(2, 1, 0, GOAL);
  for (const Cell& c : blocks) b.setId(c.x, c.y, c.z, 2);
  StageData s = testboards::stage(b, {1}, {2, 4, 6});
  s.hints = {{0, {1, 0, 0}}};
  return s;
}

}  // namespace

TEST(Visibility, TheGoalMomentShowsAsDrawn) {
  // A ledge along two front sides of the can leaves its lid in view and
  // hides its tin.
  const StageData ledge = goalCorridor(5, {{3, 1, 0}, {3, 1, 1}});
  ASSERT_TRUE(simulate(ledge, hintDrops(ledge)).cleared());
  const auto can = findHiddenCells(ledge);
  ASSERT_EQ(can.size(), 1u);
  EXPECT_EQ(can[0].what, "can");
  EXPECT_EQ(can[0].cell, (Cell{2, 1, 0}));
  EXPECT_NEAR(can[0].cover, 0.59, 0.01);
  EXPECT_EQ(describe(can[0]), "can 2,1,0 is 59% covered by blocks in front of it");
  // Only the ledge's front block: the tin shows over it.
  EXPECT_TRUE(findHiddenCells(goalCorridor(5, {{3, 1, 1}})).empty());
  // The cat's last cell before the can, over the dropped block, with a
  // column at its front right and a block right in front: its head shows
  // (the top face is half covered), its body does not. The drop target
  // looked at that cell's top face first; the goal walk still looks at the
  // cat as drawn, nearest the can first. The column also stands right in
  // front of the start, which is hidden outright.
  const StageData cat = goalCorridor(4, {{1, 1, 1}, {1, 2, 1}, {2, 1, 1}});
  ASSERT_TRUE(simulate(cat, hintDrops(cat)).cleared());
  const auto walk = findHiddenCells(cat);
  ASSERT_EQ(walk.size(), 2u);
  EXPECT_EQ(walk[0].what, "goal walk");
  EXPECT_EQ(walk[0].cell, (Cell{1, 1, 0}));
  EXPECT_NEAR(walk[0].cover, 0.65, 0.01);
  EXPECT_EQ(walk[1].what, "goal walk");
  EXPECT_EQ(walk[1].cell, (Cell{0, 1, 0}));
  EXPECT_DOUBLE_EQ(walk[1].cover, 1);
}

// Tall stairs boards often put a cell of the cat's walk behind a column in
// front: the generator counts such candidates, passes them by and hands
// back only boards that show everything.
TEST(Visibility, GeneratorSkipsBoardsThatHideACell) {
  GenerateOptions o;
  o.rows = 5;
  o.cols = 5;
  o.levels = 7;
  o.tray = 1;
  o.mechanics = {"stairs"};
  o.extras = {"ledge", "jump_pad"};
  o.attempts = 1500;
  int hidden = 0, made = 0;
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    o.seed = seed;
    GenerateStats st;
    const StageData s = generateStage(o, &st);
    hidden += st.hidden;
    if (s.isEmpty()) continue;
    ++made;
    EXPECT_TRUE(findHiddenCells(s).empty()) << "seed " << seed;
  }
  EXPECT_GE(made, 3);
  EXPECT_GT(hidden, 0);
}

// The hole that gets a shade: a 3 x 3 stone floor with a 3 x 3 stone layer
// on it, the middle cell of the layer empty unless a case changes a cell.
TEST(Visibility, OnlyAHoleWalledOnFourSidesByWholeCubesIsOneDeep) {
  struct Case {
    const char* what;
    Cell changed;
    int id;
    bool hole;
  };
  const Case cases[] = {
      {"the hole walled on four sides", {1, 1, 1}, EMPTY, true},
      {"filled by a block", {1, 1, 1}, 2, false},
      {"open at one side", {2, 1, 1}, EMPTY, false},
      {"no floor under it", {1, 0, 1}, EMPTY, false},
      {"a jump pad for a wall", {1, 1, 0}, JUMP_PAD, false},
      {"a raised red block for a wall", {0, 1, 1}, RED_BLOCK, false},
      {"a moving blue block for a wall", {1, 1, 2}, BLUE_BLOCK_MOVING, false},
  };
  for (const Case& c : cases) {
    Board b(3, 3, 3);
    for (int x = 0; x < 3; ++x)
      for (int z = 0; z < 3; ++z) {
        b.setId(x, 0, z, 2);
        b.setId(x, 1, z, 2);
      }
    b.setId(1, 1, 1, EMPTY);
    b.setId(c.changed.x, c.changed.y, c.changed.z, c.id);
    EXPECT_EQ(isOneDeepHole(b, 1, 1, 1), c.hole) << c.what;
  }
  Board b(3, 3, 3);
  EXPECT_FALSE(isOneDeepHole(b, -1, 1, 1)) << "outside the box";
  EXPECT_FALSE(isOneDeepHole(b, 1, 3, 1)) << "above the box";
}
