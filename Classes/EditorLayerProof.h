// The stage editor's proof: whether the board being edited can be cleared,
// in how many steps, which rung of the strategy ladder clears it, whether
// each tray block is needed, and which cells the player needs are hidden
// from the camera. It runs off the frame loop (ProofWorker): the editor posts
// the board after every edit, and a later edit makes an answer still being
// worked on stale, so it is dropped rather than shown.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "puzzle/StageFile.h"
#include "puzzle/Visibility.h"

namespace editor {

enum class Verdict {
  Proven,      // cleared: saving is allowed
  NoStart,     // the board has no cat
  NoCan,       // the board has no can
  NoTray,      // the tray is empty
  NoSolution,  // every way of dropping the tray was tried; none reaches the can
  TooBig,      // the search gave up before it found a clear
};
const char* verdictName(Verdict v);  // "proven", "no_start", ...

struct Proof {
  uint64_t generation = 0;
  Verdict verdict = Verdict::NoStart;
  int steps = -1;                  // the shortest clearing walk
  int rung = -1;                   // puzzle::eRung of the lowest rung that clears it
  bool rungComplete = true;        // false: a rung's search was cut short (counted as failed)
  std::vector<int> lengths;        // distinct clearing walk lengths, shortest first
  std::vector<int> proposedLimits; // star limits from the shortest walks
  // Per tray block: 1 needed, 0 spare. Of several blocks of one kind the
  // last ones are the spare ones: as many as the stage clears without.
  std::vector<int> trayNeeded;
  std::vector<puzzle::HintEntry> hints;     // where the shortest clear drops each tray block
  std::vector<puzzle::HiddenCell> hidden;   // cells the player needs that the camera does not show
  int64_t nodes = 0;               // boards the solver searched
};

// Search budgets: generous for a board of up to 9 x 9 columns and a tray of
// seven, small enough that an answer comes within a second or so.
inline constexpr int64_t kSolveNodes = 400000;
inline constexpr int64_t kSpreadNodes = 200000;
inline constexpr int64_t kLadderNodes = 30000;
struct ProofBudget {
  int64_t solveNodes = kSolveNodes;
  int64_t spreadNodes = kSpreadNodes;
  int64_t ladderNodes = kLadderNodes;
};

// The whole proof of one board, on the calling thread. The stage's own star
// limits do not matter: the walks are searched without a step limit, and the
// limits that the shortest walks allow are proposed.
Proof prove(const puzzle::StageData& stage, const ProofBudget& budget = {});

// Star limits [three stars, two stars, step limit] kept in what a proof
// allows: shortest <= three <= two <= step limit <= kMaxStarLimit. A list
// that is not three long becomes the proposal.
std::vector<int> clampLimits(const std::vector<int>& limits, const Proof& proof);
// One limit moved by `delta` within that range (the others unchanged).
std::vector<int> stepLimit(const std::vector<int>& limits, int which, int delta, const Proof& proof);

// A worker thread that proves the newest posted board. post() never blocks;
// take() hands over an answer for the newest generation once there is one
// (older ones are dropped); wait() blocks until the newest posted board is
// answered (headless runs join the worker so that the answer arrives at a
// fixed frame). Where there are no worker threads (the browser build) or one
// cannot be started, take() and wait() prove the newest board themselves:
// the answer then costs the frame that asks for it.
class ProofWorker {
 public:
  ProofWorker();
  ~ProofWorker();
  ProofWorker(const ProofWorker&) = delete;
  ProofWorker& operator=(const ProofWorker&) = delete;

  // Returns the board's generation.
  uint64_t post(const puzzle::StageData& stage);
  std::optional<Proof> take();
  std::optional<Proof> wait();
  uint64_t generation() const;

 private:
  void run();
  // Without a thread: proves the posted board now (lock held by the caller).
  void proveHere();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  uint64_t posted_ = 0;
  bool hasJob_ = false;
  puzzle::StageData job_;
  std::optional<Proof> answer_;
  bool quit_ = false;
  bool threaded_ = false;
  std::thread thread_;
};

}  // namespace editor
