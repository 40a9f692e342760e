/*
 * Draws UI art with cairo: colours, reusable outlines, shadows, cards, raised buttons, fitted and
 * outlined text, and icons chosen by name. The path helpers only append to the context's current
 * path, and a painting helper or the caller then fills or strokes it, so the order of calls and
 * whether a paint call keeps the path matter throughout. Shapes are mostly painted back to front,
 * with later ones hiding the inner edges of earlier ones. Text is sized by fitText and placed by
 * drawText, which share the same line layout arithmetic and have to change together.
 */
#include "Draw.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace assetgen::ui {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Built on the first call and kept for the rest of the run. Channels are fractions from 0 to 1,
// the same scale that parseColour produces from hex digits.
const std::map<std::string, Rgb>& namedColours() {
  static const std::map<std::string, Rgb> m = {
      {"pink", {0.976, 0.655, 0.722}},     {"mint", {0.600, 0.871, 0.757}},
      {"sky", {0.627, 0.835, 0.945}},      {"butter", {1.000, 0.875, 0.530}},
      {"peach", {1.000, 0.765, 0.600}},    {"lavender", {0.788, 0.722, 0.945}},
      {"coral", {0.973, 0.533, 0.494}},    {"leaf", {0.647, 0.835, 0.475}},
      {"cream", {1.0, 0.965, 0.902}},      {"sand", {0.965, 0.878, 0.737}},
      {"grey", {0.800, 0.772, 0.745}},     {"brown", {0.357, 0.243, 0.169}},
      {"gold", {1.0, 0.824, 0.302}},       {"white", {1, 1, 1}},
      {"red", {0.945, 0.427, 0.427}},      {"yellow", {1.0, 0.835, 0.376}},
      {"blue", {0.482, 0.725, 0.918}},     {"dark", {0.29, 0.22, 0.25}},
      {"caramel", {0.898, 0.694, 0.455}},  {"rose", {0.937, 0.494, 0.616}},
  };
  return m;
}

// Returns -1 for anything that is not a hex digit, which parseColour takes as its signal to reject
// the text.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// Accepts "#rrggbb" or a name from the table. For instance "#ff8000" gives 255/255, 128/255 and 0,
// so about 1, 0.502 and 0. On failure it returns false and leaves *out as it was, so a caller can
// preload a default. A '#' text of another length falls through to the name lookup and fails
// there.
bool parseColour(const std::string& text, Rgb* out) {
  if (text.size() == 7 && text[0] == '#') {
    int v[6];
    for (int i = 0; i < 6; ++i) {
      v[i] = hexDigit(text[i + 1]);
      if (v[i] < 0) return false;
    }
    *out = {(v[0] * 16 + v[1]) / 255.0, (v[2] * 16 + v[3]) / 255.0, (v[4] * 16 + v[5]) / 255.0};
    return true;
  }
  auto it = namedColours().find(text);
  if (it == namedColours().end()) return false;
  *out = it->second;
  return true;
}

// Linear blend per channel: t = 0 gives a, t = 1 gives b. t is not clamped, so values outside 0 to
// 1 extrapolate past the two colours.
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb lighter(Rgb c, double t) { return mix(c, palette::kWhite, t); }
// Blends towards the outline colour instead of black, so shaded sides stay in the same hue family
// as the lines drawn round them.
Rgb darker(Rgb c, double t) { return mix(c, palette::kOutline, t); }

void setColour(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// The new surface starts fully transparent. The caller owns it and has to release it with
// cairo_surface_destroy.
cairo_surface_t* newSurface(int w, int h) { return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h); }

// The radius is clamped to half the shorter side, so a 100 by 40 box asked for radius 30 gets 20
// and becomes a pill, and a negative radius becomes 0. The shape is appended to whatever path
// exists. Starting a new sub-path keeps cairo from drawing a line from the old current point to
// the first corner.
void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::max(0.0, std::min(r, std::min(w, h) / 2));
  cairo_new_sub_path(cr);
  // The corners run clockwise from the top right. cairo_arc links the current point to the start
  // of its arc with a straight line, and those links form the sides, so changing the order of the
  // corners would cross them.
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outerR, double innerR, double rotation) {
  // Rounded points read softer and fit the rest of the art.
  cairo_new_sub_path(cr);
  // With y pointing down, -kPi / 2 is straight up, so an unrotated star has a point at the top.
  // The ten vertices then follow 36 degrees apart, even ones on the outer radius and odd ones on
  // the inner.
  const double a0 = -kPi / 2 + rotation;
  for (int i = 0; i < 10; ++i) {
    const double a = a0 + i * kPi / 5;
    const double r = (i % 2 == 0) ? outerR : innerR;
    const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
    if (i == 0) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
}

// Two mirrored curves: from the bottom tip at cy + 0.42 s up the left side to the notch at cy -
// 0.25 s, then back down the right. s is a nominal size, not the exact width or height.
void heartPath(cairo_t* cr, double cx, double cy, double s) {
  cairo_new_sub_path(cr);
  cairo_move_to(cr, cx, cy + s * 0.42);
  cairo_curve_to(cr, cx - s * 0.62, cy - s * 0.02, cx - s * 0.42, cy - s * 0.58, cx, cy - s * 0.25);
  cairo_curve_to(cr, cx + s * 0.42, cy - s * 0.58, cx + s * 0.62, cy - s * 0.02, cx, cy + s * 0.42);
  cairo_close_path(cr);
}

// Appends five separate sub-paths, one pad and four toes, so a single fill or stroke paints the
// whole paw. The pad is a unit circle under a scaled matrix, and the matrix is restored before
// anything is painted so that a later stroke keeps an even width instead of being stretched with
// the ellipse.
void pawPath(cairo_t* cr, double cx, double cy, double s) {
  cairo_new_sub_path(cr);
  cairo_save(cr);
  cairo_translate(cr, cx, cy + s * 0.16);
  cairo_scale(cr, s * 0.30, s * 0.25);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  const double toes[4][2] = {{-0.34, -0.16}, {-0.12, -0.34}, {0.12, -0.34}, {0.34, -0.16}};
  for (auto& t : toes) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx + t[0] * s, cy + t[1] * s, s * 0.115, 0, 2 * kPi);
  }
}

