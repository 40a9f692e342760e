// Reading and writing stage files.
#include <gtest/gtest.h>

#include "puzzle/StageFile.h"

using namespace puzzle;

namespace {
// Nested as stage[y][x][z]: level 1 has the cat (7) at x 0, z 0 and the can (6) at x 1, z 1. The
// tests below rely on these positions.
const char* kGood = R"({"stage": [[[1, 1], [1, 1]], [[7, 0], [0, 6]]],
  "have_block": [3, 4], "hint": [[1, 1, 0], [0, 1, 1]], "star_rank": [2, 3, 4]})";

// Returns a valid stage text with one member's value swapped for the given JSON, so that a refusal
// can only come from that member. The name must be one of the four members present, and its old
// value must be a list, because the end of the value is found by counting brackets.
std::string withMember(const std::string& name, const std::string& json) {
  std::string s = R"({"stage": [[[1, 1], [1, 1]], [[7, 0], [0, 6]]], "have_block": [3], "hint": [], "star_rank": [2, 3, 4]})";
  const auto at = s.find("\"" + name + "\"");
  const auto colon = s.find(':', at);
  size_t end = colon + 1, depth = 0;
  for (; end < s.size(); ++end) {
    if (s[end] == '[') ++depth;
    // Only a closing bracket lowers the depth, and the value ends when the outermost list closes;
    // for "stage" the depth rises to 3 first. Stepping past that bracket keeps it out of the text
    // copied behind the new value.
    if (s[end] == ']' && --depth == 0) { ++end; break; }
  }
  // The rest of the text is kept character for character. HintFiltering depends on this when it
  // searches for the exact text of the empty hint list.
  return s.substr(0, colon + 1) + " " + json + s.substr(end);
}
}  // namespace

TEST(StageFile, ReadsEveryMember) {
  StageData s;
  std::string err;
  ASSERT_TRUE(parseStage(kGood, s, &err)) << err;
  EXPECT_EQ(s.board.getLevels(), 2);
  EXPECT_EQ(s.board.getRows(), 2);
  EXPECT_EQ(s.board.getCols(), 2);
  EXPECT_EQ(s.board.getId(1, 1, 1), GOAL);
  // The start cell is found from the id 7 on the board, not read from a member of its own:
  // stage[1][0][0] gives x 0, y 1, z 0.
  EXPECT_EQ(s.getStartCell(), (Cell{0, 1, 0}));
  EXPECT_EQ(s.haveBlock, (std::vector<int>{3, 4}));
  ASSERT_EQ(s.hints.size(), 2u);
  // A hint belongs to the tray block at the same position in the list, so the second entry gets
  // tray index 1.
  EXPECT_EQ(s.hints[1], (HintEntry{1, {0, 1, 1}}));
  EXPECT_EQ(s.starRank, (std::vector<int>{2, 3, 4}));
}

TEST(StageFile, WholeNumbersWrittenAsDecimalsRead) {
  StageData s;
  std::string err;
  ASSERT_TRUE(parseStage(withMember("stage", "[[[6.0, -0.0], [1e0, 1]], [[7, 0], [0, 6]]]"), s, &err)) << err;
  // What counts is the value, not its spelling: 6.0 reads as 6, -0.0 as 0 and 1e0 as 1.
  EXPECT_EQ(s.board.getId(0, 0, 0), 6);
  EXPECT_EQ(s.board.getId(0, 0, 1), 0);
  EXPECT_EQ(s.board.getId(1, 0, 0), 1);
  ASSERT_TRUE(parseStage(withMember("star_rank", "[2.0, 3, 999, 1e12, \"extra\"]"), s, &err)) << err;
  EXPECT_EQ(s.starRank, (std::vector<int>{2, 3, 999}));  // entries past the third are not read
  // Truncation goes toward zero; rounding down would give -8.
  EXPECT_EQ(truncateNumber(-7.9), -7);
  // Converting a double outside the range of int is undefined in C++, so the result is pinned to
  // the nearest limit instead.
  EXPECT_EQ(truncateNumber(-1e30), INT_MIN);
}

