/*
 * Draws the background frames of 24 themes with cairo from small palettes, and composes a still of
 * the title screen out of them. buildTheme checks the palette, lets Builder run the one drawing
 * method its index selects, and moves the finished surfaces into a ThemeArt, which owns them from
 * then on. For the still, a layout is loaded and checked against that art, its layers become a
 * list of stamps, and the stamps are sorted by depth and painted. Scattered details come from
 * seeded generators, so the number and order of draws are part of the picture.
 */
#include "Themes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>

namespace pixel {

// The surfaces go over with the vector. The source must end up without frames, or its destructor
// would release the same surfaces a second time.
ThemeArt::ThemeArt(ThemeArt&& o) noexcept : index(o.index), frames(std::move(o.frames)) { o.frames.clear(); }
// The surfaces held so far are released before the new ones arrive. Without the self test,
// assigning an object to itself would destroy the very images it is about to keep.
ThemeArt& ThemeArt::operator=(ThemeArt&& o) noexcept {
  if (this != &o) {
    for (auto& f : frames) cairo_surface_destroy(f.image);
    index = o.index;
    frames = std::move(o.frames);
    o.frames.clear();
  }
  return *this;
}
ThemeArt::~ThemeArt() {
  for (auto& f : frames) cairo_surface_destroy(f.image);
}
// Returns a borrowed surface that stays valid only as long as this object keeps its frames, and
// null for an unknown name. Frames are found by name, so the order in which they were added does
// not matter.
cairo_surface_t* ThemeArt::frame(const std::string& name) const {
  for (const auto& f : frames)
    if (f.name == name) return f.image;
  return nullptr;
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// Two digits with a leading zero: 3 gives "ui_bg_deco03.png". The same helper names the frames
// when they are drawn and when they are listed, which keeps the two in step.
std::string deco(int n) {
  char b[32];
  std::snprintf(b, sizeof b, "ui_bg_deco%02d.png", n);
  return b;
}

// A small deterministic generator: the same theme always gets the same art.
// Draws are taken one per statement (or in one declaration, which runs left
// to right), never two as arguments of one call: the order of arguments is
// the compiler's choice. Where a picture's draws run last to first, that is
// the order the art was first made with.
struct Rng {
  uint64_t s;
  // The state must not be zero, since shifts and exclusive-ors would then give zero for good. The
  // added 1 takes care of seed 0, and the multiplication spreads small neighbouring seeds over all
  // 64 bits.
  explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
  // Each call moves the state one step on. Dropping the lowest 11 bits leaves 53, as many as a
  // double holds exactly, so the result runs from 0 up to but never including 1.
  double next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<double>(s >> 11) / static_cast<double>(1ull << 53);
  }
  double range(double a, double b) { return a + (b - a) * next(); }
};

struct Col {
  double r, g, b;
};

// Looks a palette character up and gives its channels as 0 to 1, the form cairo takes: 128 becomes
// 0.502. The palette's alpha is dropped, and opacity is passed separately when a colour is set. A
// character missing from the palette throws at `where_`. The palette is held by reference and must
// outlive the pen.
class Pen {
 public:
  Pen(const Palette& p, const Where& w) : pal_(p), where_(w) {}
  Col operator()(char c) const {
    Rgba v = pal_.get(c, where_);
    return {v.r / 255.0, v.g / 255.0, v.b / 255.0};
  }

 private:
  const Palette& pal_;
  Where where_;
};

Col mixc(Col a, Col b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Col lighter(Col a, double t) { return mixc(a, {1, 1, 1}, t); }
// The pull is towards a dark plum and not towards black, so shadows keep some colour: white at t =
// 0.5 becomes (0.6, 0.56, 0.59). Even t = 1 gets no darker than the plum itself.
Col darker(Col a, double t) { return mixc(a, {0.2, 0.12, 0.18}, t); }

void set(cairo_t* cr, Col c, double a = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

// A surface and its drawing context as a pair, with round joins and caps set for all strokes.
// There is no destructor, so each canvas has to end in take(), either directly or through
// Builder::add.
struct Canvas {
  cairo_surface_t* s;
  cairo_t* cr;
  int w, h;
  Canvas(int w_, int h_) : s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w_, h_)), cr(cairo_create(s)), w(w_), h(h_) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  }
  // Ends the drawing and passes the surface to the caller, who must destroy it. The context is
  // gone afterwards, so nothing can be drawn on this canvas any more.
  cairo_surface_t* take() {
    cairo_destroy(cr);
    cr = nullptr;
    cairo_surface_flush(s);
    return s;
  }
};

// A negative y1 stands for the full height. Outside y0 to y1 the end colours simply continue: the
// desert asks for 0 to 1500 on a canvas 1920 high, and its lowest 420 rows are plain `bottom`.
void vgrad(cairo_t* cr, double w, double h, Col top, Col bottom, double y0 = 0, double y1 = -1) {
  if (y1 < 0) y1 = h;
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, p);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// Both stops share one colour and only the alpha falls, from `a` in the centre to 0 at radius r.
// The arc's edge is therefore invisible, and the colour does not turn grey on its way out.
void glow(cairo_t* cr, double x, double y, double r, Col c, double a) {
  cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
  cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, a);
  cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
  cairo_set_source(cr, p);
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// Fill a path with an outline underneath: the house look for objects.
void fillOutlined(cairo_t* cr, Col fill, Col line, double width, double alpha = 1.0) {
  set(cr, line, alpha);
  cairo_set_line_width(cr, width);
  // The path is kept for the fill, which then covers the inner half of the stroke: a width of 6
  // shows as 3 outside the shape. The fill also hides the lines where overlapping parts of one
  // path cross, so parts collected before the call share a single outline.
  cairo_stroke_preserve(cr);
  set(cr, fill, alpha);
  cairo_fill(cr);
}

// A puffy cloud of overlapping circles, one merged outline.
void cloud(cairo_t* cr, double x, double y, double w, double h, Col fill, Col line, double ol = 6) {
  // Each row holds a puff's centre as shares of w and h, then its radius as a share of w. The
  // radius is scaled by 0.62 and capped at 0.55 * h, so a wide, flat cloud does not grow too tall:
  // w = 320 and h = 140 give the second puff 67, below the cap of 77.
  const double puffs[][3] = {{0.2, 0.68, 0.24}, {0.4, 0.42, 0.34}, {0.63, 0.48, 0.3}, {0.82, 0.68, 0.2}, {0.5, 0.72, 0.3}};
  auto path = [&](int i) {
    double r = puffs[i][2] * w * 0.62;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + puffs[i][0] * w, y + puffs[i][1] * h, std::min(r, h * 0.55), 0, 2 * kPi);
  };
  // All outlines come before all fills. If each puff were finished in turn, its line would cut
  // across the neighbour drawn before it. The stroke is twice `ol` wide because the fill covers
  // its inner half, and an `ol` of 0 leaves no line at all.
  for (int i = 0; i < 5; ++i) {
    path(i);
    set(cr, line);
    cairo_set_line_width(cr, ol * 2);
    cairo_stroke(cr);
  }
  for (int i = 0; i < 5; ++i) {
    path(i);
    set(cr, fill);
    cairo_fill(cr);
  }
  // A soft shaded belly.
  cairo_save(cr);
  // The puffs together become the clip, so the shading rectangle, three times as wide as the
  // cloud, darkens only the part below 0.72 of the height that lies inside them. The restore
  // afterwards lifts the clip again.
  for (int i = 0; i < 5; ++i) path(i);
  cairo_clip(cr);
  set(cr, darker(fill, 0.12), 0.5);
  cairo_rectangle(cr, x - w, y + h * 0.72, w * 3, h);
  cairo_fill(cr);
  cairo_restore(cr);
}

// A wavy hill band filling down to `bottom`.
void hills(cairo_t* cr, double w, double baseY, double amp, double waves, double phase, Col fill, Col line,
           double ol, double bottom) {
  // The shape starts and ends 20 units outside the sides and below `bottom`. When `bottom` is the
  // canvas edge, the outline is visible along the crest only.
  cairo_move_to(cr, -20, bottom + 20);
  // The second wave has 0.35 of the height and 2.65 times the frequency, which keeps the crest
  // from looking regular. Together they reach at most 1.35 * amp from baseY: an amp of 60 at 1230
  // never rises above 1149.
  for (double x = -20; x <= w + 20; x += 8)
    cairo_line_to(cr, x, baseY - amp * std::sin(x / w * waves * 2 * kPi + phase) -
                             amp * 0.35 * std::sin(x / w * waves * 5.3 * kPi + phase * 1.7));
  cairo_line_to(cr, w + 20, bottom + 20);
  cairo_close_path(cr);
  if (ol > 0) fillOutlined(cr, fill, line, ol);
  else {
    set(cr, fill);
    cairo_fill(cr);
  }
}

// Even steps are tips at radius r, odd steps are notches at r * inner. The default rotation puts
// the first tip straight up, as y runs downwards. Only the path is made here; the caller fills or
// strokes it.
void star(cairo_t* cr, double x, double y, double r, double inner = 0.45, int points = 5, double rot = -kPi / 2) {
  for (int i = 0; i < points * 2; ++i) {
    double a = rot + i * kPi / points, rr = (i % 2) ? r * inner : r;
    if (i == 0) cairo_move_to(cr, x + rr * std::cos(a), y + rr * std::sin(a));
    else cairo_line_to(cr, x + rr * std::cos(a), y + rr * std::sin(a));
  }
  cairo_close_path(cr);
}

void sparkle(cairo_t* cr, double x, double y, double r, Col c, double a = 1) {
  star(cr, x, y, r, 0.22, 4);
  set(cr, c, a);
  cairo_fill(cr);
}

// Cairo joins the end of one arc to the start of the next with a straight line, so four quarter
// arcs make all the sides. r may go up to half the shorter side, where the ends become half
// circles, as the cactus uses it.
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
  cairo_close_path(cr);
}

// The new sub-path stops cairo from drawing a line from the previous point to the arc. That is
// what lets callers gather several circles in one path before filling.
void circle(cairo_t* cr, double x, double y, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
}

// A circle of radius r squeezed by (sx, sy) about its centre (x, y), and the
// same turned by `rot` first. Only the path is squeezed: the outline drawn
// afterwards keeps its width.
void ellipse(cairo_t* cr, double x, double y, double r, double sx, double sy) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, sx, sy);
  circle(cr, 0, 0, r);
  cairo_restore(cr);
}

// The squeeze works along the turned axes, because cairo applies the last call to the path first.
// A narrow shape therefore keeps its form and only changes direction.
void ellipse(cairo_t* cr, double x, double y, double r, double sx, double sy, double rot) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, rot);
  cairo_scale(cr, sx, sy);
  circle(cr, 0, 0, r);
  cairo_restore(cr);
}

struct Pt {
  double x, y;
};

// A closed outline through the corners, in order.
void polygon(cairo_t* cr, std::initializer_list<Pt> corners) {
  bool first = true;
  for (const Pt& p : corners) {
    if (first) cairo_move_to(cr, p.x, p.y);
    else cairo_line_to(cr, p.x, p.y);
    first = false;
  }
  cairo_close_path(cr);
}

struct Seg {
  double x0, y0, x1, y1;
};

// Loose strokes (ropes, rays, antennas) added to the path, not yet drawn.
void segments(cairo_t* cr, std::initializer_list<Seg> list) {
  for (const Seg& s : list) {
    cairo_move_to(cr, s.x0, s.y0);
    cairo_line_to(cr, s.x1, s.y1);
  }
}

void fillWith(cairo_t* cr, Col c, double a = 1.0) {
  set(cr, c, a);
  cairo_fill(cr);
}

// Colour and width for the strokes that follow.
void pen(cairo_t* cr, Col c, double width, double a = 1.0) {
  set(cr, c, a);
  cairo_set_line_width(cr, width);
}

// Scatter `n` motifs over a tile, keeping `margin` clear of its edges so
// overlapping or gapped tiles never cut a motif.
template <typename F>
void scatter(Rng& rng, int w, int h, int n, double margin, F draw) {
  // The column count makes the cells roughly square: 5 motifs on 360 x 360 give round(2.24) = 2
  // columns and 3 rows, of which the last cell stays empty.
  const int cols = std::max(1, static_cast<int>(std::round(std::sqrt(n * static_cast<double>(w) / h))));
  const int rows = std::max(1, (n + cols - 1) / cols);
  int k = 0;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols && k < n; ++i, ++k) {
      double cw = (w - 2 * margin) / cols, ch = (h - 2 * margin) / rows;
      // The jitter keeps a motif in the middle half of its cell, so neighbours stay apart. x is
      // drawn before y, which one declaration guarantees. The margin covers the motif's centre
      // only, so it has to be at least the motif's own reach.
      double x = margin + cw * (i + rng.range(0.25, 0.75)), y = margin + ch * (j + rng.range(0.25, 0.75));
      draw(x, y, k);
    }
}

void tree(cairo_t* cr, double x, double ground, double s, Col leaf, Col trunk, Col line) {
  // The trunk goes first and reaches 20 * s up into the crown, which then hides its top. The
  // crown's three circles share one path and so one outline. Outlines stay 6 wide whatever the
  // scale `s`.
  cairo_rectangle(cr, x - 12 * s, ground - 70 * s, 24 * s, 72 * s);
  fillOutlined(cr, trunk, line, 6);
  circle(cr, x, ground - 120 * s, 70 * s);
  circle(cr, x - 50 * s, ground - 85 * s, 45 * s);
  circle(cr, x + 50 * s, ground - 85 * s, 45 * s);
  fillOutlined(cr, leaf, line, 6);
  circle(cr, x - 22 * s, ground - 150 * s, 20 * s);
  set(cr, lighter(leaf, 0.3), 0.8);
  cairo_fill(cr);
}

