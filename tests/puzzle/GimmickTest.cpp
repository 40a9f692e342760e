// Switches, coloured blocks and arrows, snow, and undo of placements.
#include <gtest/gtest.h>

#include "TestBoards.h"

using namespace puzzle;
using testboards::lineX;
using testboards::stage;

namespace {
int id(const Board& b, int x, int y, int z = 0) { return b.getId(x, y, z); }
}  // namespace

TEST(Switch, RedPressTogglesRedOnly) {
  // Level 0: switch, raised block, lowered block, red arrows, blue cells.
  Board b = lineX({{RED_SWITCH, RED_BLOCK, RED_BLOCK_DOWN, RED_ARROW_BACK_LEFT, RED_ARROW_BACK_RIGHT,
                    RED_ARROW_FRONT_RIGHT, RED_ARROW_FRONT_LEFT, BLUE_BLOCK, BLUE_ARROW_BACK_LEFT, BLUE_SWITCH_ON}});
  std::vector<CellChange> changes;
  actSwitchRed(b, {0, 0, 0}, &changes);
  const std::vector<int> expect{RED_SWITCH_ON, RED_BLOCK_DOWN, RED_BLOCK, RED_ARROW_FRONT_RIGHT, RED_ARROW_FRONT_LEFT,
                                RED_ARROW_BACK_LEFT, RED_ARROW_BACK_RIGHT, BLUE_BLOCK, BLUE_ARROW_BACK_LEFT,
                                BLUE_SWITCH_ON};
  for (int x = 0; x < 10; ++x) EXPECT_EQ(id(b, x, 0), expect[x]) << x;
  ASSERT_EQ(changes.size(), 7u);
  EXPECT_EQ(changes[0], (CellChange{{0, 0, 0}, RED_SWITCH, RED_SWITCH_ON, RED_SWITCH_ON}));
  // Blocks show the moving image first; arrows flip at once.
  EXPECT_EQ(changes[1], (CellChange{{1, 0, 0}, RED_BLOCK, RED_BLOCK_DOWN, RED_BLOCK_MOVING}));
  EXPECT_EQ(changes[2], (CellChange{{2, 0, 0}, RED_BLOCK_DOWN, RED_BLOCK, RED_BLOCK_MOVING}));
  EXPECT_EQ(changes[3].image, RED_ARROW_FRONT_RIGHT);
}

TEST(Switch, BluePressTogglesBlueOnly) {
  Board b = lineX({{BLUE_SWITCH, BLUE_BLOCK, BLUE_BLOCK_DOWN, BLUE_ARROW_BACK_LEFT, BLUE_ARROW_BACK_RIGHT,
                    BLUE_ARROW_FRONT_RIGHT, BLUE_ARROW_FRONT_LEFT, RED_BLOCK, RED_ARROW_BACK_LEFT}});
  actSwitchBlue(b, {0, 0, 0});
  const std::vector<int> expect{BLUE_SWITCH_ON, BLUE_BLOCK_DOWN, BLUE_BLOCK, BLUE_ARROW_FRONT_RIGHT,
                                BLUE_ARROW_FRONT_LEFT, BLUE_ARROW_BACK_LEFT, BLUE_ARROW_BACK_RIGHT, RED_BLOCK,
                                RED_ARROW_BACK_LEFT};
  for (int x = 0; x < 9; ++x) EXPECT_EQ(id(b, x, 0), expect[x]) << x;
}

TEST(Switch, OtherPressedSwitchesPopUpOnlyWithNothingOnTop) {
  // x 1: pressed, empty above -> pops up; x 2: pressed under a block -> stays;
  // x 3: pressed under a lowered red block (not empty) -> stays; x 4: pressed
  // at the top of the box -> pops up.
  Board b = lineX({{RED_SWITCH, RED_SWITCH_ON, RED_SWITCH_ON, RED_SWITCH_ON, 1},
                   {0, 0, 1, RED_BLOCK_DOWN, RED_SWITCH_ON}});
  actSwitchRed(b, {0, 0, 0});
  EXPECT_EQ(id(b, 0, 0), RED_SWITCH_ON);
  EXPECT_EQ(id(b, 1, 0), RED_SWITCH);
  EXPECT_EQ(id(b, 2, 0), RED_SWITCH_ON);
  EXPECT_EQ(id(b, 3, 0), RED_SWITCH_ON);
  EXPECT_EQ(id(b, 3, 1), RED_BLOCK);
  EXPECT_EQ(id(b, 4, 1), RED_SWITCH);
}

