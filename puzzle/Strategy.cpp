/*
 * Replays the cat's walk on a board and reads from the recorded steps how a stage is solved and
 * which of its blocks and gimmicks matter. traceWalk is the base: it makes the walk on a copy of
 * the board, and the ladder, the block roles and the untouched gimmicks are worked out from the
 * steps it returns. The ladder tries the plug rule, then one depth-first search under two
 * settings, and falls through to insight when they fail. mechanicsMet reads the trace of simulate
 * instead, while seatUse and starSpread rest on solve. Callers' boards and stages are left
 * unchanged, because drops and switch presses go to copies.
 */
#include "puzzle/Strategy.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <unordered_map>

#include "puzzle/Gimmicks.h"

namespace puzzle {

namespace {

// The board as the walk sees it, switches pressed as the cat goes.
struct TraceEnv {
  // A reference, so a switch pressed in one step is already in force when the next step looks up
  // its blocks.
  Board& board;
  bool hasBlockId() const { return true; }
  int blockId(int x, int y, int z) const { return board.getId(x, y, z); }
  bool hasLandingHeight() const { return true; }
  float landingHeight(float x, float y, float z) const { return getLandingHeight(board, x, y, z); }
  bool hasEnd() const { return true; }
  void switchRed(const Cell& c) { actSwitchRed(board, c); }
  void switchBlue(const Cell& c) { actSwitchBlue(board, c); }
  void snow(const Cell&, eDirection) {}
};

// The height is rounded up so that the cell below is what carries the cat: halfway up a stair at y
// = 1.5 it counts as standing in level 2, with the stair in level 1 as its ground.
Cell standingCell(const Vec3f& p) { return cellOf({p.x, std::ceil(p.y), p.z}); }

bool isDownStep(const TraceStep& s) { return s.counted && s.to.y < s.from.y; }

}  // namespace

// One pass of the loop is one call of walk(). A pass ends in a clear, a seat, a fall, a dead stop
// or the step limit, or else moves the cat on; a repeated state is caught before the next step is
// made.
WalkTrace traceWalk(const Board& b, const Cell& start, const std::vector<int>& starRank) {
  WalkTrace t;
  t.finalBoard = b;
  TraceEnv env{t.finalBoard};
  Walker w;
  w.pos = toVec(start);
  WalkLoopGuard loop;
  const bool limited = starRank.size() >= 3;
  auto finish = [&](eFailure f) {
    t.outcome.failure = f;
    t.end = standingCell(w.pos);
  };
  for (;;) {
    if (loop.repeats(t.finalBoard, w)) {
      // Under a finite step limit a cat going round in circles would run out of steps in the end,
      // so that is the failure given. A third limit of INT_MAX, or fewer than three limits, leaves
      // it a plain loop.
      finish(limited && starRank[2] < INT_MAX ? eFailure::STEPS : eFailure::LOOP);
      break;
    }
    TraceStep ts;
    const Cell here = standingCell(w.pos);
    const Cell below{here.x, here.y - 1, here.z};
    // Read before walk(), because the step may press a switch and change the blocks on the board.
    const int g = t.finalBoard.getId(below);
    const WalkStep s = walk(w, env);
    ts.from = s.from;
    ts.to = s.to;
    ts.directionBefore = s.directionBefore;
    ts.directionAfter = s.directionAfter;
    ts.up = s.up;
    ts.counted = s.counted;
    ts.motion = s.motion;
    if (g > 0 && !isPassable(g)) {
      ts.hasGround = true;
      ts.ground = below;
    }
    if (s.motion == eMotion::TURN_BACK) {
      // directionAfter already points away from the obstacle, so it is reversed to find the cell
      // that was hit. From (2, 1, 3) with dx = 1 and dz = 0 that is (3, 1, 3), or (3, 2, 3) when a
      // jump pad had lifted the cat.
      const eDirection d = turnBack(s.directionAfter);
      ts.bumped = true;
      ts.bumpCell = {here.x + directionDx(d), here.y + (s.up ? 1 : 0), here.z + directionDz(d)};
    }
    // Stored before the endings are tested, so the step that ends the walk is part of the trace;
    // firstTrouble below can then point at it.
    t.steps.push_back(ts);
    if (s.counted) ++t.outcome.steps;
    if (s.reachedGoal) {
      t.outcome.cleared = true;
      t.end = here;
      break;
    }
    if (s.sat) {
      finish(eFailure::SEAT);
      break;
    }
    if (s.fell) {
      // A fall moves the cat first, so `end` is the cell it fell to; the seat and stuck endings
      // report the cell where the step began.
      w.pos = w.to;
      finish(eFailure::FALL);
      break;
    }
    if (s.stuck) {
      finish(eFailure::STUCK);
      break;
    }
    w.pos = w.to;
    // Comes after the goal test, so a step that reaches the can is a clear even if it would also
    // pass the limit.
    if (exceedsStepLimit(t.outcome.steps, starRank)) {
      finish(eFailure::STEPS);
      break;
    }
  }
  for (size_t i = 0; i < t.steps.size() && t.firstTrouble < 0; ++i)
    if (isDownStep(t.steps[i])) t.firstTrouble = int(i);
  // With no way down to blame, a seat, a dead stop or a fall is pinned on the last step: five
  // level steps ending stuck give 4. Running out of steps or looping has no single step to blame
  // and stays at -1.
  if (t.firstTrouble < 0 && !t.outcome.cleared && t.outcome.failure != eFailure::STEPS &&
      t.outcome.failure != eFailure::LOOP && !t.steps.empty())
    t.firstTrouble = int(t.steps.size()) - 1;
  return t;
}

// The set drops repeats and sorts by x, then z, which also fixes the order in which the reactive
// search tries columns. A bump cell may lie outside the box, hence the check in `add`.
std::set<std::pair<int, int>> routeColumns(const Board& b, const WalkTrace& t) {
  std::set<std::pair<int, int>> cols;
  auto add = [&](const Cell& c) {
    if (b.containsColumn(c.x, c.z)) cols.insert({c.x, c.z});
  };
  for (const auto& s : t.steps) {
    add(standingCell(s.from));
    add(standingCell(s.to));
    if (s.bumped) add(s.bumpCell);
  }
  return cols;
}

bool standsOn(const WalkTrace& t, const Cell& c) {
  for (const auto& s : t.steps)
    if (s.hasGround && s.ground == c) return true;
  return false;
}

bool bumpsInto(const WalkTrace& t, const Cell& c) {
  for (const auto& s : t.steps)
    if (s.bumped && s.bumpCell == c) return true;
  return false;
}

const char* rungName(int rung) {
  switch (rung) {
    case RUNG_PLUG: return "plug";
    case RUNG_REACTIVE: return "reactive";
    case RUNG_BACKTRACK: return "backtrack";
    default: return "insight";
  }
}

namespace {

// Depends on order, so tray counts of 1, 2 and of 2, 1 lead to different keys.
uint64_t mix(uint64_t h, uint64_t v) { return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)); }

