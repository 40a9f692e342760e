#include "puzzle/Generator.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <tuple>

#include "puzzle/Play.h"
#include "puzzle/Shuffle.h"
#include "puzzle/Solver.h"
#include "puzzle/Strategy.h"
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

bool isPlainGround(int id) {
  return std::find(std::begin(kPlain), std::end(kPlain), id) != std::end(kPlain) || isSnow(id);
}

struct Candidate {
  StageData stage;
  std::vector<HintEntry> hint;
};

struct Rand {
  std::mt19937& g;
  int pick(int n) { return n <= 1 ? 0 : int(g() % uint32_t(n)); }
  bool chance(int percent) { return int(g() % 100) < percent; }
};

eDirection perpendicular(eDirection d, Rand& r) {
  const bool alongX = d == FRONT_LEFT || d == BACK_RIGHT;
  if (alongX) return r.chance(50) ? BACK_LEFT : FRONT_RIGHT;
  return r.chance(50) ? BACK_RIGHT : FRONT_LEFT;
}

int stairsFor(eDirection d) {
  return d == BACK_RIGHT ? STAIRS_BACK_RIGHT
         : d == BACK_LEFT ? STAIRS_BACK_LEFT
         : d == FRONT_RIGHT ? STAIRS_FRONT_RIGHT
                            : STAIRS_FRONT_LEFT;
}

Cell ahead(const Cell& c, eDirection d) { return {c.x + directionDx(d), c.y, c.z + directionDz(d)}; }

// The stage under construction: the board the player gets, the drops of the
// intended solution in order, and the board once they are made.
struct Build {
  const GenerateOptions& o;
  Rand& r;
  Board initial;
  Cell start;
  std::vector<Placement> drops;
  std::set<std::pair<int, int>> reserved;  // columns a feature relies on: left as they are

  Board finalBoard() const {
    Board b = initial;
    for (const auto& p : drops) dropAndLand(b, p.cell.x, p.cell.z, p.id);
    return b;
  }
  WalkTrace walk() const { return traceWalk(finalBoard(), start, {500, 500, 500}); }
  bool isReserved(int x, int z) const { return reserved.count({x, z}) > 0; }
  bool isStartColumn(int x, int z) const { return x == start.x && z == start.z; }
  bool free(int x, int z) const {
    return initial.containsColumn(x, z) && !isReserved(x, z) && !isStartColumn(x, z);
  }
  // Steps where the cat walks on the flat: it stands on plain ground at P
  // and the next cell Q along its way is open air over ground one level down.
  struct Flat {
    size_t step;
    Cell p, q;
    eDirection d;
  };
  std::vector<Build::Flat> flats(const WalkTrace& t, const Board& fb) const {
    std::vector<Build::Flat> out;
    for (size_t i = 0; i < t.steps.size(); ++i) {
      const TraceStep& s = t.steps[i];
      if (!s.counted || s.motion != eMotion::WALK || !s.hasGround) continue;
      const Cell p = cellOf(s.from), q = cellOf(s.to);
      if (fb.getId(q) != EMPTY || fb.getId(q.x, q.y - 1, q.z) <= 0 || isPassable(fb.getId(q.x, q.y - 1, q.z)))
        continue;
      out.push_back({i, p, q, s.directionAfter});
    }
    return out;
  }
};


// Terrain in blobs: plateaus and pits of a few cells, so that boards differ
// in shape and read as places rather than noise.
void makeTerrain(const GenerateOptions& o, Rand& r, Board& b, int ground, int upper) {
  const int R = o.rows, C = o.cols, H = o.levels;
  const int maxH = std::max(1, H - 2);
  const bool rough = has(o, "ledge") || has(o, "stairs") || has(o, "jump_pad");
  const int base = (H >= 5 && r.chance(45)) ? 2 : 1;
  std::vector<int> h(size_t(R * C), base);
  auto at = [&](int x, int z) -> int& { return h[size_t(x * C + z)]; };
  const int blobs = 1 + (R * C) / 9 + r.pick(3);
  for (int i = 0; i < blobs; ++i) {
    const int w = 1 + r.pick(3), d = 1 + r.pick(3), x0 = r.pick(R), z0 = r.pick(C);
    int delta = r.chance(rough ? 60 : 45) ? 1 : -1;
    if (has(o, "wall") && r.chance(20)) delta = 2;
    for (int x = x0; x < std::min(R, x0 + w); ++x)
      for (int z = z0; z < std::min(C, z0 + d); ++z) at(x, z) = std::clamp(at(x, z) + delta, 0, maxH);
  }
  for (int x = 0; x < R; ++x)
    for (int z = 0; z < C; ++z) {
      if (r.chance(has(o, "ledge") ? 8 : 5)) at(x, z) = std::max(0, at(x, z) - 1);
      for (int y = 0; y < at(x, z); ++y) b.setId(x, y, z, y < base ? ground : upper);
    }
}

