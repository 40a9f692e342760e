// Drawing kit for the UI art: one visual language for every frame (pastel
// faces, warm dark-brown outlines, tinted soft shadows, chunky icons).
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "Font.h"

namespace assetgen::ui {

struct Rgb {
  double r = 0, g = 0, b = 0;
};

// "#rrggbb" or a palette name ("pink", "mint", ...). Unknown names give false.
bool parseColour(const std::string& text, Rgb* out);
Rgb mix(Rgb a, Rgb b, double t);
Rgb lighter(Rgb c, double t);  // towards white
Rgb darker(Rgb c, double t);   // towards the outline brown

namespace palette {
inline constexpr Rgb kOutline{0.357, 0.243, 0.169};  // warm dark brown
inline constexpr Rgb kText{0.361, 0.298, 0.212};     // the (92, 76, 54) of the labels
inline constexpr Rgb kShadow{0.33, 0.18, 0.30};      // deep violet-brown, used with alpha
inline constexpr Rgb kCream{1.0, 0.965, 0.902};
inline constexpr Rgb kCreamDeep{0.988, 0.906, 0.788};
inline constexpr Rgb kWhite{1, 1, 1};
inline constexpr Rgb kGold{1.0, 0.824, 0.302};
inline constexpr Rgb kGoldDeep{0.93, 0.62, 0.17};
inline constexpr Rgb kGrey{0.80, 0.77, 0.74};
}  // namespace palette

void setColour(cairo_t* cr, Rgb c, double alpha = 1.0);

// Paths (current path only; the caller fills or strokes).
void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r);
void starPath(cairo_t* cr, double cx, double cy, double outerR, double innerR, double rotation = 0);
void heartPath(cairo_t* cr, double cx, double cy, double size);
void pawPath(cairo_t* cr, double cx, double cy, double size);

// A soft, tinted drop shadow of whatever `path` draws, offset by (dx, dy).
void softShadow(cairo_t* cr, const std::function<void()>& path, double dx, double dy, double spread,
                double alpha = 0.30, Rgb tint = palette::kShadow);

// Fills the current path with a vertical gradient from `top` to `bottom`
// between y0 and y1, keeping the path.
void fillVertical(cairo_t* cr, Rgb top, Rgb bottom, double y0, double y1);

// A rounded card: shadow, outline, face colour, a light inner rim.
void card(cairo_t* cr, double x, double y, double w, double h, double r, Rgb face, double outline = 4.5,
          double shadow = 7);

// A pressable body: darker base, lighter top face, outline, shadow, gloss.
// Returns the face rectangle (x, y, w, h) through the out parameters.
void pressable(cairo_t* cr, double x, double y, double w, double h, double r, Rgb face, double depth,
               double* fx = nullptr, double* fy = nullptr, double* fw = nullptr, double* fh = nullptr);
void pressableCircle(cairo_t* cr, double cx, double cy, double radius, Rgb face, double depth);

// Text. Lines are split on '\n'. The block is centred on (cx, cy) using the
// ink box of `reference` per line for the vertical placement (so digits and
// letters share a baseline); empty reference means the line's own ink.
struct TextStyle {
  double size = 48;
  Rgb fill = palette::kWhite;
  Rgb outline = palette::kOutline;
  double outlineWidth = 0;  // 0: none
  double lineSpacing = 1.18;
  int align = 0;  // -1 left edge at cx, 0 centred, +1 right edge at cx
  std::string reference;
  bool shadow = false;  // a tinted copy below, for text on panels
};
// `ink`, when given, receives the box of everything drawn (glyphs with their
// descenders, outline and shadow): x, y, w, h in surface units, y down.
void drawText(cairo_t* cr, const Font& font, const std::string& text, double cx, double cy, const TextStyle& st,
              double* ink = nullptr);
// Largest size (<= maxSize) at which every line fits maxW and the block,
// placed as drawText places it around its centre, keeps all of its ink
// (descenders, outline and, with `shadow`, the shadow's drop) within maxH.
double fitText(const Font& font, const std::string& text, double maxW, double maxH, double maxSize,
               double outlineFraction, double lineSpacing = 1.18, bool shadow = false);
// The text on two lines, broken at the space that makes the longer line
// shortest; the text itself when it has no space.
std::string splitInTwo(const Font& font, const std::string& text, double size);
std::vector<std::string> splitLines(const std::string& text);
std::vector<std::string> splitCodepoints(const std::string& utf8);

// Icons, drawn centred on (cx, cy) inside a square of `size`, chunky and
// outlined. `name` is one of: home, retry, undo, play, fast, fast2, bulb,
// bulb_on, close, gear, left, right, check, lock, lock_open, star, coin,
// finger, can, share, video, capsule, book, cat, paw, shield, bell, fish, heart.
bool drawIcon(cairo_t* cr, const std::string& name, double cx, double cy, double size, Rgb accent);

// New ARGB32 surface of w x h, transparent.
cairo_surface_t* newSurface(int w, int h);

}  // namespace assetgen::ui