// How far the cat gets before its first trouble; a clear beats everything.
int progressOf(const WalkTrace& t) {
  // The largest value lets a clearing drop pass the monotone test against any walk that has not
  // cleared yet.
  if (t.outcome.cleared) return INT_MAX;
  // The troubled step itself is left out: with trouble at index 4 and one uncounted step among the
  // first four, the progress is 3.
  const int upto = t.firstTrouble >= 0 ? t.firstTrouble : int(t.steps.size());
  int n = 0;
  for (int i = 0; i < upto; ++i) n += t.steps[size_t(i)].counted ? 1 : 0;
  return n;
}

// Floor patches only, on the walk of the board as it stands.
struct ReactiveSearch {
  // Depth-first search over boards and the tray blocks left. `counts` is shared by all levels of
  // the recursion, so each level puts back what it took. `seen` does not record `monotone`, so one
  // object must serve a single setting.
  const StageData& stage;
  bool monotone;
  int64_t maxNodes;
  Cell start;
  std::vector<int> ids, counts;
  std::unordered_map<uint64_t, bool> seen;
  int64_t nodes = 0;
  bool cut = false;

  // `t` must be the walk on `b`; it is handed down so that the walk made to test a drop is not
  // made again.
  bool dfs(const Board& b, const WalkTrace& t) {
    uint64_t k = b.hash();
    for (int c : counts) k = mix(k, uint64_t(c));
    if (auto it = seen.find(k); it != seen.end()) return it->second;
    if (nodes >= maxNodes) {
      // Marks that a false answer may only mean unexplored boards. Known boards are answered above
      // and do not use up the limit.
      cut = true;
      return false;
    }
    ++nodes;
    bool left = false;
    for (int c : counts) left = left || c > 0;
    // The whole tray has to be placed: a board that clears with blocks left over is searched
    // further, not accepted.
    if (!left) return seen[k] = t.outcome.cleared;
    const int progress = progressOf(t);
    bool ok = false;
    for (const auto& [x, z] : routeColumns(b, t)) {
      for (size_t i = 0; i < ids.size() && !ok; ++i) {
        if (counts[i] == 0) continue;
        // A fresh copy for every try, so a rejected drop needs no undoing on the board.
        Board next = b;
        Cell c;
        bool pressed = false;
        if (!dropAndLand(next, x, z, ids[i], &c, &pressed) || pressed) continue;
        const WalkTrace nt = traceWalk(next, start, stage.starRank);
        // Asked of the new walk, not the old one, since the dropped block may itself send the cat
        // another way.
        if (!standsOn(nt, c)) continue;
        // Progress must grow strictly: from 4 counted steps, a drop that again gives 4 is refused
        // and one that gives 5 is followed.
        if (monotone && progressOf(nt) <= progress) continue;
        --counts[i];
        ok = dfs(next, nt);
        ++counts[i];
      }
      if (ok) break;
    }
    return seen[k] = ok;
  }
};

