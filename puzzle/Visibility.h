// What the player can see of the board from the game's one fixed camera.
// Every board sprite is a 36 x 36 texel cell of "texture/block.dat" drawn at
// scale 3.375 around its cell's projected position, so all cubes share one
// texel grid: a step in x or z moves 16 texels across and 8 down, a level 17
// up. A texel of a cell's top face is covered when a cube drawn after that
// cell (the placing order, see getStageZorder) paints the same texel.
#pragma once

#include <string>
#include <vector>

#include "puzzle/StageFile.h"

namespace puzzle {

// Whether a cell with this id is drawn as a whole cube that hides what lies
// behind it. The can, the cat, the seat's cushion and lowered coloured blocks
// (a flat outline) are small or low and are seen through.
bool drawsAsCube(int id);

// Share (0 to 1) of the top face of cell `c` painted over by cubes drawn
// after it; 0 outside the box.
double topFaceCover(const Board& board, const Cell& c);

// A top face counts as hidden when more than half of it is painted over.
// Up to half covered, the face's centre texels still show, and the centre is
// where the play art puts what the player reads: the arrow's chevrons, the
// switch button, the spot the can and the cat stand on, the hit tile the drop
// cursor lands on. An adjacent column of any height in front covers exactly
// one half (its side face spans one half of the rhombus), and stays fine;
// a tall column further in front, along the line of sight, covers all of it.
inline constexpr double kHiddenCover = 0.75;
bool isTopFaceHidden(const Board& board, const Cell& c);

// A cell of a stage that the player needs to see, with its top face hidden.
struct HiddenCell {
  Cell cell;         // the cell whose top face is hidden
  std::string what;  // "drop target", "path", "can", "switch", "arrow"
  double cover = 0;
};

// The cells that matter, looked at on the board as the player sees it when
// every hint block has been dropped (the blocks in place, switches they
// landed on pressed): each hint cell, the ground under the can, every switch
// and arrow, and the ground under every cell of the hint's walk. Each hidden
// one once, in that order, the first reason kept.
std::vector<HiddenCell> findHiddenCells(const StageData& stage);

// "drop target 2,1,3 is 74% covered by blocks in front of it".
std::string describe(const HiddenCell& h);

}  // namespace puzzle