// A few gimmicks of the level's extras where they happen to fit; the ones
// the stage is about are put on the cat's way later.
void sprinkle(const GenerateOptions& o, Rand& r, Board& b) {
  const int R = o.rows, C = o.cols, H = o.levels;
  auto scatter = [&](const char* m, int percent, auto idFn) {
    if (!has(o, m)) return;
    for (int x = 0; x < R; ++x)
      for (int z = 0; z < C; ++z) {
        if (!r.chance(percent)) continue;
        const int t = topLevel(b, x, z);
        const int id = idFn();
        if (t < 0 || !isPlainGround(b.getId(x, t, z))) continue;
        if (id == RED_SWITCH || id == BLUE_SWITCH || id == RED_BLOCK || id == BLUE_BLOCK) {
          if (t + 1 < H - 1) b.setId(x, t + 1, z, id);
        } else {
          b.setId(x, t, z, id);
        }
      }
  };
  scatter("arrow", 3, [&] { return ARROW_BACK_LEFT + r.pick(4); });
  scatter("jump_pad", 2, [&] { return JUMP_PAD; });
  scatter("red_arrow", 2, [&] { return RED_ARROW_BACK_LEFT + r.pick(4); });
  scatter("blue_arrow", 2, [&] { return BLUE_ARROW_BACK_LEFT + r.pick(4); });
  scatter("snow", 14, [&] { return SNOW; });
}