bool reactiveSolves(const StageData& s, bool monotone, int64_t maxNodes, int64_t& nodes, bool& complete) {
  // The values follow the field order of ReactiveSearch, so a field added or moved there has to be
  // matched here.
  ReactiveSearch r{s, monotone, maxNodes, s.getStartCell(), {}, {}, {}, 0, false};
  // Equal blocks are grouped so that swapping them is not tried as a new choice: a tray of 5, 5, 7
  // becomes ids 5, 7 with counts 2, 1.
  std::map<int, int> byId;
  for (int id : s.haveBlock) ++byId[id];
  for (auto [id, n] : byId) {
    r.ids.push_back(id);
    r.counts.push_back(n);
  }
  const bool ok = r.dfs(s.board, traceWalk(s.board, r.start, s.starRank));
  nodes = r.nodes;
  // A clear that was found stands whatever was left unsearched. The flag is never set back to
  // true, so a cut in one rung survives the next.
  if (r.cut && !ok) complete = false;
  return ok;
}

}  // namespace

bool solvedByPlug(const StageData& s, int64_t* walks) {
  if (s.isEmpty()) return false;
  Board b = s.board;
  const Cell start = s.getStartCell();
  auto count = [&] {
    if (walks) ++*walks;
  };
  for (int id : s.haveBlock) {
    const WalkTrace t = traceWalk(b, start, s.starRank);
    count();
    // Blocks remain but no step shows where to put them, so the rule gives up, even if this walk
    // clears.
    if (t.firstTrouble < 0) return false;
    // The column the step leads into, not the one it leaves, so the block lands where the cat goes
    // down.
    const Cell c = standingCell(t.steps[size_t(t.firstTrouble)].to);
    if (!dropAndLand(b, c.x, c.z, id)) return false;
  }
  // The walk after the last drop counts too: a tray of three blocks costs four walks when no drop
  // fails.
  count();
  return traceWalk(b, start, s.starRank).outcome.cleared;
}

// Stops at the first rung that succeeds, and later rungs keep a node count of 0. Insight is what
// remains rather than something shown by a solution, so with `complete` false it may only mean
// that a search was cut short.
LadderResult climbLadder(const StageData& s, const LadderOptions& o) {
  LadderResult r;
  if (solvedByPlug(s, &r.nodes[0])) {
    r.rung = RUNG_PLUG;
    return r;
  }
  if (reactiveSolves(s, true, o.maxNodes, r.nodes[1], r.complete)) {
    r.rung = RUNG_REACTIVE;
    return r;
  }
  if (reactiveSolves(s, false, o.maxNodes, r.nodes[2], r.complete)) {
    r.rung = RUNG_BACKTRACK;
    return r;
  }
  r.rung = RUNG_INSIGHT;
  return r;
}