TEST(Switch, CatPressesTheSwitchItStandsOn) {
  // The cat starts on a red switch; the red block ahead sinks and lets it pass.
  const Board b = lineX({{RED_SWITCH, 1, 1}, {7, RED_BLOCK, 6}});
  PlayState ps(stage(b));
  ps.start();
  const StepResult s = ps.step();
  EXPECT_TRUE(s.walk.pressedRed);
  EXPECT_EQ(s.switchCell, (Cell{0, 0, 0}));
  EXPECT_EQ(s.changes.size(), 2u);
  EXPECT_EQ(s.walk.motion, eMotion::WALK);
  while (!ps.isOver()) ps.step();
  EXPECT_EQ(ps.getPhase(), ePhase::CLEARED);
  EXPECT_EQ(ps.getBoard().getId(0, 0, 0), RED_SWITCH_ON);
}

TEST(Switch, RedArrowFollowsTheSwitch) {
  // Switch at x 0 reverses the red arrow at x 1 from BACK_LEFT to FRONT_RIGHT
  // before the cat stands on it.
  const Board b = Board::fromGrid({{{RED_SWITCH, 1}, {RED_ARROW_BACK_LEFT, 1}}, {{7, 0}, {0, 6}}});
  PlayState ps(stage(b));
  ps.start();
  std::vector<StepResult> trace;
  while (!ps.isOver()) trace.push_back(ps.step());
  EXPECT_EQ(ps.getPhase(), ePhase::CLEARED);
  ASSERT_GE(trace.size(), 2u);
  EXPECT_TRUE(trace[1].walk.arrowTurned);
  EXPECT_EQ(trace[1].walk.directionAfter, FRONT_RIGHT);
}

TEST(Switch, OtherSwitchPopsUpWhenTheCatPressesOne) {
  // The cat walks over switch A (x 1) while switch B (x 3) is pressed with
  // nothing on top: B pops up and the red block at x 2 toggles.
  const Board b = lineX({{1, RED_SWITCH, 1, RED_SWITCH_ON, 1}, {7, 0, RED_BLOCK, 0, 6}});
  PlayState ps(stage(b));
  ps.start();
  ps.step();                      // onto A
  const StepResult s = ps.step();  // presses A
  EXPECT_TRUE(s.walk.pressedRed);
  EXPECT_EQ(ps.getBoard().getId(3, 0, 0), RED_SWITCH);
  EXPECT_EQ(ps.getBoard().getId(2, 1, 0), RED_BLOCK_DOWN);
}

TEST(Snow, TracksFollowTheDirectionAndKeepTheId) {
  EXPECT_EQ(snowTrackImage(FRONT_LEFT), SNOW_TRACK_X);
  EXPECT_EQ(snowTrackImage(BACK_RIGHT), SNOW_TRACK_X);
  EXPECT_EQ(snowTrackImage(BACK_LEFT), SNOW_TRACK_Z);
  EXPECT_EQ(snowTrackImage(FRONT_RIGHT), SNOW_TRACK_Z);
  const Board b = lineX({{SNOW, SNOW, 1}, {7, 0, 6}});
  PlayState ps(stage(b));
  ps.start();
  const StepResult s = ps.step();
  EXPECT_TRUE(s.walk.snow);
  EXPECT_EQ(s.snowCell, (Cell{0, 0, 0}));
  EXPECT_EQ(s.snowImage, SNOW_TRACK_X);
  EXPECT_EQ(ps.getBoard().getId(0, 0, 0), SNOW);
  EXPECT_EQ(ps.getSnowImage({0, 0, 0}), SNOW_TRACK_X);
  EXPECT_EQ(ps.getSnowImage({1, 0, 0}), SNOW);
  while (!ps.isOver()) ps.step();
  EXPECT_EQ(ps.getPhase(), ePhase::CLEARED);
}

TEST(Placing, DropOnSwitchPressesItAndUndoRestoresTheBoard) {
  // A red switch in column 1, red blocks elsewhere, another pressed switch
  // with nothing on top (pops up on the press).
  const Board b = lineX({{1, RED_SWITCH, RED_BLOCK, RED_SWITCH_ON, RED_BLOCK_DOWN}, {7, 0, 0, 0, 0}});
  PlayState ps(stage(b, {3}));
  Placement p;
  std::vector<CellChange> changes;
  ASSERT_TRUE(ps.placeBlock(0, 1, 0, &p, nullptr, &changes));
  EXPECT_EQ(p, (Placement{0, 3, {1, 1, 0}}));
  EXPECT_EQ(ps.getBoard().getId(1, 0, 0), RED_SWITCH_ON);
  EXPECT_EQ(ps.getBoard().getId(2, 0, 0), RED_BLOCK_DOWN);
  EXPECT_EQ(ps.getBoard().getId(3, 0, 0), RED_SWITCH);  // popped up
  EXPECT_EQ(ps.getBoard().getId(4, 0, 0), RED_BLOCK);
  EXPECT_FALSE(changes.empty());
  EXPECT_FALSE(ps.isInTray(0));
  Placement removed;
  ASSERT_TRUE(ps.undo(&removed));
  EXPECT_EQ(removed, p);
  // Exactly the board before the drop, the other switch pressed again too.
  EXPECT_EQ(ps.getBoard(), b);
  EXPECT_TRUE(ps.isInTray(0));
}

