#include "puzzle/Visibility.h"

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

double topFaceCover(const Board& b, const Cell& c) {
  if (!b.contains(c.x, c.y, c.z)) return 0;
  // The cubes that can paint over this face, with their offsets in texels:
  // a cube of cell o is drawn (16 * d(z - x), 8 * d(x + z) - 17 * dy) texels
  // right and down of the face's own cell.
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
        if (std::abs(dc) >= 32 || std::abs(dr) >= 34) continue;  // the sprites do not meet the face
        covers.push_back({dc, dr});
      }
  int face = 0, covered = 0;
  for (int row = 0; row < kCell; ++row)
    for (int col = 0; col < kCell; ++col) {
      if (!inTopFace(col, row)) continue;
      ++face;
      for (const Cover& k : covers)
        if (inCube(col - k.dc, row - k.dr)) {
          ++covered;
          break;
        }
    }
  return face ? double(covered) / double(face) : 0;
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
  auto look = [&](const Cell& c, const char* what, bool ground) {
    const Cell v{c.x, c.y + (ground ? 1 : 0), c.z};
    if (!b.contains(v.x, v.y, v.z) || drawsAsCube(b.getId(v)) || !seen.insert({v.x, v.y, v.z}).second) return;
    const double cover = topFaceCover(b, v);
    if (cover > kHiddenCover) out.push_back({c, v, what, cover});
  };
  for (const auto& h : stage.hints) look(h.cell, "drop target", true);
  for (const Cell& g : b.find(GOAL)) look(g, "can", false);
  for (int id : {RED_SWITCH, RED_SWITCH_ON, BLUE_SWITCH, BLUE_SWITCH_ON})
    for (const Cell& c : b.find(id)) look(c, "switch", true);
  for (int id = ARROW_BACK_LEFT; id <= BLUE_ARROW_FRONT_LEFT; ++id)
    if (arrowDirection(id) >= 0)
      for (const Cell& c : b.find(id)) look(c, "arrow", true);
  const SimResult walk = simulate(stage, hintDrops(stage));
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

}  // namespace puzzle
