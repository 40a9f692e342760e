// The themed title background. Each theme's layout is data beside its art,
// "themes/theme_NN/title.json" in the packaged tree (written in
// content/themes/theme_NN/, described in content/themes/README.md): how the
// base picture "ui_bg.png" is shown, and a list of layers, each one of the
// kinds below, that arrange and animate the frames of the loaded theme atlas
// inside `root`. A missing or broken layout logs one line and shows the base
// picture alone.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Node;
}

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

// "themes/theme_NN/title.json".
std::string layoutFile(int index);

// Reads a layout; false with the first problem ("layers[2].by: expected a
// number") in `error` when the text is not one.
bool parseLayout(const std::string& json, Layout& out, std::string& error);

// Every atlas frame a layout names.
std::vector<std::string> frameNames(const Layout& layout);

// Builds theme `textureSet`'s title from its packaged layout.
void build(engine::Node* root, int textureSet);
void build(engine::Node* root, const Layout& layout);

}  // namespace TitleBackground
