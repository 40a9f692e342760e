// What the editor edits: stacking on columns, the one cat and one can, the
// tray's seven blocks, board sizes, and undo/redo of all of it.
#include <gtest/gtest.h>

#include "EditorLayerModel.h"
#include "engine/base/Log.h"
#include "puzzle/Play.h"

namespace {

using editor::EditorModel;
using namespace puzzle;

// The stage is written out as text and parsed back, so a new stage has to be one the stage file
// accepts before any edit. The parser's reason is printed only on failure.
TEST(EditorModel, ANewStageIsAFloorWithTheCatAndTheCan) {
  const EditorModel m;
  EXPECT_EQ(m.board().find(START).size(), 1u);
  EXPECT_EQ(m.board().find(GOAL).size(), 1u);
  EXPECT_TRUE(m.tray().empty());
  EXPECT_FALSE(m.canUndo());
  std::string why;
  StageData back;
  EXPECT_TRUE(parseStage(writeStage(m.stage()), back, &why)) << why;
}

// Each case puts one block, or none, on level 0 of column (1, 1) and tries to stack on it. One
// expected level drives every check: -1 means stackLevel says so, stack answers false and no undo
// step appears.
TEST(EditorModel, StackingFollowsTheColumnsTop) {
  struct Case {
    const char* name;
    int top;  // what the column holds on level 0 (0: nothing)
    int id;   // what is stacked
    int expectedLevel;  // -1: refused
  };
  const std::vector<Case> cases = {
      {"on the floor", 2, 3, 1},
      {"on an empty column", 0, 3, 0},
      {"on stairs", STAIRS_FRONT_LEFT, 3, 1},
      {"on a raised red block", RED_BLOCK, 3, 1},
      {"not on a lowered block (a hole)", RED_BLOCK_DOWN, 3, -1},
      {"not on a seat", SEAT, 3, -1},
      {"not on the can", GOAL, 3, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StageData s;
    s.board = Board(4, 3, 3);
    // The cat goes in another column, so (1, 1) holds only what the case puts there.
    s.board.setId(2, 1, 2, START);
    if (c.top) s.board.setId(1, 0, 1, c.top);
    EditorModel m(s);
    // Asked before stack, because a successful stack raises the column's top and would change the
    // answer.
    EXPECT_EQ(m.stackLevel(1, 1), c.expectedLevel);
    EXPECT_EQ(m.stack(1, 1, c.id), c.expectedLevel >= 0);
    if (c.expectedLevel >= 0) {
      EXPECT_EQ(m.board().getId(1, c.expectedLevel, 1), c.id);
    }
    EXPECT_EQ(m.canUndo(), c.expectedLevel >= 0);
  }
}

// The floor takes level 0 and three stacked blocks take levels 1 to 3, so the fourth has no level
// left. On the 5 x 5 board -1 and 5 are just outside. Column (0, 0) does take blocks, so 999 is
// refused for its id.
TEST(EditorModel, AFullColumnAndOutsideRefuse) {
  EditorModel m;  // 4 levels, the floor on level 0
  EXPECT_TRUE(m.stack(1, 1, 3));
  EXPECT_TRUE(m.stack(1, 1, 3));
  EXPECT_TRUE(m.stack(1, 1, 3));
  EXPECT_FALSE(m.stack(1, 1, 3));
  EXPECT_EQ(m.columnHeight(1, 1), 4);
  EXPECT_FALSE(m.stack(-1, 0, 3));
  EXPECT_FALSE(m.stack(5, 0, 3));
  EXPECT_FALSE(m.stack(0, 0, 999));
}

TEST(EditorModel, TheCatAndTheCanAreOneEach) {
  EditorModel m;
  // The cell is copied before the move, to check later that it was emptied and that undo fills it
  // again.
  const Cell cat = m.board().find(START).front();
  // Stacking a second cat moves the first one. Over the floor at (3, 3) it lands on level 1, and
  // its old cell becomes EMPTY.
  ASSERT_TRUE(m.stack(3, 3, START));
  ASSERT_EQ(m.board().find(START).size(), 1u);
  EXPECT_EQ(m.board().find(START).front(), (Cell{3, 1, 3}));
  EXPECT_EQ(m.board().getId(cat), EMPTY);
  ASSERT_TRUE(m.stack(1, 3, GOAL));
  EXPECT_EQ(m.board().find(GOAL).size(), 1u);
  // One undo puts the cat back where it was.
  ASSERT_TRUE(m.undo());
  // The first undo took back the can's move, so this one takes back the cat's. Emptying the old
  // cell and filling the new one are a single step.
  ASSERT_TRUE(m.undo());
  EXPECT_EQ(m.board().find(START).front(), cat);
}

// Board edits, tray edits and resizes share one history. Four changes of different kinds need
// exactly four undos, and the fifth answers false.
TEST(EditorModel, UndoAndRedoWalkEveryChange) {
  EditorModel m;
  const Board start = m.board();
  ASSERT_TRUE(m.stack(1, 1, 3));
  const Board one = m.board();
  ASSERT_TRUE(m.addToTray(4));
  ASSERT_TRUE(m.removeTop(1, 1));
  // The order here is rows, columns, levels, while the Board constructor takes levels first.
  ASSERT_TRUE(m.resize(3, 6, 5));
  EXPECT_EQ(m.board().getRows(), 3);
  EXPECT_EQ(m.board().getCols(), 6);
  EXPECT_EQ(m.board().getLevels(), 5);

  for (int i = 0; i < 4; ++i) ASSERT_TRUE(m.undo()) << i;
  EXPECT_FALSE(m.undo());
  EXPECT_EQ(m.board(), start);
  EXPECT_TRUE(m.tray().empty());
  // Redo replays from the oldest change: first the stacked block, then the tray block. The removal
  // and the resize are still waiting when the new stack below drops them.
  ASSERT_TRUE(m.redo());
  EXPECT_EQ(m.board(), one);
  ASSERT_TRUE(m.redo());
  EXPECT_EQ(m.tray(), std::vector<int>{4});
  // A new change drops what could be redone.
  ASSERT_TRUE(m.stack(0, 0, 5));
  EXPECT_FALSE(m.canRedo());
}

TEST(EditorModel, ShrinkingCutsAndUndoBringsBack) {
  EditorModel m;  // 5 x 5, the can at x = 4
  // Rows go from 5 to 3 while columns and levels stay, so the can at x = 4 falls outside and is
  // cut.
  ASSERT_TRUE(m.resize(3, 5, 4));
  EXPECT_TRUE(m.board().find(GOAL).empty());
  EXPECT_FALSE(m.resize(3, 5, 4));  // no change, no undo step
  // This fails only if a change was reported and the board went below the minimum; the next lines
  // pin the exact sizes. Sizes of 20 are likewise brought down to the maximums, not refused.
  EXPECT_FALSE(m.resize(1, 1, 1) && m.board().getRows() < EditorModel::kMinExtent);
  EXPECT_EQ(m.board().getRows(), EditorModel::kMinExtent);
  EXPECT_EQ(m.board().getLevels(), EditorModel::kMinLevels);
  ASSERT_TRUE(m.resize(20, 20, 20));
  EXPECT_EQ(m.board().getRows(), EditorModel::kMaxExtent);
  EXPECT_EQ(m.board().getLevels(), EditorModel::kMaxLevels);
  // Undoing until nothing is left reaches the new stage however many steps the resizes made, and
  // the can that was cut is back.
  while (m.undo()) {
  }
  EXPECT_EQ(m.board().find(GOAL).size(), 1u);
}

TEST(EditorModel, TheTrayHoldsSevenBlocksToDrop) {
  EditorModel m;
  // The casts give the list one element type, which the loop needs to deduce it.
  for (int id : {int(START), int(GOAL), int(EMPTY), int(RED_BLOCK_DOWN), 99}) EXPECT_FALSE(m.addToTray(id)) << id;
  // The ids cycle through four arrows, so index 1 holds ARROW_BACK_RIGHT, which moves to the front
  // once index 0 is removed.
  for (int i = 0; i < EditorModel::kMaxTray; ++i) EXPECT_TRUE(m.addToTray(ARROW_BACK_LEFT + i % 4));
  EXPECT_FALSE(m.addToTray(2));
  EXPECT_TRUE(m.removeFromTray(0));
  // Six blocks remain at indexes 0 to 5, so 6 is now one past the end.
  EXPECT_FALSE(m.removeFromTray(6));
  EXPECT_EQ(m.tray().size(), 6u);
  EXPECT_EQ(m.tray().front(), ARROW_BACK_RIGHT);
}

TEST(EditorModel, EveryPaletteBlockIsOneTheStageFileTakes) {
  for (int id : editor::paletteIds()) {
    // A new model for each id keeps one block's edits from affecting the next.
    EditorModel m;
    ASSERT_TRUE(m.stack(1, 1, id)) << id;
    if (editor::isTrayBlock(id)) {
      ASSERT_TRUE(m.addToTray(id)) << id;
    }
    StageData back;
    std::string why;
    EXPECT_TRUE(parseStage(writeStage(m.stage()), back, &why)) << id << ": " << why;
  }
}

TEST(EditorModel, ALoadedStageKeepsItsLimitsAndFitsTheEditor) {
  std::vector<std::string> warnings;
  engine::setLogSink([&](engine::LogLevel l, const std::string& line) {
    if (l >= engine::LogLevel::Warn) warnings.push_back(line);
  });
  StageData s;
  s.board = Board(10, 9, 9);  // two levels more than the editor's
  s.board.setId(0, 0, 0, START);
  // Level 9 is above the editor's highest level, so this is the one block the first warning
  // counts.
  s.board.setId(4, 9, 4, 3);
  s.haveBlock = {2, 2, 2, 2, 2, 2, 2, 2};  // one more than the tray takes
  s.starRank = {4, 6, 9};
  const EditorModel m(s);
  // The sink holds a reference to the local list, so it is removed before any ASSERT can leave the
  // test early.
  engine::setLogSink({});
  EXPECT_EQ(m.board().getRows(), 9);
  EXPECT_EQ(m.board().getLevels(), EditorModel::kMaxLevels);
  EXPECT_EQ(m.tray().size(), size_t(EditorModel::kMaxTray));
  EXPECT_EQ(m.limits(), (std::vector<int>{4, 6, 9}));
  EXPECT_TRUE(m.limitsChosen());
  // What is left out is said, once each.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("left out (blocks: 1)"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("1 of the stage's 8 tray blocks"), std::string::npos) << warnings[1];
  // A stage that fits says nothing.
  warnings.clear();
  // This sink keeps lines of every level, so even an informational one would fail. The stage comes
  // from a model that already cut it to size, so nothing is left to drop.
  engine::setLogSink([&](engine::LogLevel, const std::string& line) { warnings.push_back(line); });
  const EditorModel fits(m.stage());
  engine::setLogSink({});
  EXPECT_TRUE(warnings.empty());
}

}  // namespace

namespace {

TEST(EditorModel, TurningTheCatPutsTheArrowItSetsOutByUnderIt) {
  // A corridor along x with the cat in the middle and the can behind it.
  StageData s;
  s.board = Board(3, 5, 1);
  for (int x = 0; x < 5; ++x) s.board.setId(x, 0, 0, 3);
  s.board.setId(2, 1, 0, START);
  s.board.setId(0, 1, 0, GOAL);
  // Limits this high leave room for the long walk out to the edge and back.
  s.starRank = {99, 99, 99};
  EditorModel m(s);
  EXPECT_EQ(m.startFacing(), FRONT_LEFT);
  const int away = simulate(m.stage(), {}).steps;  // out to the edge and back
  // Clockwise on screen: up-left, up-right, down-right, down-left.
  const std::vector<std::pair<eDirection, int>> turns = {
      {BACK_LEFT, ARROW_BACK_LEFT}, {BACK_RIGHT, ARROW_BACK_RIGHT},
      {FRONT_RIGHT, ARROW_FRONT_RIGHT}, {FRONT_LEFT, ARROW_FRONT_LEFT}};
  // Each turn replaces the block under the cat with the arrow for its new facing. The fourth turn
  // faces the first way again, but the ground is now an arrow and no longer block 3; only undoing
  // all four turns restores it.
  for (const auto& [facing, arrow] : turns) {
    ASSERT_TRUE(m.turnStart());
    EXPECT_EQ(m.startFacing(), facing);
    EXPECT_EQ(m.board().getId(2, 0, 0), arrow);
    if (facing == BACK_RIGHT) {
      // Straight to the can behind it.
      const SimResult r = simulate(m.stage(), {});
      // From x = 2 to the can at x = 0 is two steps, shorter than the walk measured before
      // turning.
      EXPECT_TRUE(r.cleared());
      EXPECT_EQ(r.steps, 2);
      EXPECT_LT(r.steps, away);
    }
  }
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(m.undo());
  EXPECT_EQ(m.board().getId(2, 0, 0), 3);  // the block it stood on, back
}

// Turning needs a block below the cat that may be replaced by an arrow. On level 0 there is none,
// and red arrows and jump pads are left as they are. A refused turn adds no undo step.
TEST(EditorModel, ACatWithNothingPlainUnderItDoesNotTurn) {
  struct Case {
    const char* name;
    int ground;  // what the cat stands on (0: it stands on level 0)
    bool turns;
  };
  const std::vector<Case> cases = {
      {"on the floor of the box", 0, false},
      {"on a material", 5, true},
      {"on snow", SNOW, true},
      {"on a red arrow (a switch turns it)", RED_ARROW_BACK_LEFT, false},
      {"on a jump pad", JUMP_PAD, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StageData s;
    s.board = Board(3, 3, 3);
    if (c.ground) {
      s.board.setId(1, 0, 1, c.ground);
      s.board.setId(1, 1, 1, START);
    } else {
      s.board.setId(1, 0, 1, START);
    }
    EditorModel m(s);
    EXPECT_EQ(m.turnStart(), c.turns);
    EXPECT_EQ(m.canUndo(), c.turns);
  }
  // With no cat on the board there is nothing to turn, and the answer is false.
  EditorModel none(StageData{});
  EXPECT_FALSE(none.turnStart());
}

}  // namespace