// The callback runs once per layer, so it must only append its shape and give the same one each
// time. It draws at its normal coordinates and the translation moves it by dx, dy. Any path the
// caller had begun is discarded, and the context comes back with an empty one.
void softShadow(cairo_t* cr, const std::function<void()>& path, double dx, double dy, double spread,
                double alpha, Rgb tint) {
  // Layers of the same shape, each a little wider and fainter: a cheap,
  // deterministic blur.
  const int steps = 6;
  cairo_save(cr);
  cairo_translate(cr, dx, dy);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Goes from the widest layer to the narrowest. A stroke is centred on the edge, so a width of
  // spread * 2 * i / 6 reaches spread * i / 6 outwards, the full spread at i = 6. The layers
  // compound instead of adding up: with alpha 0.32, six fills of about 0.053 give roughly 0.28
  // deep inside the shape.
  for (int i = steps; i >= 1; --i) {
    cairo_new_path(cr);
    path();
    setColour(cr, tint, alpha / steps);
    cairo_set_line_width(cr, spread * 2.0 * i / steps);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  cairo_new_path(cr);
}

// Fills the current path but keeps it, so the caller can stroke the same outline next or must
// clear it before starting another shape. y0 and y1 are absolute coordinates, not relative to the
// path; beyond them the end colours continue.
void fillVertical(cairo_t* cr, Rgb top, Rgb bottom, double y0, double y1) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  // cairo_set_source took its own reference, so this drops only the local one and the context can
  // keep using the gradient.
  cairo_pattern_destroy(p);
}

// One number drives the whole shadow: it is the downward offset, and 0.8 of it is the spread, so
// 10 gives a shadow 10 lower that fades over 8. Zero or less leaves the shadow out.
void card(cairo_t* cr, double x, double y, double w, double h, double r, Rgb face, double outline, double shadow) {
  if (shadow > 0) softShadow(cr, [&] { roundRectPath(cr, x, y, w, h, r); }, 0, shadow, shadow * 0.8);
  cairo_new_path(cr);
  roundRectPath(cr, x, y, w, h, r);
  fillVertical(cr, lighter(face, 0.25), face, y, y + h);
  // This strokes the path that fillVertical kept. Half of the width falls outside the box, so an
  // outline of 4 extends 2 beyond x, y, w and h, which matters when cards sit close to an edge.
  cairo_set_line_width(cr, outline);
  setColour(cr, palette::kOutline);
  cairo_stroke(cr);
  // Inner rim of light just inside the outline.
  roundRectPath(cr, x + outline * 1.4, y + outline * 1.4, w - outline * 2.8, h - outline * 2.8,
                std::max(2.0, r - outline * 1.4));
  // With an outline of 5 the rim's centre line lies 7 inside the box. The outline ends at 2.5 and
  // the rim covers 5.75 to 8.25, so a strip of the face stays visible between them.
  setColour(cr, palette::kWhite, 0.55);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
}

// Paints shadow, base, face, gloss, seam and outline in that order, each over the last. The
// optional outputs report the face rectangle without the base strip, so a label centred in it
// looks centred on the part that seems to be pressed. Null outputs are skipped.
void pressable(cairo_t* cr, double x, double y, double w, double h, double r, Rgb face, double depth, double* fx,
               double* fy, double* fw, double* fh) {
  const Rgb base = darker(face, 0.28);
  softShadow(cr, [&] { roundRectPath(cr, x, y, w, h, r); }, 0, 5, 5, 0.32);
  // Base (the side of the button), full height.
  roundRectPath(cr, x, y, w, h, r);
  setColour(cr, base);
  cairo_fill(cr);
  // Top face, lifted by `depth`.
  const double faceH = h - depth;
  roundRectPath(cr, x, y, w, faceH, r);
  fillVertical(cr, lighter(face, 0.30), face, y, y + faceH);
  // fillVertical kept the face path; left in place, it would become part of the clip region below.
  cairo_new_path(cr);
  // Gloss on the upper part of the face.
  cairo_save(cr);
  roundRectPath(cr, x, y, w, faceH, r);
  // A clip can only shrink within one saved state, so the surrounding save and restore are what
  // bring back the full drawing area for the seam and outline.
  cairo_clip(cr);
  roundRectPath(cr, x + w * 0.06, y + faceH * 0.08, w * 0.88, faceH * 0.34, std::min(r, faceH * 0.17));
  setColour(cr, palette::kWhite, 0.35);
  cairo_fill(cr);
  cairo_restore(cr);
  // Seam between face and base.
  cairo_move_to(cr, x + r * 0.6, y + faceH);
  // Both ends stop 0.6 r short of the sides, keeping the seam off the rounded corners.
  cairo_line_to(cr, x + w - r * 0.6, y + faceH);
  setColour(cr, darker(face, 0.55), 0.6);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  // Outline round the whole body.
  roundRectPath(cr, x, y, w, h, r);
  setColour(cr, palette::kOutline);
  cairo_set_line_width(cr, 4.5);
  cairo_stroke(cr);
  if (fx) *fx = x;
  if (fy) *fy = y;
  if (fw) *fw = w;
  if (fh) *fh = faceH;
}