// Puts the mechanic `m` on the cat's way, where the walk as it stands meets
// a fitting spot. False when there is none.
bool author(Build& bd, const std::string& m) {
  Rand& r = bd.r;
  Board& b = bd.initial;
  const Board fb = bd.finalBoard();
  const WalkTrace t = bd.walk();
  auto flats = bd.flats(t, fb);
  if (m == "arrow" || m == "red_arrow" || m == "blue_arrow") {
    // Ground the cat walks over turns it aside.
    std::vector<size_t> spots;
    for (size_t i = 1; i < t.steps.size(); ++i) {
      const TraceStep& s = t.steps[i];
      if (!s.counted || !s.hasGround || !isPlainGround(fb.getId(s.ground))) continue;
      if (topLevel(b, s.ground.x, s.ground.z) != s.ground.y || !bd.free(s.ground.x, s.ground.z)) continue;
      spots.push_back(i);
    }
    if (spots.empty()) return false;
    const TraceStep& s = t.steps[spots[size_t(r.pick(int(spots.size())))]];
    const eDirection d = perpendicular(s.directionBefore, r);
    const int first = m == "arrow" ? ARROW_BACK_LEFT : m == "red_arrow" ? RED_ARROW_BACK_LEFT : BLUE_ARROW_BACK_LEFT;
    const int byDir[4] = {0, 1, 3, 2};  // BACK_LEFT, BACK_RIGHT, FRONT_LEFT, FRONT_RIGHT -> id order
    b.setId(s.ground, first + byDir[int(d)]);
    bd.reserved.insert({s.ground.x, s.ground.z});
    return true;
  }
  if (m == "stairs" || m == "jump_pad") {
    // A step up of one the cat turns back at: stairs in it, or a pad before it.
    std::vector<size_t> spots;
    for (size_t i = 0; i < t.steps.size(); ++i) {
      const TraceStep& s = t.steps[i];
      if (!s.bumped || !b.contains(s.bumpCell.x, s.bumpCell.y, s.bumpCell.z)) continue;
      const Cell q = s.bumpCell;
      if (!isPlainGround(b.getId(q)) || b.getId(q.x, q.y + 1, q.z) != EMPTY || q.y + 2 >= b.getLevels()) continue;
      if (!bd.free(q.x, q.z)) continue;
      if (m == "jump_pad" && (!s.hasGround || !isPlainGround(b.getId(s.ground)) || !bd.free(s.ground.x, s.ground.z)))
        continue;
      spots.push_back(i);
    }
    if (spots.empty()) {
      // Raise the column ahead of a flat step by one to make such a step.
      std::vector<Build::Flat> ok;
      for (const auto& f : flats)
        if (bd.free(f.q.x, f.q.z) && f.q.y + 2 < b.getLevels() && b.getId(f.q) == EMPTY) ok.push_back(f);
      if (ok.empty()) return false;
      const Build::Flat& f = ok[size_t(r.pick(int(ok.size())))];
      if (m == "stairs") {
        b.setId(f.q, stairsFor(f.d));
      } else {
        const Cell under{f.p.x, f.p.y - 1, f.p.z};
        if (!isPlainGround(b.getId(under)) || !bd.free(f.p.x, f.p.z)) return false;
        b.setId(f.q, isPlainGround(b.getId(f.q.x, f.q.y - 1, f.q.z)) ? b.getId(f.q.x, f.q.y - 1, f.q.z) : kPlain[0]);
        b.setId(under, JUMP_PAD);
        bd.reserved.insert({f.p.x, f.p.z});
      }
      bd.reserved.insert({f.q.x, f.q.z});
      return true;
    }
    const TraceStep& s = t.steps[spots[size_t(r.pick(int(spots.size())))]];
    if (m == "stairs") {
      b.setId(s.bumpCell, stairsFor(turnBack(s.directionAfter)));
    } else {
      b.setId(s.ground, JUMP_PAD);
      bd.reserved.insert({s.ground.x, s.ground.z});
    }
    bd.reserved.insert({s.bumpCell.x, s.bumpCell.z});
    return true;
  }
  if (m == "seat") {
    // Seats come with the walls of the tray: the danger beyond a wall.
    return true;
  }
  if (m == "red_switch" || m == "blue_switch") {
    const bool red = m == "red_switch";
    // A coloured block in the cat's way (a gate) or a lowered one over a hole
    // (a bridge to raise), and a switch for it: beside the way, for a block
    // to press, or on the way, for the cat to press.
    std::set<std::pair<int, int>> route = routeColumns(fb, t);
    std::vector<Build::Flat> ok;
    for (const auto& f : flats)
      if (f.step > 0 && bd.free(f.q.x, f.q.z)) ok.push_back(f);
    if (ok.empty()) return false;
    const Build::Flat& f = ok[size_t(r.pick(int(ok.size())))];
    if (r.chance(55)) {
      b.setId(f.q, red ? RED_BLOCK : BLUE_BLOCK);
    } else {
      const Cell g{f.q.x, f.q.y - 1, f.q.z};
      if (topLevel(b, g.x, g.z) != g.y) return false;
      b.setId(g, red ? RED_BLOCK_DOWN : BLUE_BLOCK_DOWN);
    }
    bd.reserved.insert({f.q.x, f.q.z});
    std::vector<std::pair<int, int>> spots;
    const bool catPress = bd.o.tray >= 2 ? r.chance(35) : r.chance(20);
    for (int x = 0; x < b.getRows(); ++x)
      for (int z = 0; z < b.getCols(); ++z) {
        if (!bd.free(x, z)) continue;
        const int top = topLevel(b, x, z);
        if (top < 0 || top + 2 >= b.getLevels() || !isPlainGround(b.getId(x, top, z))) continue;
        const bool onRoute = route.count({x, z}) > 0;
        if (catPress != onRoute) continue;
        // A switch the cat presses must lie before the gate on its way.
        spots.push_back({x, z});
      }
    if (spots.empty()) return false;
    const auto [sx, sz] = spots[size_t(r.pick(int(spots.size())))];
    b.setId(sx, topLevel(b, sx, sz) + 1, sz, red ? RED_SWITCH : BLUE_SWITCH);
    bd.reserved.insert({sx, sz});
    return true;
  }
  if (m == "snow") {
    int n = 0;
    for (const auto& s : t.steps)
      if (s.hasGround && isPlainGround(b.getId(s.ground)) && r.chance(50)) {
        b.setId(s.ground, SNOW);
        ++n;
      }
    return n > 0;
  }
  if (m == "ledge") {
    // Lower the ground ahead of a flat step by one: a ledge to drop down.
    // Low boards have their ledges from the terrain already.
    std::vector<Build::Flat> ok;
    for (const auto& f : flats)
      if (f.step > 0 && bd.free(f.q.x, f.q.z) && f.q.y >= 2) ok.push_back(f);
    if (ok.empty()) return true;
    const Build::Flat& f = ok[size_t(r.pick(int(ok.size())))];
    b.setId(f.q.x, f.q.y - 1, f.q.z, EMPTY);
    return true;
  }
  return true;  // walls come from the tray
}

