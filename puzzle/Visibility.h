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

// A top face counts as hidden when more than three quarters of it are
// painted over. What stands in a cell (the cat's head, the can, a dropped
// block) shows in its top face, and the face's centre is where the eye finds
// it. A column of any height right beside it in front covers exactly one
// half (its side face spans half of the rhombus), the other half and the
// centre stay in view, and a stray corner of another cube adds a few texels
// at most: such cells read fine. A column along the line of sight, one cell
// in front and two levels up, two cells in front and three up, and so on,
// covers all of it. Real boards give either up to about 56 % or all of it,
// and the threshold sits well between the two.
inline constexpr double kHiddenCover = 0.75;
bool isTopFaceHidden(const Board& board, const Cell& c);

// The goal moment: the can, and the cat on its last cells before it, must
// show as drawn, not only their tops. Share (0 to 1) of the figure standing
// in cell `c`, as its sprite draws it (the can: the whole tin up to its lid;
// the cat: its 34 x 34 frame's body, about 17 texels across and 20 high), that
// cubes drawn after the cell paint over; 0 outside the box.
enum class Figure { Can, Cat };
double figureCover(const Board& board, const Cell& c, Figure f);

// The goal moment counts as hidden when more than 55 % of the can, or of the
// cat on one of its last cells before the can, is painted over: what is left
// must still read as the can, label and all, and as the cat reaching it. A
// cube right in front at the figure's own level leaves the can's lid and
// the top of its label (46 % covered) and the cat's head and back (29 %); a
// column beside it in front covers its near half and the floor in front
// clips the can's rim (51 %): both still read. A ledge of one block along
// two of its front sides leaves the can only its lid (59 %), walled on
// three sides (73 %) the lid alone: such a can reads as a grey disc.
inline constexpr double kGoalHiddenCover = 0.55;
// How many of the cat's last cells before the can are looked at as drawn.
inline constexpr int kGoalWalkCells = 3;

// A cell of a stage that the player needs to see, with its top face hidden.
struct HiddenCell {
  Cell cell;         // the hint block, can, switch, arrow or cell of the walk
  Cell seen;         // the cell whose top face is hidden: `cell`, or the one above a ground block
  std::string what;  // "drop target", "can", "switch", "arrow", "goal walk", "path"
  double cover = 0;
};

// The cells that matter, looked at on the board as the player sees it when
// every hint block has been dropped (the blocks in place, switches they
// landed on pressed): the cell over each hint block, the can's cell, the
// cell over every switch and arrow, the cat's last kGoalWalkCells cells of
// the hint's walk before the can, and every cell of the walk. The
// can and the cat's last cells are also looked at as drawn (figureCover,
// kGoalHiddenCover), and `cover` is then the figure's share. Each
// hidden one once, in that order, the first reason kept. The cell over a
// ground block is looked at rather than the ground's own face: a cube one
// cell in front and one level up is drawn only one texel higher than the
// ground face and paints over all of it, so every floor cell in front of a
// one-block step would count, yet the player still sees the cat, the can or
// the dropped block standing there over the step.
std::vector<HiddenCell> findHiddenCells(const StageData& stage);

// A one-deep hole: an empty cell walled by whole cubes on its four sides,
// with one below. From the camera its floor lies wholly behind the walls in
// front, so a hole in a board of one material reads as one more grid line;
// the play screen and the editor lay a shade in its opening. Blocks that
// change shape (pads, coloured blocks) make no wall: the shade would
// outlast them. False outside the box.
bool isOneDeepHole(const Board& board, int x, int y, int z);

// "can 2,1,3 is 100% covered by blocks in front of it", "drop target 2,0,3:
// the cell above it is 100% covered by blocks in front of it".
std::string describe(const HiddenCell& h);

}  // namespace puzzle
