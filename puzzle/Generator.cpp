#include "puzzle/Generator.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "puzzle/Play.h"
#include "puzzle/Solver.h"
#include "puzzle/Visibility.h"

namespace puzzle {

namespace {

bool has(const GenerateOptions& o, const char* m) {
  return std::find(o.mechanics.begin(), o.mechanics.end(), m) != o.mechanics.end() ||
         std::find(o.extras.begin(), o.extras.end(), m) != o.extras.end();
}

int topLevel(const Board& b, int x, int z) {
  for (int y = b.getLevels() - 1; y >= 0; --y)
    if (b.getId(x, y, z) != EMPTY) return y;
  return -1;
}

// Plain block ids the content draws as ordinary ground.
constexpr int kPlain[] = {1, 2, 3, 4, 5};

struct Candidate {
  StageData stage;
  std::vector<HintEntry> hint;
};

bool buildCandidate(const GenerateOptions& o, std::mt19937& rng, Candidate& out) {
  auto chance = [&](int percent) { return int(rng() % 100) < percent; };
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  const int R = o.rows, C = o.cols, H = o.levels;
  Board b(H, R, C);
  const int ground = kPlain[pick(5)];
  // Terrain: a floor, some raised columns, with ledges also holes.
  for (int x = 0; x < R; ++x)
    for (int z = 0; z < C; ++z) {
      int h = 1;
      if (has(o, "ledge") || has(o, "stairs") || has(o, "jump_pad")) h += chance(30) ? 1 : 0;
      if (h > 1 && chance(30)) h += 1;
      if (has(o, "ledge") && chance(8)) h = 0;
      // Walls: columns two above the floor that turn the cat round.
      if (has(o, "wall") && h == 1 && chance(12)) h = 3;
      h = std::min(h, H - 2);
      for (int y = 0; y < h; ++y) b.setId(x, y, z, ground);
    }
  // Gimmicks on top of columns.
  auto sprinkle = [&](const char* m, int percent, auto idFn) {
    if (!has(o, m)) return;
    for (int x = 0; x < R; ++x)
      for (int z = 0; z < C; ++z) {
        if (!chance(percent)) continue;
        const int t = topLevel(b, x, z);
        const int id = idFn();
        if (isStairs(id) || id == SEAT || id == RED_BLOCK || id == BLUE_BLOCK || id == RED_BLOCK_DOWN ||
            id == BLUE_BLOCK_DOWN || id == RED_SWITCH || id == BLUE_SWITCH) {
          if (t + 1 < H - 1) b.setId(x, t + 1, z, id);  // a cell above the column
        } else if (t >= 0) {
          b.setId(x, t, z, id);  // replaces the top block
        }
      }
  };
  sprinkle("arrow", 10, [&] { return ARROW_BACK_LEFT + pick(4); });
  sprinkle("jump_pad", 6, [&] { return JUMP_PAD; });
  // Stairs lead up onto a column one level higher, facing the way up.
  if (has(o, "stairs")) {
    for (int x = 0; x < R; ++x)
      for (int z = 0; z < C; ++z) {
        if (!chance(25)) continue;
        const eDirection d = eDirection(pick(4));
        const int nx = x + directionDx(d), nz = z + directionDz(d);
        const int t = topLevel(b, x, z);
        if (!b.containsColumn(nx, nz) || t < 0 || t + 2 >= H || topLevel(b, nx, nz) != t + 1) continue;
        if (isStairs(b.getId(x, t, z)) || isStairs(b.getId(nx, t + 1, nz))) continue;
        const int id = d == BACK_RIGHT ? STAIRS_BACK_RIGHT
                       : d == BACK_LEFT ? STAIRS_BACK_LEFT
                       : d == FRONT_RIGHT ? STAIRS_FRONT_RIGHT
                                          : STAIRS_FRONT_LEFT;
        b.setId(x, t + 1, z, id);
      }
  }
  sprinkle("seat", 4, [&] { return SEAT; });
  sprinkle("red_switch", 4, [&] { return RED_SWITCH; });
  sprinkle("red_switch", 6, [&] { return chance(50) ? RED_BLOCK : RED_BLOCK_DOWN; });
  sprinkle("blue_switch", 4, [&] { return BLUE_SWITCH; });
  sprinkle("blue_switch", 6, [&] { return chance(50) ? BLUE_BLOCK : BLUE_BLOCK_DOWN; });
  sprinkle("red_arrow", 6, [&] { return RED_ARROW_BACK_LEFT + pick(4); });
  sprinkle("blue_arrow", 6, [&] { return BLUE_ARROW_BACK_LEFT + pick(4); });
  sprinkle("snow", 12, [&] { return SNOW; });

  // Nothing solid, and no coloured block that could rise, over stairs: the
  // climbing cat would end inside it.
  for (int id = STAIRS_BACK_RIGHT; id <= STAIRS_FRONT_LEFT; ++id)
    for (const Cell& c : b.find(id)) {
      const int above = b.getId(c.x, c.y + 1, c.z);
      if (above >= 0 && (!isPassable(above) || above == RED_BLOCK_DOWN || above == BLUE_BLOCK_DOWN)) return false;
    }

  // The cat starts on a plain column.
  const int sx = pick(R), sz = pick(C);
  const int st = topLevel(b, sx, sz);
  if (st < 0 || st + 1 >= H || isStairs(b.getId(sx, st, sz)) || isPassable(b.getId(sx, st, sz))) return false;
  const Cell start{sx, st + 1, sz};
  b.setId(start, START);

  // Walk the finished board and put the can on the path.
  StageData full;
  full.board = b;
  full.starRank = {500, 500, 500};
  const SimResult walk = simulate(full, {});
  if (int(walk.path.size()) <= o.minSteps + 1) return false;
  std::vector<int> spots;
  for (int i = o.minSteps; i < int(walk.path.size()); ++i) {
    const Cell c = cellOf(walk.path[i]);
    if (b.contains(c.x, c.y, c.z) && b.getId(c) == EMPTY && c.y > 0) spots.push_back(i);
  }
  if (spots.empty()) return false;
  const int goalAt = spots[spots.size() / 2 + pick(int(spots.size() - spots.size() / 2))];
  const Cell goal = cellOf(walk.path[goalAt]);
  b.setId(goal, GOAL);

  // Blocks the cat stands on up to the can, topmost in their column.
  std::vector<Cell> under;
  std::set<std::pair<int, int>> columns;
  for (int i = 1; i < goalAt; ++i) {
    const Cell c = cellOf(walk.path[i]);
    const Cell below{c.x, c.y - 1, c.z};
    if (below.y < 0 || topLevel(b, below.x, below.z) != below.y) continue;
    const int id = b.getId(below);
    const bool plain = std::find(std::begin(kPlain), std::end(kPlain), id) != std::end(kPlain);
    const bool arrow = has(o, "arrow") && id >= ARROW_BACK_LEFT && id <= ARROW_FRONT_LEFT;
    const bool pad = has(o, "jump_pad") && id == JUMP_PAD;
    if (!(plain || arrow || pad)) continue;
    if ((below.x == start.x && below.z == start.z) || (below.x == goal.x && below.z == goal.z)) continue;
    if (!columns.insert({below.x, below.z}).second) continue;
    under.push_back(below);
  }
  if (int(under.size()) < o.tray) return false;
  std::shuffle(under.begin(), under.end(), rng);
  under.resize(o.tray);
  StageData s;
  s.starRank = {500, 500, 500};
  for (int i = 0; i < o.tray; ++i) {
    s.haveBlock.push_back(b.getId(under[i]));
    s.hints.push_back({i, under[i]});
    b.setId(under[i], EMPTY);
  }
  s.board = b;
  out.stage = std::move(s);
  return true;
}

// Mechanics the cat actually meets on a walk.
std::set<std::string> mechanicsUsed(const StageData& s, const std::vector<DropRequest>& drops) {
  std::set<std::string> used;
  const SimResult r = simulate(s, drops, true);
  for (const auto& st : r.trace) {
    const WalkStep& w = st.walk;
    if (w.arrowTurned) {
      const int g = w.groundId;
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
    // A seat counts when the cat passes right by one.
    for (int d = 0; d < 4; ++d) {
      const Cell c = cellOf(w.to);
      if (s.board.getId(c.x + directionDx(eDirection(d)), c.y, c.z + directionDz(eDirection(d))) == SEAT)
        used.insert("seat");
    }
  }
  return used;
}

}  // namespace

StageData generateStage(const GenerateOptions& o, GenerateStats* stats) {
  std::mt19937 rng(o.seed);
  GenerateStats local;
  GenerateStats& st = stats ? *stats : local;
  for (int attempt = 0; attempt < o.attempts; ++attempt) {
    ++st.attempts;
    Candidate c;
    if (!buildCandidate(o, rng, c)) continue;
    StageData& s = c.stage;
    // Proven: solvable, and not many distinct ways.
    SolveOptions all;
    all.all = true;
    all.maxNodes = 200000;
    const SolveResult r = solve(s, all);
    st.solverNodes += r.nodes;
    if (!r.complete || !r.solvable || r.solutionCount > o.maxSolutions) continue;
    if (r.solutions.front().freeBlocks > 0 || r.bestSteps < o.minSteps) continue;
    // Every block needed: without any one of them the stage cannot be cleared.
    bool needed = true;
    for (size_t i = 0; i < s.haveBlock.size() && needed; ++i) {
      StageData less = s;
      less.haveBlock.erase(less.haveBlock.begin() + long(i));
      SolveOptions quick;
      quick.maxNodes = 200000;
      const SolveResult lr = solve(less, quick);
      st.solverNodes += lr.nodes;
      if (!lr.complete || lr.solvable) needed = false;
    }
    if (!needed) continue;
    // Star limits from the best walk; the hint is a best solution, one entry
    // per tray block, that clears when dropped in tray order.
    const Solution& best = r.solutions.front();
    const int b = best.steps;
    s.starRank = {b, b + std::max(2, b / 5), b + std::max(2, b / 5) + std::max(3, b / 4)};
    s.hints.clear();
    for (const auto& p : best.placements) s.hints.push_back({p.trayIndex, p.cell});
    std::sort(s.hints.begin(), s.hints.end(),
              [](const HintEntry& a, const HintEntry& h) { return a.trayIndex < h.trayIndex; });
    const SimResult h = simulate(s, hintDrops(s));
    if (!h.ok || !h.cleared() || h.stars < 3) continue;
    // A board the player cannot read from the camera is no puzzle: a cell
    // the hint or its walk needs, the can, a switch or an arrow behind tall
    // blocks in front.
    if (!findHiddenCells(s).empty()) continue;
    if (o.nonTrivial && solvedByTrivialPlacement(s)) continue;
    // The stage must make the cat meet every mechanic it is about.
    if (o.requireMechanics) {
      const auto used = mechanicsUsed(s, hintDrops(s));
      bool all = true;
      for (const auto& m : o.mechanics) all = all && used.count(m);
      if (!all) continue;
    }
    picojson::object gen;
    gen["seed"] = picojson::value(double(o.seed));
    gen["version"] = picojson::value(double(kGeneratorVersion));
    gen["attempt"] = picojson::value(double(attempt));
    picojson::array mech;
    for (const auto& m : o.mechanics) mech.push_back(picojson::value(m));
    gen["mechanics"] = picojson::value(mech);
    picojson::array extra;
    for (const auto& m : o.extras) extra.push_back(picojson::value(m));
    if (!extra.empty()) gen["extras"] = picojson::value(extra);
    gen["solutions"] = picojson::value(double(r.solutionCount));
    gen["nodes"] = picojson::value(double(r.nodes));
    s.extra["generator"] = picojson::value(gen);
    return s;
  }
  return {};
}

bool solvedByTrivialPlacement(const StageData& s) {
  std::vector<DropRequest> drops;
  for (size_t i = 0; i <= s.haveBlock.size(); ++i) {
    const SimResult r = simulate(s, drops);
    if (!r.ok) return false;
    if (i == s.haveBlock.size()) return r.cleared();
    int hole = -1;
    for (size_t j = 0; j + 1 < r.path.size() && hole < 0; ++j)
      if (r.path[j + 1].y < r.path[j].y) hole = int(j + 1);
    if (hole < 0) return false;
    const Cell c = cellOf(r.path[size_t(hole)]);
    drops.push_back({int(i), c.x, c.z, -1});
  }
  return false;
}

namespace {

// A symmetry of the box: optionally swap x and z, then flip x and/or z.
struct Symmetry {
  bool swap, flipX, flipZ;
  eDirection map(eDirection d) const {
    int dx = directionDx(d), dz = directionDz(d);
    if (swap) std::swap(dx, dz);
    if (flipX) dx = -dx;
    if (flipZ) dz = -dz;
    return dx < 0 ? BACK_RIGHT : dx > 0 ? FRONT_LEFT : dz < 0 ? BACK_LEFT : FRONT_RIGHT;
  }
};

// Directed ids in groups of four, each listed in direction order 0..3
// (BACK_LEFT, BACK_RIGHT, FRONT_LEFT, FRONT_RIGHT).
int directedId(int id, const Symmetry& sym) {
  struct Group {
    int ids[4];
  };
  static const Group groups[] = {
      {{STAIRS_BACK_LEFT, STAIRS_BACK_RIGHT, STAIRS_FRONT_LEFT, STAIRS_FRONT_RIGHT}},
      {{ARROW_BACK_LEFT, ARROW_BACK_RIGHT, ARROW_FRONT_LEFT, ARROW_FRONT_RIGHT}},
      {{RED_ARROW_BACK_LEFT, RED_ARROW_BACK_RIGHT, RED_ARROW_FRONT_LEFT, RED_ARROW_FRONT_RIGHT}},
      {{BLUE_ARROW_BACK_LEFT, BLUE_ARROW_BACK_RIGHT, BLUE_ARROW_FRONT_LEFT, BLUE_ARROW_FRONT_RIGHT}},
  };
  for (const auto& g : groups)
    for (int d = 0; d < 4; ++d)
      if (g.ids[d] == id) return g.ids[int(sym.map(eDirection(d)))];
  return id;
}

bool isPlainId(int id) {
  return (id >= 1 && id <= 5) || (id >= 8 && id <= 11) || (id >= 20 && id <= 23) || (id >= 31 && id <= 34) ||
         (id >= 43 && id <= 47) || isSnow(id);
}

}  // namespace

std::string symmetryKey(const StageData& s) {
  const Board& b = s.board;
  std::vector<int> tray;
  for (int id : s.haveBlock) tray.push_back(isPlainId(id) ? 1 : id);
  std::string best;
  for (int m = 0; m < 8; ++m) {
    const Symmetry sym{bool(m & 1), bool(m & 2), bool(m & 4)};
    const int R = sym.swap ? b.getCols() : b.getRows(), C = sym.swap ? b.getRows() : b.getCols();
    std::string k = std::to_string(b.getLevels()) + "x" + std::to_string(R) + "x" + std::to_string(C) + ":";
    for (int y = 0; y < b.getLevels(); ++y)
      for (int x = 0; x < R; ++x)
        for (int z = 0; z < C; ++z) {
          int sx = sym.flipX ? R - 1 - x : x, sz = sym.flipZ ? C - 1 - z : z;
          if (sym.swap) std::swap(sx, sz);
          const int id = b.getId(sx, y, sz);
          k += std::to_string(isPlainId(id) ? 1 : directedId(id, sym)) + ",";
        }
    std::vector<int> t = tray;
    for (int& id : t) id = directedId(id, sym);
    std::sort(t.begin(), t.end());
    k += "|";
    for (int id : t) k += std::to_string(id) + ",";
    if (best.empty() || k < best) best = k;
  }
  return best;
}

Difficulty measureDifficulty(const StageData& s) {
  Difficulty d;
  d.tray = int(s.haveBlock.size());
  SolveOptions all;
  all.all = true;
  const SolveResult r = solve(s, all);
  d.steps = r.bestSteps;
  d.nodes = r.nodes;
  d.deadEndRate = r.deadEndRate();
  d.solutions = r.solutionCount;
  // Tray size weighs most; the search effort and how many of its boards are
  // dead ends tell stages of one tray size apart.
  d.score = 1.5 * d.tray + 0.7 * std::log2(1.0 + double(d.nodes)) + 2.0 * d.deadEndRate + 0.04 * d.steps -
            0.3 * (d.solutions - 1);
  return d;
}

}  // namespace puzzle