// The petals sit at distance r with a radius of 0.75 * r, so the whole flower reaches 1.75 * r
// from its centre: one of r = 12 is 42 across. The heart is painted last, over the petals' inner
// ends.
void flowerDot(cairo_t* cr, double x, double y, double r, Col petal, Col heart) {
  for (int i = 0; i < 5; ++i) {
    double a = i * 2 * kPi / 5;
    circle(cr, x + r * std::cos(a), y + r * std::sin(a), r * 0.75);
  }
  set(cr, petal);
  cairo_fill(cr);
  circle(cr, x, y, r * 0.55);
  set(cr, heart);
  cairo_fill(cr);
}

void house(cairo_t* cr, double x, double ground, double w, double h, Col wall, Col roof, Col window, Col line,
           bool lit) {
  cairo_rectangle(cr, x, ground - h, w, h);
  fillOutlined(cr, wall, line, 6);
  cairo_move_to(cr, x - 18, ground - h);
  cairo_line_to(cr, x + w / 2, ground - h - w * 0.55);
  cairo_line_to(cr, x + w + 18, ground - h);
  cairo_close_path(cr);
  fillOutlined(cr, roof, line, 6);
  for (int i = 0; i < 2; ++i) {
    // The windows cover 0.18 to 0.40 and 0.60 to 0.82 of the width, so they stand evenly about the
    // middle. Their size follows the wall, while the roof's overhang is 18 units at any size.
    roundRect(cr, x + w * (0.18 + 0.42 * i), ground - h * 0.72, w * 0.22, h * 0.26, 6);
    fillOutlined(cr, lit ? window : lighter(wall, 0.5), line, 4);
  }
}

// The wave-topped dune used by the desert, periodic over `w`.
void dune(cairo_t* cr, double w, double base, double amp, int periods, double phase, Col fill) {
  // 4000 lies far below the canvases this is used on, so the lower edge never shows. At x = w the
  // sine has made `periods` whole turns and is back at its starting height, which is why `periods`
  // is an integer.
  cairo_move_to(cr, 0, 4000);
  for (double x = 0; x <= w; x += 6)
    cairo_line_to(cr, x, base - amp * (0.5 + 0.5 * std::sin(x / w * periods * 2 * kPi + phase)));
  cairo_line_to(cr, w, 4000);
  cairo_close_path(cr);
  set(cr, fill);
  cairo_fill(cr);
}

// Draws the frames of one theme and collects them in `out`. The methods share the palette pen, the
// outline colour and one generator, so an extra draw in the middle of a method shifts the
// scattered details drawn after it.
struct Builder {
  int index;
  const Palette& pal;
  Where where;
  Pen P;
  Rng rng;
  std::vector<ThemeFrame> out;
  // Read from the palette through P, so it has to stay declared below P: members are initialised
  // in the order of declaration, whatever the order in the constructor's list.
  const Col line;

  Builder(int i, const Palette& p)
      : index(i), pal(p), where(p.where), P(p, p.where), rng(static_cast<uint64_t>(i) + 11), line(P('f')) {}

  // Only the base picture is calmed, and that must happen before take(), which ends the context it
  // paints with. The surface then belongs to `out`, and the canvas is finished.
  void add(const std::string& name, Canvas& c) {
    if (name == "ui_bg.png") calmBehindTheBoard(c);
    out.push_back({name, c.take()});
  }