namespace {

bool isTrayArrow(int id) { return arrowDirection(id) >= 0; }

}  // namespace

std::set<std::string> BlockRoles::insights() const {
  std::set<std::string> out;
  if (walls) out.insert("wall");
  if (switches) out.insert("switch");
  if (supports) out.insert("support");
  if (offRoute) out.insert("off_route");
  if (orderedStacks) out.insert("stack");
  return out;
}

BlockRoles blockRoles(const StageData& s, const std::vector<Placement>& placements) {
  BlockRoles roles;
  Board b = s.board;
  std::vector<Cell> cells;
  std::vector<bool> pressed;
  for (const auto& p : placements) {
    Cell c;
    bool pr = false;
    if (!dropAndLand(b, p.cell.x, p.cell.z, p.id, &c, &pr)) continue;
    cells.push_back(c);
    pressed.push_back(pr);
  }
  const WalkTrace t = traceWalk(b, s.getStartCell(), s.starRank);
  // Ids are kept as a set because two equal blocks in a column can change places without effect;
  // only different ids make the dropping order matter.
  std::map<std::pair<int, int>, std::set<int>> stackIds;
  for (size_t i = 0; i < cells.size(); ++i) {
    const Cell c = cells[i];
    const int id = placements[i].id;
    stackIds[{c.x, c.z}].insert(id);
    bool under = false;
    for (const Cell& o : cells) under = under || (o.x == c.x && o.z == c.z && o.y == c.y + 1);
    // Each block gets one role, the first that fits, so a block the cat both turns back at and
    // stands on counts as a wall.
    if (bumpsInto(t, c)) ++roles.walls;
    else if (pressed[i]) ++roles.switches;
    else if (standsOn(t, c)) ++roles.floors;
    else if (under) ++roles.supports;
    else ++roles.offRoute;
    if (isTrayArrow(id)) {
      bool turned = false;
      for (const auto& st : t.steps)
        if (st.hasGround && st.ground == c) {
          // `b` holds the arrows as they were before the walk pressed anything. An arrow pointing
          // the way the cat already goes has not turned it.
          const int g = arrowDirection(b.getId(c));
          turned = turned || (g >= 0 && g != int(st.directionBefore));
        }
      // The switches the walk presses may have turned a coloured arrow; what
      // counts is whether it turned the cat at all.
      if (!turned) {
        for (const auto& st : t.steps)
          turned = turned || (st.hasGround && st.ground == c && st.directionAfter != st.directionBefore);
      }
      if (!turned) ++roles.dummyArrows;
    }
    if (id == JUMP_PAD) {
      bool lifted = false;
      for (const auto& st : t.steps)
        lifted = lifted || (st.hasGround && st.ground == c && st.up && st.counted && st.to.y > st.from.y);
      if (!lifted) ++roles.dummyPads;
    }
  }
  for (const auto& [col, idset] : stackIds)
    if (idset.size() > 1) ++roles.orderedStacks;
  return roles;
}

std::vector<Placement> hintPlacements(const StageData& s) { return simulate(s, hintDrops(s)).placements; }

