// Projection, drawing order, image cells and the drop rule of a column.
#include <gtest/gtest.h>

#include <climits>

#include "TestBoards.h"
#include "puzzle/Board.h"

using namespace puzzle;

TEST(Projection, CellPositions) {
  struct Case { int x, y, z; float sx, sy; };
  const Case cases[] = {{0, 0, 0, 0, 0}, {1, 0, 0, -54, -27}, {0, 0, 1, 54, -27}, {0, 1, 0, 0, 57.375f},
                        {2, 3, 1, -54, 91.125f}};
  for (const auto& c : cases) {
    EXPECT_EQ(getStagePosition(c.x, c.y, c.z), (Point2{c.sx, c.sy})) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(getStagePosition(float(c.x), float(c.y), float(c.z)), (Point2{c.sx, c.sy}));
  }
  // Between cells the float form interpolates.
  EXPECT_EQ(getStagePosition(0.5f, 0.0f, 0.0f), (Point2{-27, -13.5f}));
}

TEST(Projection, DrawingOrderDependsOnPhase) {
  EXPECT_EQ(getStageZorder(2, 3, 1, true), 30);
  EXPECT_EQ(getStageZorder(2, 3, 1, false), 9);
  EXPECT_EQ(getStageZorder(0.5f, 1.0f, 0.0f, true), 5);
  EXPECT_EQ(getStageZorder(0.5f, 1.0f, 0.0f, false), 4);
}

TEST(Projection, ImageCells) {
  EXPECT_EQ(getBlockRect(0), (Rect{0, 0, 36, 36}));
  EXPECT_EQ(getBlockRect(26), (Rect{72, 108, 36, 36}));
  EXPECT_EQ(getBlockRect(55), (Rect{252, 216, 36, 36}));
  // An id the sheet has no cell for (a wild number from elsewhere) gets the
  // empty cell, not a rectangle computed past the range of int.
  for (int id : {56, 99999, INT_MAX, -5, INT_MIN}) EXPECT_EQ(getBlockRect(id), (Rect{0, 0, 36, 36})) << id;
  EXPECT_EQ(getCursorRect(0, true), (Rect{288, 2, 32, 158}));
  EXPECT_EQ(getCursorRect(6, false), (Rect{72, 162, 32, 158}));
  // The sheet has levels 0 to 8 only: taller boards show the top one, not a
  // cut outside the image.
  EXPECT_EQ(getCursorRect(11, false), getCursorRect(8, false));
  EXPECT_EQ(getCursorRect(-2, true), getCursorRect(0, true));
}

TEST(Board, OutsideReadsMinusOneAndWritesAreIgnored) {
  Board b(2, 3, 4, 1);
  EXPECT_EQ(b.getId(0, 0, 0), 1);
  EXPECT_EQ(b.getId(-1, 0, 0), -1);
  EXPECT_EQ(b.getId(0, 2, 0), -1);
  EXPECT_EQ(b.getId(0, 0, 4), -1);
  b.setId(3, 0, 0, 5);
  EXPECT_EQ(b, Board(2, 3, 4, 1));
  b.setId(2, 1, 3, 9);
  EXPECT_EQ(b.toGrid()[1][2][3], 9);
  EXPECT_EQ(Board::fromGrid(b.toGrid()), b);
  EXPECT_TRUE(Board::fromGrid({{{1, 2}, {3}}}).isEmpty());  // ragged: no board
}

TEST(Board, LandingHeight) {
  // x: 0 floor at level 0; 1 nothing at all; 2 stairs at level 1 over a block;
  // 3 a lowered red block over a block; 4 a passable seat over a block.
  const Board b = testboards::lineX({{1, 0, 1, 1, 1}, {0, 0, STAIRS_BACK_RIGHT, RED_BLOCK_DOWN, SEAT}, {0, 0, 0, 0, 0}});
  struct Case { float x, y; float expect; };
  const Case cases[] = {{0, 2, 1}, {0, 1, 1}, {1, 2, 0}, {2, 2, 2}, {2, 1, 2}, {3, 2, 1}, {4, 1, 1},
                        {0, 7, 1} /* above the box: air */, {-1, 1, 0}, {5, 1, 0}};
  for (const auto& c : cases) EXPECT_EQ(getLandingHeight(b, c.x, c.y, 0), c.expect) << c.x << "," << c.y;
}

TEST(DropRule, LandingLevelAndRefusals) {
  struct Case {
    const char* name;
    std::vector<int> column;  // ids from level 0 up, in a box 8 levels high
    int level;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"empty column lands at 0", {}, 0, true},
      {"on a plain block", {1}, 1, true},
      {"top at level 5 takes level 6", {1, 1, 1, 1, 1, 1}, 6, true},
      {"top at level 6 is full", {1, 1, 1, 1, 1, 1, 1}, 7, false},
      {"gap below the top is ignored", {1, 0, 2}, 3, true},
      {"arrow top", {ARROW_FRONT_LEFT}, 1, true},
      {"switch top", {RED_SWITCH}, 1, true},
      {"snow top", {SNOW}, 1, true},
      {"negative id counts as a block", {-3}, 1, true},
      {"can", {1, GOAL}, 1, false},
      {"start", {1, START}, 1, false},
      {"stairs 12", {STAIRS_BACK_RIGHT}, 0, false},
      {"stairs 15", {1, STAIRS_FRONT_LEFT}, 1, false},
      {"seat", {SEAT}, 0, false},
      {"red block", {RED_BLOCK}, 0, false},
      {"red block moving", {RED_BLOCK_MOVING}, 0, false},
      {"red block down", {1, RED_BLOCK_DOWN}, 1, false},
      {"blue block", {BLUE_BLOCK}, 0, false},
      {"blue block moving", {BLUE_BLOCK_MOVING}, 0, false},
      {"blue block down", {BLUE_BLOCK_DOWN}, 0, false},
  };
  for (const auto& c : cases) {
    Board b(8, 1, 1);
    for (size_t y = 0; y < c.column.size(); ++y) b.setId(0, int(y), 0, c.column[y]);
    const DropTarget t = findDropTarget(b, 0, 0);
    EXPECT_EQ(t.level, c.level) << c.name;
    EXPECT_EQ(t.valid, c.valid) << c.name;
  }
}

TEST(DropRule, BoxHeightAndOutside) {
  // Only three levels: a block on top of level 2 would leave the box.
  Board b(3, 2, 2);
  b.setId(0, 2, 0, 1);
  EXPECT_EQ(findDropTarget(b, 0, 0).level, 3);
  EXPECT_FALSE(findDropTarget(b, 0, 0).valid);
  b.setId(0, 2, 0, 0);
  b.setId(0, 1, 0, 1);
  EXPECT_TRUE(findDropTarget(b, 0, 0).valid);
  EXPECT_FALSE(findDropTarget(b, 2, 0).valid);
  EXPECT_FALSE(findDropTarget(b, 0, -1).valid);
}
