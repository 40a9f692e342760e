// Every special block must be told from every other by its shape and its
// light and dark, not by hue alone: a colour-blind player, or anyone at a
// glance on a small screen, sees little more than the greyscale picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Blocks.h"
#include "Review.h"

using namespace pixel;

namespace {

const Pixmap& blockSheet() {
  const char* s = std::getenv("NEKO_SOURCE_DIR");
  static Pixmap p = buildBlockSheet(loadTemplate(std::string(s ? s : ".") + "/content/pixel/blocks.txt"));
  return p;
}

struct Named {
  int id;
  const char* name;
  bool inFloor;  // part of the floor the cat walks on, not standing on it
};

// The blocks a player must recognise on the board, and a plain stone cube
// (the special blocks are built on stone, and must not pass for it).
const Named kSpecial[] = {
    {2, "plain stone", true},           {6, "can", false},
    {12, "stairs back right", false},   {13, "stairs back left", false},
    {14, "stairs front right", false},  {15, "stairs front left", false},
    {16, "arrow back left", true},      {17, "arrow back right", true},
    {18, "arrow front right", true},    {19, "arrow front left", true},
    {24, "seat", false},                {25, "jump pad", true},
    {26, "red switch", true},           {27, "red switch pressed", true},
    {28, "red block", false},           {29, "red block moving", false},
    {30, "red block lowered", false},   {35, "blue switch", true},
    {36, "blue switch pressed", true},  {37, "blue block", false},
    {38, "blue block moving", false},   {39, "blue block lowered", false},
    {40, "snow", true},                 {41, "snow with x tracks", true},
    {42, "snow with z tracks", true},   {48, "red arrow back left", true},
    {49, "red arrow back right", true}, {50, "red arrow front right", true},
    {51, "red arrow front left", true}, {52, "blue arrow back left", true},
    {53, "blue arrow back right", true}, {54, "blue arrow front right", true},
    {55, "blue arrow front left", true},
};

// Two pictures look alike in greyscale when fewer than this share of their
// texels differ by a visible step of grey (greyDifference): one texel in
// five. Below it the difference is a detail (a thin rim, a side emblem)
// that a glance at the board does not catch.
constexpr double kNearEqual = 0.2;

}  // namespace

TEST(BlockLooks, NoTwoSpecialBlocksAreNearEqualInGreyscale) {
  // Each pair is compared where a player meets the two: two floor blocks
  // in a stone floor, whose cubes in front hide their lower sides (sides
  // they share would only water the measure down), any other pair standing
  // alone, whole silhouettes.
  const Pixmap& sheet = blockSheet();
  std::ostringstream alike;
  int pairs = 0;
  for (size_t i = 0; i < std::size(kSpecial); ++i)
    for (size_t j = i + 1; j < std::size(kSpecial); ++j) {
      const Named& a = kSpecial[i];
      const Named& b = kSpecial[j];
      ++pairs;
      const bool floor = a.inFloor && b.inFloor;
      const double d = floor ? greyDifference(blockInFloor(sheet, a.id, 2), blockInFloor(sheet, b.id, 2))
                             : greyDifference(blockCell(sheet, a.id), blockCell(sheet, b.id));
      if (d < kNearEqual)
        alike << "\n  " << a.name << " (" << a.id << ") and " << b.name << " (" << b.id << "): " << d
              << (floor ? " in a floor" : " alone");
    }
  EXPECT_EQ(pairs, 33 * 32 / 2);
  EXPECT_TRUE(alike.str().empty()) << "pairs that differ in fewer than " << kNearEqual
                                   << " of their texels in greyscale:" << alike.str();
}

TEST(BlockLooks, GreyDifferenceSeesShapeAndLightButNotHue) {
  // The measure itself: a cell against itself is 0, a dark square against
  // an empty cell is all texels; a colour swapped for another of the same
  // grey does not count, one of another grey does.
  Pixmap p(kBlockCell * kBlockColumns, kBlockCell * 2);
  const Rgba purple{120, 20, 140, 255};
  const double y = luminance(purple);
  // A green of the same luminance as the purple.
  Rgba green{0, 0, 0, 255};
  for (int g = 0; g < 256; ++g) {
    Rgba c{0, static_cast<uint8_t>(g), 0, 255};
    if (luminance(c) <= y) green = c;
  }
  for (int yy = 4; yy < 30; ++yy)
    for (int xx = 4; xx < 30; ++xx) {
      p.set(kBlockCell * 1 + xx, yy, purple);
      p.set(kBlockCell * 2 + xx, yy, green);
      p.set(kBlockCell * 3 + xx, yy, Rgba{250, 250, 250, 255});
    }
  auto cell = [&](int id) { return blockCell(p, id); };
  EXPECT_EQ(greyDifference(cell(1), cell(1)), 0.0);
  EXPECT_GT(greyDifference(cell(0), cell(1)), 0.95) << "empty cell against a filled one (its blurred rim aside)";
  EXPECT_LT(greyDifference(cell(1), cell(2)), 0.01) << "same grey, other hue";
  EXPECT_GT(greyDifference(cell(1), cell(3)), 0.9) << "other grey";
}