enum class eDrop { FLOOR, WALL, PRESS, ARROW, PAD };

// One block of the intended solution, chosen where the walk as it stands
// needs it; the board is dug or raised around it when that makes a spot.
bool addDrop(Build& bd, eDrop kind, int plain) {
  Rand& r = bd.r;
  Board& b = bd.initial;
  const Board fb = bd.finalBoard();
  const WalkTrace t = bd.walk();
  auto flats = bd.flats(t, fb);
  std::vector<Build::Flat> ok;
  for (const auto& f : flats)
    if (bd.free(f.q.x, f.q.z)) ok.push_back(f);
  auto dropAt = [&](const Cell& c, int id) {
    bd.drops.push_back({int(bd.drops.size()), id, c});
    bd.reserved.insert({c.x, c.z});
  };
  switch (kind) {
    case eDrop::FLOOR: {
      // Where the walk first goes down, or a hole dug in its way.
      for (size_t i = 0; i < t.steps.size(); ++i) {
        const TraceStep& s = t.steps[i];
        if (!s.counted || s.to.y >= s.from.y || s.motion == eMotion::DESCEND) continue;
        const Cell q = cellOf(s.to);
        if (!bd.free(q.x, q.z) || r.chance(40)) continue;
        const DropTarget d = findDropTarget(fb, q.x, q.z);
        if (!d.valid || d.level != int(s.to.y)) continue;
        dropAt({q.x, d.level, q.z}, plain);
        return true;
      }
      if (ok.empty()) return false;
      const Build::Flat& f = ok[size_t(r.pick(int(ok.size())))];
      const Cell g{f.q.x, f.q.y - 1, f.q.z};
      if (topLevel(b, g.x, g.z) != g.y || !isPlainGround(b.getId(g))) return false;
      b.setId(g, EMPTY);
      // Sometimes two deep: one block still leaves a drop.
      if (g.y >= 1 && r.chance(25) && isPlainGround(b.getId(g.x, g.y - 1, g.z))) {
        b.setId(g.x, g.y - 1, g.z, EMPTY);
        dropAt({g.x, g.y - 1, g.z}, plain);
        bd.drops.push_back({int(bd.drops.size()), plain, g});
        return true;
      }
      dropAt(g, plain);
      return true;
    }
    case eDrop::WALL: {
      // A block in the cat's way turns it back; beyond it the way leads
      // nowhere good (a seat, a deep hole or the end of the box).
      const bool seats = std::find(bd.o.mechanics.begin(), bd.o.mechanics.end(), "seat") != bd.o.mechanics.end();
      if (seats) {
        std::vector<Build::Flat> roomy;
        for (const auto& f : ok) {
          const Cell beyond = ahead(f.q, f.d);
          if (bd.free(beyond.x, beyond.z) && fb.getId(beyond) == EMPTY) roomy.push_back(f);
        }
        if (!roomy.empty()) ok = roomy;
      }
      if (ok.empty()) return false;
      // Mostly not the first level step: a wall nearer the cat is then a
      // shorter clear for three stars, and this one still clears.
      const size_t from = ok.size() >= 2 && r.chance(70) ? 1 : 0;
      const Build::Flat& f = ok[from + size_t(r.pick(int(ok.size() - from)))];
      const Cell beyond = ahead(f.q, f.d);
      if (bd.free(beyond.x, beyond.z) && fb.getId(beyond) == EMPTY) {
        if (has(bd.o, "seat") && r.chance(seats ? 90 : 40)) {
          b.setId(beyond, SEAT);
        } else if (r.chance(45)) {
          // One level down only: a block there is a longer way round, past
          // the far end and back, for fewer stars.
          const int g = topLevel(b, beyond.x, beyond.z);
          if (g >= 0 && g == beyond.y - 1) b.setId(beyond.x, g, beyond.z, EMPTY);
        } else {
          for (int y = beyond.y - 1; y >= 0; --y) b.setId(beyond.x, y, beyond.z, EMPTY);
        }
        bd.reserved.insert({beyond.x, beyond.z});
      }
      dropAt(f.q, plain);
      return true;
    }
    case eDrop::PRESS: {
      std::vector<Cell> sw;
      for (int id : {RED_SWITCH, BLUE_SWITCH})
        for (const Cell& c : fb.find(id)) {
          const DropTarget d = findDropTarget(fb, c.x, c.z);
          if (d.valid && d.level == c.y + 1) sw.push_back(c);
        }
      if (sw.empty()) return false;
      const Cell c = sw[size_t(r.pick(int(sw.size())))];
      dropAt({c.x, c.y + 1, c.z}, plain);
      return true;
    }
    case eDrop::ARROW: {
      // An arrow laid into a hole in the cat's way turns it aside.
      if (ok.empty()) return false;
      const Build::Flat& f = ok[size_t(r.pick(int(ok.size())))];
      const Cell g{f.q.x, f.q.y - 1, f.q.z};
      if (topLevel(b, g.x, g.z) != g.y || !isPlainGround(b.getId(g))) return false;
      b.setId(g, EMPTY);
      const eDirection d = perpendicular(f.d, r);
      const int byDir[4] = {0, 1, 3, 2};
      dropAt(g, ARROW_BACK_LEFT + byDir[int(d)]);
      return true;
    }
    case eDrop::PAD: {
      // A pad laid into a hole before a step up of one lifts the cat onto it.
      for (const auto& f : ok) {
        const Cell g{f.q.x, f.q.y - 1, f.q.z};
        const Cell beyond = ahead(f.q, f.d);
        if (!bd.free(beyond.x, beyond.z) || fb.getId(beyond) != EMPTY || beyond.y + 1 >= b.getLevels()) continue;
        if (topLevel(b, beyond.x, beyond.z) != beyond.y - 1 || topLevel(b, g.x, g.z) != g.y || !isPlainGround(b.getId(g)))
          continue;
        if (r.chance(30)) continue;
        b.setId(g, EMPTY);
        b.setId(beyond, plain);
        bd.reserved.insert({beyond.x, beyond.z});
        dropAt(g, JUMP_PAD);
        return true;
      }
      return false;
    }
  }
  return false;
}

