/*
 * Judges an edited board and hands the verdict to the editor. prove() rejects boards with nothing
 * to search, solves the rest, then builds star limits, ladder rung, spare blocks and hidden cells
 * from that first clear. clampLimits() and stepLimit() keep the player's limits within such a
 * proof. ProofWorker holds one posted board and one answer behind mutex_, and a generation number
 * ties them together, so an answer counts only while it matches the last post().
 */
#include "EditorLayerProof.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "engine/base/Log.h"

#include "puzzle/Solver.h"
#include "puzzle/Strategy.h"

namespace editor {

const char* verdictName(Verdict v) {
  switch (v) {
    case Verdict::Proven: return "proven";
    case Verdict::NoStart: return "no_start";
    case Verdict::NoCan: return "no_can";
    case Verdict::NoTray: return "no_tray";
    case Verdict::NoSolution: return "no_solution";
    case Verdict::TooBig: return "too_big";
  }
  return "?";
}

Proof prove(const puzzle::StageData& given, const ProofBudget& budget) {
  Proof p;
  // Two cats are refused just like none: the search needs exactly one start.
  if (given.board.find(puzzle::START).size() != 1) {
    p.verdict = Verdict::NoStart;
    return p;
  }
  if (given.board.find(puzzle::GOAL).empty()) {
    p.verdict = Verdict::NoCan;
    return p;
  }
  if (given.haveBlock.empty()) {
    p.verdict = Verdict::NoTray;
    return p;
  }
  // Searched with no step limit of its own: the limits follow from the walks.
  puzzle::StageData stage = given;
  stage.starRank = {puzzle::kMaxStarLimit, puzzle::kMaxStarLimit, puzzle::kMaxStarLimit};
  stage.hints.clear();
  const puzzle::SolveResult r = puzzle::solve(stage, {.all = false, .maxNodes = budget.solveNodes});
  p.nodes = r.nodes;
  if (!r.solvable || r.solutions.empty()) {
    // Only a search that ran to its end may say there is no solution; one that used up its nodes
    // says TooBig.
    p.verdict = r.complete ? Verdict::NoSolution : Verdict::TooBig;
    return p;
  }
  p.verdict = Verdict::Proven;
  p.steps = r.bestSteps;
  for (const puzzle::Placement& pl : r.solutions.front().placements) p.hints.push_back({pl.trayIndex, pl.cell});
  std::sort(p.hints.begin(), p.hints.end(),
            [](const puzzle::HintEntry& a, const puzzle::HintEntry& b) { return a.trayIndex < b.trayIndex; });

  const puzzle::StarSpread spread = puzzle::starSpread(stage, budget.spreadNodes);
  p.lengths = spread.lengths;
  // The spread has its own node budget and may miss the walk already found. With steps 7, lengths
  // {9, 11} become {7, 9, 11}, so the limits start from the solved walk.
  if (p.lengths.empty() || p.lengths.front() != p.steps) p.lengths.insert(p.lengths.begin(), p.steps);
  p.proposedLimits = puzzle::starLimitsFor(p.lengths);

  // The ladder and the hidden cells see the proposed limits and hints; the spare-block searches
  // below keep using `stage` with its limits wide open.
  puzzle::StageData limited = stage;
  limited.starRank = p.proposedLimits;
  limited.hints = p.hints;
  const puzzle::LadderResult ladder = puzzle::climbLadder(limited, {.maxNodes = budget.ladderNodes});
  p.rung = ladder.rung;
  p.rungComplete = ladder.complete;

  // A block is needed when the stage cannot be cleared without it. Blocks of
  // one kind are alike: as many of them as the stage clears without are
  // spare, and those are the last of that kind in the tray.
  p.trayNeeded.assign(stage.haveBlock.size(), 1);
  // Slots are stored in rising order, so the back of each list is the last block of that kind.
  std::map<int, std::vector<size_t>> byId;
  for (size_t i = 0; i < stage.haveBlock.size(); ++i) byId[stage.haveBlock[i]].push_back(i);
  for (const auto& [id, slots] : byId) {
    size_t spare = 0;
    // With one kind in slots 1, 4 and 6, the first try removes 6 and the second 6 and 4. If the
    // second fails, spare is 1 and only slot 6 is marked 0. Other kinds stay in the tray
    // meanwhile, so spares of two kinds are not shown to be spare together.
    while (spare < slots.size()) {
      puzzle::StageData without = stage;
      // Take the last spare + 1 of this kind out (from the back, so indices hold).
      for (size_t k = 0; k <= spare; ++k)
        without.haveBlock.erase(without.haveBlock.begin() + static_cast<long>(slots[slots.size() - 1 - k]));
      const puzzle::SolveResult w = puzzle::solve(without, {.all = false, .maxNodes = budget.solveNodes});
      // A search cut short proves nothing either way: the block counts as needed.
      if (!w.solvable) break;
      ++spare;
    }
    for (size_t k = 0; k < spare; ++k) p.trayNeeded[slots[slots.size() - 1 - k]] = 0;
  }

  p.hidden = puzzle::findHiddenCells(limited);
  return p;
}

// Runs from front to back, as each limit is the floor of the next: with 8 steps, {5, 12, 10}
// becomes {8, 12, 12}. Without a proven board the list comes back untouched.
std::vector<int> clampLimits(const std::vector<int>& limits, const Proof& proof) {
  if (proof.verdict != Verdict::Proven || proof.steps < 0) return limits;
  if (limits.size() != 3) return proof.proposedLimits;
  std::vector<int> l = limits;
  l[0] = std::clamp(l[0], proof.steps, puzzle::kMaxStarLimit);
  l[1] = std::clamp(l[1], l[0], puzzle::kMaxStarLimit);
  l[2] = std::clamp(l[2], l[1], puzzle::kMaxStarLimit);
  return l;
}

// Clamping first puts the neighbours in order before they serve as bounds. With 8 steps, moving
// the middle of {8, 12, 15} by +5 gives 15, not 17.
std::vector<int> stepLimit(const std::vector<int>& limits, int which, int delta, const Proof& proof) {
  std::vector<int> l = clampLimits(limits, proof);
  if (l.size() != 3 || which < 0 || which > 2) return l;
  const int lo = which == 0 ? proof.steps : l[size_t(which) - 1];
  const int hi = which == 2 ? puzzle::kMaxStarLimit : l[size_t(which) + 1];
  l[size_t(which)] = std::clamp(l[size_t(which)] + delta, lo, hi);
  return l;
}

// ---------------------------------------------------------------- worker

ProofWorker::ProofWorker() {
#ifndef NEKO_NO_WORKER_THREADS
  try {
    thread_ = std::thread([this] { run(); });
    // Can be set after the thread has started because run() does not read it.
    threaded_ = true;
  } catch (const std::system_error& e) {
    NEKO_LOGW("the editor's proof runs on the frame loop: no worker thread (%s)", e.what());
  }
#endif
}

ProofWorker::~ProofWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, so the worker cannot miss it between testing its condition and going to
    // sleep. A proof already running is not interrupted; join() waits for it.
    quit_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ProofWorker::proveHere() {
  if (!hasJob_) return;
  // Cleared first, so asking again without a new post does not repeat the search.
  hasJob_ = false;
  Proof p = prove(job_);
  p.generation = posted_;
  answer_ = std::move(p);
}

uint64_t ProofWorker::post(const puzzle::StageData& stage) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Replaces a board the worker has not picked up yet; there is no queue.
  job_ = stage;
  hasJob_ = true;
  ++posted_;
  wake_.notify_all();
  return posted_;
}