  // The board is the hero: where it stands, the background keeps calm and
  // low in contrast. A full picture gets a soft wash of its own pale colour
  // over the middle of the screen (the board and the drop plane), fading
  // out towards the edges where the scenery lives; a pattern tile, which
  // repeats under the board too, is toned down as a whole.
  void calmBehindTheBoard(Canvas& c) {
    cairo_t* cr = c.cr;
    cairo_save(cr);
    if (c.w == 1080 && c.h == 1920) {
      // Moving the origin and squeezing y turns the round gradient into an oval about (540, 800),
      // 600 wide and 560 high to each side. The wash thus ends at y = 240 and y = 1360. Beyond the
      // last stop its alpha stays 0, so painting the whole canvas leaves the rest alone.
      cairo_translate(cr, 540, 800);
      cairo_scale(cr, 1.0, 560.0 / 600.0);
      cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 600);
      const Col wash = P('b');
      cairo_pattern_add_color_stop_rgba(g, 0, wash.r, wash.g, wash.b, 0.5);
      cairo_pattern_add_color_stop_rgba(g, 0.55, wash.r, wash.g, wash.b, 0.38);
      cairo_pattern_add_color_stop_rgba(g, 1, wash.r, wash.g, wash.b, 0);
      cairo_set_source(cr, g);
      cairo_paint(cr);
      cairo_pattern_destroy(g);
    } else {
      cairo_surface_flush(c.s);
      // The top left texel speaks for the whole tile: its alpha sits in the top byte of an ARGB32
      // word. A tile with a painted ground must therefore cover that corner, and a clear tile must
      // leave it empty. The flush before it makes the drawing visible in memory.
      const bool opaque = (reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(c.s))[0] >> 24) == 255;
      if (opaque) {
        set(cr, P('a'), 0.45);  // towards the tile's own ground
        cairo_paint(cr);
      } else {
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);  // a clear tile: fainter motifs
        cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
        cairo_paint(cr);
      }
    }
    cairo_restore(cr);
  }

  // Scenery shared by the picture themes.
  void skyPicture(Canvas& c, Col top, Col bottom) { vgrad(c.cr, c.w, c.h, top, bottom); }

  void build() {
    // Kinds 0 to 3 of patternTile belong to themes 3, 4, 5 and 16, each with its own tile size. An
    // index without a case draws nothing and leaves `out` empty.
    switch (index) {
      case 0: meadow(); break;
      case 1: seaside(); break;
      case 2: cloudKingdom(); break;
      case 3: patternTile(240, 0); break;
      case 4: patternTile(300, 1); break;
      case 5: patternTile(270, 2); break;
      case 6: nightSky(); break;
      case 7: desert(); break;
      case 8: festival(); break;
      case 9: underwater(); break;
      case 10: starryLake(); break;
      case 11: greenhouse(); break;
      case 12: cherry(); break;
      case 13: bamboo(); break;
      case 14: rainyTown(); break;
      case 15: moonBase(); break;
      case 16: patternTile(300, 3); break;
      case 17: rooftop(); break;
      case 18: hotSpring(); break;
      case 19: castle(); break;
      case 20: snowflake(); break;
      case 21: lighthouse(); break;
      case 22: autumnForest(); break;
      case 23: library(); break;
      default: break;
    }
  }

  // --- 0: sunny meadow, with dandelion fluff drifting over it.
  void meadow() {
    Canvas c(1080, 1920);
    cairo_t* cr = c.cr;
    skyPicture(c, P('a'), P('b'));
    glow(cr, 860, 300, 420, P('e'), 0.9);
    circle(cr, 860, 300, 110);
    fillWith(cr, {1, 0.97, 0.8});
    cloud(cr, 90, 380, 320, 140, {1, 1, 1}, lighter(P('a'), 0.2), 0);
    cloud(cr, 560, 620, 260, 110, {1, 1, 1}, lighter(P('a'), 0.2), 0);
    hills(cr, 1080, 1230, 60, 1.2, 0.5, lighter(P('c'), 0.35), line, 0, 1920);
    tree(cr, 180, 1250, 1.0, P('g'), P('d'), line);
    tree(cr, 930, 1280, 0.8, P('g'), P('d'), line);
    hills(cr, 1080, 1420, 50, 0.8, 2.0, P('c'), line, 6, 1920);
    for (int i = 0; i < 60; ++i) {
      // Position and size take three draws per flower, in this order. Every third flower gets the
      // palette colour, starting with the first, and the others are white.
      double x = rng.range(20, 1060), y = rng.range(1460, 1900);
      flowerDot(cr, x, y, rng.range(7, 12), i % 3 ? Col{1, 1, 1} : P('d'), {1, 0.85, 0.3});
    }
    add("ui_bg.png", c);
    Canvas t(360, 360);
    // The tile has a generator of its own, so it stays the same however many draws the picture
    // above makes.
    Rng r2(100);
    scatter(r2, 360, 360, 5, 40, [&](double x, double y, int k) {
      cairo_t* q = t.cr;
      if (k % 2 == 0) {
        pen(q, {1, 1, 1}, 3, 0.85);
        for (int i = 0; i < 10; ++i) {
          double a = i * kPi / 5;
          cairo_move_to(q, x, y);
          cairo_line_to(q, x + 18 * std::cos(a), y + 18 * std::sin(a));
        }
        cairo_stroke(q);
        circle(q, x, y, 5);
        cairo_fill(q);
      } else {
        ellipse(q, x, y, 10, 1, 0.6, k);
        fillWith(q, lighter(P('d'), 0.3), 0.9);
      }
    });
    // The fluff drifts over the whole screen, board included: faint, so it
    // never competes with the cubes.
    cairo_set_operator(t.cr, CAIRO_OPERATOR_DEST_IN);
    // Multiplies the alpha of everything on the tile by 0.4 in one go. Fading the motifs singly
    // would make overlapping strokes show through one another.
    cairo_set_source_rgba(t.cr, 0, 0, 0, 0.4);
    cairo_paint(t.cr);
    cairo_set_operator(t.cr, CAIRO_OPERATOR_OVER);
    add(deco(0), t);
  }

  // --- 1: seaside, a cheerful sun swinging in the sky.
  void seaside() {
    Canvas c(1080, 1920);
    cairo_t* cr = c.cr;
    skyPicture(c, P('a'), P('b'));
    cloud(cr, 80, 620, 300, 120, {1, 1, 1}, lighter(P('a'), 0.3), 0);
    cloud(cr, 640, 860, 240, 100, {1, 1, 1}, lighter(P('a'), 0.3), 0);
    // Far island and the sea.
    cairo_move_to(cr, 640, 1120);
    cairo_curve_to(cr, 700, 1030, 860, 1020, 940, 1120);
    fillWith(cr, darker(P('c'), 0.2));
    cairo_rectangle(cr, 0, 1120, 1080, 500);
    fillWith(cr, P('c'));
    pen(cr, lighter(P('c'), 0.5), 6, 0.8);
    for (int i = 0; i < 18; ++i) {
      double x = rng.range(0, 1000), y = rng.range(1150, 1560);
      cairo_move_to(cr, x, y);
      cairo_curve_to(cr, x + 20, y - 12, x + 40, y - 12, x + 60, y);
      cairo_stroke(cr);
    }
    // Beach with a foam edge, shells and a starfish.
    cairo_move_to(cr, 0, 1600);
    for (double x = 0; x <= 1080; x += 10) cairo_line_to(cr, x, 1590 + 14 * std::sin(x / 60));
    cairo_line_to(cr, 1080, 1920);
    cairo_line_to(cr, 0, 1920);
    cairo_close_path(cr);
    // The sand covers the lower half of this stroke, which leaves 9 of its 18 units as foam along
    // the waterline. The stroke has to come first, and the path is preserved for the fill.
    pen(cr, {1, 1, 1}, 18);
    cairo_stroke_preserve(cr);
    fillWith(cr, P('g'));
    for (int i = 0; i < 6; ++i) {
      double x = rng.range(60, 1020), y = rng.range(1680, 1880);
      star(cr, x, y, 26, 0.5);
      fillOutlined(cr, P('d'), line, 5);
    }
    add("ui_bg.png", c);
    Canvas s(300, 300);
    cairo_t* q = s.cr;
    for (int i = 0; i < 12; ++i) {
      double a = i * kPi / 6;
      // The rays start at radius 80, inside the disc of radius 92 that is drawn over them, so no
      // gap can show. Their tips at 138 leave room for the outline within the canvas's half width
      // of 150.
      polygon(q, {{150 + 80 * std::cos(a - 0.16), 150 + 80 * std::sin(a - 0.16)},
                  {150 + 138 * std::cos(a), 150 + 138 * std::sin(a)},
                  {150 + 80 * std::cos(a + 0.16), 150 + 80 * std::sin(a + 0.16)}});
    }
    fillOutlined(q, P('e'), line, 5);
    circle(q, 150, 150, 92);
    fillOutlined(q, {1, 0.86, 0.35}, line, 6);
    // A smiling face.
    set(q, line);
    circle(q, 120, 140, 9);
    circle(q, 180, 140, 9);
    cairo_fill(q);
    cairo_set_line_width(q, 7);
    // Angles grow clockwise on the screen because y runs down, so 0.2 to 0.8 of pi is the lower
    // part of the circle and reads as a smile.
    cairo_arc(q, 150, 160, 30, 0.2 * kPi, 0.8 * kPi);
    cairo_stroke(q);
    set(q, {1, 0.55, 0.55}, 0.7);
    circle(q, 100, 170, 13);
    circle(q, 200, 170, 13);
    cairo_fill(q);
    add(deco(0), s);
  }

  // --- 2: cloud kingdom: a castle on the clouds, clouds sailing by.
  void cloudKingdom() {
    Canvas c(1080, 1920);
    cairo_t* cr = c.cr;
    skyPicture(c, P('a'), P('b'));
    for (int i = 0; i < 40; ++i) {
      const double size = rng.range(6, 14), y = rng.range(0, 900), x = rng.range(0, 1080);
      sparkle(cr, x, y, size, {1, 1, 1}, 0.7);
    }
    // Castle towers.
    const double base = 1500;
    // Centre x, height and width of each tower. They stand on y = 1500 and run 40 units further
    // down, where the clouds and the white band painted later cover their feet.
    const double towers[][3] = {{340, 260, 70}, {540, 380, 90}, {740, 260, 70}, {440, 200, 55}, {640, 200, 55}};
    for (const auto& t : towers) {
      double x = t[0], h = t[1], w = t[2];
      cairo_rectangle(cr, x - w / 2, base - h, w, h + 40);
      fillOutlined(cr, P('e'), line, 6);
      polygon(cr, {{x - w / 2 - 14, base - h}, {x, base - h - w * 1.2}, {x + w / 2 + 14, base - h}});
      fillOutlined(cr, P('d'), line, 6);
      roundRect(cr, x - 10, base - h + 40, 20, 34, 10);
      fillOutlined(cr, P('g'), line, 4);
    }
    for (int i = 0; i < 6; ++i)
      cloud(c.cr, -120 + i * 220, 1440 + (i % 2) * 60, 420, 220, {1, 1, 1}, lighter(P('b'), 0.1), 0);
    cairo_rectangle(cr, 0, 1640, 1080, 300);
    fillWith(cr, {1, 1, 1});
    add("ui_bg.png", c);
    Canvas s(260, 260);
    glow(s.cr, 130, 130, 130, {1, 0.95, 0.7}, 0.9);
    circle(s.cr, 130, 130, 70);
    fillOutlined(s.cr, {1, 0.88, 0.45}, line, 6);
    add(deco(0), s);
    const int sizes[9][2] = {{380, 170}, {300, 140}, {260, 120}, {420, 180}, {240, 110},
                             {330, 150}, {280, 120}, {360, 160}, {300, 130}};
    for (int i = 0; i < 9; ++i) {
      // The canvas has 12 units to spare on each side of the nominal box, because a puff can rise
      // above it: at 380 x 170 the second puff has a radius of 80 around a centre only 71 below
      // the top.
      Canvas k(sizes[i][0] + 24, sizes[i][1] + 24);
      cloud(k.cr, 12, 12, sizes[i][0], sizes[i][1], {1, 1, 1}, lighter(P('a'), 0.1), 5);
      // The clouds are numbered from 1, as 0 is the disc drawn before them. The nine sizes above
      // therefore belong to frames 01 to 09 in order.
      add(deco(i + 1), k);
    }
  }

  // --- 3, 4, 5, 16: wallpaper tiles that fill the whole screen.
  void patternTile(int size, int kind) {
    Canvas c(size, size);
    cairo_t* cr = c.cr;
    if (kind == 0) {
      // Kitchen gingham with a little fish in each check.
      set(cr, P('a'));
      cairo_paint(cr);
      const int n = 4;
      const double cell = static_cast<double>(size) / n;
      // All stripes go into one path and one fill, so their crossings are tinted no deeper than
      // the rest. The second fill does that on purpose: 0.55 and then 0.35 of what is left makes
      // about 0.71 of colour 'b' there.
      for (int i = 0; i < n; i += 2) {
        cairo_rectangle(cr, i * cell, 0, cell, size);
        cairo_rectangle(cr, 0, i * cell, size, cell);
      }
      fillWith(cr, P('b'), 0.55);
      for (int i = 0; i < n; i += 2)
        for (int j = 0; j < n; j += 2) {
          cairo_rectangle(cr, i * cell, j * cell, cell, cell);
        }
      fillWith(cr, P('b'), 0.35);
      auto fish = [&](double x, double y, Col col) {
        ellipse(cr, x, y, 20, 1.0, 0.62);
        polygon(cr, {{x + 16, y}, {x + 32, y - 12}, {x + 32, y + 12}});
        fillOutlined(cr, col, line, 4);
        circle(cr, x - 9, y - 2, 3);
        fillWith(cr, line);
      };
      // The fish stand in two of the plain checks between the stripes, at 90 and 210 on the tile
      // of 240. A body reaches 20 to the left and the tail 32 to the right, so shifting by 6
      // centres the whole fish.
      fish(cell * 1.5 - 6, cell * 1.5, P('d'));
      fish(cell * 3.5 - 6, cell * 3.5, P('e'));
    } else if (kind == 1) {
      // Toy box: stars, balls and building blocks on a soft ground.
      set(cr, P('a'));
      cairo_paint(cr);
      Rng r(40);
      // Four motifs on a square tile make a grid of 2 x 2, so k runs from 0 to 3 and each shape
      // appears once. The small dots further down continue with the same generator and depend on
      // the eight draws made here.
      scatter(r, size, size, 4, 45, [&](double x, double y, int k) {
        Col col = k == 0 ? P('d') : k == 1 ? P('c') : k == 2 ? P('g') : P('e');
        if (k == 0) {
          star(cr, x, y, 34);
          fillOutlined(cr, col, line, 5);
        } else if (k == 1) {
          circle(cr, x, y, 28);
          fillOutlined(cr, col, line, 5);
          cairo_move_to(cr, x - 28, y);
          cairo_curve_to(cr, x - 10, y - 14, x + 10, y + 14, x + 28, y);
          pen(cr, {1, 1, 1}, 6);
          cairo_stroke(cr);
        } else if (k == 2) {
          roundRect(cr, x - 28, y - 28, 56, 56, 10);
          fillOutlined(cr, col, line, 5);
          circle(cr, x, y, 12);
          fillWith(cr, {1, 1, 1}, 0.9);
        } else {
          polygon(cr, {{x, y - 32}, {x + 30, y + 22}, {x - 30, y + 22}});
          fillOutlined(cr, col, line, 5);
        }
      });
      for (int i = 0; i < 10; ++i) {
        const double y = r.range(20, size - 20), x = r.range(20, size - 20);
        circle(cr, x, y, 5);
        fillWith(cr, P('b'), 0.8);
      }
    } else if (kind == 2) {
      // Candy land: stripes of sweets on pink.
      set(cr, P('a'));
      cairo_paint(cr);
      Rng r(50);
      for (int i = 0; i < 14; ++i) {
        const double y = r.range(12, size - 12), x = r.range(12, size - 12);
        circle(cr, x, y, 6);
        fillWith(cr, P('e'), 0.8);
      }
      // A wrapped candy and a lollipop.
      const double x = size * 0.3, y = size * 0.3;
      // Both wrapper ends point inwards to the edge of the sweet at radius 30. The ball is drawn
      // after them and covers their tips and the outlines there.
      polygon(cr, {{x - 30, y}, {x - 55, y - 20}, {x - 55, y + 20}});
      polygon(cr, {{x + 30, y}, {x + 55, y - 20}, {x + 55, y + 20}});
      fillOutlined(cr, P('c'), line, 5);
      circle(cr, x, y, 30);
      fillOutlined(cr, P('d'), line, 5);
      const double lx = size * 0.72, ly = size * 0.68;
      cairo_rectangle(cr, lx - 5, ly + 20, 10, 56);
      fillOutlined(cr, {1, 1, 1}, line, 4);
      circle(cr, lx, ly, 36);
      fillOutlined(cr, P('g'), line, 5);
      pen(cr, {1, 1, 1}, 7, 0.9);
      // Two turns of a spiral that widens by 2.3 per radian from a radius of 3. It ends near 31.5,
      // inside the lollipop's 36, so the white line with its width of 7 stays on the sweet.
      for (double a = 0; a < 4 * kPi; a += 0.2) {
        double rr = 3 + a * 2.3;
        if (a == 0) cairo_move_to(cr, lx + rr * std::cos(a), ly + rr * std::sin(a));
        else cairo_line_to(cr, lx + rr * std::cos(a), ly + rr * std::sin(a));
      }
      cairo_stroke(cr);
    } else {
      // Harvest: apples, pumpkins and wheat on cream (the cream comes from
      // the screen's colour layer; the tile itself stays clear).
      Rng r(60);
      scatter(r, size, size, 4, 48, [&](double x, double y, int k) {
        if (k % 4 == 0) {
          circle(cr, x, y, 30);
          fillOutlined(cr, P('d'), line, 5);
          cairo_move_to(cr, x, y - 28);
          cairo_line_to(cr, x + 4, y - 44);
          pen(cr, line, 5);
          cairo_stroke(cr);
          ellipse(cr, x + 16, y - 38, 12, 1, 0.5);
          fillOutlined(cr, P('c'), line, 3);
        } else if (k % 4 == 1) {
          // Each of the three ribs is outlined before the next one is drawn. The lines between
          // them stay visible as grooves, which a single joined path would have hidden.
          for (int i = -1; i <= 1; ++i) {
            ellipse(cr, x + i * 16, y, 30, 0.7, 1);
            fillOutlined(cr, P('g'), line, 5);
          }
          cairo_rectangle(cr, x - 5, y - 40, 10, 14);
          fillOutlined(cr, P('c'), line, 4);
        } else if (k % 4 == 2) {
          set(cr, P('e'));
          for (int i = 0; i < 5; ++i) {
            // The grains alternate 8 units left and right of the stalk and lean opposite ways, one
            // every 12 units. They share one path, so the stalk drawn afterwards runs over all of
            // them.
            ellipse(cr, x + (i % 2 ? 8 : -8), y - 30 + i * 12, 11, 1, 0.5, i % 2 ? 0.6 : -0.6);
          }
          fillOutlined(cr, P('e'), line, 3);
          cairo_move_to(cr, x, y - 40);
          cairo_line_to(cr, x, y + 40);
          pen(cr, line, 4);
          cairo_stroke(cr);
        } else {
          ellipse(cr, x, y, 32, 1, 0.55, 0.5);
          fillOutlined(cr, P('b'), line, 4);
        }
      });
    }
    add("ui_bg.png", c);
  }

  // --- 6: night sky: a moonlit village; stars drift over it.
  void nightSky() {
    Canvas c(1080, 1920);
    cairo_t* cr = c.cr;
    skyPicture(c, P('a'), P('b'));
    // The glow is painted before the disc, so it shows only around it. Its radius of 300 is well
    // beyond the disc's 120.
    glow(cr, 260, 420, 300, P('e'), 0.45);
    circle(cr, 260, 420, 120);
    fillOutlined(cr, P('e'), lighter(P('e'), 0.5), 8);
    circle(cr, 310, 390, 26);
    circle(cr, 220, 470, 18);
    fillWith(cr, darker(P('e'), 0.08), 0.5);
    hills(cr, 1080, 1450, 70, 1.0, 1.0, P('c'), darker(P('c'), 0.3), 0, 1920);
    for (int i = 0; i < 6; ++i)
      house(cr, 80 + i * 170, 1560 + (i % 2) * 30, 110, 110, darker(P('c'), 0.25), darker(P('c'), 0.45), P('d'),
            darker(P('c'), 0.6), true);
    hills(cr, 1080, 1660, 40, 1.6, 0.3, darker(P('c'), 0.35), line, 0, 1920);
    add("ui_bg.png", c);
    Canvas t(300, 270);
    Rng r(70);
    // Six lights on 300 x 270 form 3 columns and 2 rows. k % 3 == 0 therefore picks the first
    // light of each row as a star, and the others are sparkles of two sizes.
    scatter(r, 300, 270, 6, 26, [&](double x, double y, int k) {
      if (k % 3 == 0) {
        star(t.cr, x, y, 16);
        fillWith(t.cr, P('e'), 0.95);
      } else {
        sparkle(t.cr, x, y, k % 2 ? 12 : 8, {1, 1, 1}, 0.85);
      }
    });
    add(deco(0), t);
  }

  // --- 7: desert oasis, a caravan world scrolling by.
  void desert() {
    // The base tiles sideways: every wave repeats a whole number of times.
    Canvas c(1080, 1920);
    cairo_t* cr = c.cr;
    vgrad(cr, 1080, 1920, P('a'), P('b'), 0, 1500);
    glow(cr, 540, 1300, 700, {1, 0.95, 0.8}, 0.5);
    dune(cr, 1080, 1560, 90, 2, 0.3, lighter(P('c'), 0.35));
    dune(cr, 1080, 1660, 60, 3, 1.4, lighter(P('c'), 0.15));
    // Where the scrolling dune band lies (284 to 524 above the bottom), the
    // base carries the band's colour below its crest line.
    cairo_rectangle(cr, 0, 1920 - 284 - 40, 1080, 40);
    fillWith(cr, lighter(P('c'), 0.08));
    cairo_rectangle(cr, 0, 1636, 1080, 300);
    fillWith(cr, P('c'));
    add("ui_bg.png", c);
    // A hot-air balloon bobbing in the sky.
    Canvas b(240, 330);
    cairo_t* q = b.cr;
    // The envelope is drawn, then clips its middle stripe.
    auto envelope = [&] {
      cairo_move_to(q, 120, 20);
      cairo_curve_to(q, 240, 20, 240, 170, 150, 220);
      cairo_line_to(q, 90, 220);
      cairo_curve_to(q, 0, 170, 0, 20, 120, 20);
    };
    envelope();
    cairo_close_path(q);
    fillOutlined(q, P('d'), line, 6);
    cairo_save(q);
    envelope();
    cairo_clip(q);
    set(q, P('e'));
    cairo_rectangle(q, 95, 0, 50, 240);
    cairo_fill(q);
    cairo_restore(q);
    pen(q, line, 4);
    segments(q, {{92, 220, 100, 270}, {148, 220, 140, 270}});
    cairo_stroke(q);
    roundRect(q, 92, 266, 56, 44, 8);
    fillOutlined(q, P('g'), line, 5);
    add(deco(0), b);
    // Movers standing on the ground line.
    auto palm = [&](Canvas& k, double x, double ground, double s) {
      cairo_t* w = k.cr;
      cairo_move_to(w, x, ground);
      cairo_curve_to(w, x + 10 * s, ground - 120 * s, x + 30 * s, ground - 200 * s, x + 20 * s, ground - 260 * s);
      // The same curve is stroked twice, first 6 units wider in the line colour. What shows past
      // the narrower stroke is an outline of 3 on each side, so a bent trunk needs no outline path
      // of its own.
      pen(w, line, 26 * s + 6);
      cairo_stroke_preserve(w);
      pen(w, P('g'), 26 * s);
      cairo_stroke(w);
      for (int i = 0; i < 6; ++i) {
        // Six fronds fan out evenly about straight up, from 1.375 radians to one side to 1.375 to
        // the other. Their tips are lowered by 70 * s, which makes the outer ones droop below the
        // crown.
        double a = -kPi / 2 + (i - 2.5) * 0.55;
        double ex = x + 20 * s + 110 * s * std::cos(a) * 1.3, ey = ground - 260 * s + 110 * s * std::sin(a) + 70 * s;
        cairo_move_to(w, x + 20 * s, ground - 260 * s);
        cairo_curve_to(w, x + 20 * s + 60 * s * std::cos(a), ground - 300 * s, ex, ey - 40 * s, ex, ey);
        cairo_curve_to(w, ex - 20 * s, ey - 10 * s, x + 30 * s, ground - 240 * s, x + 20 * s, ground - 250 * s);
        fillOutlined(w, P('e') , line, 5);
      }
    };
    auto cactus = [&](Canvas& k, double x, double ground, double s) {
      cairo_t* w = k.cr;
      // The stem runs 10 * s below the ground line, past the canvas edge 4 units beneath it, so
      // part of the rounded foot is cut off and the plant looks rooted. All parts share one path
      // and hence one outline.
      roundRect(w, x - 22 * s, ground - 200 * s, 44 * s, 210 * s, 22 * s);
      roundRect(w, x - 70 * s, ground - 150 * s, 34 * s, 80 * s, 17 * s);
      roundRect(w, x + 36 * s, ground - 170 * s, 34 * s, 90 * s, 17 * s);
      cairo_rectangle(w, x - 60 * s, ground - 92 * s, 50 * s, 22 * s);
      cairo_rectangle(w, x + 10 * s, ground - 102 * s, 46 * s, 22 * s);
      fillOutlined(w, P('e'), line, 6);
    };
    auto camel = [&](Canvas& k, double x, double ground) {
      cairo_t* w = k.cr;
      // The legs are drawn first so that the body hides their upper ends. Both use the same
      // colour, and only the outline separates them.
      for (double lx : {30.0, 55.0, 120.0, 145.0}) {
        cairo_rectangle(w, x + lx, ground - 90, 14, 90);
      }
      fillOutlined(w, darker(P('c'), 0.15), line, 5);
      cairo_move_to(w, x + 20, ground - 80);
      cairo_curve_to(w, x + 20, ground - 190, x + 90, ground - 150, x + 100, ground - 120);
      cairo_curve_to(w, x + 110, ground - 190, x + 170, ground - 170, x + 170, ground - 80);
      cairo_close_path(w);
      polygon(w, {{x + 165, ground - 110}, {x + 200, ground - 170}, {x + 235, ground - 165},
                  {x + 235, ground - 145}, {x + 185, ground - 95}});
      fillOutlined(w, darker(P('c'), 0.15), line, 5);
      roundRect(w, x + 70, ground - 150, 70, 24, 8);
      fillOutlined(w, P('d'), line, 4);
    };
    auto pyramid = [&](Canvas& k, double x, double ground, double s) {
      cairo_t* w = k.cr;
      polygon(w, {{x, ground}, {x + 180 * s, ground - 200 * s}, {x + 360 * s, ground}});
      fillOutlined(w, lighter(P('c'), 0.2), line, 6);
      // The shaded face lies over the right part of the triangle, from the tip to the base between
      // 230 * s and 360 * s. It has no outline, so the first triangle's lines still show through
      // it.
      polygon(w, {{x + 180 * s, ground - 200 * s}, {x + 360 * s, ground}, {x + 230 * s, ground}});
      fillWith(w, darker(P('c'), 0.12), 0.8);
    };
    // A mover's canvas size together with the function that draws it. The functions capture this
    // method's locals by reference, which is fine as they are all run before it returns.
    struct M {
      int w, h;
      std::function<void(Canvas&)> draw;
    };
    const double G = 0;  // ground line is the bottom edge of each mover
    (void)G;
    std::vector<M> movers = {
        {300, 300, [&](Canvas& k) { palm(k, 110, 296, 1.0); }},
        {180, 230, [&](Canvas& k) { cactus(k, 90, 226, 1.0); }},
        {250, 200, [&](Canvas& k) { camel(k, 4, 196); }},
        {380, 220, [&](Canvas& k) { pyramid(k, 10, 216, 1.0); }},
        {220, 220, [&](Canvas& k) { palm(k, 80, 216, 0.72); }},
        {200, 90, [&](Canvas& k) {
           // The centre sits 4 units above the lower edge, so most of the oval's lower half is cut
           // off and a flat mound remains.
           ellipse(k.cr, 100, 86, 90, 1, 0.45);
           fillOutlined(k.cr, darker(P('c'), 0.25), line, 5);
         }},
        {150, 300, [&](Canvas& k) { cactus(k, 75, 296, 1.3); }},
        {260, 190, [&](Canvas& k) {
           polygon(k.cr, {{10, 186}, {130, 20}, {250, 186}});
           fillOutlined(k.cr, P('e'), line, 6);
           polygon(k.cr, {{130, 60}, {100, 186}, {160, 186}});
           fillOutlined(k.cr, P('d'), line, 4);
         }},
        {360, 300, [&](Canvas& k) {
           palm(k, 90, 296, 0.9);
           palm(k, 220, 296, 0.75);
         }},
        {240, 150, [&](Canvas& k) { pyramid(k, 10, 146, 0.62); }},
    };
    for (size_t i = 0; i < movers.size(); ++i) {
      Canvas k(movers[i].w, movers[i].h);
      movers[i].draw(k);
      add(deco(static_cast<int>(i) + 1), k);
    }
    // Frame 11: a dune band laid end to end every 2046 units, stored turned
    // a quarter so that the title's -90 degree rotation lays it flat. The
    // atlas pages hold at most 2044 texels plus their gutters, so the band is
    // 2044 long: its profile is periodic over 2046 and the two-unit gap at
    // each joint falls on the band's own colour in the base picture below.
    const int bandLen = 2044, bandDepth = 240;
    Canvas band(bandLen, bandDepth);
    cairo_move_to(band.cr, 0, bandDepth);
    // Both sines make whole turns, 3 and 7, over 2046, so the crest at x = 2046 is where it was at
    // 0. Their heights add up to 100, which keeps the crest between 20 and 220 of the 240 rows.
    for (double x = 0; x <= bandLen; x += 2)
      cairo_line_to(band.cr, x, 120 - 70 * std::sin(x / 2046 * 3 * 2 * kPi) - 30 * std::sin(x / 2046 * 7 * 2 * kPi));
    cairo_line_to(band.cr, bandLen, bandDepth);
    cairo_close_path(band.cr);
    fillWith(band.cr, lighter(P('c'), 0.08));
    // The surface is ours now and only serves as the source for the turned copy. The drawing
    // context keeps its own reference to it, so ours can be dropped after painting.
    cairo_surface_t* flat = band.take();
    Canvas turned(bandDepth, bandLen);
    // Image pixel (px, py) shows band pixel (py, depth - 1 - px).
    cairo_translate(turned.cr, bandDepth, 0);
    // A quarter turn about the shifted origin takes the band's x to the image's y and its top edge
    // to the right side: band pixel (100, 20) lands at (219, 100).
    cairo_rotate(turned.cr, kPi / 2);
    cairo_set_source_surface(turned.cr, flat, 0, 0);
    cairo_paint(turned.cr);
    cairo_surface_destroy(flat);
    add(deco(11), turned);
  }

  // --- 8: summer festival: stalls below, fireworks, bobbing balloons.
  void festival() {
    Canvas c(1080, 1920);
    cairo_t* cr = c.cr;
    skyPicture(c, P('a'), P('b'));
    for (int i = 0; i < 50; ++i) {
      const double size = rng.range(4, 10), y = rng.range(0, 1100), x = rng.range(0, 1080);
      sparkle(cr, x, y, size, {1, 1, 1}, 0.6);
    }
    // A string of paper lanterns across the sky.
    pen(cr, line, 4);
    cairo_move_to(cr, -10, 760);
    cairo_curve_to(cr, 360, 900, 720, 900, 1090, 760);
    cairo_stroke(cr);
    for (int i = 0; i < 7; ++i) {
      // The lanterns follow a parabola that stays near the string without solving its curve. For
      // the middle one, t = 0.5 gives y = 896, while the string hangs at 865 there, and the
      // lantern is drawn a little lower still.
      double t = (i + 0.5) / 7, x = -10 + 1100 * t, y = 760 + 4 * 140 * t * (1 - t) * 0.9 + 10;
      ellipse(cr, x, y + 40, 36, 0.8, 1);
      fillOutlined(cr, i % 2 ? P('d') : P('e'), line, 5);
      glow(cr, x, y + 40, 60, P('e'), 0.35);
    }
    cairo_rectangle(cr, 0, 1500, 1080, 420);
    fillWith(cr, P('c'));
    add("ui_bg.png", c);
    // Frame 01: the row of stalls.
    Canvas s(1080, 520);
    cairo_t* q = s.cr;
    for (int i = 0; i < 4; ++i) {
      // Four stalls, 240 wide and 265 apart, run from 20 to 1055 and so keep clear of both edges
      // of the 1080 canvas.
      double x = 20 + i * 265, w = 240;
      cairo_rectangle(q, x + 10, 220, w - 20, 290);
      fillOutlined(q, lighter(P('c'), 0.2), line, 6);
      cairo_rectangle(q, x, 140, w, 90);
      fillOutlined(q, {1, 1, 1}, line, 6);
      cairo_save(q);
      cairo_rectangle(q, x, 140, w, 90);
      cairo_clip(q);
      // Stripes 0, 2 and 4 of six are coloured over the white awning, each 40 wide. The clip keeps
      // them within it.
      for (int k = 0; k < 6; k += 2) {
        cairo_rectangle(q, x + k * w / 6, 140, w / 6, 90);
      }
      fillWith(q, i % 2 ? P('d') : P('g'));
      cairo_restore(q);
      roundRect(q, x + 40, 300, w - 80, 60, 10);
      fillOutlined(q, P('e'), line, 5);
    }
    // The frames are added in the order 1, 2, 0. That is harmless, since a frame is looked up by
    // its name.
    add(deco(1), s);
    Canvas fw(320, 320);
    for (int i = 0; i < 16; ++i) {
      double a = i * kPi / 8;
      cairo_move_to(fw.cr, 160 + 30 * std::cos(a), 160 + 30 * std::sin(a));
      cairo_line_to(fw.cr, 160 + 140 * std::cos(a), 160 + 140 * std::sin(a));
    }
    pen(fw.cr, P('e'), 8);
    cairo_stroke(fw.cr);
    for (int i = 0; i < 16; ++i) {
      // The sparks are turned by 0.2 radians, about half of the 0.39 between two rays, so they sit
      // in the gaps. The rays end at 140 from the centre of a canvas 160 to each side, which
      // leaves room for their round caps.
      double a = i * kPi / 8 + 0.2;
      circle(fw.cr, 160 + 110 * std::cos(a), 160 + 110 * std::sin(a), 8);
    }
    fillWith(fw.cr, P('d'));
    add(deco(2), fw);
    Canvas b(140, 240);
    ellipse(b.cr, 70, 70, 60, 0.9, 1);
    fillOutlined(b.cr, P('d'), line, 6);
    circle(b.cr, 48, 46, 14);
    fillWith(b.cr, {1, 1, 1}, 0.8);
    pen(b.cr, line, 4);
    cairo_move_to(b.cr, 70, 132);
    cairo_curve_to(b.cr, 90, 170, 50, 200, 70, 236);
    cairo_stroke(b.cr);
    add(deco(0), b);
  }

  // --- 9: underwater: bubbles rise through sunlit water.
  void underwater() {
    Canvas c(1080, 1920);
    cairo_t* cr = c.cr;
    skyPicture(c, P('a'), P('b'));
    cairo_move_to(cr, 0, 1920);
    for (double x = 0; x <= 1080; x += 10) cairo_line_to(cr, x, 1700 - 40 * std::sin(x / 170));
    cairo_line_to(cr, 1080, 1920);
    cairo_close_path(cr);
    fillOutlined(cr, P('c'), line, 6);
    for (int i = 0; i < 9; ++i) {
      // Each weed takes one draw for its height. Its root at 1730 lies in or close to the sand's
      // wavy edge, and adding i to the sine makes neighbours sway differently.
      double x = 40 + i * 125, h = rng.range(180, 360);
      cairo_move_to(cr, x, 1730);
      for (double y = 0; y < h; y += 20) cairo_line_to(cr, x + 18 * std::sin(y / 30 + i), 1730 - y);
      pen(cr, darker(P('g'), 0.2), 26);
      cairo_stroke_preserve(cr);
      pen(cr, P('g'), 18);
      cairo_stroke(cr);
    }
    for (int i = 0; i < 4; ++i) {
      double x = 120 + i * 270, y = 1760;
      // Five overlapping circles are gathered before the single outlined fill, so they read as one
      // clump.
      for (int k = 0; k < 5; ++k) circle(cr, x + (k - 2) * 22, y - 40 - (k % 2) * 30, 24);
      fillOutlined(cr, P('d'), line, 5);
    }
    // A few fish.
    for (int i = 0; i < 5; ++i) {
      double x = rng.range(100, 980), y = rng.range(900, 1500);
      ellipse(cr, x, y, 34, 1, 0.6);
      polygon(cr, {{x + 28, y}, {x + 56, y - 18}, {x + 56, y + 18}});
      fillOutlined(cr, i % 2 ? P('e') : P('d'), line, 5);
      circle(cr, x - 16, y - 4, 4);
      fillWith(cr, line);
    }
    add("ui_bg.png", c);
    Canvas b(200, 200);
    circle(b.cr, 100, 100, 88);
    set(b.cr, {1, 1, 1}, 0.25);
    // The faint fill keeps the path so that the rim can be stroked on the same circle. The short
    // arc afterwards is a highlight at the upper left, since angles from pi to 1.5 pi lie there.
    cairo_fill_preserve(b.cr);
    pen(b.cr, {1, 1, 1}, 10, 0.9);
    cairo_stroke(b.cr);
    cairo_arc(b.cr, 100, 100, 60, 1.1 * kPi, 1.45 * kPi);
    cairo_set_line_width(b.cr, 14);
    cairo_stroke(b.cr);
    add(deco(0), b);
    Canvas r(1080, 1100);
    for (int i = 0; i < 7; ++i) {
      // Seven beams spread from -0.5 to 0.5 radians, each 0.1 wide with gaps of about 0.07
      // between. They meet at y = -40, above the canvas, so the sharp point is never seen. One
      // gradient fades them all towards the bottom.
      double a = -0.5 + i * (1.0 / 6), spread = 0.05;
      polygon(r.cr, {{540, -40}, {540 + 1400 * std::sin(a - spread), 1100}, {540 + 1400 * std::sin(a + spread), 1100}});
    }
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 1100);
    Col e = P('e');
    cairo_pattern_add_color_stop_rgba(p, 0, e.r, e.g, e.b, 0.55);
    cairo_pattern_add_color_stop_rgba(p, 1, e.r, e.g, e.b, 0);
    cairo_set_source(r.cr, p);
    cairo_fill(r.cr);
    cairo_pattern_destroy(p);
    add(deco(1), r);
  }

  // Starry sky helper for the night themes.
  void stars(cairo_t* cr, int n, double maxY) {
    for (int i = 0; i < n; ++i) {
      // Each star takes four draws from the shared generator: place, size, then opacity. A
      // different n therefore also moves whatever the calling theme scatters after its stars.
      double x = rng.range(0, 1080), y = rng.range(0, maxY), r = rng.range(2, 5);
      circle(cr, x, y, r);
      fillWith(cr, {1, 1, 1}, rng.range(0.5, 1));
    }
  }

  // A clear overlay tile of glowing motes.
  void moteTile(Col c1, Col c2, int seed) {
    Canvas t(300, 300);
    Rng r(static_cast<uint64_t>(seed));
    // Three motes on a square tile get a 2 x 2 grid, so one cell stays empty. The first and third
    // use c2 and the second c1. The margin of 40 exceeds the glow's radius of 22, so none is cut
    // at the edge.
    scatter(r, 300, 300, 3, 40, [&](double x, double y, int k) {
      glow(t.cr, x, y, 22, k % 2 ? c1 : c2, 0.7);
      circle(t.cr, x, y, 4);
      fillWith(t.cr, {1, 1, 1}, 0.9);
    });
    add(deco(0), t);
  }

  // --- 10: starry lake with fireflies.
  void starryLake() {
    Canvas c(1080, 1920);
    cairo_t* cr = c.cr;
    vgrad(cr, 1080, 1240, P('a'), P('b'));
    stars(cr, 140, 1000);
    glow(cr, 780, 420, 260, P('e'), 0.35);
    circle(cr, 780, 420, 90);
    fillOutlined(cr, P('e'), lighter(P('e'), 0.5), 6);
    // Two ranges of mountains, the far one paler.
    hills(cr, 1080, 1060, 150, 0.9, 0.4, mixc(P('c'), P('b'), 0.5), line, 0, 1240);
    hills(cr, 1080, 1160, 110, 1.4, 2.1, P('c'), line, 0, 1240);
    // The lake mirrors the sky and the moon.
    cairo_rectangle(cr, 0, 1240, 1080, 680);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 1240, 0, 1920);
    Col b = darker(P('b'), 0.15), a = P('a');
    cairo_pattern_add_color_stop_rgb(p, 0, b.r, b.g, b.b);
    cairo_pattern_add_color_stop_rgb(p, 1, a.r, a.g, a.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    for (int i = 0; i < 10; ++i) {
      // Ten bars under the moon, which shares their centre x of 780, shrink from 170 to 62 in
      // width and fade from 0.55 to 0.19. Shifting them 14 units to alternate sides makes the
      // reflection ripple.
      double y = 1270 + i * 34, w = 170 - i * 12;
      roundRect(cr, 780 - w / 2 + ((i % 2) ? 14 : -14), y, w, 10, 5);
      fillWith(cr, P('e'), 0.55 - i * 0.04);
    }
    for (int i = 0; i < 70; ++i) {
      const double radius = rng.range(1.5, 3.5), y = rng.range(1260, 1900), x = rng.range(0, 1080);
      circle(cr, x, y, radius);
      fillWith(cr, {1, 1, 1}, 0.35);
    }
    // Reeds along the near shore.
    for (int i = 0; i < 26; ++i) {
      double x = rng.range(0, 1080), h = rng.range(90, 200);
      // The roots start at 1930, below the canvas, so no round stroke end shows at the bottom.
      cairo_move_to(cr, x, 1930);
      cairo_curve_to(cr, x + 6, 1920 - h * 0.5, x + 14, 1920 - h * 0.8, x + 10, 1920 - h);
      pen(cr, darker(P('c'), 0.5), 7);
      cairo_stroke(cr);
    }
    add("ui_bg.png", c);
    // Fireflies: few and scattered, so the drifting tile shows no lattice.
    Canvas t(420, 420);
    Rng r(77);
    for (int k = 0; k < 4; ++k) {
      // Places are drawn freely here, without the cells of scatter. The 40 units kept clear at the
      // edges exceed the glow's radius of 26, so no light is cut where tiles meet.
      double x = r.range(40, 380), y = r.range(40, 380);
      glow(t.cr, x, y, 26, k % 2 ? P('d') : P('e'), 0.7);
      circle(t.cr, x, y, 4);
      fillWith(t.cr, {1, 1, 0.9}, 0.95);
    }
    add(deco(0), t);
  }

  // --- 11: greenhouse with butterflies.
  void greenhouse() {
    Canvas c(1080, 1920);
    cairo_t* cr = c.cr;
    skyPicture(c, P('a'), P('b'));
    // Glass panes.
    set(cr, {1, 1, 1}, 0.25);
    for (int i = 0; i < 6; ++i) {
      const double x = i * 200;
      polygon(cr, {{x - 100, 0}, {x + 60, 1920}, {x + 110, 1920}, {x - 50, 0}});
    }
    cairo_fill(cr);
    pen(cr, {1, 1, 1}, 14, 0.85);
    for (int i = 1; i < 5; ++i) {
      cairo_move_to(cr, i * 216, 0);
      cairo_line_to(cr, i * 216, 1920);
    }
    for (int j = 1; j < 6; ++j) {
      cairo_move_to(cr, 0, j * 320);
      cairo_line_to(cr, 1080, j * 320);
    }
    cairo_stroke(cr);
    // Shelves of potted plants.
    for (int row = 0; row < 2; ++row) {
      double y = 1380 + row * 300;
      cairo_rectangle(cr, 0, y, 1080, 30);
      fillOutlined(cr, P('g'), line, 5);
      for (int i = 0; i < 5; ++i) {
        double x = 110 + i * 215 + row * 40;
        for (int k = 0; k < 5; ++k) {
          // Five leaves fan out half a radian apart about straight up. Turning each by a + pi / 2
          // lines its long axis up with its direction; for the middle leaf that makes a turn of 0.
          // The pot is painted later and covers the lower ends.
          double a = -kPi / 2 + (k - 2) * 0.5;
          ellipse(cr, x + 50 * std::cos(a), y - 110 + 50 * std::sin(a), 44, 0.5, 1, a + kPi / 2);
        }
        fillOutlined(cr, P('c'), line, 5);
        polygon(cr, {{x - 45, y - 90}, {x + 45, y - 90}, {x + 34, y}, {x - 34, y}});
        fillOutlined(cr, P('d'), line, 5);
      }
    }
    add("ui_bg.png", c);
    const Col wings[3] = {P('d'), P('e'), lighter(P('c'), 0.3)};
    // Three kinds with two poses each. The open pose takes the even frame and the folded one the
    // odd frame after it, so kind 1 fills 02 and 03. riserFrame relies on such pairs when it picks
    // a flapping riser's first frame.
    for (int sp = 0; sp < 3; ++sp)
      for (int open = 1; open >= 0; --open) {
        Canvas b(140, 110);
        cairo_t* q = b.cr;
        double sx = open ? 1.0 : 0.35;
        for (int side = -1; side <= 1; side += 2) {
          cairo_save(q);
          cairo_translate(q, 70, 55);
          // A negative factor mirrors the right wing into the left one, and 0.35 narrows both for
          // the folded pose. The transform is undone before stroking, or the outline would be
          // squeezed along with the wing.
          cairo_scale(q, side * sx, 1);
          cairo_move_to(q, 0, -5);
          cairo_curve_to(q, 30, -60, 70, -40, 60, -5);
          cairo_curve_to(q, 70, 30, 30, 50, 0, 10);
          cairo_close_path(q);
          cairo_restore(q);
          fillOutlined(q, wings[sp], line, 5);
          circle(q, 70 + side * 36 * sx, 35, 8);
          fillWith(q, {1, 1, 1}, 0.8);
        }
        roundRect(q, 64, 25, 12, 60, 6);
        fillOutlined(q, line, line, 2);
        add(deco(sp * 2 + (open ? 0 : 1)), b);
      }
  }

  // --- 12: cherry blossoms; petals fall.
  void cherry() {
    Canvas c(1080, 1920);
    cairo_t* cr = c.cr;
    skyPicture(c, P('a'), P('b'));
    polygon(cr, {{140, 1300}, {540, 760}, {940, 1300}});
    fillWith(cr, P('c'));
    polygon(cr, {{540, 760}, {460, 870}, {500, 850}, {540, 900}, {580, 850}, {620, 870}});
    fillWith(cr, {1, 1, 1});
    hills(cr, 1080, 1400, 40, 1.0, 0.2, P('g'), line, 6, 1920);
    // Blossoming branches from the top corners.
    for (int side = 0; side < 2; ++side) {
      // The second branch is the first one mirrored at the right edge and hung 260 units lower.
      // `dir` turns every horizontal step inwards.
      double x0 = side ? 1080 : 0;
      double dir = side ? -1 : 1;
      cairo_move_to(cr, x0, 200 + side * 260);
      cairo_curve_to(cr, x0 + dir * 200, 260 + side * 260, x0 + dir * 320, 180 + side * 260, x0 + dir * 460, 300 + side * 260);
      pen(cr, line, 34);
      cairo_stroke_preserve(cr);
      pen(cr, darker(P('c'), 0.5), 24);
      cairo_stroke(cr);
      for (int i = 0; i < 16; ++i) {
        double t = i / 15.0;
        // Blossoms follow a simple sine near the branch, not its exact curve, and the jitter of up
        // to 40 and 70 units hides the difference. The two draws run x first, then y, and the size
        // comes third.
        double x = x0 + dir * 460 * t + rng.range(-40, 40), y = 220 + side * 260 + 80 * std::sin(t * 3) + rng.range(-70, 70);
        flowerDot(cr, x, y, rng.range(14, 22), P('d'), P('e'));
      }
    }
    add("ui_bg.png", c);
    const Col petals[3] = {P('d'), lighter(P('d'), 0.4), P('e')};
    for (int i = 0; i < 3; ++i) {
      Canvas p(64, 52);
      cairo_move_to(p.cr, 32, 46);
      cairo_curve_to(p.cr, 2, 30, 8, 4, 24, 8);
      cairo_line_to(p.cr, 32, 16);
      cairo_line_to(p.cr, 40, 8);
      cairo_curve_to(p.cr, 56, 4, 62, 30, 32, 46);
      cairo_close_path(p.cr);
      // The path is a closed petal with a notch at (32, 16) on its upper edge. All three frames
      // keep the same outline colour, taken from 'd', while the fill changes.
      fillOutlined(p.cr, petals[i], darker(P('d'), 0.4), 3);
      add(deco(i), p);
    }
  }

  // --- 13: bamboo grove, scrolling endlessly downwards (seamless top to bottom).
  void bamboo() {
    Canvas c(1080, 1920);
    cairo_t* cr = c.cr;
    // The colours change only from left to right. A vertical gradient would show a step where the
    // bottom of one picture meets the top of the next.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 1080, 0);
    Col a = P('a'), b = P('b');
    cairo_pattern_add_color_stop_rgb(p, 0, b.r, b.g, b.b);
    cairo_pattern_add_color_stop_rgb(p, 0.5, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(p, 1, b.r, b.g, b.b);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    const double xs[] = {60, 250, 420, 650, 820, 990};
    for (int i = 0; i < 6; ++i) {
      double x = xs[i], w = 56 + (i % 3) * 14;
      Col stalk = i % 2 ? P('c') : P('g');
      // The stalk passes both ends of the canvas by 10 units, so its end lines are not drawn
      // across the joint between two pictures.
      cairo_rectangle(cr, x - w / 2, -10, w, 1940);
      fillOutlined(cr, stalk, line, 6);
      cairo_rectangle(cr, x - w / 2 + 8, -10, 10, 1940);
      fillWith(cr, lighter(stalk, 0.35), 0.8);
      // Nodes every 240: a divisor of the height keeps the loop seamless.
      for (double y = 120 * (i % 2); y < 1920; y += 240) {
        roundRect(cr, x - w / 2 - 6, y - 6, w + 12, 12, 6);
        fillOutlined(cr, darker(stalk, 0.15), line, 4);
        // Leaves, drawn again one picture higher and lower so they wrap.
        for (double off : {-1920.0, 0.0, 1920.0}) {
          // Adding the node's number to the stalk's index alternates the leaf's side along a stalk
          // and between neighbouring stalks.
          double ly = y + off + 40, dir = (static_cast<int>(y / 240) + i) % 2 ? 1 : -1;
          // A leaf reaches about 60 units from its centre, so copies more than 200 outside the
          // picture cannot touch it and are skipped.
          if (ly < -200 || ly > 2120) continue;
          ellipse(cr, x + dir * (w / 2 + 50), ly, 60, 1, 0.28, dir * 0.35);
          fillOutlined(cr, P('e'), line, 4);
        }
      }
    }
    add("ui_bg.png", c);
  }

  // --- 14: rainy town, rain sheets falling over it.
  void rainyTown() {
    Canvas c(1080, 1920);
    cairo_t* cr = c.cr;
    skyPicture(c, P('a'), P('b'));
    cloud(cr, -60, 200, 520, 220, lighter(P('a'), 0.15), darker(P('a'), 0.1), 0);
    cloud(cr, 520, 320, 600, 240, lighter(P('a'), 0.1), darker(P('a'), 0.1), 0);
    for (int i = 0; i < 6; ++i)
      house(cr, 20 + i * 180, 1540 + (i % 3) * 30, 140, 200 + (i % 2) * 80, i % 2 ? P('c') : lighter(P('c'), 0.3),
            P('g'), P('d'), line, true);
    cairo_rectangle(cr, 0, 1600, 1080, 320);
    fillWith(cr, darker(P('b'), 0.2));
    for (int i = 0; i < 8; ++i) {
      // y is drawn before x: the order these pictures were first made with.
      const double y = rng.range(1680, 1880), x = rng.range(60, 1020);
      // The puddle's width is the third draw of each round, after its position. It is one argument
      // of the call, so the order of evaluation cannot change it.
      ellipse(cr, x, y, rng.range(60, 110), 1, 0.25);
      fillWith(cr, lighter(P('b'), 0.3), 0.6);
    }
    // An umbrella.
    cairo_move_to(cr, 700, 1560);
    // From pi to 2 pi the arc passes over the top, as y runs down, and closing the path adds the
    // flat lower edge of the umbrella.
    cairo_arc(cr, 800, 1560, 100, kPi, 2 * kPi);
    cairo_close_path(cr);
    fillOutlined(cr, P('d'), line, 6);
    cairo_move_to(cr, 800, 1560);
    cairo_line_to(cr, 800, 1660);
    pen(cr, line, 6);
    cairo_stroke(cr);
    add("ui_bg.png", c);
    // A rain sheet that tiles top to bottom.
    Canvas r(1080, 960);
    Rng rr(140);
    pen(r.cr, P('e'), 4, 0.55);
    for (int i = 0; i < 70; ++i) {
      // Streaks that run off the bottom come back at the top: the sheet loops.
      double x = rr.range(24, 1056), y = rr.range(0, 960), l = rr.range(30, 60);
      // Each streak is drawn twice, one sheet height apart. One that starts at 940 and is 50 long
      // runs 30 past the bottom, and its copy covers -20 to 30 at the top. Sideways it moves 12
      // units at most, less than the 24 kept free at the left.
      for (double off : {-960.0, 0.0}) {
        cairo_move_to(r.cr, x, y + off);
        cairo_line_to(r.cr, x - l * 0.2, y + off + l);
      }
    }
    // All streaks are stroked as one path, so where two cross the opacity stays at 0.55 and no
    // brighter spot appears.
    cairo_stroke(r.cr);
    add(deco(0), r);
  }

  // --- 15: moon base under the stars.
  void moonBase() {
    Canvas c(1080, 1920);
    cairo_t* cr = c.cr;
    skyPicture(c, P('a'), P('b'));
    stars(cr, 160, 1400);
    // A ringed planet.
    circle(cr, 760, 520, 150);
    fillOutlined(cr, P('d'), line, 6);
    cairo_save(cr);
    cairo_translate(cr, 760, 520);
    cairo_rotate(cr, -0.3);
    cairo_scale(cr, 1, 0.28);
    // Only the half from 0 to pi is drawn, the part that passes in front of the planet. The
    // squeeze to 0.28 is undone before the stroke, so the ring is equally thick all along.
    cairo_arc(cr, 0, 0, 250, 0, kPi);
    cairo_restore(cr);
    pen(cr, P('e'), 16);
    cairo_stroke(cr);
    hills(cr, 1080, 1500, 30, 0.7, 0.4, P('c'), line, 6, 1920);
    for (int i = 0; i < 8; ++i) {
      // y is drawn before x: the order these pictures were first made with.
      const double y = rng.range(1600, 1880), x = rng.range(40, 1040);
      ellipse(cr, x, y, rng.range(30, 70), 1, 0.35);
      fillOutlined(cr, darker(P('c'), 0.15), line, 4);
    }
    for (int i = 0; i < 2; ++i) {
      double x = 250 + i * 430;
      cairo_arc(cr, x, 1520, 110 - i * 30, kPi, 2 * kPi);
      cairo_close_path(cr);
      fillOutlined(cr, P('e'), line, 6);
      roundRect(cr, x - 20, 1470, 40, 50, 12);
      fillOutlined(cr, P('g'), line, 4);
    }
    pen(cr, line, 8);
    cairo_move_to(cr, 900, 1500);
    cairo_line_to(cr, 900, 1340);
    cairo_stroke(cr);
    circle(cr, 900, 1330, 16);
    fillOutlined(cr, P('d'), line, 4);
    add("ui_bg.png", c);
    moteTile(P('e'), {1, 1, 1}, 150);
  }

  // --- 17: rooftop at dusk.
  void rooftop() {
    Canvas c(1080, 1920);
    cairo_t* cr = c.cr;
    skyPicture(c, P('a'), P('b'));
    glow(cr, 540, 1100, 500, P('e'), 0.6);
    circle(cr, 540, 1120, 140);
    fillWith(cr, P('e'));
    for (int i = 0; i < 12; ++i) {
      // Width and height are drawn, while x follows from the index. Buildings stand 95 apart and
      // are 70 to 130 wide, so some overlap and others leave a gap.
      double w = rng.range(70, 130), h = rng.range(200, 500), x = i * 95 - 20;
      cairo_rectangle(cr, x, 1300 - h, w, h + 20);
      fillWith(cr, darker(P('b'), 0.35));
      for (int k = 0; k < 6; ++k) {
        // One draw is taken for each of the six window places, lit or not, and about half stay
        // dark. The lit ones fall on a grid of two columns and three rows, given by k % 2 and k /
        // 2.
        if (rng.next() < 0.5) continue;
        cairo_rectangle(cr, x + 15 + (k % 2) * 40, 1300 - h + 30 + (k / 2) * 60, 18, 24);
        fillWith(cr, P('d'), 0.9);
      }
    }
    // The rooftop in front: tiles, a chimney and an antenna.
    polygon(cr, {{0, 1420}, {1080, 1500}, {1080, 1920}, {0, 1920}});
    fillOutlined(cr, P('c'), line, 8);
    pen(cr, darker(P('c'), 0.2), 6);
    for (int j = 1; j < 6; ++j) {
      // The lines fall by the same 80 units from left to right as the roof's upper edge, so the
      // rows of tiles run parallel to it.
      cairo_move_to(cr, 0, 1420 + j * 90);
      cairo_line_to(cr, 1080, 1500 + j * 90);
    }
    cairo_stroke(cr);
    cairo_rectangle(cr, 760, 1300, 90, 190);
    fillOutlined(cr, P('g'), line, 6);
    pen(cr, line, 7);
    segments(cr, {{200, 1430, 200, 1230}, {140, 1270, 260, 1270}, {160, 1310, 240, 1310}});
    cairo_stroke(cr);
    add("ui_bg.png", c);
    Canvas t(300, 300);
    Rng r(170);
    scatter(r, 300, 300, 4, 40, [&](double x, double y, int k) {
      if (k % 2) {
        pen(t.cr, darker(P('b'), 0.4), 5, 0.7);
        cairo_move_to(t.cr, x - 16, y - 6);
        // Two curves meet in a point at (x, y), which forms a bird's wings. The shape is only
        // stroked, never filled.
        cairo_curve_to(t.cr, x - 8, y - 12, x - 2, y - 6, x, y);
        cairo_curve_to(t.cr, x + 2, y - 6, x + 8, y - 12, x + 16, y - 6);
        cairo_stroke(t.cr);
      } else {
        sparkle(t.cr, x, y, 12, {1, 1, 1}, 0.8);
      }
    });
    add(deco(0), t);
  }

  // --- 18: hot spring; steam rises.
  void hotSpring() {
    Canvas c(1080, 1920);
    cairo_t* cr = c.cr;
    skyPicture(c, P('a'), P('b'));
    stars(cr, 60, 800);
    // Bamboo fence.
    for (int i = 0; i < 16; ++i) {
      roundRect(cr, i * 70, 1000, 62, 460, 20);
      fillOutlined(cr, P('g'), line, 5);
    }
    set(cr, line);
    cairo_rectangle(cr, 0, 1100, 1080, 14);
    cairo_rectangle(cr, 0, 1320, 1080, 14);
    cairo_fill(cr);
    // The pool among rocks.
    ellipse(cr, 540, 1640, 520, 1, 0.42);
    fillOutlined(cr, P('e'), line, 8);
    for (int i = 0; i < 12; ++i) {
      double a = i * 2 * kPi / 12;
      // The rocks stand on an oval of 540 x 230, just outside the pool's 520 x 218, and hide its
      // edge. At the far left and right they are centred on the canvas border and partly cut off.
      ellipse(cr, 540 + 540 * std::cos(a), 1640 + 230 * std::sin(a), rng.range(60, 90), 1, 0.7);
      fillOutlined(cr, P('c'), line, 6);
    }
    // A stone lantern glowing.
    cairo_rectangle(cr, 880, 1200, 60, 200);
    fillOutlined(cr, P('c'), line, 6);
    roundRect(cr, 850, 1140, 120, 80, 10);
    fillOutlined(cr, P('d'), line, 6);
    glow(cr, 910, 1180, 120, P('d'), 0.5);
    add("ui_bg.png", c);
    for (int i = 0; i < 3; ++i) {
      // Three variants of one puff: the glows lean left for i = 0, stand straight for 1 and lean
      // right for 2, and each variant sits 5 units higher than the one before.
      Canvas s(190, 150);
      // A soft puff: overlapping glows, brightest in the middle.
      for (int k = 0; k < 4; ++k)
        glow(s.cr, 50 + k * 30 + (i - 1) * 6 * k, 88 - (k % 2) * 28 - i * 5, 52 - k * 4, {1, 1, 1}, 0.75);
      add(deco(i), s);
    }
    Canvas m(110, 110);
    star(m.cr, 55, 50, 44, 0.5, 5);
    fillOutlined(m.cr, P('d'), line, 4);
    cairo_move_to(m.cr, 55, 60);
    cairo_line_to(m.cr, 55, 104);
    pen(m.cr, line, 5);
    cairo_stroke(m.cr);
    add(deco(3), m);
  }

  // --- 19: old castle with garlands across the top and drifting clouds.
  void castle() {
    Canvas c(1080, 1920);
    cairo_t* cr = c.cr;
    skyPicture(c, P('a'), P('b'));
    hills(cr, 1080, 1380, 80, 0.6, 2.2, lighter(P('g'), 0.2), line, 6, 1920);
    // The keep and two towers.
    const double base = 1350;
    cairo_rectangle(cr, 380, base - 360, 320, 380);
    fillOutlined(cr, P('c'), line, 6);
    for (int k = 0; k < 5; ++k) {
      // Five merlons of 40, placed 70 apart, span 380 to 700, exactly the width of the keep. They
      // reach 4 units down into the wall so that no gap can open.
      cairo_rectangle(cr, 380 + k * 70, base - 400, 40, 44);
    }
    fillOutlined(cr, P('c'), line, 6);
    for (double x : {300.0, 780.0}) {
      cairo_rectangle(cr, x - 60, base - 460, 120, 480);
      fillOutlined(cr, lighter(P('c'), 0.15), line, 6);
      polygon(cr, {{x - 80, base - 460}, {x, base - 600}, {x + 80, base - 460}});
      fillOutlined(cr, P('d'), line, 6);
      roundRect(cr, x - 18, base - 380, 36, 60, 18);
      fillOutlined(cr, darker(P('c'), 0.4), line, 4);
      // A pennant on each spire.
      pen(cr, line, 5);
      cairo_move_to(cr, x, base - 600);
      cairo_line_to(cr, x, base - 680);
      cairo_stroke(cr);
      polygon(cr, {{x, base - 680}, {x + 60, base - 662}, {x, base - 644}});
      fillOutlined(cr, P('e'), line, 4);
    }
    // Windows along the keep, lit warm.
    for (int k = 0; k < 3; ++k) {
      roundRect(cr, 420 + k * 90, base - 300, 40, 56, 20);
      fillOutlined(cr, P('e'), line, 4);
    }
    cairo_move_to(cr, 490, base + 20);
    // Cairo links the starting point to the arc's left end by itself, which makes the left door
    // post. The line after the arc makes the right one.
    cairo_arc(cr, 540, base - 100, 50, kPi, 2 * kPi);
    cairo_line_to(cr, 590, base + 20);
    cairo_close_path(cr);
    fillOutlined(cr, darker(P('c'), 0.4), line, 5);
    hills(cr, 1080, 1520, 40, 1.4, 0.6, P('g'), line, 6, 1920);
    add("ui_bg.png", c);
    Canvas k(300, 150);
    cloud(k.cr, 12, 12, 276, 126, {1, 1, 1}, lighter(P('a'), 0.1), 5);
    add(deco(0), k);
    const Col flags[4] = {P('d'), P('e'), lighter(P('d'), 0.4), P('g')};
    for (int i = 0; i < 4; ++i) {
      // Each garland hangs deeper and starts lower than the last. Its canvas is sized to fit: the
      // lowest point lies at top + sag, a pennant adds 80, and 30 remain to spare. The first comes
      // to 180 high, the fourth to 342.
      const double sag = 60 + i * 30, top = 10 + i * 24;
      Canvas g(1080, static_cast<int>(top + sag + 110));
      pen(g.cr, line, 5);
      cairo_move_to(g.cr, 0, top);
      // A cubic reaches three quarters of its control points' depth in the middle, so 1.33 * sag
      // there makes the string hang by `sag`. The pennants below use 4 * t * (1 - t) for the same
      // curve and so sit on it.
      cairo_curve_to(g.cr, 360, top + sag * 1.33, 720, top + sag * 1.33, 1080, top);
      cairo_stroke(g.cr);
      const int n = 9 - i;
      for (int f = 0; f < n; ++f) {
        double t = (f + 0.5) / n, x = 1080 * t, y = top + sag * 4 * t * (1 - t);
        polygon(g.cr, {{x - 30, y}, {x + 30, y}, {x, y + 80}});
        fillOutlined(g.cr, flags[(f + i) % 4], line, 5);
      }
      add(deco(i + 1), g);
    }
  }

  // --- 20: first snow: twinkling flakes on white.
  void snowflake() {
    Canvas c(110, 110);
    cairo_t* cr = c.cr;
    cairo_translate(cr, 55, 55);
    // All arms are drawn wide in 'b' first and narrow in 'e' second, which leaves a rim of 3
    // units. Doing both passes arm by arm would let the rim of one arm cross the centre of
    // another.
    for (int pass = 0; pass < 2; ++pass) {
      pen(cr, pass ? P('e') : P('b'), pass ? 6 : 12, 1);
      for (int i = 0; i < 6; ++i) {
        cairo_save(cr);
        cairo_rotate(cr, i * kPi / 3);
        segments(cr, {{0, 0, 0, -44}, {0, -26, -12, -36}, {0, -26, 12, -36}});
        cairo_stroke(cr);
        cairo_restore(cr);
      }
    }
    // The flake leaves the canvas corner clear, so the calming step takes it for a clear tile and
    // halves its opacity.
    add("ui_bg.png", c);
  }

  // --- 21: lighthouse at dusk (a still picture).
  void lighthouse() {
    Canvas c(1080, 1920);
    cairo_t* cr = c.cr;
    skyPicture(c, P('a'), P('b'));
    stars(cr, 80, 900);
    // The beam.
    polygon(cr, {{700, 820}, {-100, 560}, {-100, 860}});
    // The beam's path is already set and waits while its gradient is built. The fade runs sideways
    // only, from 0.7 at the tower to nothing at x = -100, beyond the left edge.
    cairo_pattern_t* p = cairo_pattern_create_linear(700, 0, -100, 0);
    Col e = P('e');
    cairo_pattern_add_color_stop_rgba(p, 0, e.r, e.g, e.b, 0.7);
    cairo_pattern_add_color_stop_rgba(p, 1, e.r, e.g, e.b, 0.0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Sea.
    cairo_rectangle(cr, 0, 1260, 1080, 700);
    fillWith(cr, P('c'));
    pen(cr, lighter(P('c'), 0.4), 6, 0.7);
    for (int i = 0; i < 16; ++i) {
      double x = rng.range(0, 1000), y = rng.range(1300, 1880);
      cairo_move_to(cr, x, y);
      cairo_line_to(cr, x + rng.range(40, 90), y);
      cairo_stroke(cr);
    }
    // Cliff and tower.
    cairo_move_to(cr, 460, 1920);
    cairo_curve_to(cr, 480, 1500, 560, 1300, 1080, 1240);
    cairo_line_to(cr, 1080, 1920);
    cairo_close_path(cr);
    fillOutlined(cr, P('g'), line, 8);
    // The tower is drawn, then clips its stripes.
    auto tower = [&] { polygon(cr, {{640, 1290}, {670, 880}, {770, 880}, {800, 1290}}); };
    // Called once for the drawing and again for the clip, because the fill consumes the path. The
    // clip trims the stripes to the tower's slanted sides, and the restore lifts it before the
    // lamp room is drawn.
    tower();
    fillOutlined(cr, {1, 1, 1}, line, 8);
    cairo_save(cr);
    tower();
    cairo_clip(cr);
    set(cr, P('d'));
    for (int k = 0; k < 3; ++k) cairo_rectangle(cr, 600, 940 + k * 120, 240, 60);
    cairo_fill(cr);
    cairo_restore(cr);
    roundRect(cr, 660, 780, 120, 100, 14);
    fillOutlined(cr, P('e'), line, 7);
    polygon(cr, {{650, 780}, {720, 710}, {790, 780}});
    fillOutlined(cr, P('d'), line, 7);
    glow(cr, 720, 830, 160, P('e'), 0.6);
    add("ui_bg.png", c);
  }

  // --- 22: autumn forest; leaves tumble down.
  void autumnForest() {
    Canvas c(1080, 1920);
    cairo_t* cr = c.cr;
    skyPicture(c, P('a'), P('b'));
    for (int i = 0; i < 7; ++i)
      tree(cr, 60 + i * 160, 1250 + (i % 2) * 40, 1.1 + (i % 3) * 0.15, i % 2 ? P('d') : P('c'), darker(P('g'), 0.2),
           line);
    hills(cr, 1080, 1320, 40, 1.0, 1.0, P('g'), line, 6, 1920);
    for (int i = 0; i < 40; ++i) {
      // y is drawn before x: the order these pictures were first made with.
      const double y = rng.range(1360, 1900), x = rng.range(0, 1080);
      ellipse(cr, x, y, 16, 1, 0.5, rng.range(0, 6));
      fillWith(cr, i % 2 ? P('d') : P('c'));
    }
    add("ui_bg.png", c);
    const Col cols[3] = {P('d'), P('c'), P('e')};
    for (int i = 0; i < 7; ++i) {
      Canvas k(84, 84);
      cairo_t* q = k.cr;
      // The first three frames are stars and the next two ovals with a vein, using the first two
      // colours again. Frames 05 and 06 have shapes of their own.
      if (i < 3) {
        star(q, 42, 40, 36, 0.45, 5);
        fillOutlined(q, cols[i], line, 4);
      } else if (i < 5) {
        ellipse(q, 42, 42, 34, 0.5, 1, 0.7);
        fillOutlined(q, cols[i - 3], line, 4);
        pen(q, line, 3);
        cairo_move_to(q, 22, 62);
        cairo_line_to(q, 62, 22);
        cairo_stroke(q);
      } else if (i == 5) {
        ellipse(q, 42, 48, 26, 0.85, 1);
        fillOutlined(q, P('g'), line, 4);
        cairo_arc(q, 42, 34, 24, kPi, 2 * kPi);
        cairo_close_path(q);
        fillOutlined(q, darker(P('g'), 0.3), line, 4);
      } else {
        cairo_move_to(q, 42, 12);
        cairo_curve_to(q, 80, 30, 74, 74, 42, 74);
        cairo_curve_to(q, 10, 74, 4, 30, 42, 12);
        cairo_close_path(q);
        fillOutlined(q, darker(P('d'), 0.3), line, 4);
      }
      add(deco(i), k);
    }
  }

  // --- 23: library: two bookshelf columns climbing the screen's sides.
  void library() {
    for (int f = 0; f < 2; ++f) {
      Canvas c(180, 1920);
      cairo_t* cr = c.cr;
      // Each column has its own seed, 230 and 231, so their books differ while their shelves
      // match.
      Rng r(static_cast<uint64_t>(230 + f));
      set(cr, P('g'));
      cairo_paint(cr);
      // One shelf every 240 units: both columns share the rhythm, so one
      // picture follows the other without a seam.
      for (int s = 0; s < 8; ++s) {
        const double top = s * 240.0;
        cairo_rectangle(cr, 0, top, 180, 22);
        fillWith(cr, darker(P('g'), 0.3));
        double x = 10;
        while (x < 166) {
          double w = r.range(18, 30), h = r.range(150, 205);
          // The width and height of a book that no longer fits are already drawn and are lost. The
          // next shelf goes on from there, so the draws used per shelf vary. The limit of 170
          // leaves the same 10 units free as on the left.
          if (x + w > 170) break;
          const char cols[] = {'a', 'b', 'c', 'd', 'e'};
          // Cutting off the fraction gives 0 to 4. The upper bound stays below 5 because that
          // index would lie past the end of the array.
          Col bc = P(cols[static_cast<int>(r.range(0, 4.99))]);
          // Every book ends 234 units below its shelf's top, whatever its height, just above the
          // next shelf at 240. The tallest, 205, starts at 31 and so clears the board of 22 over
          // it.
          roundRect(cr, x, top + 236 - h, w, h - 2, 4);
          fillOutlined(cr, bc, line, 4);
          cairo_rectangle(cr, x + 3, top + 236 - h + 20, w - 6, 8);
          fillWith(cr, lighter(bc, 0.5), 0.9);
          x += w + 3;
        }
      }
      add(deco(f), c);
    }
    // The base picture is hidden by the white layer; keep a small plain one.
    Canvas b(64, 64);
    set(b.cr, {1, 1, 1});
    cairo_paint(b.cr);
    add("ui_bg.png", b);
  }
};

}  // namespace