// Numbers the game cannot use are refused, never truncated or clamped into
// something else: a board of known blocks with one cat, limits a walk can
// reach. The reason names the member.
TEST(StageFile, RefusesIdsAndLimitsTheGameCannotUse) {
  // The member is stored with its quotes, as the reason must contain it in that form.
  struct Case { const char* name; std::string text; const char* member; };
  // Puts the id at x 0, z 1 of level 0, away from the cat and the can, so the board still has
  // exactly one START.
  const auto board = [](const char* id) {
    return withMember("stage", std::string("[[[1, ") + id + "], [1, 1]], [[7, 0], [0, 6]]]");
  };
  // Board ids run from 0 to 55, tray ids cover the same range without air (0) and the cat (7), and
  // step limits run from 0 to 999. The cases lie just outside these ranges, far outside them, or
  // between whole numbers.
  const std::vector<Case> cases = {
      {"an id past the sheet", board("56"), "\"stage\""},
      {"a large id", board("99999"), "\"stage\""},
      {"an id beyond int", board("1e300"), "\"stage\""},
      {"a negative id", board("-5"), "\"stage\""},
      {"a fractional id", board("2.5"), "\"stage\""},
      {"a tray id beyond int", withMember("have_block", "[2e9]"), "\"have_block\""},
      {"a negative tray id", withMember("have_block", "[-1]"), "\"have_block\""},
      {"a fractional tray id", withMember("have_block", "[1.5]"), "\"have_block\""},
      {"air in the tray", withMember("have_block", "[0]"), "\"have_block\""},
      {"a second cat in the tray", withMember("have_block", "[3, 7]"), "\"have_block\""},
      {"step limit of INT_MAX", withMember("star_rank", "[2, 3, 2147483647]"), "\"star_rank\""},
      {"step limit beyond the gauge", withMember("star_rank", "[2, 3, 1000]"), "\"star_rank\""},
      {"step limit beyond double", withMember("star_rank", "[2, 3, 1e300]"), "\"star_rank\""},
      {"a negative star limit", withMember("star_rank", "[-1, 3, 4]"), "\"star_rank\""},
      {"a fractional star limit", withMember("star_rank", "[2.5, 3, 4]"), "\"star_rank\""},
      {"a fractional hint cell", withMember("hint", "[[1.5, 1, 0]]"), "\"hint\""},
  };
  for (const auto& c : cases) {
    StageData s;
    std::string err;
    EXPECT_FALSE(parseStage(c.text, s, &err)) << c.name;
    EXPECT_NE(err.find(c.member), std::string::npos) << c.name << ": " << err;
    EXPECT_TRUE(s.isEmpty() && s.haveBlock.empty() && s.starRank.empty()) << c.name;
  }
  // The edges of what is allowed still read.
  StageData s;
  std::string err;
  EXPECT_TRUE(parseStage(board("55"), s, &err)) << err;
  // 6 is allowed in the tray although its neighbour 7 is not.
  EXPECT_TRUE(parseStage(withMember("have_block", "[1, 6, 55]"), s, &err)) << err;
  // Equal limits are accepted, so the three numbers need not rise.
  EXPECT_TRUE(parseStage(withMember("star_rank", "[0, 0, 999]"), s, &err)) << err;
}

// A hint of the wrong shape, or one pointing outside the tray or the box, is dropped and the stage
// still loads. A fractional hint cell, in contrast, refuses the whole file, as the test above
// shows.
TEST(StageFile, HintFiltering) {
  StageData s;
  // Entry 0 has four numbers, entry 1 is fine, entry 2 has a string, entry 3
  // is beyond the tray of three.
  ASSERT_TRUE(parseStage(withMember("have_block", "[1, 2, 3]").replace(
                             withMember("have_block", "[1, 2, 3]").find("\"hint\": []"), 10,
                             "\"hint\": [[1, 0, 2, 5], [1, 1, 0], [0, \"a\", 1], [0, 1, 1]]"),
                         s));
  ASSERT_EQ(s.hints.size(), 1u);
  // The surviving hint keeps its place in the file as tray index 1, although it is now first in
  // the vector. Renumbering would tie it to the wrong block.
  EXPECT_EQ(s.hints[0], (HintEntry{1, {1, 1, 0}}));
  // A cell outside the box marks nothing (and a huge one would overflow the
  // marker's position): skipped like the others.
  const std::string outside = withMember("have_block", "[1, 2, 3]");
  ASSERT_TRUE(parseStage(std::string(outside).replace(outside.find("\"hint\": []"), 10,
                                                      "\"hint\": [[2, 0, 0], [1e300, 1, 0], [0, 1, 1]]"),
                         s));
  // With two rows x may be 0 or 1, so x 2 is just outside the box. Only the third entry is left,
  // with tray index 2.
  ASSERT_EQ(s.hints.size(), 1u);
  EXPECT_EQ(s.hints[0], (HintEntry{2, {0, 1, 1}}));
}