// Face and base are equal circles shifted half the depth up and down, so the whole button stays
// centred on cy and is 2 * radius + depth tall, before the outline and shadow.
void pressableCircle(cairo_t* cr, double cx, double cy, double radius, Rgb face, double depth) {
  auto body = [&](double yy) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, yy, radius, 0, 2 * kPi);
  };
  softShadow(cr, [&] { body(cy + depth / 2); }, 0, 5, 5, 0.32);
  body(cy + depth / 2);
  setColour(cr, darker(face, 0.28));
  cairo_fill(cr);
  body(cy - depth / 2);
  fillVertical(cr, lighter(face, 0.30), face, cy - depth / 2 - radius, cy - depth / 2 + radius);
  cairo_new_path(cr);
  cairo_save(cr);
  // The gloss is a unit circle squashed into an ellipse above the face's centre. Only its path is
  // built under the scaled matrix; the fill comes after the restore.
  cairo_translate(cr, cx, cy - depth / 2 - radius * 0.45);
  cairo_scale(cr, radius * 0.62, radius * 0.30);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  setColour(cr, palette::kWhite, 0.35);
  cairo_fill(cr);
  // Outline around the union of face and base.
  cairo_new_path(cr);
  // Takes the upper half of the face circle, then the lower half of the base circle. Cairo joins
  // them with a straight line down the right side and cairo_close_path draws the left one, so no
  // line crosses the middle of the button.
  cairo_arc(cr, cx, cy - depth / 2, radius, kPi, 2 * kPi);
  cairo_arc(cr, cx, cy + depth / 2, radius, 0, kPi);
  cairo_close_path(cr);
  setColour(cr, palette::kOutline);
  cairo_set_line_width(cr, 4.5);
  cairo_stroke(cr);
}

// Returns at least one line, even for empty text, which is why fitText and drawText can subtract 1
// from the unsigned line count. A trailing newline adds an empty last line, and that line takes up
// height in the layout.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  lines.push_back(cur);
  return lines;
}