std::set<std::string> mechanicsMet(const StageData& s) {
  std::set<std::string> used;
  const SimResult r = simulate(s, hintDrops(s), true);
  for (const auto& st : r.trace) {
    const WalkStep& w = st.walk;
    if (w.arrowTurned) {
      const int g = w.groundId;
      // The coloured ranges are tested first; any other block that turned the cat is reported as a
      // plain arrow.
      used.insert(g >= RED_ARROW_BACK_LEFT && g <= RED_ARROW_FRONT_LEFT     ? "red_arrow"
                  : g >= BLUE_ARROW_BACK_LEFT && g <= BLUE_ARROW_FRONT_LEFT ? "blue_arrow"
                                                                            : "arrow");
    }
    if (w.up) used.insert("jump_pad");
    if (w.motion == eMotion::CLIMB || w.descend) used.insert("stairs");
    if (w.motion == eMotion::JUMP && !w.up && w.to.y < w.from.y) used.insert("ledge");
    if (w.pressedRed) used.insert("red_switch");
    if (w.pressedBlue) used.insert("blue_switch");
    if (w.snow) used.insert("snow");
    if (w.motion == eMotion::TURN_BACK) used.insert("wall");
    const Cell c = cellOf(w.to);
    for (int d = 0; d < 4; ++d)
      if (s.board.getId(c.x + directionDx(eDirection(d)), c.y, c.z + directionDz(eDirection(d))) == SEAT)
        used.insert("seat");
    // Turned back by a block that stands right in front of a seat: the
    // block is what keeps the cat off it.
    if (w.motion == eMotion::TURN_BACK) {
      // The blocking cell is one step ahead and the seat two: from (2, 1, 3) heading along x, the
      // block is at (3, 1, 3) and the seat at (4, 1, 3).
      const eDirection d = turnBack(w.directionAfter);
      const Cell here = cellOf({w.from.x, std::ceil(w.from.y), w.from.z});
      const int up = w.up ? 1 : 0;
      if (s.board.getId(here.x + 2 * directionDx(d), here.y + up, here.z + 2 * directionDz(d)) == SEAT)
        used.insert("seat");
    }
  }
  // A hint block landing on a switch uses it as much as the cat stepping on it.
  for (const auto& p : r.placements) {
    // Looked up on the stage's own board, where a switch still has its unpressed id despite the
    // block that landed on it. A block on level 0 has nothing beneath it to look up.
    const int below = p.cell.y > 0 ? s.board.getId(p.cell.x, p.cell.y - 1, p.cell.z) : EMPTY;
    if (below == RED_SWITCH) used.insert("red_switch");
    if (below == BLUE_SWITCH) used.insert("blue_switch");
  }
  return used;
}

SeatUse seatUse(const StageData& s, int64_t maxNodes) {
  SeatUse u;
  const std::vector<Cell> seats = s.board.find(SEAT);
  const std::vector<Cell> goals = s.board.find(GOAL);
  u.seats = int(seats.size());
  for (const Cell& seat : seats) {
    // The cat sits on this seat exactly when it would reach a can put there,
    // with the real can made a dead end (a clear there ends the walk first).
    StageData probe = s;
    // Turning the real cans into seats keeps the probe from being solved by reaching one of them.
    for (const Cell& g : goals) probe.board.setId(g, SEAT);
    probe.board.setId(seat, GOAL);
    SolveOptions o;
    o.maxNodes = maxNodes;
    if (solve(probe, o).solvable) ++u.usable;
  }
  return u;
}

bool isGimmickId(int id) {
  // The range tests rely on the ids from switch to lowered block being consecutive for each
  // colour.
  return isStairs(id) || arrowDirection(id) >= 0 || id == SEAT || id == JUMP_PAD ||
         (id >= RED_SWITCH && id <= RED_BLOCK_DOWN) || (id >= BLUE_SWITCH && id <= BLUE_BLOCK_DOWN);
}

std::vector<Cell> untouchedGimmicks(const StageData& s) {
  Board b = s.board;
  std::set<size_t> touched;
  auto touch = [&](const Cell& c) {
    // The cell under a block on level 0 and a bump at the edge lie outside the box and have no
    // index.
    if (b.contains(c.x, c.y, c.z)) touched.insert(b.index(c.x, c.y, c.z));
  };
  for (const auto& h : s.hints) {
    if (h.trayIndex < 0 || h.trayIndex >= int(s.haveBlock.size())) continue;
    Cell c;
    if (dropAndLand(b, h.cell.x, h.cell.z, s.haveBlock[size_t(h.trayIndex)], &c)) touch({c.x, c.y - 1, c.z});
  }
  const WalkTrace t = traceWalk(b, s.getStartCell(), s.starRank);
  for (const auto& st : t.steps) {
    if (st.hasGround) touch(st.ground);
    touch(standingCell(st.from));
    touch(standingCell(st.to));
    if (st.bumped) touch(st.bumpCell);
  }
  std::vector<Cell> out;
  // Goes over the stage's own cells, so arrows or pads placed from the tray are not counted. Both
  // boards have the same size, so the indices in `touched` fit.
  const auto& cells = s.board.cells();
  for (size_t i = 0; i < cells.size(); ++i)
    if (isGimmickId(cells[i]) && !touched.count(i)) out.push_back(s.board.cellAt(i));
  return out;
}

