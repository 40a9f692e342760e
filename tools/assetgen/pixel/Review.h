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

// How alike two pictures of one size look in greyscale, 0 (the same) to 1:
// the share of texels whose grey differs by more than a visible step once
// both are laid on the same backdrop, after a 2 x 2 blur (what is left of a
// texel at a glance). Transparent texels count as the backdrop, so a
// different outline counts as much as a different face; texels empty in
// both pictures do not count.
double greyDifference(const Pixmap& a, const Pixmap& b);

// The image cell of block `id`.
Pixmap blockCell(const Pixmap& sheet, int id);
// Block `id` where a player meets it: in the middle of a 3 x 3 floor of
// block `floorId`, drawn back to front as the board draws it: only the
// texels where the block is still seen (the floor's cubes in front hide
// its lower sides), in its own cell.
Pixmap blockInFloor(const Pixmap& sheet, int id, int floorId);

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