TEST(StageFile, BrokenFilesGiveAnEmptyBoardAndAReason) {
  struct Case { const char* name; std::string text; };
  // The texts with a missing member use a one-cell board holding just the cat, which leaves the
  // absent member as the only thing wrong. Ten rows or ten columns are one more than the largest
  // board allowed.
  const std::vector<Case> cases = {
      {"not JSON", "{\"stage\": [[[1]]"},
      {"not an object", "[1, 2, 3]"},
      {"missing stage", R"({"have_block": [], "hint": [], "star_rank": [1, 2, 3]})"},
      {"missing have_block", R"({"stage": [[[7]]], "hint": [], "star_rank": [1, 2, 3]})"},
      {"missing hint", R"({"stage": [[[7]]], "have_block": [], "star_rank": [1, 2, 3]})"},
      {"missing star_rank", R"({"stage": [[[7]]], "have_block": [], "hint": []})"},
      {"stage not a list", withMember("stage", "{\"a\": 1}")},
      {"empty stage", withMember("stage", "[]")},
      {"levels of unequal size", withMember("stage", "[[[1, 1], [1, 1]], [[7, 0]]]")},
      {"rows of unequal length", withMember("stage", "[[[1, 1], [1]], [[7, 0], [0, 6]]]")},
      {"a string id", withMember("stage", "[[[1, \"1\"], [1, 1]], [[7, 0], [0, 6]]]")},
      {"ten rows", withMember("stage", "[[[7], [1], [1], [1], [1], [1], [1], [1], [1], [1]]]")},
      {"ten columns", withMember("stage", "[[[7, 1, 1, 1, 1, 1, 1, 1, 1, 1]]]")},
      {"no START", withMember("stage", "[[[1, 1], [1, 1]], [[0, 0], [0, 6]]]")},
      {"two STARTs", withMember("stage", "[[[1, 1], [1, 1]], [[7, 0], [7, 6]]]")},
      {"have_block with a string", withMember("have_block", "[1, \"2\"]")},
      {"have_block not a list", withMember("have_block", "{}")},
      {"hint not a list", withMember("hint", "{}")},
      {"star_rank with two numbers", withMember("star_rank", "[1, 2]")},
      {"star_rank with a string", withMember("star_rank", "[1, \"2\", 3]")},
  };
  for (const auto& c : cases) {
    StageData s;
    // The stage is filled from a good file first. Starting from an empty one, the checks below
    // could not tell whether a failed read clears old data.
    ASSERT_TRUE(parseStage(kGood, s));
    std::string err;
    EXPECT_FALSE(parseStage(c.text, s, &err)) << c.name;
    EXPECT_FALSE(err.empty()) << c.name;
    EXPECT_TRUE(s.isEmpty()) << c.name;
    EXPECT_TRUE(s.haveBlock.empty() && s.hints.empty() && s.starRank.empty()) << c.name;
  }
}

TEST(StageFile, WriterRoundTripsAndIsStable) {
  StageData s;
  // The last closing brace ends the outer object, so the extra member is inserted at the top
  // level. The parser has no field for it and must carry it along in extra.
  ASSERT_TRUE(parseStage(std::string(kGood).replace(std::string(kGood).rfind('}'), 1,
                                                    ", \"generator\": {\"seed\": 7, \"version\": 1}}"),
                         s));
  const std::string text = writeStage(s);
  StageData back;
  std::string err;
  ASSERT_TRUE(parseStage(text, back, &err)) << err << "\n" << text;
  EXPECT_EQ(back.board, s.board);
  EXPECT_EQ(back.haveBlock, s.haveBlock);
  EXPECT_EQ(back.hints, s.hints);
  EXPECT_EQ(back.starRank, s.starRank);
  ASSERT_TRUE(back.extra.count("generator"));
  // Writing, reading and writing again must give identical text, so saving an unchanged stage does
  // not alter its file.
  EXPECT_EQ(writeStage(back), text);
  // One row of ids per line.
  EXPECT_NE(text.find("\n      [1, 1],\n      [1, 1]\n"), std::string::npos) << text;
}

TEST(StageFile, WriterKeepsHintIndices) {
  // The hint of tray block 0 is missing: block 1's entry must stay second.
  StageData s;
  ASSERT_TRUE(parseStage(kGood, s));
  // What remains is one entry whose trayIndex is 1 but whose vector position is 0.
  s.hints.erase(s.hints.begin());
  StageData back;
  ASSERT_TRUE(parseStage(writeStage(s), back));
  ASSERT_EQ(back.hints.size(), 1u);
  // The file stores no index, only list order, so the writer has to fill position 0 with something
  // the reader skips. Writing the remaining hint alone would bring it back as the hint of tray
  // block 0.
  EXPECT_EQ(back.hints[0].trayIndex, 1);
}