bool buildCandidate(const GenerateOptions& o, std::mt19937& rng, Candidate& out) {
  Rand r{rng};
  const int R = o.rows, C = o.cols, H = o.levels;
  Board b(H, R, C);
  const int ground = kPlain[r.pick(5)];
  const int upper = r.chance(50) ? ground : kPlain[r.pick(5)];
  makeTerrain(o, r, b, ground, upper);
  sprinkle(o, r, b);

  // The cat starts on a plain column.
  std::vector<std::pair<int, int>> starts;
  for (int x = 0; x < R; ++x)
    for (int z = 0; z < C; ++z) {
      const int t = topLevel(b, x, z);
      if (t >= 0 && t + 1 < H && isPlainGround(b.getId(x, t, z))) starts.push_back({x, z});
    }
  // Room to walk: the cat sets off along x, so not right against a wall.
  std::vector<std::pair<int, int>> roomy;
  for (const auto& [x, z] : starts)
    if (x + 1 < R && (x >= 2 || R < 5) && topLevel(b, x + 1, z) <= topLevel(b, x, z)) roomy.push_back({x, z});
  if (!roomy.empty()) starts = roomy;
  if (starts.empty()) return false;
  const auto [sx, sz] = starts[size_t(r.pick(int(starts.size())))];
  const int st = topLevel(b, sx, sz);
  const Cell start{sx, st + 1, sz};
  // A level stretch of road through the start, mostly ahead of the cat: the
  // walk has somewhere to go, and room behind the start for the way back.
  {
    const int ahead = std::min(R - 1 - sx, 2 + r.pick(std::max(1, R - 2)));
    const int behind = std::min(sx, 1 + r.pick(3));
    for (int x = sx - behind; x <= sx + ahead; ++x) {
      if (x == sx) continue;
      for (int y = 0; y < H; ++y) {
        const int id = b.getId(x, y, sz);
        if (y <= st) {
          if (id == EMPTY || !isPlainGround(id)) b.setId(x, y, sz, y < st ? ground : upper);
        } else {
          b.setId(x, y, sz, EMPTY);
        }
      }
    }
  }
  b.setId(start, START);
  Build bd{o, r, b, start, {}, {}};

  // The stage's own mechanics on the cat's way: those that lead the walk on
  // into new ground first, gates and seats that end it last. One that finds
  // no spot may still be met through the tray; the checks tell.
  std::vector<std::string> todo = o.mechanics;
  shuffleSeeded(todo.begin(), todo.end(), rng);
  auto rank = [](const std::string& m) {
    return m == "arrow" || m == "red_arrow" || m == "blue_arrow" ? 0 : m == "stairs" || m == "jump_pad" ? 1 : 2;
  };
  std::stable_sort(todo.begin(), todo.end(), [&](const std::string& a, const std::string& c) { return rank(a) < rank(c); });
  int authored = 0;
  for (const auto& m : todo) {
    bool done = false;
    for (int tries = 0; tries < 4 && !done; ++tries) done = author(bd, m);
    authored += done;
  }
  if (!todo.empty() && authored == 0) return false;

  // The intended solution, block by block.
  std::vector<eDrop> kinds;
  const bool walls = has(o, "wall") || has(o, "seat") || o.insight;
  const bool switches = has(o, "red_switch") || has(o, "blue_switch");
  for (int i = 0; i < o.tray; ++i) {
    std::vector<std::pair<eDrop, int>> w{{eDrop::FLOOR, o.insight ? 20 : 60}};
    // On a board without arrows the cat walks one line: a second wall on it
    // only traps the cat between the two.
    const bool turns = has(o, "arrow") || has(o, "red_arrow") || has(o, "blue_arrow");
    if (walls) w.push_back({eDrop::WALL, i > 0 && !turns ? 15 : has(o, "wall") || o.insight ? 55 : 30});
    if (switches) w.push_back({eDrop::PRESS, 45});
    if (has(o, "arrow")) w.push_back({eDrop::ARROW, 40});
    if (has(o, "jump_pad")) w.push_back({eDrop::PAD, 35});
    int total = 0;
    for (auto& [k, n] : w) total += n;
    int roll = r.pick(total);
    eDrop k = eDrop::FLOOR;
    for (auto& [kk, n] : w)
      if ((roll -= n) < 0) {
        k = kk;
        break;
      }
    kinds.push_back(k);
  }
  // A wall level turns the cat with a tray block at least once.
  if (has(o, "wall") && std::find(kinds.begin(), kinds.end(), eDrop::WALL) == kinds.end()) kinds[0] = eDrop::WALL;
  // A seat is dodged by turning the cat: a wall or an arrow from the tray.
  if (std::find(o.mechanics.begin(), o.mechanics.end(), "seat") != o.mechanics.end() &&
      std::find(kinds.begin(), kinds.end(), eDrop::WALL) == kinds.end() &&
      std::find(kinds.begin(), kinds.end(), eDrop::ARROW) == kinds.end())
    kinds[size_t(r.pick(int(kinds.size())))] = eDrop::WALL;
  for (eDrop k : kinds) {
    if (int(bd.drops.size()) >= o.tray) break;
    bool done = false;
    for (int tries = 0; tries < 4 && !done; ++tries) done = addDrop(bd, k, ground);
    for (int tries = 0; tries < 3 && !done; ++tries) done = addDrop(bd, eDrop::FLOOR, ground);
    if (!done) return false;
  }
  if (int(bd.drops.size()) != o.tray) return false;

  // Walk the finished board and put the can on the path, after the cat has
  // met every intended block.
  const Board fb = bd.finalBoard();
  const WalkTrace walk = traceWalk(fb, start, {500, 500, 500});
  size_t lastUse = 0;
  for (const auto& p : bd.drops) {
    bool found = false;
    for (size_t i = 0; i < walk.steps.size() && !found; ++i) {
      const TraceStep& s = walk.steps[i];
      if ((s.hasGround && s.ground == p.cell) || (s.bumped && s.bumpCell == p.cell)) {
        lastUse = std::max(lastUse, i);
        found = true;
      }
    }
    // A block pressing a switch is used when the cat passes what it moved.
    if (!found && fb.getId(p.cell.x, p.cell.y - 1, p.cell.z) != RED_SWITCH_ON &&
        fb.getId(p.cell.x, p.cell.y - 1, p.cell.z) != BLUE_SWITCH_ON)
      return false;
  }
  {
    // Cells the presses moved: the can comes after the cat has met them.
    const Board& ib = bd.initial;
    std::set<size_t> moved;
    for (size_t i = 0; i < ib.cells().size(); ++i)
      if (ib.cells()[i] != fb.cells()[i] && isSwitchSensitive(ib.cells()[i]) &&
          ib.cells()[i] != RED_SWITCH && ib.cells()[i] != BLUE_SWITCH)
        moved.insert(i);
    auto isMoved = [&](const Cell& c) { return fb.contains(c.x, c.y, c.z) && moved.count(fb.index(c.x, c.y, c.z)); };
    for (size_t i = 0; i < walk.steps.size(); ++i) {
      const TraceStep& s = walk.steps[i];
      if ((s.hasGround && isMoved(s.ground)) || (s.bumped && isMoved(s.bumpCell)) || isMoved(cellOf(s.to)))
        lastUse = std::max(lastUse, i);
    }
  }
  auto dropColumn = [&](const Cell& c) {
    for (const auto& p : bd.drops)
      if (p.cell.x == c.x && p.cell.z == c.z) return true;
    return false;
  };
  // The can stands where the cat first comes after using every block: a
  // cell it passed before would end the walk early.
  std::set<std::tuple<int, int, int>> seenBefore;
  for (size_t i = 0; i <= lastUse && i < walk.steps.size(); ++i) {
    const Cell a = cellOf(walk.steps[i].from), c = cellOf(walk.steps[i].to);
    seenBefore.insert({a.x, a.y, a.z});
    seenBefore.insert({c.x, c.y, c.z});
  }
  std::vector<size_t> spots;
  int counted = 0;
  for (size_t i = 0; i < walk.steps.size(); ++i) {
    const TraceStep& s = walk.steps[i];
    if (!s.counted) continue;
    ++counted;
    const Cell c = cellOf(s.to);
    if (i <= lastUse || counted < o.minSteps || c.y <= 0 || fb.getId(c) != EMPTY) continue;
    if (seenBefore.count({c.x, c.y, c.z})) continue;
    // No walk is shorter than the way as the crow flies (one cell a step):
    // a can too near the start falls to a shortcut.
    if (std::abs(c.x - start.x) + std::abs(c.z - start.z) < std::max(2, o.minSteps - 2) || dropColumn(c)) continue;
    const int g = fb.getId(c.x, c.y - 1, c.z);
    if (g <= 0 || isPassable(g)) continue;
    spots.push_back(i);
  }
  if (spots.empty()) return false;
  // Nearer the start of the stretch: a walk that goes on and on reads as
  // filler, and the can soon after the last idea lands the point.
  const size_t pickAt = size_t(r.pick(std::min<int>(int(spots.size()), 6)));
  const Cell goal = cellOf(walk.steps[spots[pickAt]].to);
  bd.initial.setId(goal, GOAL);

  StageData s;
  s.starRank = {500, 500, 500};
  for (const auto& p : bd.drops) {
    s.haveBlock.push_back(p.id);
    s.hints.push_back({p.trayIndex, p.cell});
  }
  s.board = bd.initial;
  // Gimmicks the walk never comes near are clutter: most of them go.
  // Seats stay: a seat beside the way is the threat the walls are for.
  {
    const GimmickUse before = gimmickUse(s);
    std::vector<Cell> idle;
    for (const Cell& c : untouchedGimmicks(s))
      if (s.board.getId(c) != SEAT) idle.push_back(c);
    shuffleSeeded(idle.begin(), idle.end(), rng);
    Board& bb = s.board;
    const int keep = std::max(0, (before.cells - before.untouched) / 3);
    for (size_t k = size_t(keep); k < idle.size(); ++k) {
      const Cell c = idle[k];
      const int id = bb.getId(c);
      const bool onTop = id == JUMP_PAD || arrowDirection(id) >= 0 || id == RED_BLOCK || id == BLUE_BLOCK;
      const bool hasBelow = c.y > 0 && bb.getId(c.x, c.y - 1, c.z) > 0;
      bb.setId(c, onTop && (c.y == 0 || hasBelow) ? ground : EMPTY);
    }
  }
  out.stage = std::move(s);
  return true;
}

}  // namespace