// Lists a theme's frames without drawing them. The counts are kept by hand and must match what
// Builder adds for the same index; an index not listed has the base picture alone.
std::vector<std::string> themeFrameNames(int index) {
  std::vector<std::string> n = {"ui_bg.png"};
  auto decos = [&](int from, int to) {
    for (int i = from; i <= to; ++i) n.push_back(deco(i));
  };
  switch (index) {
    case 0: case 1: case 6: case 10: case 14: case 15: case 17: decos(0, 0); break;
    case 2: decos(0, 9); break;
    case 7: decos(0, 11); break;
    case 8: decos(0, 2); break;
    case 9: decos(0, 1); break;
    case 11: decos(0, 5); break;
    case 12: decos(0, 2); break;
    case 18: decos(0, 3); break;
    case 19: decos(0, 4); break;
    case 22: decos(0, 6); break;
    case 23: decos(0, 1); break;
    default: break;
  }
  return n;
}

ThemeArt buildTheme(int index, const TemplateFile& tf) {
  char name[32];
  std::snprintf(name, sizeof name, "theme_%02d", index);
  const Palette& pal = tf.palette(name, {tf.path, 1});
  if (pal.colours.size() < 5 || pal.colours.size() > 7)
    pal.where.fail(std::string("palette ") + name + " must have 5 to 7 colours");
  // The colours themselves are thrown away. The calls are made for their error, which names the
  // palette's own line before anything has been drawn.
  for (char c : {'a', 'b', 'c', 'd', 'e', 'f'}) pal.get(c, pal.where);
  Builder b(index, pal);
  b.build();
  ThemeArt art;
  art.index = index;
  // Moving the vector hands the surfaces over, and ThemeArt's destructor releases them from now
  // on. Until then the Builder merely collects them and frees nothing.
  art.frames = std::move(b.out);
  return art;
}

}  // namespace pixel

