#include "puzzle/Solver.h"

#include <algorithm>
#include <climits>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace puzzle {

namespace {

// Board access that remembers every cell whose value the walk depended on.
struct RecordingEnv {
  Board& board;
  std::vector<int>* read;  // per cell: index of its first read, INT_MAX if never
  int reads = 0;
  void mark(int x, int y, int z) {
    if (read && board.contains(x, y, z)) {
      int& r = (*read)[board.index(x, y, z)];
      if (r == INT_MAX) r = reads;
    }
    ++reads;
  }
  bool hasBlockId() const { return true; }
  int blockId(int x, int y, int z) {
    mark(x, y, z);
    return board.getId(x, y, z);
  }
  bool hasLandingHeight() const { return true; }
  float landingHeight(float x, float y, float z) {
    // Same scan as getLandingHeight, marking what it looks at.
    const int ix = int(x), iz = int(z);
    int n = std::min(int(y), board.getLevels() - 1);
    while (n >= 0) {
      if (!board.containsColumn(ix, iz) || x < 0 || z < 0) return 0;
      if (isPassable(blockId(ix, n, iz))) {
        --n;
        continue;
      }
      return float(n + 1);
    }
    return 0;
  }
  bool hasEnd() const { return true; }
  void press(const Cell& c, eSwitchColor color) {
    // Whether a pressed switch pops up depends on the cell above it.
    if (read) {
      const int on = color == eSwitchColor::RED ? RED_SWITCH_ON : BLUE_SWITCH_ON;
      const int up = color == eSwitchColor::RED ? RED_SWITCH : BLUE_SWITCH;
      const auto& cells = board.cells();
      for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i] == on || cells[i] == up) {
          const Cell s = board.cellAt(i);
          mark(s.x, s.y, s.z);
          mark(s.x, s.y + 1, s.z);
        }
    }
    actSwitch(board, c, color);
  }
  void switchRed(const Cell& c) { press(c, eSwitchColor::RED); }
  void switchBlue(const Cell& c) { press(c, eSwitchColor::BLUE); }
  void snow(const Cell&, eDirection) {}
};

uint64_t mixKey(uint64_t h, uint64_t v) { return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)); }

struct Search {
  const StageData& stage;
  SolveOptions opt;
  Cell start;
  SolveResult res;
  std::vector<int> ids;     // distinct tray ids
  std::vector<int> counts;  // how many of each are still in the tray
  std::vector<std::vector<int>> trayIndices;  // tray indices of each distinct id
  std::vector<Placement> seq;
  std::unordered_map<uint64_t, bool> visited;
  std::unordered_set<uint64_t> finals;
  std::vector<Solution> found;
  bool ordered = false;  // no switches on the board: plain drops commute

  uint64_t key(const Board& b) const {
    uint64_t h = b.hash();
    for (int c : counts) h = mixKey(h, uint64_t(c));
    return h;
  }

  Placement makePlacement(size_t k, const Cell& cell) const {
    const int used = int(trayIndices[k].size()) - counts[k];
    return {trayIndices[k][used], ids[k], cell};
  }

  void record(const Board& finalBoard, int steps, int freeBlocks) {
    if (!finals.insert(finalBoard.hash()).second) return;
    Solution s{seq, steps, getClearRank(float(steps), stage.starRank), freeBlocks};
    ++res.solutionCount;
    if (opt.all) {
      found.push_back(std::move(s));
    } else if (found.empty() || steps < found.front().steps) {
      found.assign(1, std::move(s));
    }
  }

  static void land(Board& b, const Cell& c) {
    if (c.y <= 0) return;
    const Cell below{c.x, c.y - 1, c.z};
    if (b.getId(below) == RED_SWITCH) actSwitchRed(b, below);
    if (b.getId(below) == BLUE_SWITCH) actSwitchBlue(b, below);
  }

  // Highest level of a read cell in each column, -1 when none.
  static std::vector<int> readTops(const Board& b, const std::vector<int>& read) {
    std::vector<int> top(size_t(b.getRows()) * b.getCols(), -1);
    for (size_t i = 0; i < read.size(); ++i)
      if (read[i] != INT_MAX) {
        const Cell c = b.cellAt(i);
        int& t = top[size_t(c.x) * b.getCols() + c.z];
        t = std::max(t, c.y);
      }
    return top;
  }

  // A drop the walk cannot notice: lands above every read cell of its column
  // and neither presses a switch nor sits on a pressed one.
  static bool unnoticed(const Board& b, const std::vector<int>& tops, int x, int z, int level) {
    if (tops[size_t(x) * b.getCols() + z] >= level) return false;
    const int below = level > 0 ? b.getId(x, level - 1, z) : EMPTY;
    return !(below == RED_SWITCH || below == BLUE_SWITCH || below == RED_SWITCH_ON || below == BLUE_SWITCH_ON);
  }

