// The sheets are cut by rectangles in the game: sizes, cells and facings
// must be where the board, the cat and the cursor look for them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "Blocks.h"
#include "Cats.h"

using namespace pixel;

namespace {

std::string contentDir() {
  const char* s = std::getenv("NEKO_SOURCE_DIR");
  return std::string(s ? s : ".") + "/content";
}

const TemplateFile& blocks() {
  static TemplateFile tf = loadTemplate(contentDir() + "/pixel/blocks.txt");
  return tf;
}
const TemplateFile& cats() {
  static TemplateFile tf = loadTemplate(contentDir() + "/pixel/cats.txt");
  return tf;
}
const Pixmap& blockSheet() {
  static Pixmap p = buildBlockSheet(blocks());
  return p;
}

int opaqueCount(const Pixmap& p, int x, int y, int w, int h) {
  int n = 0;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) n += p.get(x + i, y + j).a > 0;
  return n;
}

// Centroid of the texels of a cell that satisfy `pick`, relative to the cell.
template <typename F>
std::pair<double, double> centroid(const Pixmap& p, int x, int y, int w, int h, F pick) {
  double sx = 0, sy = 0;
  int n = 0;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if (pick(p.get(x + i, y + j))) {
        sx += i;
        sy += j;
        ++n;
      }
  return n ? std::make_pair(sx / n, sy / n) : std::make_pair(-1.0, -1.0);
}

bool sameCell(const Pixmap& p, int ax, int ay, int bx, int by, int size, bool mirror) {
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i)
      if (!(p.get(ax + i, ay + j) == p.get(bx + (mirror ? size - 1 - i : i), by + j))) return false;
  return true;
}

}  // namespace

TEST(BlockSheet, EightColumnsOfSevenRowsWithEveryIdDrawn) {
  const Pixmap& s = blockSheet();
  EXPECT_EQ(s.width(), 288);
  EXPECT_EQ(s.height(), 252);
  for (int id = 0; id <= 55; ++id) {
    const int n = opaqueCount(s, 36 * (id % 8), 36 * (id / 8), 36, 36);
    if (id == 0) {
      EXPECT_EQ(n, 0) << "id " << id << " has no sprite on the board";
    } else if (id == 7) {
      // The start cell is drawn by the cat; its image cell holds the hole
      // shade (below), never a cube.
      EXPECT_GT(n, 60);
      for (int j = 0; j < 36; ++j)
        for (int i = 0; i < 36; ++i) EXPECT_LT(s.get(36 * 7 + i, j).a, 255) << i << "," << j;
    } else {
      EXPECT_GT(n, 60) << "id " << id << " must be drawn";
    }
  }
}

// The shade the board lays in a one-deep hole covers just the opening (a
// cube's top face inside its outline: columns 3 to 32, rows 2 to 17) and deepens from the upper edges, where
// the walls behind the hole begin, towards the front vertex.
TEST(BlockSheet, HoleShadeFillsTheOpeningAndDeepensTowardsTheFront) {
  const Pixmap& s = blockSheet();
  const int x = 36 * 7;
  const Box b = opaqueBounds(s, x, 0, 36, 36);
  EXPECT_EQ(b.x0, 3);
  EXPECT_EQ(b.x1, 33);
  EXPECT_EQ(b.y0, 2);
  EXPECT_EQ(b.y1, 18);
  const int back = s.get(x + 17, 3).a, middle = s.get(x + 17, 10).a, front = s.get(x + 17, 17).a;
  EXPECT_GT(back, 0);
  EXPECT_LT(back, middle);
  EXPECT_LT(middle, front);
  EXPECT_LE(front, 180);  // a shade, the walls still show through
  // Along the side corners the opening is shallow.
  EXPECT_LT(s.get(x + 3, 9).a, middle);
}

TEST(BlockSheet, PlainCubeSpansRowsTwoToThirtyFourAndTheFullWidth) {
  // The board puts a cell's centre on the sprite's centre: the cube's bottom
  // vertex lies 16 texels below it (row 34), the top vertex on row 2.
  const Pixmap& s = blockSheet();
  for (int id : {1, 2, 3, 4, 5, 8, 9, 10, 11, 20, 21, 22, 31, 32, 33, 34, 43, 44, 45, 46, 47}) {
    const int x = 36 * (id % 8), y = 36 * (id / 8);
    Box b = opaqueBounds(s, x, y, 36, 36);
    EXPECT_EQ(b.x0, 2) << id;
    EXPECT_EQ(b.x1, 34) << id;
    EXPECT_EQ(b.y0, 2) << id;
    EXPECT_EQ(b.y1, 35) << id;
  }
}