namespace pixel {

namespace {

namespace tb = TitleBackground;

// The screen the still shows: the 1080 x 1920 content, nothing more.
constexpr double kScreenW = 1080, kScreenH = 1920;

engine::Vec2 onScreen(const tb::Place& p) {
  return tb::placeOn(p, engine::Vec2(0, 0), engine::Size(static_cast<float>(kScreenW), static_cast<float>(kScreenH)));
}

// One sprite as the title's scene graph would draw it: `x`, `y` in design
// units (y up), the anchor a fraction of the frame (y up too), the rotation
// in degrees clockwise.
struct Stamp {
  // Borrowed from the ThemeArt, which has to outlive the stamp. Null means that nothing is drawn.
  cairo_surface_t* image = nullptr;
  double x = 0, y = 0;
  double ax = 0.5, ay = 0.5;
  double rotation = 0, scaleX = 1, scaleY = 1;
  double alpha = 1;
  bool add = false;  // drawn additively (a glow)
  int z = 0;
};

// The calls go from the place on the screen inwards: move, turn, scale, and last shift the image
// so that its anchor lies on the origin. Turn and scale therefore happen about the anchor. The
// restore also takes back the additive operator, so a glow does not affect the next stamp.
void paint(cairo_t* cr, const Stamp& s) {
  if (!s.image || s.alpha <= 0) return;
  const double w = cairo_image_surface_get_width(s.image), h = cairo_image_surface_get_height(s.image);
  cairo_save(cr);
  // Cairo's y runs down from the top of the screen.
  cairo_translate(cr, s.x, kScreenH - s.y);
  cairo_rotate(cr, s.rotation * 3.14159265358979 / 180);
  cairo_scale(cr, s.scaleX, s.scaleY);
  // The anchor counts from the bottom while cairo counts from the top, hence 1 - ay. An image of
  // 200 x 100 with anchor (0.5, 0) is shifted by (-100, -100), which puts the middle of its lower
  // edge on the point.
  cairo_set_source_surface(cr, s.image, -w * s.ax, -h * (1 - s.ay));
  if (s.add) cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
  cairo_paint_with_alpha(cr, s.alpha);
  cairo_restore(cr);
}

// A range that is not drawn gives its lower bound and takes nothing from the generator. Switching
// a layer between the two therefore moves whatever is placed at random after it.
double draw(Rng& rng, const tb::Range& r) { return r.drawn ? rng.range(r.lo, r.hi) : r.lo; }

// A fixed scatter over the screen for the movers the title places at random:
// each of them whole on the screen, in a band of the height of its own, so
// that a few of them neither bunch up nor leave the picture.
void spread(Rng& rng, Stamp& s, int k, int count) {
  // Half the scaled size is what keeps a sprite whole on the screen, so the scale must be set
  // before this is called. Rotation is not taken into account.
  const double hw = s.image ? cairo_image_surface_get_width(s.image) * s.scaleX / 2 : 0;
  const double hh = s.image ? cairo_image_surface_get_height(s.image) * s.scaleY / 2 : 0;
  s.x = 2 * hw < kScreenW ? rng.range(hw, kScreenW - hw) : kScreenW / 2;
  // Each sprite gets its own slice of the usable height: number 1 of 4 lands between a quarter and
  // a half of it. A sprite as large as the screen or larger is centred, as no range is left.
  s.y = 2 * hh < kScreenH ? hh + (k + rng.next()) / count * (kScreenH - 2 * hh) : kScreenH / 2;
}

// The frame a riser climbs with, picked the way the title picks it.
size_t riserFrame(Rng& rng, const tb::Layer& L) {
  const size_t n = L.frames.size();
  // Gives a whole number from 0 to m - 1. m has to be at least 1, so callers make sure that there
  // are frames first.
  auto below = [&](size_t m) { return std::min(m - 1, static_cast<size_t>(rng.next() * static_cast<double>(m))); };
  // Flapping frames come in pairs and a riser starts with the first of one: six frames give 0, 2
  // or 4. A single frame still counts as one pair.
  if (L.flap > 0) return 2 * below(std::max<size_t>(1, n / 2));
  if (L.weights.empty()) return below(n);
  int total = 0;
  for (int w : L.weights) total += w;
  // A number below the sum of the weights is drawn and the weights are taken off it in turn. With
  // weights 3 and 1, the values 0 to 2 choose the first frame and 3 the second. `weights` needs an
  // entry for each frame.
  int r = static_cast<int>(below(static_cast<size_t>(total)));
  for (size_t i = 0; i < n; ++i) {
    if (r < L.weights[i]) return i;
    r -= L.weights[i];
  }
  return n - 1;
}

void addLayer(std::vector<Stamp>& out, const ThemeArt& art, const tb::Layer& L, Rng& rng) {
  // Turns a layout piece into a stamp at rest. Both axes get the same scale, and an unknown frame
  // gives a null image, which paint skips.
  auto piece = [&](const tb::Piece& p) {
    const engine::Vec2 at = onScreen(p.at);
    Stamp s;
    s.image = art.frame(p.frame);
    s.x = at.x;
    s.y = at.y;
    s.ax = p.anchor.x;
    s.ay = p.anchor.y;
    s.rotation = p.rotation;
    s.scaleX = s.scaleY = p.scale;
    s.z = p.z;
    return s;
  };
  switch (L.kind) {
    case tb::Kind::SPRITE:
    case tb::Kind::BOB:
    case tb::Kind::DRIFT_LEFT:
    case tb::Kind::CONVEYOR:
      // At rest where they start: a bob, a drift and a conveyor all set off
      // from their own places.
      for (const auto& p : L.pieces) out.push_back(piece(p));
      break;
    case tb::Kind::SWING:
      // A swing starts its rocking tilted 5 degrees, whatever it was given.
      for (const auto& p : L.pieces) {
        Stamp s = piece(p);
        s.rotation = 5;
        out.push_back(s);
      }
      break;
    case tb::Kind::GLOW:
      // Fully lit, as it opens, before its first fade.
      for (const auto& p : L.pieces) {
        Stamp s = piece(p);
        s.add = true;
        out.push_back(s);
      }
      break;
    case tb::Kind::COLUMN: {
      const engine::Vec2 at = onScreen(L.at);
      for (const auto& p : L.pieces) {
        Stamp s;
        s.image = art.frame(p.frame);
        // The pieces hang at fixed offsets from one shared place, so the column moves as a whole
        // with the layer's position. Anchor, scale and depth stay at the stamp's defaults.
        s.x = at.x + p.offset.x;
        s.y = at.y + p.offset.y;
        out.push_back(s);
      }
      break;
    }
    case tb::Kind::LOOP: {
      // The title's tiling: whole-unit steps of the frame and its gap from the
      // layer's place, two more tiles each way than the screen holds.
      cairo_surface_t* tile = art.frame(L.frame);
      if (!tile) break;
      const double tw = cairo_image_surface_get_width(tile) + L.gap.width;
      const double th = cairo_image_surface_get_height(tile) + L.gap.height;
      // A gap can shrink the step. Below one unit the rounding down would make it zero, and the
      // tile counts would run away.
      if (tw < 1 || th < 1) break;
      const engine::Vec2 at = L.hasAt ? onScreen(L.at) : engine::Vec2(0, 0);
      // A step of 300 gives 3 + 2 = 5 columns and 6 + 2 = 8 rows. Stamps are centred on their
      // point, so the first tile begins half a tile outside the place given, and the extra ones
      // cover the far side.
      const int cols = static_cast<int>(kScreenW / tw) + 2, rows = static_cast<int>(kScreenH / th) + 2;
      const double stepX = std::floor(tw), stepY = std::floor(th);
      for (int i = 0; i < cols; ++i)
        for (int j = 0; j < rows; ++j) {
          Stamp s;
          s.image = tile;
          s.x = at.x + i * stepX;
          s.y = at.y + j * stepY;
          out.push_back(s);
        }
      break;
    }
    case tb::Kind::BUBBLES:
      for (int k = 0; k < L.count; ++k) {
        Stamp s;
        s.image = art.frame(L.frame);
        // The scale comes before spread, which measures the scaled sprite, and it is also the
        // first of the three draws a bubble can take.
        s.scaleX = s.scaleY = draw(rng, L.scale);
        spread(rng, s, k, L.count);
        out.push_back(s);
      }
      break;
    case tb::Kind::RISERS:
      for (int k = 0; k < L.count && !L.frames.empty(); ++k) {
        Stamp s;
        // The frame is drawn first, then the scale, then the place. This order fixes what the
        // still looks like for a given theme.
        s.image = art.frame(L.frames[riserFrame(rng, L)]);
        s.scaleX = s.scaleY = draw(rng, L.scale);
        spread(rng, s, k, L.count);
        out.push_back(s);
      }
      break;
    case tb::Kind::FALLERS:
      for (int k = 0; k < L.count && !L.frames.empty(); ++k) {
        Stamp s;
        // The generator stays below 1, so the product stays below the number of frames; the upper
        // limit guards the index against rounding as well.
        s.image = art.frame(L.frames[std::min(L.frames.size() - 1, static_cast<size_t>(rng.next() * L.frames.size()))]);
        s.scaleX = s.scaleY = draw(rng, L.scale);
        s.rotation = rng.range(0, 360);  // caught mid-tumble
        spread(rng, s, k, L.count);
        out.push_back(s);
      }
      break;
    case tb::Kind::TWINKLES: {
      // The title's grid; each light caught at a moment of its own cycle
      // (dark for a wait of 0.5 to 4 s, a second up, a second down).
      const double step = L.spacing;
      // The grid is laid about the middle of the screen and needs a spacing above zero. At 200 it
      // has 6 columns and 10 rows, with x running from -60 to 940.
      const int nx = static_cast<int>(kScreenW / step + 1), ny = static_cast<int>(kScreenH / step + 1);
      for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
          Stamp s;
          s.image = art.frame(L.frame);
          s.x = kScreenW / 2 - step * (nx / 2) + step * i;
          s.y = kScreenH / 2 - step * (ny / 2) + step * j;
          // One cycle lasts the wait plus two seconds, and t is a moment within it, so the wait
          // must be drawn first. With a wait of 1, t = 1.25 gives an alpha of 0.25 while rising
          // and t = 2.5 gives 0.5 while fading. Dark lights are added too, and paint passes over
          // them.
          const double wait = rng.range(0.5, 4), t = rng.range(0, wait + 2);
          s.alpha = t < wait ? 0 : t < wait + 1 ? t - wait : wait + 2 - t;
          out.push_back(s);
        }
      break;
    }
  }
}

int lineOfText(const std::string& text, const std::string& needle) {
  const size_t at = text.find(needle);
  if (at == std::string::npos) return 1;
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

}  // namespace

TitleBackground::Layout loadTitleLayout(const std::string& path, const ThemeArt& art) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SourceError(path, 1, "cannot read the theme's title layout");
  std::stringstream text;
  text << in.rdbuf();
  const std::string json = text.str();
  tb::Layout layout;
  std::string error;
  if (!tb::parseLayout(json, layout, error)) throw SourceError(path, tb::errorLine(json, error), error);
  // A missing frame would otherwise pass unnoticed, because paint skips empty stamps. The name is
  // searched with its quotes, so it cannot match inside a longer name, and the error points to its
  // first mention in the layout.
  for (const auto& name : tb::frameNames(layout))
    if (!art.frame(name))
      throw SourceError(path, lineOfText(json, "\"" + name + "\""), "theme " + std::to_string(art.index) +
                                                                        " has no frame \"" + name + "\"");
  return layout;
}