  // Drops every remaining block where the walk cannot notice it. Blocks that
  // close their column (a can, a seat, stairs...) go last, each on its own column.
  bool park(Board b, const std::vector<int>& tops) {
    std::vector<size_t> order;
    for (size_t k = 0; k < ids.size(); ++k)
      for (int n = 0; n < counts[k]; ++n) order.push_back(k);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t c) { return !refusesDrop(ids[a]) && refusesDrop(ids[c]); });
    const size_t mark = seq.size();
    std::vector<int> saved = counts;
    bool ok = true;
    for (size_t k : order) {
      int bestX = -1, bestZ = -1, bestRoom = -1;
      for (int x = 0; x < b.getRows(); ++x)
        for (int z = 0; z < b.getCols(); ++z) {
          const DropTarget t = findDropTarget(b, x, z);
          if (!t.valid || !unnoticed(b, tops, x, z, t.level)) continue;
          const int room = std::min(kMaxDropLevel, b.getLevels() - 1) - t.level;
          if (room > bestRoom) bestRoom = room, bestX = x, bestZ = z;
        }
      if (bestX < 0) {
        ok = false;
        break;
      }
      const Cell c{bestX, findDropTarget(b, bestX, bestZ).level, bestZ};
      seq.push_back(makePlacement(k, c));
      --counts[k];
      b.setId(c, ids[k]);
    }
    if (ok) {
      const WalkOutcome w = runWalk(b, start, stage.starRank);
      ++res.walks;
      if (w.cleared) record(b, w.steps, int(order.size()));
      else ok = false;
    }
    seq.resize(mark);
    counts = saved;
    return ok;
  }

  // When the walk first looks at a cell of column (x, z) at `level` or above.
  static int firstLook(const Board& b, const std::vector<int>& read, int x, int z, int level) {
    int t = INT_MAX;
    for (int y = std::max(level, 0); y < b.getLevels(); ++y) t = std::min(t, read[b.index(x, y, z)]);
    return t;
  }

  // `after`: with plain blocks on a board without switches, drops commute, so
  // each set of drops is tried in one order only: by when the walk first
  // looks at the drop's column. A drop the walk looks at earlier than the
  // previous one would have been found first.
  bool dfs(const Board& board, int after) {
    const uint64_t k = mixKey(key(board), uint64_t(uint32_t(after)));
    if (auto it = visited.find(k); it != visited.end()) return it->second;
    if (res.nodes >= opt.maxNodes) {
      res.complete = false;
      return false;
    }
    ++res.nodes;
    std::vector<int> read(board.cells().size(), INT_MAX);
    const WalkOutcome w = runWalk(board, start, stage.starRank, &read);
    ++res.walks;
    bool left = false, sensitive = false;
    for (size_t i = 0; i < ids.size(); ++i)
      if (counts[i] > 0) {
        left = true;
        sensitive = sensitive || isSwitchSensitive(ids[i]);
      }
    bool ok = false;
    if (!left) {
      if (w.cleared) {
        record(board, w.steps, 0);
        ok = true;
      }
    } else {
      const auto tops = readTops(board, read);
      for (size_t i = 0; i < ids.size(); ++i) {
        if (counts[i] == 0) continue;
        for (int x = 0; x < board.getRows(); ++x)
          for (int z = 0; z < board.getCols(); ++z) {
            const DropTarget t = findDropTarget(board, x, z);
            if (!t.valid) continue;
            // Switch-sensitive blocks in the tray can change what earlier
            // drops do, so then every drop is tried.
            if (!sensitive && unnoticed(board, tops, x, z, t.level)) continue;
            int look = 0;
            if (ordered && !sensitive) {
              look = firstLook(board, read, x, z, t.level);
              if (look < after) continue;
            }
            Board next = board;
            const Cell c{x, t.level, z};
            next.setId(c, ids[i]);
            land(next, c);
            seq.push_back(makePlacement(i, c));
            --counts[i];
            if (dfs(next, look)) ok = true;
            ++counts[i];
            seq.pop_back();
          }
      }
      // The walk already clears: the rest can go where the walk never looks.
      if (w.cleared && !sensitive && park(board, tops)) ok = true;
    }
    if (!ok) ++res.deadEnds;
    visited[k] = ok;
    return ok;
  }
};

}  // namespace

WalkOutcome runWalk(const Board& b, const Cell& start, const std::vector<int>& starRank, std::vector<int>* read) {
  Board board = b;
  RecordingEnv env{board, read};
  Walker w;
  w.pos = toVec(start);
  WalkOutcome out;
  WalkLoopGuard loop;
  const bool limited = starRank.size() >= 3;
  for (;;) {
    if (loop.repeats(board, w)) {
      out.failure = limited && starRank[2] < INT_MAX ? eFailure::STEPS : eFailure::LOOP;
      return out;
    }
    const WalkStep s = walk(w, env);
    if (s.counted) ++out.steps;
    if (s.reachedGoal) {
      out.cleared = true;
      return out;
    }
    if (s.sat) return out.failure = eFailure::SEAT, out;
    if (s.fell) return out.failure = eFailure::FALL, out;
    if (s.stuck) return out.failure = eFailure::STUCK, out;
    if (exceedsStepLimit(out.steps, starRank)) return out.failure = eFailure::STEPS, out;
    w.pos = w.to;
  }
}

SolveResult solve(const StageData& stage, const SolveOptions& options) {
  Search s{stage, options, stage.getStartCell(), {}, {}, {}, {}, {}, {}, {}, {}};
  if (stage.isEmpty()) return s.res;
  std::map<int, std::vector<int>> byId;
  for (size_t i = 0; i < stage.haveBlock.size(); ++i) byId[stage.haveBlock[i]].push_back(int(i));
  for (auto& [id, idx] : byId) {
    s.ids.push_back(id);
    s.counts.push_back(int(idx.size()));
    s.trayIndices.push_back(idx);
  }
  s.ordered = true;
  for (int id : stage.board.cells())
    if (id == RED_SWITCH || id == RED_SWITCH_ON || id == BLUE_SWITCH || id == BLUE_SWITCH_ON) s.ordered = false;
  s.dfs(stage.board, 0);
  std::stable_sort(s.found.begin(), s.found.end(),
                   [](const Solution& a, const Solution& b) { return a.steps < b.steps; });
  s.res.solutions = std::move(s.found);
  s.res.solvable = !s.res.solutions.empty();
  if (s.res.solvable) s.res.bestSteps = s.res.solutions.front().steps;
  return s.res;
}

}  // namespace puzzle
