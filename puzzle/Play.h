// One run of a stage as a value: the board, the tray, the placed blocks with
// their undo records, the cat and the step count. Placing, undoing and
// stepping are plain calls that say exactly what changed.
#pragma once

#include <string>
#include <vector>

#include "puzzle/Gimmicks.h"
#include "puzzle/StarRank.h"
#include "puzzle/StageFile.h"
#include "puzzle/Walk.h"

namespace puzzle {

enum class ePhase { PLACING = 0, WALKING = 1, CLEARED = 2, FAILED = 3 };

enum class eFailure { NONE, SEAT, FALL, STUCK, STEPS, LOOP };
const char* failureName(eFailure f);  // "seat", "fall", "stuck", "steps", "loop" ("" for NONE)

// A tray block dropped into a column. `cell` is where it landed.
struct Placement {
  int trayIndex = -1;
  int id = 0;
  Cell cell;
  bool operator==(const Placement&) const = default;
};

// Why a drop was refused.
enum class eDropError { NONE, NOT_PLACING, BAD_TRAY_INDEX, ALREADY_PLACED, OUTSIDE, REFUSED_TOP, FULL };
const char* dropErrorText(eDropError e);

// One step of a walk on the board, as the play screen plays it.
struct StepResult {
  WalkStep walk;
  std::vector<CellChange> changes;  // cells a switch under the cat changed
  Cell switchCell;                  // the pressed switch (walk.pressedRed / pressedBlue)
  Cell snowCell;                    // the snow cell (walk.snow)
  int snowImage = 0;                // 41 or 42
  int count = 0;                    // gauge count after the step
  ePhase phase = ePhase::WALKING;   // phase after the step
  eFailure failure = eFailure::NONE;
  int stars = 0;                    // on a clear
};

// How a walk ends that is back at a board and cat it had before (it would go
// round for ever): at its step limit when that is still ahead, the count
// jumping past it, else at once. The session and the play screen's own walk
// both end such a walk this way; ask a WalkLoopGuard before every step.
struct LoopEnd {
  eFailure failure = eFailure::LOOP;
  int count = 0;  // the step count the walk ends with
};
LoopEnd endLoopingWalk(int count, const std::vector<int>& starRank);

class PlayState {
 public:
  PlayState() = default;
  explicit PlayState(const StageData& stage);

  const Board& getBoard() const { return board_; }
  const std::vector<int>& getTray() const { return tray_; }
  bool isInTray(int trayIndex) const;
  int getTrayLeft() const;
  const std::vector<Placement>& getPlacements() const { return placed_; }
  const std::vector<int>& getStarRank() const { return starRank_; }
  const Walker& getWalker() const { return walker_; }
  int getCount() const { return count_; }
  ePhase getPhase() const { return phase_; }
  eFailure getFailure() const { return failure_; }
  int getStars() const;  // stars of a clear, 0 otherwise
  // Image a snow cell shows (its id until the cat leaves tracks).
  int getSnowImage(const Cell& c) const;

  // Placing. dropBlock writes the cell (the block is released) and returns
  // where it lands; landBlock presses a switch under it (the block arrives).
  // placeBlock does both. Each returns false and leaves everything unchanged
  // when the drop is refused.
  DropTarget findDrop(int x, int z) const { return findDropTarget(board_, x, z); }
  bool dropBlock(int trayIndex, int x, int z, Placement* out = nullptr, eDropError* why = nullptr);
  std::vector<CellChange> landBlock(const Placement& p);
  bool placeBlock(int trayIndex, int x, int z, Placement* out = nullptr, eDropError* why = nullptr,
                  std::vector<CellChange>* changes = nullptr);
  // Takes back the last drop: the board is exactly as before it, including
  // every switch and coloured block its landing changed. False when nothing
  // is placed or the walk has started.
  bool undo(Placement* removed = nullptr);

  // Walking: start() ends placing; step() is one step of the cat.
  void start();
  StepResult step();
  bool isOver() const { return phase_ == ePhase::CLEARED || phase_ == ePhase::FAILED; }

 private:
  struct UndoRecord {
    Placement placement;
    Board before;
  };
  Board board_;
  std::vector<int> tray_;
  std::vector<bool> used_;
  std::vector<Placement> placed_;
  std::vector<UndoRecord> undo_;
  std::vector<int> starRank_;
  std::vector<std::pair<Cell, int>> snow_;
  Walker walker_;
  int count_ = 0;
  ePhase phase_ = ePhase::PLACING;
  eFailure failure_ = eFailure::NONE;
  WalkLoopGuard loop_;
};

// A drop asked for by a caller: tray block `trayIndex` into column (x, z);
// `level` >= 0 also requires it to land at that level.
struct DropRequest {
  int trayIndex = -1;
  int x = 0, z = 0;
  int level = -1;
};

struct SimResult {
  bool ok = true;         // false: a drop was refused (error says which and why)
  std::string error;
  std::vector<Placement> placements;
  std::vector<StepResult> trace;  // only when asked for
  std::vector<Vec3f> path;        // the cat's start and where each step took it
  ePhase phase = ePhase::PLACING; // CLEARED or FAILED when the walk ran
  eFailure failure = eFailure::NONE;
  int steps = 0;                  // gauge count at the end
  int stars = 0;
  int unplaced = 0;               // tray blocks left in the tray
  bool cleared() const { return phase == ePhase::CLEARED; }
};

// Drops the blocks in the order given, then walks to the end.
SimResult simulate(const StageData& stage, const std::vector<DropRequest>& drops, bool keepTrace = false);
// The hint's drops in tray order, each required to land at its hint level.
std::vector<DropRequest> hintDrops(const StageData& stage);

}  // namespace puzzle