TEST(BlockSheet, LoweredColourBlocksLieFlatOnTheFloor) {
  const Pixmap& s = blockSheet();
  for (int id : {30, 39}) {
    Box b = opaqueBounds(s, 36 * (id % 8), 36 * (id / 8), 36, 36);
    EXPECT_GE(b.y0, 17) << id << ": a lowered block is an outline at floor level";
    EXPECT_EQ(b.y1, 35) << id;
  }
  // The moving picture stands between raised and lowered.
  Box raised = opaqueBounds(s, 36 * (28 % 8), 36 * (28 / 8), 36, 36);
  Box moving = opaqueBounds(s, 36 * (29 % 8), 36 * (29 / 8), 36, 36);
  Box lowered = opaqueBounds(s, 36 * (30 % 8), 36 * (30 / 8), 36, 36);
  EXPECT_LT(raised.y0, moving.y0);
  EXPECT_LT(moving.y0, lowered.y0);
}

TEST(BlockSheet, ArrowsPointTheWayTheyTurnTheCat) {
  // The inlay lies on the top face, so every texel there maps back to a
  // ground point (x, z) of the cell. Along the arrow's direction the marks
  // end in a point at the head and spread out at the tail.
  const Pixmap& s = blockSheet();
  struct Case {
    int id;
    double dx, dz;  // BACK_LEFT z - 1, BACK_RIGHT x - 1, FRONT_RIGHT z + 1, FRONT_LEFT x + 1
  } cases[] = {{16, 0, -1}, {17, -1, 0}, {18, 0, 1}, {19, 1, 0}, {48, 0, -1}, {49, -1, 0},
               {50, 0, 1},  {51, 1, 0},  {52, 0, -1}, {53, -1, 0}, {54, 0, 1}, {55, 1, 0}};
  for (const auto& c : cases) {
    auto isArrow = [](Rgba v) { return v.a && std::abs(v.r - v.b) > 70; };
    const int x0 = 36 * (c.id % 8), y0 = 36 * (c.id / 8);
    std::vector<double> along;
    for (int r = 0; r < 18; ++r)
      for (int col = 0; col < 36; ++col)
        if (isArrow(s.get(x0 + col, y0 + r))) {
          double zmx = (col + 0.5 - 18) / 2, zpx = r + 0.5 - 2;
          double x = (zpx - zmx) / 2, z = (zpx + zmx) / 2;
          if (x < 0 || z < 0 || x > 8 || z > 8) continue;  // a side face
          along.push_back((x - 4) * c.dx + (z - 4) * c.dz);
        }
    ASSERT_GT(along.size(), 20u) << c.id;
    const double hi = *std::max_element(along.begin(), along.end());
    const double lo = *std::min_element(along.begin(), along.end());
    int tip = 0, tail = 0;
    for (double u : along) {
      tip += u > hi - 0.8;
      tail += u < lo + 0.8;
    }
    EXPECT_LT(tip, tail) << "arrow " << c.id << " points the wrong way";
  }
}

TEST(BlockSheet, StairsRiseTowardsTheWayTheyAreClimbed) {
  // Stairs entered moving BACK_RIGHT (12) are highest at the back right, and
  // so on: their mass leans towards the high end compared with a full cube.
  const Pixmap& s = blockSheet();
  auto opaque = [](Rgba v) { return v.a > 0; };
  auto [fx, fy] = centroid(s, 36, 0, 36, 36, opaque);  // id 1, a whole cube
  struct Case {
    int id;
    double dx, dy;
  } cases[] = {{12, 1, -1}, {13, -1, -1}, {14, 1, 1}, {15, -1, 1}};
  for (const auto& c : cases) {
    auto [cx, cy] = centroid(s, 36 * (c.id % 8), 36 * (c.id / 8), 36, 36, opaque);
    EXPECT_GT((cx - fx) * c.dx, 0.5) << "stairs " << c.id;
    // Lower overall, but the high end still lifts the mass its way.
    EXPECT_GT(cy, fy) << "stairs " << c.id << " are lower than a cube on average";
  }
}