uint64_t ProofWorker::generation() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return posted_;
}

std::optional<Proof> ProofWorker::take() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!threaded_) proveHere();
  if (!answer_ || answer_->generation != posted_) return std::nullopt;
  std::optional<Proof> out = std::move(answer_);
  answer_.reset();
  return out;
}

std::optional<Proof> ProofWorker::wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Generations start at 1, so 0 means nothing was posted and there is nothing to wait for.
  if (posted_ == 0) return std::nullopt;
  if (!threaded_) proveHere();
  // Without a thread the answer was made just above and this returns at once. With one, the newest
  // answer must not have been taken already, since it is handed over once.
  done_.wait(lock, [this] { return answer_ && answer_->generation == posted_; });
  std::optional<Proof> out = std::move(answer_);
  answer_.reset();
  return out;
}

void ProofWorker::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || hasJob_; });
    if (quit_) return;
    puzzle::StageData stage = std::move(job_);
    hasJob_ = false;
    // Read under the same lock that took the job, so number and board belong together.
    const uint64_t generation = posted_;
    // The search runs unlocked, which lets post() and take() go on during a long proof.
    lock.unlock();
    Proof p = prove(stage);
    p.generation = generation;
    lock.lock();
    // An edit made meanwhile has posted a newer board: this answer is stale.
    if (generation == posted_) {
      answer_ = std::move(p);
      done_.notify_all();
    }
  }
}

}  // namespace editor
