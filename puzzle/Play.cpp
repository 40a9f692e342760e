/*
 * Runs one puzzle attempt as a state machine that goes from placing to walking and ends cleared or
 * failed. Drops write tray blocks into the board and stack a full copy of the earlier board for
 * undo; starting the walk shuts both off. Each step then hands the walker and an adapter around
 * the board to the shared walk routine, and turns its flags into a phase, a failure and a count.
 * The simulation at the end drives the same calls in that order, so it follows the rules of
 * interactive play.
 */
#include "puzzle/Play.h"

#include <algorithm>
#include <climits>

namespace puzzle {

const char* failureName(eFailure f) {
  switch (f) {
    case eFailure::NONE: return "";
    case eFailure::SEAT: return "seat";
    case eFailure::FALL: return "fall";
    case eFailure::STUCK: return "stuck";
    case eFailure::STEPS: return "steps";
    case eFailure::LOOP: return "loop";
  }
  // Reached only by a value outside the enum, since every named case returns above.
  return "";
}

const char* dropErrorText(eDropError e) {
  switch (e) {
    case eDropError::NONE: return "";
    case eDropError::NOT_PLACING: return "the walk has started";
    case eDropError::BAD_TRAY_INDEX: return "no such tray block";
    case eDropError::ALREADY_PLACED: return "tray block already placed";
    case eDropError::OUTSIDE: return "column outside the board";
    case eDropError::REFUSED_TOP: return "the column's top takes no block";
    case eDropError::FULL: return "the column is full";
  }
  return "";
}

// A walk is a straight line; a jump is a cubic Bezier curve whose two control points stand
// directly above the ends, 1.5 over the higher one. For a jump from y = 1 to y = 2, h is 3.5, and
// at s = 0.5 the weights 1/8, 3/8, 3/8, 1/8 give y = 3.0. At s = 0 and s = 1 it meets the ends
// exactly.
Vec3f interpolateStep(const Vec3f& a, const Vec3f& b, bool jump, float s) {
  if (!jump) return {a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.z + (b.z - a.z) * s};
  const float h = std::max(a.y, b.y) + 1.5f;
  const Vec3f p1{a.x, h, a.z}, p2{b.x, h, b.z};
  const float r = 1 - s;
  const float k0 = r * r * r, k1 = 3 * r * r * s, k2 = 3 * r * s * s, k3 = s * s * s;
  return {k0 * a.x + k1 * p1.x + k2 * p2.x + k3 * b.x, k0 * a.y + k1 * p1.y + k2 * p2.y + k3 * b.y,
          k0 * a.z + k1 * p1.z + k2 * p2.z + k3 * b.z};
}

PlayState::PlayState(const StageData& stage)
    : board_(stage.board), tray_(stage.haveBlock), used_(stage.haveBlock.size(), false), starRank_(stage.starRank) {
  walker_.pos = toVec(stage.getStartCell());
}

bool PlayState::isInTray(int i) const { return i >= 0 && i < int(tray_.size()) && !used_[i]; }

int PlayState::getTrayLeft() const { return int(std::count(used_.begin(), used_.end(), false)); }

int PlayState::getStars() const { return phase_ == ePhase::CLEARED ? getClearRank(float(count_), starRank_) : 0; }

// Tracks are kept beside the board, so a cell without an entry shows its own id.
int PlayState::getSnowImage(const Cell& c) const {
  for (const auto& [cell, image] : snow_)
    if (cell == c) return image;
  return board_.getId(c);
}

bool PlayState::dropBlock(int trayIndex, int x, int z, Placement* out, eDropError* why) {
  auto refuse = [&](eDropError e) {
    if (why) *why = e;
    return false;
  };
  if (phase_ != ePhase::PLACING) return refuse(eDropError::NOT_PLACING);
  // The range check must come before used_ is indexed.
  if (trayIndex < 0 || trayIndex >= int(tray_.size())) return refuse(eDropError::BAD_TRAY_INDEX);
  if (used_[trayIndex]) return refuse(eDropError::ALREADY_PLACED);
  if (!board_.containsColumn(x, z)) return refuse(eDropError::OUTSIDE);
  const DropTarget t = findDropTarget(board_, x, z);
  if (!t.valid) {
    // For a refused column, t.level is read as the cell that blocks it; a negative level counts as
    // empty and so reports FULL.
    const int top = t.level >= 0 ? board_.getId(x, t.level, z) : EMPTY;
    return refuse(top != EMPTY && refusesDrop(top) ? eDropError::REFUSED_TOP : eDropError::FULL);
  }
  Placement p{trayIndex, tray_[trayIndex], {x, t.level, z}};
  // The board is copied before setId, so the record holds it without this block. undo_ and placed_
  // grow and shrink together, which lets undo pop both.
  undo_.push_back({p, board_});
  board_.setId(p.cell, p.id);
  used_[trayIndex] = true;
  placed_.push_back(p);
  if (out) *out = p;
  if (why) *why = eDropError::NONE;
  return true;
}

// Expects the block to be in the board already. A block on the floor has nothing below it and
// changes nothing.
std::vector<CellChange> PlayState::landBlock(const Placement& p) {
  std::vector<CellChange> changes;
  if (p.cell.y <= 0) return changes;
  // A block that lands on a raised switch presses it.
  const Cell below{p.cell.x, p.cell.y - 1, p.cell.z};
  if (board_.getId(below) == RED_SWITCH) actSwitchRed(board_, below, &changes);
  // The cell is read again, but a red switch just pressed now has its pressed id, so one landing
  // presses at most one switch.
  if (board_.getId(below) == BLUE_SWITCH) actSwitchBlue(board_, below, &changes);
  return changes;
}

bool PlayState::placeBlock(int trayIndex, int x, int z, Placement* out, eDropError* why,
                           std::vector<CellChange>* changes) {
  Placement p;
  if (!dropBlock(trayIndex, x, z, &p, why)) return false;
  auto c = landBlock(p);
  // Replaces what the caller's vector held; on a refusal neither it nor `out` is touched.
  if (changes) *changes = std::move(c);
  if (out) *out = p;
  return true;
}

bool PlayState::undo(Placement* removed) {
  if (phase_ != ePhase::PLACING || undo_.empty()) return false;
  // The board before the drop is kept whole, so a landing that pressed a
  // switch (and popped up others) is taken back exactly.
  UndoRecord rec = std::move(undo_.back());
  undo_.pop_back();
  placed_.pop_back();
  board_ = std::move(rec.before);
  used_[rec.placement.trayIndex] = false;
  if (removed) *removed = rec.placement;
  return true;
}

void PlayState::start() {
  if (phase_ != ePhase::PLACING) return;
  phase_ = ePhase::WALKING;
}

namespace {

// Gives the walk its view of the board and collects side effects. It holds references only, so the
// board, result and track list must outlive it.
struct PlayEnv {
  Board& board;
  StepResult& r;
  std::vector<std::pair<Cell, int>>& tracks;
  bool hasBlockId() const { return true; }
  int blockId(int x, int y, int z) const { return board.getId(x, y, z); }
  bool hasLandingHeight() const { return true; }
  float landingHeight(float x, float y, float z) const { return getLandingHeight(board, x, y, z); }
  bool hasEnd() const { return true; }
  void switchRed(const Cell& c) {
    r.switchCell = c;
    actSwitchRed(board, c, &r.changes);
  }
  void switchBlue(const Cell& c) {
    r.switchCell = c;
    actSwitchBlue(board, c, &r.changes);
  }
  void snowAt(const Cell& c, eDirection d) {
    r.snowCell = c;
    r.snowImage = snowTrackImage(d);
    // One entry per cell: crossing the same snow again overwrites its image, so the first match in
    // getSnowImage is the latest track.
    for (auto& [cell, image] : tracks)
      if (cell == c) {
        image = r.snowImage;
        return;
      }
    tracks.push_back({c, r.snowImage});
  }
  void snow(const Cell& c, eDirection d) { snowAt(c, d); }
};

}  // namespace

bool WalkLoopGuard::repeats(uint64_t boardHash, const Walker& w) {
  // The first kQuietSteps calls store nothing, so a loop is noticed only once a state recorded
  // after them comes back.
  if (++calls_ <= kQuietSteps) return false;
  uint64_t h = boardHash;
  // Positions are hashed in quarter units, so 2.25 becomes 9; adding 4096 keeps coordinates down
  // to -1024 from going negative. The previous position and direction count too, as the same cell
  // entered another way is a different state.
  for (float v : {w.pos.x, w.pos.y, w.pos.z, w.prev.x, w.prev.y, w.prev.z, float(w.direction), w.hasPrev ? 1.0f : 0.0f})
    h ^= uint64_t(uint32_t(int(v * 4) + 4096)) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return !seen_.insert(h).second;
}

// With a third rank of 20 and a count of 12, the result is STEPS at 21, one past the limit. At a
// count of 21 the limit is already behind, so it is LOOP at 21. Excluding INT_MAX also keeps the +
// 1 from overflowing.
LoopEnd endLoopingWalk(int count, const std::vector<int>& starRank) {
  // Same board, same cat: the walk goes round for ever. With a step limit
  // ahead it ends there; without a reachable one it ends now.
  if (starRank.size() >= 3 && starRank[2] < INT_MAX && starRank[2] >= count) return {eFailure::STEPS, starRank[2] + 1};
  return {eFailure::LOOP, count};
}

StepResult PlayState::step() {
  StepResult r;
  r.count = count_;
  r.phase = phase_;
  r.failure = failure_;
  if (phase_ != ePhase::WALKING) return r;
  // Checked before the walk moves, so a repeated state ends the run without another step or any
  // board change.
  if (loop_.repeats(board_, walker_)) {
    const LoopEnd end = endLoopingWalk(count_, starRank_);
    phase_ = ePhase::FAILED;
    failure_ = end.failure;
    count_ = end.count;
    r.count = count_;
    r.phase = phase_;
    r.failure = failure_;
    return r;
  }
  PlayEnv env{board_, r, snow_};
  r.walk = walk(walker_, env);
  if (r.walk.counted) ++count_;
  // The order sets priority: reaching the goal wins even on a step that passes the limit, and the
  // limit is tested last, against the count already raised.
  if (r.walk.reachedGoal) {
    phase_ = ePhase::CLEARED;
  } else if (r.walk.sat) {
    phase_ = ePhase::FAILED;
    failure_ = eFailure::SEAT;
  } else if (r.walk.fell) {
    phase_ = ePhase::FAILED;
    failure_ = eFailure::FALL;
  } else if (r.walk.stuck) {
    phase_ = ePhase::FAILED;
    failure_ = eFailure::STUCK;
  } else if (exceedsStepLimit(count_, starRank_)) {
    phase_ = ePhase::FAILED;
    failure_ = eFailure::STEPS;
  }
  // The walk leaves its destination in `to`; the next step starts from `pos`, so it is moved on
  // here, after failures as well.
  walker_.pos = walker_.to;
  r.count = count_;
  r.phase = phase_;
  r.failure = failure_;
  // Needs phase_ to be updated first, because getStars gives 0 unless the run is cleared.
  r.stars = getStars();
  return r;
}

std::vector<DropRequest> hintDrops(const StageData& stage) {
  std::vector<DropRequest> drops;
  // The hint's height becomes the required level, so simulate rejects a hint block that lands
  // elsewhere.
  for (const auto& h : stage.hints) drops.push_back({h.trayIndex, h.cell.x, h.cell.z, h.cell.y});
  return drops;
}

SimResult simulate(const StageData& stage, const std::vector<DropRequest>& drops, bool keepTrace) {
  SimResult res;
  if (stage.isEmpty()) {
    res.ok = false;
    res.error = "empty stage";
    return res;
  }
  PlayState ps(stage);
  for (size_t i = 0; i < drops.size(); ++i) {
    const auto& d = drops[i];
    Placement p;
    eDropError why = eDropError::NONE;
    const std::string what = "drop " + std::to_string(i + 1) + " (tray block " + std::to_string(d.trayIndex) +
                             " at column " + std::to_string(d.x) + "," + std::to_string(d.z) + ")";
    if (!ps.placeBlock(d.trayIndex, d.x, d.z, &p, &why)) {
      res.ok = false;
      res.error = what + ": " + dropErrorText(why);
      res.placements = ps.getPlacements();
      return res;
    }
    // Tested after the drop, so on a mismatch the reported placements include the block that
    // landed wrong. A negative level skips the test.
    if (d.level >= 0 && p.cell.y != d.level) {
      res.ok = false;
      res.error = what + ": lands at level " + std::to_string(p.cell.y) + ", not " + std::to_string(d.level);
      res.placements = ps.getPlacements();
      return res;
    }
  }
  res.placements = ps.getPlacements();
  res.unplaced = ps.getTrayLeft();
  ps.start();
  res.path.push_back(ps.getWalker().pos);
  while (!ps.isOver()) {
    StepResult r = ps.step();
    // Uncounted steps add no point to the path, though a kept trace has them. This must read r
    // before the move below.
    if (r.walk.counted) res.path.push_back(r.walk.to);
    if (keepTrace) res.trace.push_back(std::move(r));
  }
  res.phase = ps.getPhase();
  res.failure = ps.getFailure();
  res.steps = ps.getCount();
  res.stars = ps.getStars();
  return res;
}

}  // namespace puzzle
