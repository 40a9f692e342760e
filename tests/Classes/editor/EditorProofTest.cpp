// The editor's proof: the verdict the panel shows for a board, the rung,
// which tray blocks are spare, the proposed star limits and how far the
// player may move them, and the worker dropping answers for stale boards.
#include <gtest/gtest.h>

#include <thread>

#include "EditorLayerProof.h"
#include "puzzle/Play.h"
#include "puzzle/Strategy.h"

namespace {

using editor::Proof;
using editor::Verdict;
using puzzle::StageData;

// A corridor along x (the way the cat sets out): a floor of plain blocks
// with holes where `floor` has a '.', the cat on the first cell and the can
// on the last, and beside it a full lane the walk never enters (where a
// spare block can go); `tray` to drop.
StageData corridor(const std::string& floor, std::vector<int> tray, bool cat = true, bool can = true) {
  const int n = int(floor.size());
  puzzle::Board b(3, n, 2);
  for (int x = 0; x < n; ++x) {
    if (floor[size_t(x)] == '#') b.setId(x, 0, 0, 2);
    b.setId(x, 0, 1, 2);
  }
  if (cat) b.setId(0, 1, 0, puzzle::START);
  if (can) b.setId(n - 1, 1, 0, puzzle::GOAL);
  StageData s;
  s.board = b;
  s.haveBlock = std::move(tray);
  s.starRank = {1, 1, 1};  // the proof searches without the stage's limits
  return s;
}

struct VerdictCase {
  const char* name;
  StageData stage;
  editor::ProofBudget budget;
  Verdict verdict;
  int steps;
};

TEST(EditorProof, VerdictsForBoards) {
  editor::ProofBudget tiny;
  tiny.solveNodes = 1;
  const std::vector<VerdictCase> cases = {
      {"one hole, one block", corridor("##.##", {2}), {}, Verdict::Proven, 4},
      {"flat, a block to spare", corridor("#####", {2}), {}, Verdict::Proven, 4},
      {"no can", corridor("##.##", {2}, true, false), {}, Verdict::NoCan, -1},
      {"no cat", corridor("##.##", {2}, false, true), {}, Verdict::NoStart, -1},
      {"empty tray", corridor("#####", {}), {}, Verdict::NoTray, -1},
      {"a gap too wide for the tray", corridor("#..##", {2}), {}, Verdict::NoSolution, -1},
      {"search budget spent", corridor("#..##", {2, 2}), tiny, Verdict::TooBig, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Proof p = editor::prove(c.stage, c.budget);
    EXPECT_EQ(editor::verdictName(p.verdict), std::string(editor::verdictName(c.verdict)));
    EXPECT_EQ(p.steps, c.steps);
    if (p.verdict == Verdict::Proven) {
      ASSERT_EQ(p.proposedLimits.size(), 3u);
      EXPECT_EQ(p.proposedLimits[0], c.steps);
      EXPECT_LE(p.proposedLimits[0], p.proposedLimits[1]);
      EXPECT_LE(p.proposedLimits[1], p.proposedLimits[2]);
      EXPECT_GE(p.rung, puzzle::RUNG_PLUG);
      EXPECT_EQ(p.hints.size(), c.stage.haveBlock.size());
    }
  }
}

TEST(EditorProof, TheHintClearsTheStageWithTheProposedLimits) {
  StageData s = corridor("#.#.##", {2, 2});
  const Proof p = editor::prove(s);
  ASSERT_EQ(p.verdict, Verdict::Proven);
  s.starRank = p.proposedLimits;
  s.hints = p.hints;
  const puzzle::SimResult r = puzzle::simulate(s, puzzle::hintDrops(s));
  EXPECT_TRUE(r.cleared());
  EXPECT_EQ(r.stars, 3);
}

TEST(EditorProof, SpareTrayBlocksAreTheOnesTheStageClearsWithout) {
  struct Case {
    const char* name;
    StageData stage;
    std::vector<int> needed;
  };
  const std::vector<Case> cases = {
      {"every block fills a hole", corridor("#.#.##", {2, 2}), {1, 1}},
      {"one of two alike is spare", corridor("##.##", {2, 2}), {1, 0}},
      {"nothing to fill", corridor("#####", {3, 2}), {0, 0}},
      // Either fills the hole: each alone is spare.
      {"two kinds, one hole", corridor("##.##", {3, 2}), {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Proof p = editor::prove(c.stage);
    ASSERT_EQ(p.verdict, Verdict::Proven);
    EXPECT_EQ(p.trayNeeded, c.needed);
  }
}

TEST(EditorProof, StarLimitsStayWithinWhatTheWalksAllow) {
  Proof p;
  p.verdict = Verdict::Proven;
  p.steps = 6;
  p.proposedLimits = {6, 8, 11};
  struct Case {
    std::vector<int> limits;
    int which, delta;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {{6, 8, 11}, 0, -1, {6, 8, 11}},     // three stars never below the shortest walk
      {{6, 8, 11}, 0, +1, {7, 8, 11}},
      {{8, 8, 11}, 0, +1, {8, 8, 11}},     // nor above the two-star limit
      {{6, 8, 11}, 1, -5, {6, 6, 11}},     // two stars not below three
      {{6, 8, 8}, 1, +1, {6, 8, 8}},       // nor above the step limit
      {{6, 8, 11}, 2, -9, {6, 8, 8}},
      {{6, 8, 999}, 2, +1, {6, 8, 999}},   // the file's highest limit
      {{2, 3, 4}, 2, 0, {6, 6, 6}},        // a loaded stage's limits below the walk are raised
      {{}, 0, 0, {6, 8, 11}},              // none: the proposal
  };
  for (const auto& c : cases) {
    EXPECT_EQ(editor::stepLimit(c.limits, c.which, c.delta, p), c.expected)
        << "limit " << c.which << " by " << c.delta;
  }
}

TEST(EditorProof, TheWorkerAnswersOnlyTheNewestBoard) {
  editor::ProofWorker w;
  EXPECT_FALSE(w.take());
  EXPECT_FALSE(w.wait());  // nothing posted: nothing to wait for
  w.post(corridor("##.##", {2}));
  const uint64_t second = w.post(corridor("##.##", {2}, true, false));
  const std::optional<Proof> p = w.wait();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->generation, second);
  EXPECT_EQ(p->verdict, Verdict::NoCan);
  // Taken once: the same answer is not handed over twice.
  EXPECT_FALSE(w.take());
  const uint64_t third = w.post(corridor("##.##", {2}));
  std::optional<Proof> q;
  while (!(q = w.take())) std::this_thread::yield();
  EXPECT_EQ(q->generation, third);
  EXPECT_EQ(q->verdict, Verdict::Proven);
}

}  // namespace