TEST(Placing, TwoSwitchesPressedByBlocksUndoOneAtATime) {
  const Board b = lineX({{RED_SWITCH, RED_SWITCH, RED_BLOCK, 1}, {0, 0, 0, 7}});
  PlayState ps(stage(b, {1, 1}));
  ASSERT_TRUE(ps.placeBlock(0, 0, 0));
  EXPECT_EQ(ps.getBoard().getId(2, 0, 0), RED_BLOCK_DOWN);
  ASSERT_TRUE(ps.placeBlock(1, 1, 0));
  EXPECT_EQ(ps.getBoard().getId(2, 0, 0), RED_BLOCK);  // toggled twice
  ASSERT_TRUE(ps.undo());
  EXPECT_EQ(ps.getBoard().getId(2, 0, 0), RED_BLOCK_DOWN);
  EXPECT_EQ(ps.getBoard().getId(1, 0, 0), RED_SWITCH);
  EXPECT_EQ(ps.getBoard().getId(0, 0, 0), RED_SWITCH_ON);  // still under its block
  ASSERT_TRUE(ps.undo());
  EXPECT_EQ(ps.getBoard(), b);
  EXPECT_FALSE(ps.undo());  // nothing left
}

TEST(Placing, BlockOnAPressedSwitchDoesNothingMore) {
  const Board b = lineX({{RED_SWITCH_ON, RED_BLOCK, 1}, {0, 0, 7}});
  PlayState ps(stage(b, {1}));
  ASSERT_TRUE(ps.placeBlock(0, 0, 0));
  EXPECT_EQ(ps.getBoard().getId(1, 0, 0), RED_BLOCK);
  EXPECT_EQ(ps.getBoard().getId(0, 0, 0), RED_SWITCH_ON);
}

TEST(Placing, CellIsWrittenAtReleaseSwitchPressedOnLanding) {
  const Board b = lineX({{RED_SWITCH, RED_BLOCK, 1}, {0, 0, 7}});
  PlayState ps(stage(b, {1}));
  Placement p;
  ASSERT_TRUE(ps.dropBlock(0, 0, 0, &p));
  EXPECT_EQ(ps.getBoard().getId(0, 1, 0), 1);
  EXPECT_EQ(ps.getBoard().getId(1, 0, 0), RED_BLOCK);  // still falling
  // Undone while falling: the switch was never pressed.
  ASSERT_TRUE(ps.undo());
  EXPECT_EQ(ps.getBoard(), b);
  ASSERT_TRUE(ps.dropBlock(0, 0, 0, &p));
  EXPECT_EQ(ps.landBlock(p).size(), 2u);
  EXPECT_EQ(ps.getBoard().getId(1, 0, 0), RED_BLOCK_DOWN);
}

TEST(Placing, RefusedDropsChangeNothing) {
  const Board b = lineX({{1, 1, 1}, {7, 6, 1}});
  PlayState ps(stage(b, {1}));
  eDropError why = eDropError::NONE;
  EXPECT_FALSE(ps.placeBlock(0, 0, 0, nullptr, &why));
  EXPECT_EQ(why, eDropError::REFUSED_TOP);
  EXPECT_FALSE(ps.placeBlock(0, 1, 0, nullptr, &why));
  EXPECT_EQ(why, eDropError::REFUSED_TOP);
  EXPECT_FALSE(ps.placeBlock(0, 5, 0, nullptr, &why));
  EXPECT_EQ(why, eDropError::OUTSIDE);
  EXPECT_FALSE(ps.placeBlock(1, 2, 0, nullptr, &why));
  EXPECT_EQ(why, eDropError::BAD_TRAY_INDEX);
  EXPECT_FALSE(ps.placeBlock(0, 2, 0, nullptr, &why));  // level 2 is above the box
  EXPECT_EQ(why, eDropError::FULL);
  EXPECT_EQ(ps.getBoard(), b);
  EXPECT_TRUE(ps.isInTray(0));
}

TEST(Placing, NoPlacingOrUndoOnceWalking) {
  const Board b = lineX({{1, 1, 1, 1}, {7, 0, 0, 6}, {0, 0, 0, 0}});
  PlayState ps(stage(b, {1, 1}));
  ASSERT_TRUE(ps.placeBlock(0, 2, 0));
  ps.start();
  eDropError why = eDropError::NONE;
  EXPECT_FALSE(ps.placeBlock(1, 1, 0, nullptr, &why));
  EXPECT_EQ(why, eDropError::NOT_PLACING);
  EXPECT_FALSE(ps.undo());
  EXPECT_EQ(ps.getBoard().getId(2, 1, 0), 1);
}