TEST(CursorSheet, NineColumnsFromLevelEightDownToZeroInTwoForms) {
  Pixmap c = buildCursorSheet(blocks());
  EXPECT_GE(c.width(), 36 * 8 + 32);
  EXPECT_GE(c.height(), 162 + 158);
  int prevTop = -1;
  for (int level = 8; level >= 0; --level) {
    for (int y : {kCursorValidY, kCursorRefusedY}) {
      const int x = 36 * (8 - level);
      Box b = opaqueBounds(c, x, y, 32, 158);
      // Anchored at its middle bottom on the landing cube's bottom vertex.
      EXPECT_EQ(b.y1, 158) << "level " << level;
      EXPECT_GT(opaqueCount(c, x, y + 158 - 33, 32, 33), 200) << "the landing cube's ghost, level " << level;
      if (y == kCursorValidY) {
        // The lower the landing level, the taller the column up to the plane.
        if (prevTop >= 0) {
          EXPECT_LT(b.y0, prevTop) << "level " << level;
        }
        prevTop = b.y0;
      }
    }
    // Valid and refused forms differ at a glance.
    EXPECT_FALSE(c.get(36 * (8 - level) + 16, kCursorValidY + 150) == c.get(36 * (8 - level) + 16, kCursorRefusedY + 150));
  }
}

TEST(CatSheet, SevenRowsOfThreeFramesWithMirroredFacings) {
  auto src = loadCatSources(cats());
  ASSERT_GE(src.cats.size(), 40u);
  for (const auto& recipe : src.cats) {
    Pixmap s = buildCatSheet(recipe, cats());
    ASSERT_EQ(s.width(), 102);
    ASSERT_EQ(s.height(), 238);
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_GT(opaqueCount(s, 34 * c, 34 * r, 34, 34), 150) << recipe.number;
    for (int c = 0; c < 3; ++c) {
      EXPECT_TRUE(sameCell(s, 34 * c, 34 * 1, 34 * c, 34 * 2, 34, true)) << "FRONT_RIGHT mirrors FRONT_LEFT";
      EXPECT_TRUE(sameCell(s, 34 * c, 34 * 3, 34 * c, 34 * 4, 34, true)) << "BACK_RIGHT mirrors BACK_LEFT";
      EXPECT_FALSE(sameCell(s, 34 * c, 34 * 1, 34 * c, 34 * 3, 34, false)) << "front and back differ";
    }
    // A walk has three distinct frames and the idle one breathes.
    EXPECT_FALSE(sameCell(s, 0, 34, 34, 34, 34, false));
    EXPECT_FALSE(sameCell(s, 34, 34, 68, 34, 34, false));
    EXPECT_FALSE(sameCell(s, 0, 0, 68, 0, 34, false));
    // Feet on the floor line, eight texels below the frame's centre.
    Box b = opaqueBounds(s, 0, 34, 34, 34);
    EXPECT_GE(b.y1, 25);
    EXPECT_LE(b.y1, 27);
  }
}

TEST(CatSheet, CatsLookDifferentFromEachOther) {
  auto src = loadCatSources(cats());
  std::vector<Pixmap> idle;
  for (const auto& r : src.cats) idle.push_back(buildCatSheet(r, cats()));
  for (size_t i = 0; i < idle.size(); ++i)
    for (size_t j = i + 1; j < idle.size(); ++j) {
      int diff = 0;
      for (int y = 34; y < 68; ++y)
        for (int x = 0; x < 34; ++x) diff += !(idle[i].get(x, y) == idle[j].get(x, y));
      EXPECT_GT(diff, 25) << "cats " << src.cats[i].number << " and " << src.cats[j].number;
    }
}

TEST(KittenSheet, IdleWalkSleepInBothFacings) {
  auto src = loadCatSources(cats());
  ASSERT_EQ(src.kittens.size(), 5u);
  for (const auto& k : src.kittens) {
    Pixmap s = buildKittenSheet(k, cats());
    ASSERT_EQ(s.width(), 96);
    ASSERT_EQ(s.height(), 192);
    for (int r = 0; r < 6; r += 2)
      for (int c = 0; c < 3; ++c) {
        EXPECT_GT(opaqueCount(s, 32 * c, 32 * r, 32, 32), 120);
        EXPECT_TRUE(sameCell(s, 32 * c, 32 * r, 32 * c, 32 * (r + 1), 32, true)) << "odd rows face right";
      }
    // Sleeping is lower than standing.
    EXPECT_GT(opaqueBounds(s, 0, 128, 32, 32).y0, opaqueBounds(s, 0, 0, 32, 32).y0 + 4);
  }
  Pixmap z = buildSleepMark(cats());
  EXPECT_EQ(z.width(), 128);
  EXPECT_EQ(z.height(), 32);
  for (int f = 0; f < 4; ++f) EXPECT_GT(opaqueCount(z, 32 * f, 0, 32, 32), 10) << f;
  Pixmap ex = buildSurpriseMark(cats());
  EXPECT_EQ(ex.width(), 32);
  EXPECT_GT(opaqueCount(ex, 0, 0, 32, 32), 60);
}
