// Board cats (34 x 34 frames), title kittens (32 x 32 cells) and their marks,
// drawn from coat recipes: a body template (short hair, long hair, round)
// times a pattern times a palette, with an optional accessory.
#pragma once

#include <string>
#include <vector>

#include "Pixmap.h"
#include "Template.h"

namespace pixel {

constexpr int kCatFrame = 34;
constexpr int kCatColumns = 3;
constexpr int kCatRows = 7;  // idle, walk FL, FR, BL, BR, seated, seated
constexpr int kKittenCell = 32;
constexpr int kKittenColumns = 3;
constexpr int kKittenRows = 6;  // idle L/R, walk L/R, sleep L/R

enum class Coat { Short, Long, Round };
enum class Pattern { Solid, Tabby, Calico, Tuxedo, Point, Spotted };

struct CatRecipe {
  Where where;
  int number = 0;  // file number: "cat/cat_%02d.dat"
  Coat coat = Coat::Short;
  Pattern pattern = Pattern::Solid;
  const Palette* palette = nullptr;
  std::string accessory;  // "", "scarf", "bell", "hat", "ribbon", "flower"
  unsigned seed = 0;      // places patches and spots
};

struct CatSources {
  const TemplateFile* file = nullptr;
  std::vector<CatRecipe> cats;     // in file order
  std::vector<CatRecipe> kittens;  // five, numbered 1..5
};

// Reads "cat" and "kitten" records; a bad record fails with file and line.
CatSources loadCatSources(const TemplateFile& tf);

Pixmap buildCatSheet(const CatRecipe& cat, const TemplateFile& tf);     // 102 x 238
Pixmap buildKittenSheet(const CatRecipe& cat, const TemplateFile& tf);  // 96 x 192
Pixmap buildSleepMark(const TemplateFile& tf);                          // 128 x 32, four frames
Pixmap buildSurpriseMark(const TemplateFile& tf);                       // 32 x 32

// The smallest rectangle holding every opaque texel of the cut.
struct Box {
  int x0, y0, x1, y1;  // inclusive-exclusive
};
Box opaqueBounds(const Pixmap& p, int x, int y, int w, int h);

}  // namespace pixel
