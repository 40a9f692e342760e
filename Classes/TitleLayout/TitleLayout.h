// A theme's title background as data: the layout read from
// "themes/theme_NN/title.json" (written in content/themes/theme_NN/,
// described in content/themes/README.md). How the base picture "ui_bg.png"
// is shown, and a list of layers of the kinds below, each naming frames of
// the theme's atlas.
//
// No scene graph here, only values: the title (TitleBackground::build) turns
// a layout into moving sprites, and the asset tool draws the theme's still
// picture (its collection thumbnail) from the same layout, so a theme is laid
// out in one place.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace TitleBackground {

enum class Base { STRETCHED, AS_IS, HIDDEN_WHITE, HIDDEN_CREAM };

enum class Kind { SPRITE, SWING, BOB, GLOW, DRIFT_LEFT, CONVEYOR, COLUMN, LOOP, BUBBLES, RISERS, FALLERS, TWINKLES };

// A point on the screen: offsets from one of the screen's vertical and one of
// its horizontal reference lines (see the README for what each one is).
struct Place {
  enum X { LEFT, CENTER_X, RIGHT } x = CENTER_X;
  enum Y { BOTTOM, CENTER_Y, TOP, CONTENT_TOP } y = CENTER_Y;
  float dx = 0, dy = 0;
};

// A number that is either fixed or drawn afresh from [lo, hi] each time.
struct Range {
  double lo = 0, hi = 0;
  bool drawn = false;
};

// One sprite of a layer.
struct Piece {
  std::string frame;
  Place at;
  engine::Vec2 offset;  // column: from the column's own position
  engine::Vec2 anchor{0.5f, 0.5f};
  float rotation = 0, scale = 1;
  int z = 0;
  float bob = 0;        // bob: how far up (down when negative)
  float speed = 0;      // drift_left, conveyor: units a second
  engine::Vec2 by;      // conveyor: one leg before it snaps back
};

struct Layer {
  Kind kind = Kind::SPRITE;
  std::vector<Piece> pieces;  // the sprite kinds; a column's sprites
  bool hasAt = false;
  Place at;                   // loop (optional), column
  std::string frame;          // loop, bubbles, twinkles
  std::vector<std::string> frames;  // risers, fallers
  std::vector<int> weights;         // risers: how often each frame is picked
  engine::Vec2 loopSpeed;
  engine::Size gap;
  engine::Vec2 by;             // column
  float speed = 0;             // column, bubbles, risers
  bool between = false;        // drift_left: own turning points
  float leftX = 0, rightX = 0;  //   from the visible left edge
  int count = 0;
  float every = 0, sway = 0, flap = 0, spacing = 0;
  Range scale, fall, spin;
};

struct Layout {
  Base base = Base::AS_IS;
  std::vector<Layer> layers;
};

// Where `p` lies on a screen whose visible area starts at `origin` and is
// `size` large, in design units (y up). The edges stand in by the content's
// inset on a screen wider or taller than the 1080 x 1920 content, so edge
// decorations stay with the content.
engine::Vec2 placeOn(const Place& p, const engine::Vec2& origin, const engine::Size& size);

// "themes/theme_NN/title.json".
std::string layoutFile(int index);

// Reads a layout; false with the first problem ("layers[2].by: expected a
// number") in `error` when the text is not one.
bool parseLayout(const std::string& json, Layout& out, std::string& error);

// Every atlas frame a layout names.
std::vector<std::string> frameNames(const Layout& layout);

// The line of `json` (from 1) that an error of parseLayout points at: the
// member it names, the object of a member it misses, the place of a syntax
// error; 1 when it names no place. For messages such as
// "title.json:7: layers[2].by: expected a number".
int errorLine(const std::string& json, const std::string& error);

}  // namespace TitleBackground