StageData generateStage(const GenerateOptions& o, GenerateStats* stats) {
  std::mt19937 rng(o.seed);
  GenerateStats local;
  GenerateStats& st = stats ? *stats : local;
  for (int attempt = 0; attempt < o.attempts; ++attempt) {
    ++st.attempts;
    Candidate c;
    if (!buildCandidate(o, rng, c)) {
      ++st.unbuilt;
      continue;
    }
    StageData& s = c.stage;
    // Nothing solid over stairs: the climbing cat would end inside it.
    if (!stairsUnderBlocks(s.board).empty()) {
      ++st.unbuilt;
      continue;
    }
    // The naive play must not already clear it; cheap, so asked first.
    if (o.nonTrivial && solvedByPlug(s)) {
      ++st.plugged;
      continue;
    }
    // Proven: solvable, and not many distinct ways.
    SolveOptions all;
    all.all = true;
    all.maxNodes = 200000;
    const SolveResult r = solve(s, all);
    st.solverNodes += r.nodes;
    if (!r.complete || !r.solvable) {
      ++st.unproven;
      continue;
    }
    if (r.solutionCount > o.maxSolutions) {
      ++st.tooMany;
      continue;
    }
    if (r.solutions.front().freeBlocks > 0 || r.bestSteps < o.minSteps) {
      ++(r.bestSteps < o.minSteps ? st.tooShort : st.spare);
      continue;
    }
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
    if (!needed) {
      ++st.unneeded;
      continue;
    }
    // Star limits from the shortest and the second-shortest clear; the hint
    // is the shortest, and the tray holds its blocks in the order it drops
    // them, so that the hint clears block by block from the left.
    std::vector<int> lengths;
    for (const auto& sol : r.solutions)
      if (lengths.empty() || sol.steps != lengths.back()) lengths.push_back(sol.steps);
    s.starRank = starLimitsFor(lengths);
    const Solution& best = r.solutions.front();
    s.haveBlock.clear();
    s.hints.clear();
    for (const auto& p : best.placements) {
      s.hints.push_back({int(s.haveBlock.size()), p.cell});
      s.haveBlock.push_back(p.id);
    }
    const SimResult h = simulate(s, hintDrops(s));
    if (!h.ok || !h.cleared() || h.stars < 3) {
      ++st.badHint;
      continue;
    }
    // A board the player cannot read from the camera is no puzzle: a cell
    // the hint or its walk needs, the can, a switch or an arrow behind tall
    // blocks in front.
    if (!findHiddenCells(s).empty()) {
      ++st.hidden;
      continue;
    }
    // The stage must make the cat meet every mechanic it is about.
    if (o.requireMechanics) {
      const auto used = mechanicsMet(s);
      bool every = true;
      for (const auto& m : o.mechanics) every = every && (used.count(m) || m == "wall");
      if (!every) {
        ++st.unmet;
        continue;
      }
    }
    // Every piece earns its place: a tray arrow turns the cat, a tray pad
    // lifts it, a wall level's tray turns it at least once, and every seat
    // is a real threat.
    const BlockRoles roles = blockRoles(s, hintPlacements(s));
    if (roles.dummyArrows + roles.dummyPads > 0) {
      ++st.dummy;
      continue;
    }
    if (o.requireWallBlock && roles.walls == 0) {
      ++st.noWall;
      continue;
    }
    const SeatUse seats = seatUse(s);
    if (seats.usable < seats.seats) {
      ++st.idleSeat;
      continue;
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

bool solvedByTrivialPlacement(const StageData& s) { return solvedByPlug(s); }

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