GimmickUse gimmickUse(const StageData& s) {
  GimmickUse g;
  for (int id : s.board.cells()) g.cells += isGimmickId(id) ? 1 : 0;
  g.untouched = int(untouchedGimmicks(s).size());
  return g;
}

StarSpread starSpread(const StageData& s, int64_t maxNodes) {
  StarSpread sp;
  SolveOptions o;
  o.all = true;
  o.maxNodes = maxNodes;
  const SolveResult r = solve(s, o);
  sp.complete = r.complete;
  std::set<int> lengths, stars;
  for (const auto& sol : r.solutions) {
    lengths.insert(sol.steps);
    stars.insert(getClearRank(float(sol.steps), s.starRank));
  }
  sp.lengths.assign(lengths.begin(), lengths.end());
  // A clear that earns no star is not a star count of its own.
  stars.erase(0);
  sp.distinctStars = int(stars.size());
  return sp;
}

// Expects distinct lengths, shortest first, as starSpread returns them. A single length of 12
// gives 12, 14, 17: two more steps for two stars, then three more for the limit. Lengths 12 and 20
// give 12, 20, 23.
std::vector<int> starLimitsFor(const std::vector<int>& lengths) {
  if (lengths.empty()) return {};
  const int b = lengths[0];
  int two = b + std::max(2, b / 5);
  if (lengths.size() >= 2) two = lengths[1];
  return {b, two, two + std::max(3, b / 4)};
}

// Scans each column from the top down to the first solid block, so gaps underneath do not matter:
// blocks on levels 0 and 2 give height 3.
std::vector<int> columnHeights(const Board& b) {
  std::vector<int> h(size_t(b.getRows()) * size_t(b.getCols()), 0);
  for (int x = 0; x < b.getRows(); ++x)
    for (int z = 0; z < b.getCols(); ++z)
      for (int y = b.getLevels() - 1; y >= 0; --y)
        if (!isPassable(b.getId(x, y, z))) {
          h[size_t(x) * size_t(b.getCols()) + size_t(z)] = y + 1;
          break;
        }
  return h;
}

double heightSimilarity(const Board& a, const Board& b) {
  const std::vector<int> ha = columnHeights(a), hb = columnHeights(b);
  const int R = a.getRows(), C = a.getCols();
  if (ha.empty()) return 0;
  double best = 0;
  for (int m = 0; m < 8; ++m) {
    // The three bits of m are a swap of the axes and a flip along each, which together make the
    // eight symmetries.
    const bool swap = m & 1, flipX = m & 2, flipZ = m & 4;
    const int br = swap ? b.getCols() : b.getRows(), bc = swap ? b.getRows() : b.getCols();
    // Boards that are not square match only some of them: a 2 x 3 board meets a 3 x 2 one only
    // with the axes swapped.
    if (br != R || bc != C) continue;
    int same = 0;
    for (int x = 0; x < R; ++x)
      for (int z = 0; z < C; ++z) {
        // The flips use the sizes of `a`, so they must come before the swap into the axes of `b`.
        // For a 2 x 3 `a` with swap and flipX, cell (0, 2) becomes (1, 2) and then (2, 1) in `b`.
        int sx = flipX ? R - 1 - x : x, sz = flipZ ? C - 1 - z : z;
        if (swap) std::swap(sx, sz);
        same += ha[size_t(x) * size_t(C) + size_t(z)] == hb[size_t(sx) * size_t(b.getCols()) + size_t(sz)] ? 1 : 0;
      }
    best = std::max(best, double(same) / double(R * C));
  }
  return best;
}

}  // namespace puzzle
