// Review pictures of the board art: the block sheet and board screenshots
// seen in colour, in greyscale and as a deuteranope and a protanope see them,
// so that a block told apart by colour alone shows up before a player meets it.
#pragma once

#include <string>
#include <vector>

#include "Pixmap.h"

namespace pixel {

enum class View { kColour, kGrey, kDeuteranopia, kProtanopia };
const char* viewName(View v);  // "colour", "grey", "deuteranopia", "protanopia"

// One texel as seen in `v` (alpha kept).
Rgba seen(Rgba c, View v);
// Relative luminance of a texel, 0..1 (linear light).
double luminance(Rgba c);

// How alike two cells of the block sheet look in greyscale, 0 (the same) to
// 1: the share of texels of the cell whose grey differs by more than a
// visible step once both are laid on the same backdrop, after a 2 x 2 blur
// (what is left of a texel at a glance). Transparent texels count as the
// backdrop, so a different outline counts as much as a different face.
double greyDifference(const Pixmap& sheet, int idA, int idB);

struct BoardShot {
  std::string label;  // written over the picture
  std::string path;   // a PNG screenshot of the play screen
};

// Writes DIR/review_<view>.png for every view: the block sheet scaled up with
// every cell labelled by id, above the board shots side by side. Returns the
// paths written; throws std::runtime_error when a shot cannot be read or a
// picture cannot be written.
std::vector<std::string> writeReviewSheets(const Pixmap& blockSheet, const std::vector<BoardShot>& boards,
                                           const std::string& dir);

}  // namespace pixel
