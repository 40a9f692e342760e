#include "puzzle/Visibility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <tuple>

#include "puzzle/Play.h"

namespace puzzle {

namespace {

// Texel (col, row) of a sprite cell, rows counted from the top, sees the cube
// points with 2 (z - x) = u and x + z - y = v in the cube space of the art
// (x and z from 0 to 8, y from 0 to 17): the top vertex sits on row 2, the
// sprite's centre, which is the cell's projected position, is the lower
// vertex of the top face, and the bottom vertex is on row 34.
constexpr int kCell = 36;
inline double texU(int col) { return col + 0.5 - 18.0; }
inline double texV(int row) { return row + 0.5 - 19.0; }

bool inTopFace(int col, int row) {
  if (col < 0 || row < 0 || col >= kCell || row >= kCell) return false;
  const double u = std::fabs(texU(col)), v = texV(row);
  return u <= 16 && v >= u / 2 - 17 && v <= -1 - u / 2;
}

bool inCube(int col, int row) {
  if (col < 0 || row < 0 || col >= kCell || row >= kCell) return false;
  const double u = std::fabs(texU(col)), v = texV(row);
  return u <= 16 && v >= u / 2 - 17 && v <= 16 - u / 2;
}

// Cells are drawn by their drawing order, cells of one order in the order
// they were added (levels, then rows, then columns: the grid's index).
bool drawnAfter(const Board& b, const Cell& o, const Cell& c) {
  const int zo = getStageZorder(o.x, o.y, o.z, true), zc = getStageZorder(c.x, c.y, c.z, true);
  return zo != zc ? zo > zc : b.index(o.x, o.y, o.z) > b.index(c.x, c.y, c.z);
}

}  // namespace

bool drawsAsCube(int id) {
  return id > EMPTY && id != GOAL && id != START && id != SEAT && id != RED_BLOCK_DOWN && id != BLUE_BLOCK_DOWN;
}

namespace {

// The can of the goal as the block sheet draws it: an upright cylinder of
// radius 4.6 around the middle of the cell's floor, 13.5 texels tall. A
// texel sees the points with 2 (z - x) = u and x + z - y = v; along that
// line x + z = s runs freely, so the texel is the can's when some s puts
// the point inside the disc and between the floor and the lid.
bool inCan(int col, int row) {
  const double d = texU(col) / 2, v = texV(row);  // d = z - x
  const double r2 = 2 * 4.6 * 4.6 - d * d;        // (s - 8)^2 + d^2 <= 2 r^2
  if (r2 < 0) return false;
  const double r = std::sqrt(r2);
  return std::max(8 - r, v) <= std::min(8 + r, v + 13.5);
}

// The board cat as its 34 x 34 frame draws it standing in the cell: feet on
// the middle of the floor (row 26), the ears about 20 texels higher, the
// body and tail about 17 texels across. An ellipse over that box keeps the
// frame's empty corners out of the count.
bool inCat(int col, int row) {
  const double du = (col + 0.5 - 18.0) / 8.5, dv = (row + 0.5 - 16.5) / 10.0;
  return du * du + dv * dv <= 1;
}

// Share of the texels of cell `c` for which `inside` holds that cubes drawn
// after the cell paint over.
template <typename Inside>
double coverOf(const Board& b, const Cell& c, Inside inside) {
  if (!b.contains(c.x, c.y, c.z)) return 0;
  // The cubes that can paint over the cell's sprite, with their offsets in
  // texels: a cube of cell o is drawn (16 * d(z - x), 8 * d(x + z) - 17 * dy)
  // texels right and down of the cell's own sprite.
  struct Cover {
    int dc, dr;
  };
  std::vector<Cover> covers;
  for (int y = 0; y < b.getLevels(); ++y)
    for (int x = 0; x < b.getRows(); ++x)
      for (int z = 0; z < b.getCols(); ++z) {
        const Cell o{x, y, z};
        if (!drawsAsCube(b.getId(o)) || !drawnAfter(b, o, c)) continue;
        const int dc = 16 * ((z - x) - (c.z - c.x)), dr = 8 * ((x + z) - (c.x + c.z)) - 17 * (y - c.y);
        if (std::abs(dc) >= kCell || std::abs(dr) >= kCell) continue;  // the sprites do not meet
        covers.push_back({dc, dr});
      }
  int area = 0, covered = 0;
  for (int row = 0; row < kCell; ++row)
    for (int col = 0; col < kCell; ++col) {
      if (!inside(col, row)) continue;
      ++area;
      for (const Cover& k : covers)
        if (inCube(col - k.dc, row - k.dr)) {
          ++covered;
          break;
        }
    }
  return area ? double(covered) / double(area) : 0;
}

}  // namespace

double topFaceCover(const Board& b, const Cell& c) { return coverOf(b, c, inTopFace); }

double figureCover(const Board& b, const Cell& c, Figure f) {
  return f == Figure::Can ? coverOf(b, c, inCan) : coverOf(b, c, inCat);
}

bool isTopFaceHidden(const Board& b, const Cell& c) { return topFaceCover(b, c) > kHiddenCover; }

std::vector<HiddenCell> findHiddenCells(const StageData& stage) {
  std::vector<HiddenCell> out;
  if (stage.isEmpty()) return out;
  // The board with the hint's blocks in place, dropped as the player would.
  PlayState play(stage);
  for (const auto& h : stage.hints) {
    Placement p;
    if (play.dropBlock(h.trayIndex, h.cell.x, h.cell.z, &p)) play.landBlock(p);
  }
  const Board& b = play.getBoard();
  std::set<std::tuple<int, int, int>> seen;
  // `c` is the cell the player looks into: where the cat or the can stands,
  // or the cell above a ground block that matters. Its top face is the upper
  // half of what stands there (the cat's head, the can's lid), the part that
  // shows over a low block in front.
  // A figure (the can, the cat at the goal) is looked at as drawn as well,
  // even where the cell's top face was already looked at for another reason.
  std::set<std::tuple<int, int, int>> drawnSeen, reported;
  auto look = [&](const Cell& c, const char* what, bool ground, const Figure* figure = nullptr) {
    const Cell v{c.x, c.y + (ground ? 1 : 0), c.z};
    if (!b.contains(v.x, v.y, v.z) || drawsAsCube(b.getId(v))) return;
    const std::tuple<int, int, int> key{v.x, v.y, v.z};
    if (reported.count(key)) return;
    double cover = 0;
    const bool face = seen.insert(key).second && (cover = topFaceCover(b, v)) > kHiddenCover;
    const bool drawn = !face && figure && drawnSeen.insert(key).second &&
                       (cover = figureCover(b, v, *figure)) > kGoalHiddenCover;
    if (!face && !drawn) return;
    reported.insert(key);
    out.push_back({c, v, what, cover});
  };
  const SimResult walk = simulate(stage, hintDrops(stage));
  // The cat's last cells before it reaches the can, nearest the can first.
  const std::vector<Cell> goals = b.find(GOAL);
  std::vector<Cell> lastCells;
  bool atGoal = false;
  for (auto it = walk.path.rbegin(); it != walk.path.rend() && int(lastCells.size()) < kGoalWalkCells; ++it) {
    const Cell c = cellOf(*it);
    if (std::find(goals.begin(), goals.end(), c) != goals.end()) {
      atGoal = true;
      continue;
    }
    if (std::find(lastCells.begin(), lastCells.end(), c) == lastCells.end()) lastCells.push_back(c);
  }
  if (!walk.cleared() && !atGoal) lastCells.clear();  // a walk that never gets there has no goal moment
  const Figure can = Figure::Can, cat = Figure::Cat;
  for (const auto& h : stage.hints) look(h.cell, "drop target", true);
  for (const Cell& g : goals) look(g, "can", false, &can);
  for (int id : {RED_SWITCH, RED_SWITCH_ON, BLUE_SWITCH, BLUE_SWITCH_ON})
    for (const Cell& c : b.find(id)) look(c, "switch", true);
  for (int id = ARROW_BACK_LEFT; id <= BLUE_ARROW_FRONT_LEFT; ++id)
    if (arrowDirection(id) >= 0)
      for (const Cell& c : b.find(id)) look(c, "arrow", true);
  for (const Cell& c : lastCells) look(c, "goal walk", false, &cat);
  for (const Vec3f& p : walk.path) look(cellOf(p), "path", false);
  return out;
}

std::string describe(const HiddenCell& h) {
  char buf[200];
  const int percent = int(std::lround(h.cover * 100));
  if (h.seen == h.cell)
    std::snprintf(buf, sizeof buf, "%s %d,%d,%d is %d%% covered by blocks in front of it", h.what.c_str(), h.cell.x,
                  h.cell.y, h.cell.z, percent);
  else
    std::snprintf(buf, sizeof buf, "%s %d,%d,%d: the cell above it is %d%% covered by blocks in front of it",
                  h.what.c_str(), h.cell.x, h.cell.y, h.cell.z, percent);
  return buf;
}

bool isOneDeepHole(const Board& b, int x, int y, int z) {
  auto wall = [&](int wx, int wy, int wz) {
    if (!b.contains(wx, wy, wz)) return false;
    const int id = b.getId(wx, wy, wz);
    return getBlockKind(id) == eBlockKind::SOLID && id != JUMP_PAD && id != RED_BLOCK && id != RED_BLOCK_MOVING &&
           id != BLUE_BLOCK && id != BLUE_BLOCK_MOVING;
  };
  return b.contains(x, y, z) && b.getId(x, y, z) == EMPTY && wall(x, y - 1, z) && wall(x - 1, y, z) &&
         wall(x + 1, y, z) && wall(x, y, z - 1) && wall(x, y, z + 1);
}

}  // namespace puzzle