// Reads the length of each UTF-8 character from its first byte: "あ" starts with 0xE3, and 0xE3 >>
// 4 is 14, so it takes 3 bytes. The bytes after the first are not checked, so the input should be
// valid UTF-8.
std::vector<std::string> splitCodepoints(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    // Clamps a sequence cut short by the end of the string. n stays at least 1, so the loop moves
    // forward.
    n = std::min(n, s.size() - i);
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

namespace {
// Ink box of one line at a size, using the reference for the vertical part.
TextBox lineBox(const Font& font, const std::string& line, const std::string& reference, double size) {
  // Width and horizontal bearing belong to the line itself. Its vertical extent is replaced by the
  // reference's when one is given, so a line with descenders and one without share the same
  // baseline offset.
  TextBox b = font.measure(line.empty() ? std::string(" ") : line, size);
  if (!reference.empty()) {
    const TextBox r = font.measure(reference, size);
    b.yBearing = r.yBearing;
    b.height = r.height;
  }
  return b;
}
}  // namespace

// Tries sizes downwards from maxSize in steps of 0.5 and returns the first that fits both limits.
// The result is at least 6: when nothing larger fits, or maxSize is already 6 or less, 6 comes
// back without a check that it fits.
double fitText(const Font& font, const std::string& text, double maxW, double maxH, double maxSize,
               double outlineFraction, double lineSpacing, bool shadow) {
  const auto lines = splitLines(text);
  for (double s = maxSize; s > 6; s -= 0.5) {
    double w = 0;
    // Lines are centred by the reference's ink ("Hあ"); a descender or an
    // accent reaches beyond it, so the block's real ink is what must fit.
    const TextBox ref = font.measure("Hあ", s);
    const double step = s * lineSpacing, total = (lines.size() - 1) * step;
    double top = 0, bottom = 0;  // from the block's centre, y down
    for (size_t i = 0; i < lines.size(); ++i) {
      const TextBox own = font.measure(lines[i].empty() ? std::string(" ") : lines[i], s);
      w = std::max(w, own.width);
      // Mirrors where drawText puts the ink when its style has no reference of its own. Suppose
      // the reference has bearing -30 and height 30, and the line's own bearing is -35 because of
      // an accent: a single line then starts at -15 + (-35 + 30) = -20, five above the reference's
      // top.
      const double lineTop = -total / 2 + i * step - ref.height / 2 + (own.yBearing - ref.yBearing);
      top = std::min(top, lines[i].empty() ? 0.0 : lineTop);
      bottom = std::max(bottom, lines[i].empty() ? 0.0 : lineTop + own.height);
    }
    const double pad = s * outlineFraction;
    // The drop has to match the one in drawText, or a fitted text could run over its box by the
    // difference.
    if (shadow) bottom += std::max(3.0, s * 0.07);  // drawText's drop
    // The block is centred on a fixed point, so the longer reach counts on both sides. With top
    // -20, bottom 26 and pad 2, half is 28 and the text needs a height of 56, although its ink
    // covers less.
    const double half = std::max(-top, bottom) + pad;
    if (w + 2 * pad <= maxW && 2 * half <= maxH) return s;
  }
  return 6;
}

// Tries a break at each space and keeps the one whose wider half is narrowest: between halves of
// 40 and 90 and halves of 70 and 60 the second wins, as 70 is below 90. On a tie the earlier break
// stays. Text without a usable space is returned unchanged, so callers cannot count on getting two
// lines.
std::string splitInTwo(const Font& font, const std::string& text, double size) {
  std::string best = text;
  double bestW = 1e18;
  for (size_t i = text.find(' '); i != std::string::npos; i = text.find(' ', i + 1)) {
    const std::string a = text.substr(0, i), b = text.substr(i + 1);
    // A space at the very start or end would leave one half empty and gain nothing.
    if (a.empty() || b.empty()) continue;
    const double w = std::max(font.measure(a, size).width, font.measure(b, size).width);
    if (w < bestW) {
      bestW = w;
      best = a + "\n" + b;
    }
  }
  return best;
}

// cy is the middle of the whole block, while cx is the left edge, right edge or centre of each
// line's ink according to align. ink, when given, receives x, y, width and height of everything
// painted, including outline and shadow drop.
void drawText(cairo_t* cr, const Font& font, const std::string& text, double cx, double cy, const TextStyle& st,
              double* ink) {
  const auto lines = splitLines(text);
  // The bounds start inverted so that the first painted line sets all four. If they are still
  // inverted at the end, nothing was drawn.
  double ix0 = 1e18, iy0 = 1e18, ix1 = -1e18, iy1 = -1e18;
  const double step = st.size * st.lineSpacing;
  const double total = (lines.size() - 1) * step;
  cairo_save(cr);
  font.apply(cr, st.size);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const std::string ref = st.reference.empty() ? std::string("Hあ") : st.reference;
    const TextBox b = lineBox(font, lines[i], ref, st.size);
    const double lineCy = cy - total / 2 + i * step;
    double x;
    // Subtracting the bearing puts the visible ink on cx instead of the pen origin. For a width of
    // 100, a bearing of 4 and cx = 200, x becomes 196 aligned left, 96 aligned right and 146
    // centred.
    if (st.align < 0) x = cx - b.xBearing;
    else if (st.align > 0) x = cx - b.xBearing - b.width;
    else x = cx - b.xBearing - b.width / 2;
    const double y = lineCy - b.yBearing - b.height / 2;
    {
      // Measured again because b carries the reference's height. The reported ink box needs the
      // line's own ascenders and descenders.
      const TextBox own = font.measure(lines[i], st.size);
      const double grow = st.outlineWidth;
      const double drop = st.shadow ? std::max(3.0, st.size * 0.07) : 0.0;
      ix0 = std::min(ix0, x + own.xBearing - grow);
      ix1 = std::max(ix1, x + own.xBearing + own.width + grow);
      iy0 = std::min(iy0, y + own.yBearing - grow);
      iy1 = std::max(iy1, y + own.yBearing + own.height + grow + drop);
    }
    // Rebuilt for each pass, since a plain stroke or fill consumes the path. Cairo also fixes
    // points in place as they are added, so the path made under the shadow's translation could not
    // serve for the text itself.
    auto path = [&] {
      cairo_move_to(cr, x, y);
      cairo_text_path(cr, lines[i].c_str());
    };
    if (st.shadow) {
      cairo_new_path(cr);
      cairo_save(cr);
      cairo_translate(cr, 0, std::max(3.0, st.size * 0.07));
      path();
      setColour(cr, palette::kShadow, 0.35);
      if (st.outlineWidth > 0) {
        cairo_set_line_width(cr, st.outlineWidth * 2);
        cairo_stroke_preserve(cr);
      }
      cairo_fill(cr);
      cairo_restore(cr);
    }
    if (st.outlineWidth > 0) {
      cairo_new_path(cr);
      path();
      setColour(cr, st.outline);
      // Half of the stroke lies inside the letters and is covered by the fill that follows.
      // Doubling the width leaves exactly outlineWidth visible around them, so the fill has to
      // come last.
      cairo_set_line_width(cr, st.outlineWidth * 2);
      cairo_stroke(cr);
    }
    cairo_new_path(cr);
    path();
    setColour(cr, st.fill);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  if (ink) {
    // Text with no painted line reports an empty box at cx, cy instead of the inverted bounds.
    const bool any = ix1 > ix0;
    ink[0] = any ? ix0 : cx;
    ink[1] = any ? iy0 : cy;
    ink[2] = any ? ix1 - ix0 : 0;
    ink[3] = any ? iy1 - iy0 : 0;
  }
}

// ---------------------------------------------------------------- icons

namespace {
// Paints and then consumes the current path, so the next shape starts clean. The outline goes on
// after the fill, which keeps its full width visible, half of it outside the shape.
void outlineFill(cairo_t* cr, Rgb fill, double lw) {
  setColour(cr, fill);
  cairo_fill_preserve(cr);
  setColour(cr, palette::kOutline);
  cairo_set_line_width(cr, lw);
  cairo_stroke(cr);
}

void thickStroke(cairo_t* cr, Rgb c, double w) {
  // A coloured stroke with a brown rim: stroke twice.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  setColour(cr, palette::kOutline);
  // The rim is a fixed 4.5 on each side and does not scale with the icon, unlike w, which callers
  // derive from its size.
  cairo_set_line_width(cr, w + 9);
  cairo_stroke_preserve(cr);
  setColour(cr, c);
  cairo_set_line_width(cr, w);
  cairo_stroke(cr);
}

// x, y is a point inside the head, not its tip: the tip lies s ahead along angle, and the two back
// corners sit about 132 degrees to either side at 0.85 s. Only the path is added, so the caller
// still has to paint it.
void arrowHead(cairo_t* cr, double x, double y, double angle, double s) {
  cairo_new_sub_path(cr);
  cairo_move_to(cr, x + std::cos(angle) * s, y + std::sin(angle) * s);
  cairo_line_to(cr, x + std::cos(angle + 2.3) * s * 0.85, y + std::sin(angle + 2.3) * s * 0.85);
  cairo_line_to(cr, x + std::cos(angle - 2.3) * s * 0.85, y + std::sin(angle - 2.3) * s * 0.85);
  cairo_close_path(cr);
}

// The ears are painted first so that the head ellipse hides their lower edges and they seem to
// grow out of it. The eyes, mouth and cheeks then go on top.
void catHead(cairo_t* cr, double cx, double cy, double s, Rgb coat) {
  cairo_new_path(cr);
  // Ears.
  cairo_move_to(cr, cx - s * 0.42, cy - s * 0.05);
  cairo_line_to(cr, cx - s * 0.36, cy - s * 0.52);
  cairo_line_to(cr, cx - s * 0.08, cy - s * 0.30);
  cairo_close_path(cr);
  cairo_move_to(cr, cx + s * 0.42, cy - s * 0.05);
  cairo_line_to(cr, cx + s * 0.36, cy - s * 0.52);
  cairo_line_to(cr, cx + s * 0.08, cy - s * 0.30);
  cairo_close_path(cr);
  outlineFill(cr, coat, s * 0.06);
  cairo_save(cr);
  cairo_translate(cr, cx, cy + s * 0.05);
  cairo_scale(cr, s * 0.46, s * 0.38);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  // Restoring before outlineFill keeps the outline equally thick all round. Stroked under the
  // uneven scale, it would be thicker at the sides than at the top.
  cairo_restore(cr);
  outlineFill(cr, coat, s * 0.06);
  // Face.
  setColour(cr, palette::kOutline);
  cairo_arc(cr, cx - s * 0.17, cy + s * 0.02, s * 0.055, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_arc(cr, cx + s * 0.17, cy + s * 0.02, s * 0.055, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_set_line_width(cr, s * 0.04);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, cx - s * 0.07, cy + s * 0.14);
  // Two short curves meet in the middle, at cx, and together make the cat's w-shaped mouth.
  cairo_curve_to(cr, cx - s * 0.04, cy + s * 0.19, cx, cy + s * 0.19, cx, cy + s * 0.13);
  cairo_curve_to(cr, cx, cy + s * 0.19, cx + s * 0.04, cy + s * 0.19, cx + s * 0.07, cy + s * 0.14);
  cairo_stroke(cr);
  setColour(cr, {0.98, 0.6, 0.66}, 0.8);
  cairo_arc(cr, cx - s * 0.29, cy + s * 0.13, s * 0.06, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_arc(cr, cx + s * 0.29, cy + s * 0.13, s * 0.06, 0, 2 * kPi);
  cairo_fill(cr);
}

void fishShape(cairo_t* cr, double cx, double cy, double s, Rgb c) {
  cairo_new_path(cr);
  cairo_move_to(cr, cx - s * 0.45, cy);
  cairo_curve_to(cr, cx - s * 0.2, cy - s * 0.32, cx + s * 0.2, cy - s * 0.3, cx + s * 0.3, cy);
  cairo_curve_to(cr, cx + s * 0.2, cy + s * 0.3, cx - s * 0.2, cy + s * 0.32, cx - s * 0.45, cy);
  cairo_close_path(cr);
  // The tail begins at 0.26 s, slightly inside the body, which ends at 0.30 s. Both sub-paths turn
  // the same way, so cairo's default winding rule fills the overlap too.
  cairo_move_to(cr, cx + s * 0.26, cy);
  cairo_line_to(cr, cx + s * 0.5, cy - s * 0.2);
  cairo_line_to(cr, cx + s * 0.5, cy + s * 0.2);
  cairo_close_path(cr);
  outlineFill(cr, c, s * 0.06);
  setColour(cr, palette::kOutline);
  cairo_arc(cr, cx - s * 0.24, cy - s * 0.04, s * 0.05, 0, 2 * kPi);
  cairo_fill(cr);
}
}  // namespace

// Icons are laid out around cx, cy in fractions of s. accent colours one part of many icons, while
// some ignore it. Returns false for an unknown name, having painted nothing, but any path the
// caller had pending is cleared either way.
bool drawIcon(cairo_t* cr, const std::string& name, double cx, double cy, double s, Rgb accent) {
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The floor of 3.5 takes over below a size of about 58, so that small icons keep a readable
  // outline.
  const double lw = std::max(3.5, s * 0.06);
  const Rgb white = palette::kWhite;
  bool ok = true;
  if (name == "home") {
    cairo_move_to(cr, cx - s * 0.42, cy - s * 0.02);
    cairo_line_to(cr, cx, cy - s * 0.40);
    cairo_line_to(cr, cx + s * 0.42, cy - s * 0.02);
    cairo_close_path(cr);
    outlineFill(cr, accent, lw);
    // The walls cover the roof's lower edge, and the door in turn covers the walls, so these three
    // paints cannot be reordered.
    roundRectPath(cr, cx - s * 0.30, cy - s * 0.06, s * 0.60, s * 0.44, s * 0.05);
    outlineFill(cr, white, lw);
    roundRectPath(cr, cx - s * 0.09, cy + s * 0.12, s * 0.18, s * 0.26, s * 0.04);
    outlineFill(cr, accent, lw * 0.8);
  } else if (name == "retry" || name == "undo") {
    const bool undo = name == "undo";
    cairo_new_path(cr);
    if (undo) {
      cairo_move_to(cr, cx - s * 0.18, cy - s * 0.16);
      cairo_line_to(cr, cx + s * 0.12, cy - s * 0.16);
      // Centred at 0.06 s with radius 0.22 s, the arc starts at -0.16 s, level with the upper
      // line, and ends at 0.28 s, level with the lower one, so the bend joins both smoothly.
      cairo_arc(cr, cx + s * 0.12, cy + s * 0.06, s * 0.22, -kPi / 2, kPi / 2);
      cairo_line_to(cr, cx - s * 0.12, cy + s * 0.28);
      thickStroke(cr, white, s * 0.13);
      arrowHead(cr, cx - s * 0.28, cy - s * 0.16, kPi, s * 0.24);
      outlineFill(cr, white, lw);
    } else {
      // Runs from -63 to 243 degrees, a sweep of 306 that leaves a gap of 54 degrees centred at
      // the top.
      cairo_arc(cr, cx, cy + s * 0.02, s * 0.28, -kPi * 0.35, kPi * 1.35);
      thickStroke(cr, white, s * 0.13);
      const double a = -kPi * 0.35;
      arrowHead(cr, cx + s * 0.28 * std::cos(a) + s * 0.02, cy + s * 0.02 + s * 0.28 * std::sin(a) - s * 0.02,
                a + kPi / 2 - 0.4, s * 0.24);
      outlineFill(cr, white, lw);
    }
  } else if (name == "play") {
    cairo_move_to(cr, cx - s * 0.22, cy - s * 0.34);
    cairo_line_to(cr, cx + s * 0.36, cy);
    cairo_line_to(cr, cx - s * 0.22, cy + s * 0.34);
    cairo_close_path(cr);
    outlineFill(cr, white, lw);
  } else if (name == "fast" || name == "fast2") {
    for (int k = 0; k < 2; ++k) {
      const double ox = (k == 0 ? -0.22 : 0.10) * s;
      cairo_new_path(cr);
      cairo_move_to(cr, cx + ox - s * 0.14, cy - s * 0.28);
      cairo_line_to(cr, cx + ox + s * 0.22, cy);
      cairo_line_to(cr, cx + ox - s * 0.14, cy + s * 0.28);
      cairo_close_path(cr);
      outlineFill(cr, name == "fast2" ? palette::kGold : white, lw);
    }
  } else if (name == "bulb" || name == "bulb_on") {
    const bool on = name == "bulb_on";
    if (on) {
      setColour(cr, palette::kGold, 0.9);
      cairo_set_line_width(cr, s * 0.06);
      // Seven rays, 30 degrees apart, fan over the upper half from left to right. They are stroked
      // before the glass is drawn.
      for (int i = 0; i < 7; ++i) {
        const double a = -kPi + i * kPi / 6;
        cairo_move_to(cr, cx + std::cos(a) * s * 0.38, cy - s * 0.06 + std::sin(a) * s * 0.38);
        cairo_line_to(cr, cx + std::cos(a) * s * 0.48, cy - s * 0.06 + std::sin(a) * s * 0.48);
      }
      cairo_stroke(cr);
    }
    cairo_new_path(cr);
    // The glass runs from about 140 to 400 degrees, which leaves the bottom open for the neck
    // formed by the next two lines.
    cairo_arc(cr, cx, cy - s * 0.08, s * 0.26, kPi * 0.78, kPi * 2.22);
    cairo_line_to(cr, cx + s * 0.12, cy + s * 0.22);
    cairo_line_to(cr, cx - s * 0.12, cy + s * 0.22);
    cairo_close_path(cr);
    outlineFill(cr, on ? palette::kGold : white, lw);
    roundRectPath(cr, cx - s * 0.14, cy + s * 0.22, s * 0.28, s * 0.16, s * 0.05);
    outlineFill(cr, {0.75, 0.72, 0.70}, lw);
  } else if (name == "close") {
    cairo_move_to(cr, cx - s * 0.22, cy - s * 0.22);
    cairo_line_to(cr, cx + s * 0.22, cy + s * 0.22);
    cairo_move_to(cr, cx + s * 0.22, cy - s * 0.22);
    cairo_line_to(cr, cx - s * 0.22, cy + s * 0.22);
    // Both bars are in one path, so the dark rim is finished for both before the white goes on.
    // Stroked separately, the second bar's rim would cut across the first.
    thickStroke(cr, white, s * 0.14);
  } else if (name == "gear") {
    cairo_new_path(cr);
    const int teeth = 8;
    // Sixteen arcs of 22.5 degrees alternate between the outer and inner radius. The lines cairo
    // adds between consecutive arcs become the sides of the teeth.
    for (int i = 0; i < teeth * 2; ++i) {
      const double a0 = i * kPi / teeth, a1 = (i + 1) * kPi / teeth;
      const double r = (i % 2 == 0) ? s * 0.40 : s * 0.30;
      cairo_arc(cr, cx, cy, r, a0 - 0.02, a1 + 0.02);
    }
    cairo_close_path(cr);
    outlineFill(cr, white, lw);
    cairo_arc(cr, cx, cy, s * 0.12, 0, 2 * kPi);
    outlineFill(cr, accent, lw);
  } else if (name == "left" || name == "right") {
    // Mirrors the chevron: every horizontal offset is multiplied by d, so one set of numbers
    // serves both directions.
    const double d = name == "left" ? -1 : 1;
    cairo_move_to(cr, cx - d * s * 0.16, cy - s * 0.30);
    cairo_line_to(cr, cx + d * s * 0.22, cy);
    cairo_line_to(cr, cx - d * s * 0.16, cy + s * 0.30);
    thickStroke(cr, white, s * 0.15);
  } else if (name == "check") {
    cairo_move_to(cr, cx - s * 0.28, cy + s * 0.02);
    cairo_line_to(cr, cx - s * 0.08, cy + s * 0.22);
    cairo_line_to(cr, cx + s * 0.30, cy - s * 0.22);
    thickStroke(cr, white, s * 0.14);
  } else if (name == "lock" || name == "lock_open") {
    const bool open = name == "lock_open";
    cairo_new_path(cr);
    if (open) {
      cairo_arc(cr, cx + s * 0.18, cy - s * 0.16, s * 0.17, kPi, 2 * kPi);
    } else {
      cairo_arc(cr, cx, cy - s * 0.08, s * 0.19, kPi, 2 * kPi);
      // The legs run down to 0.02 s, below the body's top at -0.04 s. The body is painted
      // afterwards and hides their ends.
      cairo_line_to(cr, cx + s * 0.19, cy + s * 0.02);
      cairo_move_to(cr, cx - s * 0.19, cy + s * 0.02);
      cairo_line_to(cr, cx - s * 0.19, cy - s * 0.08);
    }
    thickStroke(cr, {0.78, 0.76, 0.80}, s * 0.09);
    roundRectPath(cr, cx - s * 0.30, cy - s * 0.04, s * 0.60, s * 0.44, s * 0.08);
    outlineFill(cr, accent, lw);
    cairo_arc(cr, cx, cy + s * 0.13, s * 0.06, 0, 2 * kPi);
    setColour(cr, palette::kOutline);
    cairo_fill(cr);
    cairo_move_to(cr, cx, cy + s * 0.15);
    cairo_line_to(cr, cx, cy + s * 0.27);
    cairo_set_line_width(cr, s * 0.05);
    cairo_stroke(cr);
  } else if (name == "star") {
    starPath(cr, cx, cy + s * 0.03, s * 0.47, s * 0.23);
    setColour(cr, palette::kOutline);
    cairo_set_line_width(cr, lw * 2);
    // The outline is stroked first at twice the width and the gradient then covers its inner half,
    // leaving lw visible outside the star. The coin uses the same order.
    cairo_stroke_preserve(cr);
    fillVertical(cr, {1.0, 0.93, 0.55}, palette::kGoldDeep, cy - s * 0.45, cy + s * 0.45);
    cairo_new_path(cr);
    starPath(cr, cx - s * 0.04, cy - s * 0.02, s * 0.22, s * 0.10);
    setColour(cr, white, 0.45);
    cairo_fill(cr);
  } else if (name == "coin") {
    cairo_arc(cr, cx, cy, s * 0.42, 0, 2 * kPi);
    setColour(cr, palette::kOutline);
    cairo_set_line_width(cr, lw * 1.6);
    cairo_stroke_preserve(cr);
    fillVertical(cr, {1.0, 0.90, 0.50}, palette::kGoldDeep, cy - s * 0.42, cy + s * 0.42);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, s * 0.31, 0, 2 * kPi);
    setColour(cr, palette::kGoldDeep, 0.8);
    cairo_set_line_width(cr, s * 0.04);
    cairo_stroke(cr);
    pawPath(cr, cx, cy + s * 0.02, s * 0.42);
    setColour(cr, {0.80, 0.50, 0.12});
    cairo_fill(cr);
  } else if (name == "finger") {
    // A pointing hand, finger down, in a cuff.
    const Rgb skin{1.0, 0.87, 0.76};
    cairo_new_path(cr);
    roundRectPath(cr, cx - s * 0.10, cy - s * 0.02, s * 0.20, s * 0.46, s * 0.10);
    outlineFill(cr, skin, lw);
    cairo_new_path(cr);
    // The fist is painted over the root of the finger, which starts inside it, and the cuff
    // follows last.
    roundRectPath(cr, cx - s * 0.30, cy - s * 0.34, s * 0.60, s * 0.40, s * 0.17);
    outlineFill(cr, skin, lw);
    // Creases of the folded fingers.
    cairo_new_path(cr);
    cairo_move_to(cr, cx + s * 0.10, cy - s * 0.10);
    cairo_line_to(cr, cx + s * 0.26, cy - s * 0.10);
    cairo_move_to(cr, cx + s * 0.10, cy - s * 0.20);
    cairo_line_to(cr, cx + s * 0.26, cy - s * 0.20);
    setColour(cr, palette::kOutline);
    cairo_set_line_width(cr, lw * 0.6);
    cairo_stroke(cr);
    // Nail.
    roundRectPath(cr, cx - s * 0.05, cy + s * 0.28, s * 0.10, s * 0.10, s * 0.04);
    setColour(cr, {1.0, 0.95, 0.92});
    cairo_fill(cr);
    roundRectPath(cr, cx - s * 0.26, cy - s * 0.50, s * 0.52, s * 0.16, s * 0.06);
    outlineFill(cr, accent, lw);
  } else if (name == "can") {
    // Cat food can with a fish label.
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy + s * 0.22);
    cairo_scale(cr, s * 0.40, s * 0.12);
    cairo_arc(cr, 0, 0, 1, 0, kPi);
    cairo_restore(cr);
    // The scaled half ellipse ended at the left, so this side starts from there. It is drawn after
    // the restore, in ordinary coordinates, and the lid painted later hides the straight top edge.
    cairo_line_to(cr, cx - s * 0.40, cy - s * 0.18);
    cairo_line_to(cr, cx + s * 0.40, cy - s * 0.18);
    cairo_close_path(cr);
    outlineFill(cr, {0.86, 0.88, 0.92}, lw);
    roundRectPath(cr, cx - s * 0.40, cy - s * 0.10, s * 0.80, s * 0.28, s * 0.02);
    outlineFill(cr, accent, lw * 0.8);
    fishShape(cr, cx, cy + s * 0.04, s * 0.36, palette::kWhite);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy - s * 0.18);
    cairo_scale(cr, s * 0.40, s * 0.12);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    outlineFill(cr, {0.95, 0.95, 0.97}, lw);
    cairo_save(cr);
    cairo_translate(cr, cx, cy - s * 0.18);
    cairo_scale(cr, s * 0.28, s * 0.075);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    setColour(cr, {0.72, 0.74, 0.80});
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  } else if (name == "share") {
    // Speech bubble with a heart: "tell a friend".
    cairo_new_path(cr);
    roundRectPath(cr, cx - s * 0.40, cy - s * 0.32, s * 0.80, s * 0.52, s * 0.18);
    cairo_move_to(cr, cx - s * 0.18, cy + s * 0.18);
    cairo_line_to(cr, cx - s * 0.26, cy + s * 0.38);
    cairo_line_to(cr, cx + s * 0.02, cy + s * 0.18);
    outlineFill(cr, white, lw);
    heartPath(cr, cx, cy - s * 0.04, s * 0.36);
    setColour(cr, accent);
    cairo_fill(cr);
  } else if (name == "video") {
    roundRectPath(cr, cx - s * 0.40, cy - s * 0.26, s * 0.62, s * 0.52, s * 0.10);
    outlineFill(cr, white, lw);
    cairo_move_to(cr, cx + s * 0.22, cy - s * 0.06);
    cairo_line_to(cr, cx + s * 0.42, cy - s * 0.20);
    cairo_line_to(cr, cx + s * 0.42, cy + s * 0.20);
    cairo_line_to(cr, cx + s * 0.22, cy + s * 0.06);
    cairo_close_path(cr);
    outlineFill(cr, white, lw);
    cairo_move_to(cr, cx - s * 0.16, cy - s * 0.12);
    cairo_line_to(cr, cx + s * 0.04, cy);
    cairo_line_to(cr, cx - s * 0.16, cy + s * 0.12);
    cairo_close_path(cr);
    setColour(cr, accent);
    cairo_fill(cr);
  } else if (name == "capsule") {
    cairo_arc(cr, cx, cy, s * 0.38, kPi, 2 * kPi);
    // Closing the half circle adds the straight seam, and both halves draw it along the same line.
    cairo_close_path(cr);
    outlineFill(cr, accent, lw);
    cairo_arc(cr, cx, cy, s * 0.38, 0, kPi);
    cairo_close_path(cr);
    outlineFill(cr, white, lw);
    cairo_arc(cr, cx - s * 0.14, cy - s * 0.18, s * 0.07, 0, 2 * kPi);
    setColour(cr, white, 0.7);
    cairo_fill(cr);
  } else if (name == "book") {
    cairo_move_to(cr, cx, cy - s * 0.22);
    cairo_curve_to(cr, cx - s * 0.16, cy - s * 0.34, cx - s * 0.34, cy - s * 0.32, cx - s * 0.42, cy - s * 0.26);
    cairo_line_to(cr, cx - s * 0.42, cy + s * 0.30);
    cairo_curve_to(cr, cx - s * 0.34, cy + s * 0.24, cx - s * 0.16, cy + s * 0.24, cx, cy + s * 0.34);
    cairo_curve_to(cr, cx + s * 0.16, cy + s * 0.24, cx + s * 0.34, cy + s * 0.24, cx + s * 0.42, cy + s * 0.30);
    cairo_line_to(cr, cx + s * 0.42, cy - s * 0.26);
    cairo_curve_to(cr, cx + s * 0.34, cy - s * 0.32, cx + s * 0.16, cy - s * 0.34, cx, cy - s * 0.22);
    cairo_close_path(cr);
    outlineFill(cr, white, lw);
    cairo_move_to(cr, cx, cy - s * 0.22);
    cairo_line_to(cr, cx, cy + s * 0.34);
    setColour(cr, palette::kOutline);
    cairo_set_line_width(cr, lw);
    cairo_stroke(cr);
    pawPath(cr, cx - s * 0.21, cy + s * 0.02, s * 0.24);
    setColour(cr, accent);
    cairo_fill(cr);
    pawPath(cr, cx + s * 0.21, cy + s * 0.02, s * 0.24);
    // The source is still accent here, because pawPath only adds to the path and cairo_fill leaves
    // the colour set.
    cairo_fill(cr);
  } else if (name == "cat") {
    // The ears reach 0.52 of the head's size upwards but the chin only 0.43 downwards. Moving the
    // head down by 0.06 s roughly evens this out, to about 0.41 s above and 0.45 s below cy.
    catHead(cr, cx, cy + s * 0.06, s * 0.9, accent);
  } else if (name == "paw") {
    pawPath(cr, cx, cy, s * 0.8);
    outlineFill(cr, accent, lw);
  } else if (name == "shield") {
    cairo_move_to(cr, cx, cy - s * 0.40);
    cairo_curve_to(cr, cx + s * 0.16, cy - s * 0.30, cx + s * 0.30, cy - s * 0.30, cx + s * 0.36, cy - s * 0.28);
    cairo_curve_to(cr, cx + s * 0.36, cy + s * 0.06, cx + s * 0.24, cy + s * 0.28, cx, cy + s * 0.42);
    cairo_curve_to(cr, cx - s * 0.24, cy + s * 0.28, cx - s * 0.36, cy + s * 0.06, cx - s * 0.36, cy - s * 0.28);
    cairo_curve_to(cr, cx - s * 0.30, cy - s * 0.30, cx - s * 0.16, cy - s * 0.30, cx, cy - s * 0.40);
    cairo_close_path(cr);
    outlineFill(cr, white, lw);
    pawPath(cr, cx, cy - s * 0.01, s * 0.42);
    setColour(cr, accent);
    cairo_fill(cr);
  } else if (name == "bell") {
    cairo_move_to(cr, cx - s * 0.32, cy + s * 0.18);
    cairo_curve_to(cr, cx - s * 0.24, cy + s * 0.06, cx - s * 0.28, cy - s * 0.34, cx, cy - s * 0.34);
    cairo_curve_to(cr, cx + s * 0.28, cy - s * 0.34, cx + s * 0.24, cy + s * 0.06, cx + s * 0.32, cy + s * 0.18);
    cairo_close_path(cr);
    outlineFill(cr, white, lw);
    cairo_arc(cr, cx, cy + s * 0.26, s * 0.08, 0, 2 * kPi);
    outlineFill(cr, accent, lw);
  } else if (name == "fish") {
    fishShape(cr, cx, cy, s * 0.9, accent);
  } else if (name == "pencil") {
    // Lying from the lower left (its point) to the upper right (its eraser).
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Turning by -45 degrees lifts the right end, as y points down. The pencil can therefore be
    // laid out flat along the x axis, with its point at -0.44 s and its eraser ending at 0.42 s.
    cairo_rotate(cr, -kPi / 4);
    roundRectPath(cr, -s * 0.22, -s * 0.12, s * 0.50, s * 0.24, s * 0.03);
    outlineFill(cr, white, lw);
    roundRectPath(cr, s * 0.28, -s * 0.12, s * 0.14, s * 0.24, s * 0.06);
    outlineFill(cr, accent, lw);
    cairo_move_to(cr, -s * 0.22, -s * 0.12);
    cairo_line_to(cr, -s * 0.44, 0);
    cairo_line_to(cr, -s * 0.22, s * 0.12);
    cairo_close_path(cr);
    outlineFill(cr, {0.98, 0.86, 0.66}, lw);
    cairo_move_to(cr, -s * 0.37, -s * 0.04);
    cairo_line_to(cr, -s * 0.44, 0);
    cairo_line_to(cr, -s * 0.37, s * 0.04);
    cairo_close_path(cr);
    setColour(cr, palette::kOutline);
    cairo_fill(cr);
    cairo_restore(cr);
  } else if (name == "calendar") {
    roundRectPath(cr, cx - s * 0.38, cy - s * 0.30, s * 0.76, s * 0.68, s * 0.08);
    outlineFill(cr, white, lw);
    roundRectPath(cr, cx - s * 0.38, cy - s * 0.30, s * 0.76, s * 0.20, s * 0.08);
    outlineFill(cr, accent, lw);
    // Each ring is 0.08 s wide, hence the shift by 0.04 to centre it on rx. It starts 0.12 s above
    // the page and overlaps the coloured band.
    for (const double rx : {-0.20, 0.20}) {
      roundRectPath(cr, cx + s * (rx - 0.04), cy - s * 0.42, s * 0.08, s * 0.20, s * 0.04);
      outlineFill(cr, white, lw * 0.8);
    }
    pawPath(cr, cx, cy + s * 0.12, s * 0.36);
    setColour(cr, accent);
    cairo_fill(cr);
  } else if (name == "heart") {
    heartPath(cr, cx, cy + s * 0.04, s * 0.8);
    outlineFill(cr, accent, lw);
  } else {
    ok = false;
  }
  // All branches, the unknown name included, leave through here, so the save at the top stays
  // balanced. A new icon should not return early.
  cairo_restore(cr);
  return ok;
}

}  // namespace assetgen::ui