// The returned surface belongs to the caller, who has to destroy it. The art is only borrowed and
// must stay alive during the call.
cairo_surface_t* composeThemePreview(const ThemeArt& art, const TitleBackground::Layout& layout, int w, int h) {
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(out);
  // Everything after this is in design units: a picture of 540 x 960 is drawn at half size. Other
  // proportions stretch it, since each axis has its own factor.
  cairo_scale(cr, w / kScreenW, h / kScreenH);
  // The root's children in the order the title adds them; drawn by z, then
  // in that order, as the scene graph draws them.
  std::vector<Stamp> stamps;
  if (layout.base == tb::Base::HIDDEN_WHITE || layout.base == tb::Base::HIDDEN_CREAM) {
    // These bases hide the picture, so a flat colour is painted at once, beneath all stamps, and
    // "ui_bg.png" is not added here.
    if (layout.base == tb::Base::HIDDEN_CREAM) cairo_set_source_rgb(cr, 1.0, 254 / 255.0, 251 / 255.0);
    else cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
  } else {
    Stamp base;
    base.image = art.frame("ui_bg.png");
    base.x = kScreenW / 2;
    base.y = kScreenH / 2;
    // Widened to the visible width and 50 units to spare each side.
    if (layout.base == tb::Base::STRETCHED && base.image)
      base.scaleX = (kScreenW + 100) / cairo_image_surface_get_width(base.image);
    // Added before any layer, so among stamps of equal depth it is painted first. When stretched,
    // only its width changes: a picture 1080 wide is scaled by 1180 / 1080, about 1.09.
    stamps.push_back(base);
  }
  // The seed depends on the theme alone, so its still is the same each time. One generator serves
  // all layers in turn, and a change in one layer's draws shifts the random places in those after
  // it.
  Rng rng(static_cast<uint64_t>(art.index) * 31 + 5);
  for (const auto& layer : layout.layers) addLayer(stamps, art, layer, rng);
  // The sort must be stable: stamps of equal depth have to keep the order in which they were
  // added, or overlapping sprites could change places.
  std::stable_sort(stamps.begin(), stamps.end(), [](const Stamp& a, const Stamp& b) { return a.z < b.z; });
  for (const auto& s : stamps) paint(cr, s);
  cairo_destroy(cr);
  cairo_surface_flush(out);
  return out;
}

}  // namespace pixel
