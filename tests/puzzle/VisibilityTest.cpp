// What the fixed camera shows of a board: a cell is hidden only when cubes
// drawn after it paint over most of its top face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "puzzle/Generator.h"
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
