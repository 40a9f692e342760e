/*
 * Turns one art entry, a kind name with text parameters, into a finished cairo surface for one
 * language. drawFrame looks the kind up in a table, creates the surface and calls the kind's
 * function with a Frame, which pairs the parameters with the cairo context. Kind functions paint
 * back to front; labels go through fittedText, which measures before it draws, while digit and
 * caption letters go through glyph. A bad parameter throws EntryError, which drawFrame turns into
 * a message and a null result. g_placements is shared state that drawFrame sets for the length of
 * one call and fittedText appends to, so frames must be drawn one at a time.
 */
#include "Frames.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

#include "Draw.h"

namespace assetgen::ui {

namespace {
constexpr double kPi = 3.14159265358979323846;
using palette::kOutline;
using palette::kText;
using palette::kWhite;

// Thrown by parameter helpers; turned into the build error of the entry.
struct EntryError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A view of the entry being drawn plus the target it is drawn on. It keeps a reference to the
// context and a bare cairo pointer and owns neither, so it must not outlive the drawFrame call
// that builds it.
class Frame {
 public:
  Frame(const DrawContext& c, cairo_t* cr, int w, int h) : c_(c), cr(cr), w(w), h(h) {}
  const DrawContext& c_;
  cairo_t* cr;
  const int w, h;

  // "key.ja=..." (or .en, .es) overrides "key=..." for that language.
  std::string str(const std::string& key, const std::string& fallback = "") const {
    // The test is for the key's presence, not its content, so an empty "text.ja=" still wins and
    // blanks the label in Japanese instead of falling back to "text".
    auto it = c_.spec.params.find(key + "." + c_.lang);
    if (it != c_.spec.params.end()) return it->second;
    return c_.spec.param(key, fallback);
  }
  // True for a key that is present but empty, and blind to other languages: with only "colour.en"
  // set, a Japanese frame sees no colour.
  bool has(const std::string& key) const {
    return c_.spec.params.count(key) != 0 || c_.spec.params.count(key + "." + c_.lang) != 0;
  }
  // A text parameter resolved for the language ("@key" from the table).
  std::string text(const std::string& key) const {
    const std::string v = str(key);
    // An empty value returns before the table lookup. Callers read the empty string as "no label":
    // fittedText then draws nothing.
    if (v.empty()) return "";
    return resolveText(v, c_.texts, c_.lang);
  }
  double num(const std::string& key, double fallback) const {
    // The fallback serves a missing key alone. A key that is present with an empty value reaches
    // stod, which throws, and so becomes an entry error.
    if (!has(key)) return fallback;
    try {
      size_t used = 0;
      const double v = std::stod(str(key), &used);
      // stod stops at the first character it can't use, so "12px" gives 12 with used == 2.
      // Comparing with the full length rejects it; the exception thrown here is caught just below
      // and reported as an EntryError.
      if (used != str(key).size()) throw std::invalid_argument("x");
      return v;
    } catch (...) {
      throw EntryError("parameter " + key + "=" + str(key) + " is not a number");
    }
  }
  Rgb colour(const std::string& key, Rgb fallback) const {
    if (!has(key)) return fallback;
    Rgb c;
    // A misspelt colour stops the frame rather than quietly taking the fallback, which is kept for
    // keys that are absent.
    if (!parseColour(str(key), &c)) throw EntryError("unknown colour '" + str(key) + "' in " + key);
    return c;
  }
  // Reads a comma-separated list such as "0,120,400,80" and insists on exactly `count` values. A
  // missing key reads as an empty list and fails the same check, which makes companions such as
  // "t1at" compulsory once "t1" is set.
  std::vector<double> nums(const std::string& key, size_t count) const {
    std::vector<double> out;
    std::stringstream ss(str(key));
    std::string part;
    while (std::getline(ss, part, ',')) {
      try {
        out.push_back(std::stod(part));
      } catch (...) {
        throw EntryError("parameter " + key + " must be " + std::to_string(count) + " numbers");
      }
    }
    if (out.size() != count) throw EntryError("parameter " + key + " must be " + std::to_string(count) + " numbers");
    return out;
  }
  // Centre-relative design point (y up) to surface coordinates.
  double X(double x) const { return w / 2.0 + x; }
  // Cairo's y grows downwards, hence the minus: with h = 200, a design y of 60 lands at 40. The
  // top edge of a box given by its centre is therefore Y(centre + height / 2), the form used
  // wherever such a box is turned into cairo's top-left one.
  double Y(double y) const { return h / 2.0 - y; }
  // drawIcon reports an unknown name by returning false; raising it here makes a misspelt icon
  // fail the frame instead of leaving a hole in it.
  void icon(const std::string& name, double cx, double cy, double size, Rgb accent) const {
    if (!drawIcon(cr, name, cx, cy, size, accent)) throw EntryError("unknown icon '" + name + "'");
  }
  const Font& font() const { return c_.font; }
  const std::string& lang() const { return c_.lang; }
  int index() const { return c_.spec.index; }
};

// The texts of the frame being drawn, when someone asks for them.
std::vector<TextPlacement>* g_placements = nullptr;

// How far a label may shrink below the size its kind asks for: buttons of one
// kind then differ by at most a quarter, whatever the language.
constexpr double kShrinkFloor = 0.8;

// Text in a box: measured to fit, never guessed. A text that would have to
// shrink below the floor is broken onto two lines first (at the space that
// balances them) when two lines fit larger. Throws when even the smallest
// readable size would not fit.
struct PlannedText {
  std::string text;  // '\n' where it is broken
  double size = 0;
};
// Tries the text as it stands, then on two lines if the first result is under the floor. With
// maxSize 64 the floor is 51.2: a label that fits at 40 is tried broken, and if that fits at 48
// the broken form is used. Text that already contains a line break is left as its writer set it.
PlannedText planText(const Font& font, const std::string& text, double maxW, double maxH, double maxSize,
                     double outlineFraction, bool shadow) {
  // The spacing of 1.18 must equal the default in TextStyle, because fittedText draws unbroken
  // text with that default. If they differ, the block is drawn at another height than was
  // measured.
  PlannedText p{text, fitText(font, text, maxW, maxH, maxSize, outlineFraction, 1.18, shadow)};
  if (p.size < maxSize * kShrinkFloor && text.find('\n') == std::string::npos) {
    const std::string two = splitInTwo(font, text, maxSize);
    if (two != text) {
      // Broken text is set tighter, at 1.05, and fittedText has to use the same figure when it
      // draws it.
      const double twoSize = fitText(font, two, maxW, maxH, maxSize, outlineFraction, 1.05, shadow);
      // The comparison is strict, so when both forms fit at the same size the text stays on one
      // line.
      if (twoSize > p.size) p = PlannedText{two, twoSize};
    }
  }
  return p;
}

// The meaning of cx follows align: the left edge for -1, the centre for 0, the right edge for +1.
// cy is the middle of the box in each case. The colours and the outline share are taken as given;
// the size is the only thing worked out here.
void fittedText(const Frame& f, const std::string& text0, double cx, double cy, double maxW, double maxH,
                double maxSize, Rgb fill, Rgb outline, double outlineFraction, bool shadow = false, int align = 0) {
  if (text0.empty()) return;
  const PlannedText plan = planText(f.font(), text0, maxW, maxH, maxSize, outlineFraction, shadow);
  const std::string& text = plan.text;
  const double size = plan.size;
  // Below 14 the label counts as unreadable and the entry fails, naming the text and the box.
  // Between 14 and the shrink floor it is still drawn, just smaller than its kind asks for.
  if (size < 14) throw EntryError("text '" + text + "' does not fit " + std::to_string(int(maxW)) + "x" +
                                  std::to_string(int(maxH)));
  TextStyle st;
  // The text differs from the input only when planText broke it, so this picks the spacing it was
  // measured with.
  if (text != text0) st.lineSpacing = 1.05;
  st.size = size;
  st.fill = fill;
  st.outline = outline;
  // The outline is a share of the final size, so it thins as the label shrinks: at a share of
  // 0.13, size 60 has 7.8 and size 40 has 5.2.
  st.outlineWidth = size * outlineFraction;
  st.shadow = shadow;
  st.align = align;
  double ink[4];
  drawText(f.cr, f.font(), text, cx, cy, st, ink);
  if (g_placements) {
    TextPlacement p;
    p.text = text;
    p.size = size;
    p.designSize = maxSize;
    // Text set against an edge has its outline reach past that edge.
    const double pad = st.outlineWidth;
    // The box is widened on the anchored side by the outline. With a pad of 6 and maxW 300,
    // left-aligned text at cx = 100 gets a box from 94 to 400, and right-aligned text at cx = 400
    // one from 100 to 406. Centred text keeps the plain box.
    const double left = align < 0 ? cx - pad : align > 0 ? cx - maxW : cx - maxW / 2;
    if (align != 0) maxW += pad;
    p.box[0] = left;
    p.box[1] = cy - maxH / 2;
    p.box[2] = maxW;
    p.box[3] = maxH;
    std::copy(ink, ink + 4, p.ink);
    g_placements->push_back(p);
  }
}

// Decorations shared by every panel-like kind: inner wells, texts, icons.
void decorations(const Frame& f) {
  // Wells are painted first, then icons, then texts, so a label can lie on an icon and both on a
  // well.
  cairo_t* cr = f.cr;
  for (int i = 1; i <= 6; ++i) {
    const std::string k = "well" + std::to_string(i);
    // A missing number is skipped rather than ending the loop, so an entry may define well1 and
    // well3 without well2. The icon and text loops work the same way.
    if (!f.has(k)) continue;
    auto r = f.nums(k, 4);
    const Rgb col = f.colour(k + "colour", palette::kCreamDeep);
    // The four values are centre x, centre y, width and height. The corner radius is capped at
    // half the height, so a well 40 high gets radius 20 and becomes a pill.
    roundRectPath(cr, f.X(r[0] - r[2] / 2), f.Y(r[1] + r[3] / 2), r[2], r[3], std::min(28.0, r[3] / 2));
    setColour(cr, col);
    cairo_fill_preserve(cr);
    setColour(cr, darker(col, 0.25), 0.55);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  }
  for (int i = 1; i <= 8; ++i) {
    const std::string k = "i" + std::to_string(i);
    if (!f.has(k)) continue;
    auto at = f.nums(k + "at", 2);
    f.icon(f.str(k), f.X(at[0]), f.Y(at[1]), f.num(k + "size", 64), f.colour(k + "colour", palette::kGold));
  }
  for (int i = 1; i <= 8; ++i) {
    const std::string k = "t" + std::to_string(i);
    if (!f.has(k)) continue;
    auto at = f.nums(k + "at", 2);
    // Without a width of its own, a centred text keeps 40 units clear on each side of the frame.
    const double maxW = f.num(k + "w", f.w - 80);
    const double size = f.num(k + "size", 52);
    const int align = static_cast<int>(f.num(k + "align", 0));
    const Rgb fill = f.colour(k + "colour", kText);
    // The caption style fixes the look to white with a thick dark outline and a shadow, and
    // overrides the text's colour parameter. Other styles use that colour with a thin white
    // outline.
    const bool light = f.str(k + "style") == "caption";
    const std::string txt = f.text(k);
    const auto lines = splitLines(txt);
    // The height allowance counts the line breaks already in the text: at size 52, one line gets
    // 85 and two lines get 150. A break added later by planText doesn't raise it, so both halves
    // must then fit in the one-line height.
    fittedText(f, txt, f.X(at[0]), f.Y(at[1]), maxW, size * (1.25 * lines.size()) + 20, size, light ? kWhite : fill,
               light ? kOutline : kWhite, light ? 0.14 : 0.06, light, align);
  }
}

void scatterPaws(const Frame& f, double x, double y, double w, double h, Rgb tint, int count) {
  // Fixed pseudo-random placement: the same every run.
  uint32_t s = 2463534242u + static_cast<uint32_t>(w * 7 + h * 13);
  // A xorshift generator returning steps of 0.0001 from 0 to 0.9999. It is seeded from the box
  // size alone, so two boxes of equal size get the same pattern wherever they stand.
  auto rnd = [&]() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return (s % 10000) / 10000.0;
  };
  for (int i = 0; i < count; ++i) {
    // The draws are taken in a fixed order: x, y, size, then the angle below. Adding or moving one
    // changes the position of the paws after it. Sizes run from 26 to 48, and only the centre is
    // kept inside the box, so a paw can hang over the edge; callers clip or inset for that.
    const double px = x + rnd() * w, py = y + rnd() * h, sz = 26 + rnd() * 22;
    // Without the save and restore, the shift and turn of one paw would carry over to the next.
    cairo_save(f.cr);
    cairo_translate(f.cr, px, py);
    cairo_rotate(f.cr, (rnd() - 0.5) * 1.2);
    pawPath(f.cr, 0, 0, sz);
    setColour(f.cr, tint, 0.22);
    cairo_fill(f.cr);
    cairo_restore(f.cr);
  }
}

void ribbon(const Frame& f, const std::string& text, double cy, double width, Rgb colour) {
  cairo_t* cr = f.cr;
  const double h = 96, x = f.w / 2.0 - width / 2;
  const double y = cy - h / 2;
  // Tails.
  for (int side = -1; side <= 1; side += 2) {
    // tx is the outer end of the tail, 40 beyond the body; ix lies 30 inside it, where the body
    // painted afterwards hides the tail's inner edge.
    const double tx = side < 0 ? x - 40 : x + width + 40;
    const double ix = side < 0 ? x + 30 : x + width - 30;
    cairo_new_path(cr);
    cairo_move_to(cr, ix, y + 22);
    cairo_line_to(cr, tx, y + 22);
    // The swallowtail notch: multiplying by side makes the 24 point inwards on both sides. The
    // tails sit 22 lower than the body, so they show below it as if folded behind.
    cairo_line_to(cr, tx + side * -24, y + 22 + h / 2);
    cairo_line_to(cr, tx, y + h + 22);
    cairo_line_to(cr, ix, y + h + 22);
    cairo_close_path(cr);
    setColour(cr, darker(colour, 0.3));
    cairo_fill_preserve(cr);
    setColour(cr, kOutline);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
  }
  softShadow(cr, [&] { roundRectPath(cr, x, y, width, h, 22); }, 0, 5, 4);
  // The shadow takes its shape through a callback, so the body's path has to be laid down again
  // for its own fill and stroke.
  roundRectPath(cr, x, y, width, h, 22);
  fillVertical(cr, lighter(colour, 0.3), colour, y, y + h);
  setColour(cr, kOutline);
  cairo_set_line_width(cr, 4.5);
  cairo_stroke(cr);
  // Stitching.
  roundRectPath(cr, x + 10, y + 10, width - 20, h - 20, 14);
  const double dash[] = {10, 8};
  cairo_set_dash(cr, dash, 2, 0);
  setColour(cr, kWhite, 0.7);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  // The dash pattern is part of the context's state. Left set, it would break up the outlines
  // drawn after the ribbon; the other stitched seams here reset it for the same reason.
  cairo_set_dash(cr, nullptr, 0, 0);
  fittedText(f, text, f.w / 2.0, cy, width - 60, h - 16, 60, kWhite, kOutline, 0.13);
}

// ------------------------------------------------------------------ kinds

void kindPanel(const Frame& f) {
  // The paint order is what makes the panel work: ears and tabs go first so that the card covers
  // their lower ends, then band, paws and glow go onto the card, then the entry's own decorations,
  // and the ribbon last.
  cairo_t* cr = f.cr;
  const Rgb face = f.colour("colour", palette::kCream);
  // The default box leaves 10 units at the top and sides but 16 at the bottom, where the card's
  // shadow falls.
  double bx = 10, by = 10, bw = f.w - 20, bh = f.h - 26;
  if (f.has("box")) {
    // An explicit box is centre x, centre y, width and height in design units; the rest of the
    // function works with its top-left corner.
    auto b = f.nums("box", 4);
    bx = f.X(b[0] - b[2] / 2);
    by = f.Y(b[1] + b[3] / 2);
    bw = b[2];
    bh = b[3];
  }
  const double r = f.num("radius", 52);
  if (f.str("ears") == "1") {
    // Cat ears on the top edge: the panel is a cat holding the dialog.
    const double earH = 66;
    by += earH;
    // The body's top moves down by the ear height and its height shrinks by as much, so the bottom
    // edge stays put and a panel with ears needs no larger frame.
    bh -= earH;
    for (int side = -1; side <= 1; side += 2) {
      // Each ear is centred 112 in from its side of the body. The offsets below are multiplied by
      // side, so one set of curves draws both ears as mirror images.
      const double ex = bx + bw / 2 + side * (bw / 2 - 112);
      cairo_new_path(cr);
      // The foot of the ear reaches 30 below the body's top edge, so the card painted later hides
      // the base line of its outline.
      cairo_move_to(cr, ex - side * 72, by + 30);
      cairo_curve_to(cr, ex - side * 60, by - earH * 0.6, ex + side * 8, by - earH - 6, ex + side * 20, by - earH + 4);
      cairo_curve_to(cr, ex + side * 38, by - earH * 0.5, ex + side * 56, by - 8, ex + side * 64, by + 30);
      cairo_close_path(cr);
      setColour(cr, face);
      cairo_fill_preserve(cr);
      setColour(cr, kOutline);
      cairo_set_line_width(cr, 5);
      cairo_stroke(cr);
      cairo_new_path(cr);
      cairo_move_to(cr, ex - side * 42, by + 20);
      cairo_curve_to(cr, ex - side * 34, by - earH * 0.35, ex + side * 8, by - earH + 14, ex + side * 16, by - earH + 22);
      cairo_curve_to(cr, ex + side * 28, by - earH * 0.35, ex + side * 38, by - 4, ex + side * 40, by + 20);
      cairo_close_path(cr);
      setColour(cr, {0.98, 0.74, 0.80});
      cairo_fill(cr);
    }
  }
  // Printed tabs sit behind the body's top edge.
  for (int i = 1; i <= 3; ++i) {
    const std::string k = "tab" + std::to_string(i);
    if (!f.has(k)) continue;
    // Centre x, centre y, width and height, like the wells.
    auto t = f.nums(k, 4);
    const Rgb tc = f.colour(k + "colour", {0.976, 0.655, 0.722});
    const double tx = f.X(t[0] - t[2] / 2), ty = f.Y(t[1] + t[3] / 2);
    // The shape is 30 taller than the tab, which puts its rounded lower corners and bottom outline
    // below the tab's own area, where the card can cover them. The label is centred on the nominal
    // height, without the extra 30.
    roundRectPath(cr, tx, ty, t[2], t[3] + 30, 30);
    fillVertical(cr, lighter(tc, 0.3), tc, ty, ty + t[3]);
    setColour(cr, kOutline);
    cairo_set_line_width(cr, 4.5);
    cairo_stroke(cr);
    fittedText(f, f.text(k + "text"), tx + t[2] / 2, ty + t[3] / 2 - 2, t[2] - 50, t[3] - 24, 56, kWhite, kOutline,
               0.13);
  }
  card(cr, bx, by, bw, bh, r, face, 5, 9);
  // A band of deeper colour along the top for the title.
  if (f.has("band")) {
    const Rgb band = f.colour("band", {0.976, 0.655, 0.722});
    cairo_save(cr);
    // Inset by the width of the card's outline, with the radius reduced by the same 5, so the
    // corners stay concentric and the band can't paint over the outline.
    roundRectPath(cr, bx + 5, by + 5, bw - 10, bh - 10, r - 5);
    cairo_clip(cr);
    cairo_rectangle(cr, bx, by, bw, f.num("bandheight", 120));
    fillVertical(cr, lighter(band, 0.25), band, by, by + 120);
    // fillVertical keeps the path, so the rectangle must be dropped here; otherwise it would be
    // filled again, in flat colour, together with the scallops.
    cairo_new_path(cr);
    // Scalloped lower edge.
    const double yb = by + f.num("bandheight", 120);
    for (double x = bx; x < bx + bw + 40; x += 40) {
      // Starts each half circle on its own. Without it cairo_arc would draw a line from the end of
      // the previous scallop to the start of this one. Angles 0 to pi are the lower half because y
      // points down, and the clip trims what runs past the right side.
      cairo_new_sub_path(cr);
      cairo_arc(cr, x + 20, yb, 20, 0, kPi);
    }
    setColour(cr, band);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  if (f.str("paws") == "1") {
    cairo_save(cr);
    roundRectPath(cr, bx + 6, by + 6, bw - 12, bh - 12, r - 6);
    cairo_clip(cr);
    // One paw for each 26000 square units, rounded down: a body of 800 by 600 gets 18. The clip
    // above cuts off paws that would hang over the outline.
    scatterPaws(f, bx, by, bw, bh, darker(face, 0.35), static_cast<int>(bw * bh / 26000));
    cairo_restore(cr);
  }
  if (f.has("glow")) {
    auto g = f.nums("glow", 3);
    const double gx = f.X(g[0]), gy = f.Y(g[1]), gr = g[2];
    // The gradient fades to zero alpha at radius gr, so neither the rays nor the disc need a hard
    // outer edge.
    cairo_pattern_t* p = cairo_pattern_create_radial(gx, gy, 0, gx, gy, gr);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.97, 0.82, 0.95);
    cairo_pattern_add_color_stop_rgba(p, 0.6, 1, 0.90, 0.62, 0.55);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.86, 0.60, 0);
    for (int i = 0; i < 14; ++i) {
      // The circle has 14 slots and each ray fills the first half of its slot, which leaves gaps
      // as wide as the rays.
      const double a0 = i * 2 * kPi / 14;
      cairo_move_to(cr, gx, gy);
      cairo_arc(cr, gx, gy, gr, a0, a0 + kPi / 14);
      cairo_close_path(cr);
    }
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_arc(cr, gx, gy, gr * 0.55, 0, 2 * kPi);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // Releases this function's own reference. The context took one of its own when the pattern was
    // set as source.
    cairo_pattern_destroy(p);
    // A cream medallion for the picture to sit on.
    const double mr = gr * 0.46;
    // The medallion's radius is 0.46 of the glow and the bright disc's is 0.55, so a ring of light
    // stays visible round it.
    softShadow(cr, [&] { cairo_arc(cr, gx, gy, mr, 0, 2 * kPi); }, 0, 6, 5);
    cairo_arc(cr, gx, gy, mr, 0, 2 * kPi);
    fillVertical(cr, palette::kWhite, palette::kCreamDeep, gy - mr, gy + mr);
    setColour(cr, kOutline);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
  }
  decorations(f);
  if (f.has("ribbon")) {
    // The default position, half the height less 60, comes out at surface y = 60. The ribbon's
    // body is 96 high, so it spans 12 to 108 from the top of the frame.
    ribbon(f, f.text("ribbon"), f.Y(f.num("ribbonat", f.h / 2.0 - 60)), f.num("ribbonwidth", f.w * 0.56),
           f.colour("ribboncolour", {0.976, 0.655, 0.722}));
  }
}

// Draws the body, then shares the face between an icon at the left and the label. The layout is
// measured from the face rectangle that pressable reports, not from the frame, so it follows the
// depth and margins of the body.
void kindButton(const Frame& f) {
  cairo_t* cr = f.cr;
  const bool grey = f.str("grey") == "1";
  Rgb face = f.colour("colour", {0.976, 0.655, 0.722});
  // Grey is applied after the colour is read, so the disabled look wins even when the entry sets a
  // colour.
  if (grey) face = palette::kGrey;
  // Depth and radius follow the button's height: at 120 high the depth is 10.2 and the radius
  // 40.8. The depth never defaults below 8, nor the radius above 46.
  const double depth = f.num("depth", std::max(8.0, f.h * 0.085));
  const double r = f.num("radius", std::min(f.h * 0.34, 46.0));
  double fx, fy, fw, fh;
  pressable(cr, 5, 4, f.w - 10, f.h - 14, r, face, depth, &fx, &fy, &fw, &fh);
  const std::string txt = f.text("text");
  const double textSize = f.num("textsize", 64);
  double textX0 = fx + 24, textX1 = fx + fw - 24;
  const double cy = fy + fh / 2 + 1;
  // The icon gives way to a label that would otherwise shrink below the
  // floor of its kind's type scale: smaller first, then not at all.
  std::string icon = f.str("icon");
  double iconScale = 1.0;
  // With textleft set the label's start doesn't depend on the icon, so shrinking the icon would
  // gain nothing and the search is skipped.
  if (!icon.empty() && !txt.empty() && !f.has("textleft")) {
    for (double s : {1.0, 0.7, 0.0}) {
      iconScale = s;
      double x0 = fx + 24;
      if (s > 0) {
        // The label's left edge as it will be with an icon of this scale; it has to repeat the
        // sums used below when the icon is really drawn. With a face 100 high, the label starts
        // 110.2 from the face's edge at full scale, 87.9 at 0.7 and 24 without an icon.
        const double is = std::min(fh * 0.70, 84.0) * s;
        x0 = fx + 20 + is / 2 + 6 + is * 0.56 + 10;
      }
      // Asks the planner with the same height, size, outline share and shadow setting as the final
      // fittedText call, so the answer holds when the label is drawn. A label broken onto two
      // lines counts as fitting too.
      if (planText(f.font(), txt, textX1 - x0, fh - 26, textSize, 0.12, false).size >= textSize * kShrinkFloor) break;
    }
    // Scale 0 is the last resort and is used even if the label still falls below the floor;
    // fittedText then draws it smaller or rejects it.
    if (iconScale == 0.0) icon.clear();
  }
  if (!icon.empty()) {
    const double is = std::min(fh * 0.70, 84.0) * iconScale;
    const double icx = fx + 20 + is / 2 + 6;
    // Icon on a darker round seat.
    cairo_arc(cr, icx, cy, is * 0.56, 0, 2 * kPi);
    setColour(cr, darker(face, 0.22), 0.55);
    cairo_fill(cr);
    f.icon(icon, icx, cy, is, f.colour("accent", darker(face, 0.15)));
    // The label starts 10 to the right of the seat, whose radius is 0.56 of the icon's size.
    textX0 = icx + is * 0.56 + 10;
  }
  // A design x measured from the frame's centre; it replaces whatever start the icon gave.
  if (f.has("textleft")) textX0 = f.X(f.num("textleft", 0));
  if (!txt.empty()) {
    const Rgb tc = grey ? Rgb{0.93, 0.92, 0.91} : kWhite;
    fittedText(f, txt, (textX0 + textX1) / 2, cy, textX1 - textX0, fh - 26, textSize, tc,
               grey ? Rgb{0.45, 0.40, 0.38} : kOutline, 0.12);
  }
}

void kindRoundButton(const Frame& f) {
  const Rgb face = f.colour("colour", {0.627, 0.835, 0.945});
  const double depth = f.num("depth", 8);
  // The smaller side decides, so the button stays a circle in a frame that isn't square, with 10
  // units around it for outline and shadow.
  const double radius = std::min(f.w, f.h) / 2.0 - 10;
  pressableCircle(f.cr, f.w / 2.0, f.h / 2.0 - 2, radius, face, depth);
  // The icon is centred half the depth above the body's centre, which seats it on the raised face
  // rather than on the body as a whole.
  f.icon(f.str("icon"), f.w / 2.0, f.h / 2.0 - 2 - depth / 2, radius * 1.3, f.colour("accent", darker(face, 0.1)));
}

// Pill-shaped arrow buttons (page turning).
void kindArrowButton(const Frame& f) {
  const Rgb face = f.colour("colour", {1.0, 0.875, 0.530});
  double fx, fy, fw, fh;
  // Half the width as corner radius turns the short ends of a tall frame into semicircles.
  pressable(f.cr, 5, 4, f.w - 10, f.h - 14, (f.w - 10) / 2.0, face, 10, &fx, &fy, &fw, &fh);
  f.icon(f.str("icon"), fx + fw / 2, fy + fh / 2, std::min(fw, fh) * 0.8, face);
}

// Play-bar buttons: a chunky icon over a short label.
void kindGameButton(const Frame& f) {
  cairo_t* cr = f.cr;
  const bool grey = f.str("grey") == "1";
  Rgb face = f.colour("colour", {0.976, 0.655, 0.722});
  if (grey) face = palette::kGrey;
  double fx, fy, fw, fh;
  pressable(cr, 8, 6, f.w - 16, f.h - 18, 44, face, 14, &fx, &fy, &fw, &fh);
  // The face is divided by height. On a face 200 high the icon's seat spans 26 to 134 and the
  // label's box 135 to 189, so the two just miss each other; a change to one fraction needs a look
  // at the other.
  const double iconCy = fy + fh * 0.40;
  cairo_arc(cr, fx + fw / 2, iconCy, fh * 0.27, 0, 2 * kPi);
  setColour(cr, darker(face, 0.2), grey ? 0.35 : 0.5);
  cairo_fill(cr);
  f.icon(f.str("icon"), fx + fw / 2, iconCy, fh * 0.50, f.colour("accent", darker(face, 0.1)));
  if (f.str("badge") == "1") {
    // The "on" look: a glowing ring.
    cairo_arc(cr, fx + fw / 2, iconCy, fh * 0.31, 0, 2 * kPi);
    setColour(cr, palette::kGold);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
  }
  const Rgb tc = grey ? Rgb{0.94, 0.93, 0.92} : kWhite;
  fittedText(f, f.text("text"), fx + fw / 2, fy + fh * 0.81, fw - 26, fh * 0.27, 40, tc,
             grey ? Rgb{0.50, 0.45, 0.42} : kOutline, 0.13);
}

// Digit and caption glyphs: "_b" is the thick outline with its tinted drop
// shadow, "_a" the coloured face drawn over it at the same point.
void glyph(const Frame& f, const std::string& ch, const std::string& reference, double size, bool shadowLayer,
           Rgb face, double outlineFraction) {
  // Both layers are placed by the same centre, size and reference. The two frames therefore line
  // up when they are shown at one point, which is lost if either branch alone changes its
  // placement.
  cairo_t* cr = f.cr;
  TextStyle st;
  st.size = size;
  st.reference = reference;
  // Raised by 4% of the size, which leaves a little more room below for the drop shadow.
  const double cx = f.w / 2.0, cy = f.h / 2.0 - size * 0.04;
  const double ow = size * outlineFraction;
  if (shadowLayer) {
    // Drop shadow, then the outline.
    cairo_save(cr);
    cairo_translate(cr, 0, std::max(3.0, size * 0.07));
    st.fill = palette::kShadow;
    st.outline = palette::kShadow;
    st.outlineWidth = ow;
    // Face and outline of the shadow overlap. Drawing them opaque into a group and painting that
    // once at 0.45 gives an even tint; drawn directly with alpha, the overlap would come out
    // darker.
    cairo_push_group(cr);
    drawText(cr, f.font(), ch, cx, cy, st);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.45);
    cairo_restore(cr);
    st.fill = kOutline;
    st.outline = kOutline;
    st.outlineWidth = ow;
    drawText(cr, f.font(), ch, cx, cy, st);
    return;
  }
  // Face: a vertical gradient from a light top to the colour, with a
  // white rim inside the outline.
  f.font().apply(cr, size);
  const TextBox b = f.font().measure(ch, size);
  const TextBox r = f.font().measure(reference.empty() ? ch : reference, size);
  // Across, the glyph is centred by its own ink; down, by the ink of the reference, so different
  // glyphs share a baseline. With a reference bearing of -70, height 70 and cy = 100, the baseline
  // y is 135 and the reference's ink runs from 65 to 135.
  const double x = cx - b.xBearing - b.width / 2;
  const double y = cy - r.yBearing - r.height / 2;
  cairo_save(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, ch.c_str());
  setColour(cr, kWhite);
  cairo_set_line_width(cr, ow * 0.55);
  // The stroke straddles the glyph's edge. Its inner half is covered by the gradient fill that
  // follows, so the visible white rim is half the line width; the path is preserved for that fill.
  cairo_stroke_preserve(cr);
  // The gradient spans the reference's height and not the glyph's, so a short and a tall character
  // have the same shade at the same level.
  const double top = y + r.yBearing, bottom = top + r.height;
  cairo_pattern_t* p = cairo_pattern_create_linear(0, top, 0, bottom);
  const Rgb l = lighter(face, 0.55);
  cairo_pattern_add_color_stop_rgb(p, 0, l.r, l.g, l.b);
  cairo_pattern_add_color_stop_rgb(p, 0.45, face.r, face.g, face.b);
  const Rgb d = darker(face, 0.12);
  cairo_pattern_add_color_stop_rgb(p, 1, d.r, d.g, d.b);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
}

void kindDigit(const Frame& f) {
  std::string ch = f.str("char");
  // Without an explicit character the frame's index is the digit, so a run of indexed frames gives
  // a set of numbers.
  if (ch.empty()) ch = std::to_string(f.index());
  const bool shadow = f.str("layer") == "shadow";
  const double outline = f.num("outline", 0.13);
  // Size from the ink height of "0", so every digit shares one baseline.
  const double target = f.h * f.num("fill", 0.60);
  // Ink height is taken to grow in proportion to the size: if "0" is 72 high at size 100 and the
  // target is 60, the size is 83.3. The lower bound of 1 avoids a division by zero for a font that
  // reports no height.
  double size = target / std::max(1.0, f.font().measure("0", 100).height) * 100;
  const double maxW = f.w - 2 * size * outline - 4;
  // The width test uses "8" whatever character is drawn. A test on the real character would let a
  // narrow "1" come out larger than its neighbours.
  const double w8 = f.font().measure("8", size).width;
  if (w8 > maxW) size *= maxW / w8;
  glyph(f, ch, "0", size, shadow, f.colour("colour", palette::kWhite), outline);
}

void kindLetter(const Frame& f) {
  const auto letters = splitCodepoints(f.text("text"));
  if (letters.empty()) throw EntryError("letter frames need a text");
  // Indexes count from 1; 0 or less is treated as the first letter.
  const int i = std::max(1, f.index());
  // Frames past the end of the word repeat its last letter, so a language with a shorter word
  // still fills the same number of frames.
  const std::string ch = i <= static_cast<int>(letters.size()) ? letters[i - 1] : letters.back();
  const bool shadow = f.str("layer") == "shadow";
  const double outline = 0.11;
  // The size is fixed per language from the reference glyph so the letters
  // of one caption match; wide glyphs are narrowed to fit the frame.
  const std::string ref = f.str("reference", "H");
  const double target = f.h * f.num("fill", 0.66);
  double size = target / std::max(1.0, f.font().measure(ref, 100).height) * 100;
  // One size for the whole caption: the widest letter decides, so the
  // letters of a word match.
  double widest = 0;
  for (auto& l : letters) widest = std::max(widest, f.font().measure(l, size).width);
  // The limit is the frame's width less 10, or the advance if that is smaller, and then the
  // outline on both sides comes off. With a width of 120, an advance of 90, size 100 and outline
  // 0.11, 68 units remain for the widest letter.
  const double maxW = std::min(f.w - 10.0, f.num("advance", f.w)) - 2 * size * outline;
  if (widest > maxW) size *= maxW / widest;
  // Colours cycle through the palette so the caption reads as a garland.
  static const char* cycle[] = {"#f98fa8", "#ffc94d", "#7fd3a8", "#7cc0ef", "#b9a0ef", "#ffa36b"};
  Rgb face;
  // An explicit colour makes the letters uniform. Otherwise the position picks from six, so letter
  // 7 has the colour of letter 1.
  if (f.has("colour")) face = f.colour("colour", kWhite);
  else parseColour(cycle[(i - 1) % 6], &face);
  glyph(f, ch, ref, size, shadow, face, outline);
}

// A word with outline and shadow in one frame (labels on pictures).
void kindLabel(const Frame& f) {
  const Rgb fill = f.colour("colour", kWhite);
  const bool dark = f.str("style") == "dark";
  // The dark style uses brown text with a thin white outline and no shadow, and overrides the
  // colour parameter. Other styles get a dark outline of 0.14 and the shadow.
  fittedText(f, f.text("text"), f.w / 2.0, f.h / 2.0 - 3, f.w - 12, f.h - 16, f.num("size", 72),
             dark ? kText : fill, dark ? kWhite : kOutline, dark ? 0.08 : 0.14, !dark);
}

void kindStars(const Frame& f) {
  const int n = static_cast<int>(f.num("count", 1));
  // Without slots, just the earned stars are drawn. With count 1 and slots 3, one gold star is
  // followed by two empty ones.
  const int slots = static_cast<int>(f.num("slots", n));
  const double gap = f.w / static_cast<double>(slots);
  // A star may be 2% wider than its slot, so neighbours touch slightly; in a low frame the height
  // less 8 decides instead.
  const double s = std::min(gap * 1.02, f.h - 8.0);
  for (int i = 0; i < slots; ++i) {
    const double cx = gap * (i + 0.5);
    // The middle star of three stands a little higher.
    const double lift = (slots == 3 && i == 1) ? -f.h * 0.06 : 0;
    if (i < n) {
      f.icon("star", cx, f.h / 2.0 + lift, s, palette::kGold);
    } else {
      cairo_t* cr = f.cr;
      starPath(cr, cx, f.h / 2.0 + lift + s * 0.03, s * 0.47, s * 0.23);
      setColour(cr, kOutline);
      // The line is twice the wanted width because the fill that follows covers its inner half. At
      // s = 100 the stroke is 12 wide and 6 of it stays visible.
      cairo_set_line_width(cr, std::max(3.5, s * 0.06) * 2);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke_preserve(cr);
      setColour(cr, {0.85, 0.80, 0.76});
      cairo_fill(cr);
    }
  }
}

void kindIcon(const Frame& f) {
  cairo_t* cr = f.cr;
  const std::string backing = f.str("backing");
  const double s = std::min(f.w, f.h) * f.num("scale", 0.86);
  const Rgb col = f.colour("colour", palette::kGold);
  // With the circle backing the colour paints the disc and is also the icon's accent. Without it,
  // a faint round shadow alone lifts the icon off the background.
  if (backing == "circle") {
    softShadow(cr, [&] { cairo_arc(cr, f.w / 2.0, f.h / 2.0, s / 2, 0, 2 * kPi); }, 0, 3, 3);
    cairo_arc(cr, f.w / 2.0, f.h / 2.0, s / 2, 0, 2 * kPi);
    setColour(cr, col);
    cairo_fill_preserve(cr);
    setColour(cr, kOutline);
    cairo_set_line_width(cr, 4.5);
    cairo_stroke(cr);
    f.icon(f.str("icon"), f.w / 2.0, f.h / 2.0, s * 0.9, col);
    return;
  }
  softShadow(cr, [&] { cairo_arc(cr, f.w / 2.0, f.h / 2.0, s * 0.36, 0, 2 * kPi); }, 0, 4, 4, 0.18);
  f.icon(f.str("icon"), f.w / 2.0, f.h / 2.0, s, col);
}

// Gauge zones are stretched as nine-slice images, so the art is a band
// that stays the same along its length: outline top and bottom only.
void kindGaugeBar(const Frame& f) {
  cairo_t* cr = f.cr;
  const Rgb c = f.colour("colour", {0.48, 0.72, 0.92});
  if (f.str("part") == "used") {
    // The used part is a translucent dark strip with rounded ends and no outline, unlike the
    // coloured band below.
    roundRectPath(cr, 0, 0, f.w, f.h, f.h / 2.0 - 1);
    setColour(cr, {0.30, 0.20, 0.24}, 0.72);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 3, f.w, 3);
    setColour(cr, kWhite, 0.25);
    cairo_fill(cr);
    return;
  }
  cairo_rectangle(cr, 0, 0, f.w, f.h);
  fillVertical(cr, lighter(c, 0.35), darker(c, 0.08), 0, f.h);
  // Drops the rectangle that fillVertical kept; otherwise the white gloss would be filled over the
  // whole band.
  cairo_new_path(cr);
  cairo_rectangle(cr, 0, 5, f.w, 6);
  setColour(cr, kWhite, 0.45);
  cairo_fill(cr);
  // The outline is two filled strips instead of a stroked rectangle, because a stroke would also
  // draw the two short ends and put a dark line wherever the band meets its neighbour.
  cairo_rectangle(cr, 0, 0, f.w, 4);
  cairo_rectangle(cr, 0, f.h - 4, f.w, 4);
  setColour(cr, kOutline);
  cairo_fill(cr);
}

void kindGaugeCap(const Frame& f) {
  cairo_t* cr = f.cr;
  const Rgb c = f.colour("colour", {0.48, 0.72, 0.92});
  const bool left = f.str("side") == "left";
  const double r = f.h / 2.0;
  cairo_new_path(cr);
  if (left) {
    cairo_move_to(cr, f.w, 2);
    // Going from -pi/2 to pi/2 in the negative direction passes through the left side, and the
    // plain arc in the other branch passes through the right. The centre lies on the frame's inner
    // edge, so the flat side meets the bar.
    cairo_arc_negative(cr, f.w, r, r - 2, -kPi / 2, kPi / 2);
  } else {
    cairo_move_to(cr, 0, 2);
    cairo_arc(cr, 0, r, r - 2, -kPi / 2, kPi / 2);
  }
  cairo_close_path(cr);
  fillVertical(cr, lighter(c, 0.35), darker(c, 0.08), 0, f.h);
  // The closed path served the fill. The arc is laid down again without closing, so the stroke
  // leaves the flat side open where the bar continues.
  cairo_new_path(cr);
  if (left) cairo_arc_negative(cr, f.w, r, r - 2, -kPi / 2, kPi / 2);
  else cairo_arc(cr, 0, r, r - 2, -kPi / 2, kPi / 2);
  setColour(cr, kOutline);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
}

void kindSlider(const Frame& f) {
  cairo_t* cr = f.cr;
  const std::string part = f.str("part");
  const double gh = 34, gy = (f.h - gh) / 2;  // the groove
  // Track and fill have the same geometry and differ in colour and gloss, so one can lie over the
  // other without a step.
  if (part == "track" || part == "fill") {
    const Rgb c = part == "fill" ? f.colour("colour", {0.976, 0.655, 0.722}) : Rgb{0.93, 0.88, 0.82};
    cairo_rectangle(cr, 0, gy, f.w, gh);
    fillVertical(cr, part == "fill" ? lighter(c, 0.3) : darker(c, 0.12), c, gy, gy + gh);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, gy, f.w, 4);
    cairo_rectangle(cr, 0, gy + gh - 4, f.w, 4);
    setColour(cr, kOutline);
    cairo_fill(cr);
    if (part == "fill") {
      cairo_rectangle(cr, 0, gy + 7, f.w, 5);
      setColour(cr, kWhite, 0.5);
      cairo_fill(cr);
    }
  } else if (part == "left" || part == "right") {
    const bool left = part == "left";
    // The left end has the fill's colour and the right end the track's, so a slider filled from
    // the left joins its matching end piece on each side.
    const Rgb c = left ? f.colour("colour", {0.976, 0.655, 0.722}) : Rgb{0.93, 0.88, 0.82};
    const double r = gh / 2;
    const double ex = left ? f.w : 0;
    cairo_new_path(cr);
    if (left) cairo_arc_negative(cr, ex, gy + r, r - 2, -kPi / 2, kPi / 2);
    else cairo_arc(cr, ex, gy + r, r - 2, -kPi / 2, kPi / 2);
    cairo_close_path(cr);
    fillVertical(cr, left ? lighter(c, 0.3) : darker(c, 0.12), c, gy, gy + gh);
    // As with the gauge caps, the arc is repeated unclosed so that no outline is drawn where the
    // end piece meets the groove.
    cairo_new_path(cr);
    if (left) cairo_arc_negative(cr, ex, gy + r, r - 2, -kPi / 2, kPi / 2);
    else cairo_arc(cr, ex, gy + r, r - 2, -kPi / 2, kPi / 2);
    setColour(cr, kOutline);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
  } else if (part == "knob") {
    // A round paw button.
    const double cx = f.w / 2.0, cy = f.h / 2.0 - 3, rr = std::min(f.w, f.h) / 2.0 - 9;
    softShadow(cr, [&] { cairo_arc(cr, cx, cy, rr, 0, 2 * kPi); }, 0, 5, 4);
    cairo_arc(cr, cx, cy, rr, 0, 2 * kPi);
    fillVertical(cr, kWhite, {0.99, 0.90, 0.80}, cy - rr, cy + rr);
    setColour(cr, kOutline);
    cairo_set_line_width(cr, 4.5);
    cairo_stroke(cr);
    pawPath(cr, cx, cy + 2, rr * 1.15);
    setColour(cr, f.colour("colour", {0.976, 0.655, 0.722}));
    cairo_fill(cr);
  } else {
    // A missing part parameter arrives here as an empty name and fails as well; there is no
    // default piece.
    throw EntryError("unknown slider part '" + part + "'");
  }
}

// Header plates: a cream plate with an icon medallion at its left end.
void kindTopPanel(const Frame& f) {
  cairo_t* cr = f.cr;
  const double iconSize = f.h - 10;
  // The plate starts at 45% of the medallion's size, so the medallion overlaps its left end. In a
  // frame 80 high the plate begins at 31.5, the medallion spans 6 to 68 and the inner well starts
  // at 77, just clear of it.
  const double bx = iconSize * 0.45, by = 10, bw = f.w - bx - 8, bh = f.h - 26;
  card(cr, bx, by, bw, bh, bh / 2, palette::kCream, 4.5, 6);
  roundRectPath(cr, bx + iconSize * 0.65, by + 12, bw - iconSize * 0.65 - 14, bh - 24, (bh - 24) / 2);
  setColour(cr, palette::kCreamDeep);
  cairo_fill(cr);
  const double icx = iconSize / 2 + 2, icy = f.h / 2.0 - 6;
  cairo_arc(cr, icx, icy, iconSize / 2 - 4, 0, 2 * kPi);
  setColour(cr, f.colour("colour", palette::kGold));
  cairo_fill_preserve(cr);
  setColour(cr, kOutline);
  cairo_set_line_width(cr, 4.5);
  cairo_stroke(cr);
  f.icon(f.str("icon"), icx, icy, iconSize * 0.72, f.colour("colour", palette::kGold));
}

// The strip the three kittens walk on: a grassy shelf.
void kindCatPanel(const Frame& f) {
  cairo_t* cr = f.cr;
  const double top = 38;
  card(cr, 6, top, f.w - 12, f.h - top - 14, 30, {0.80, 0.92, 0.66}, 4.5, 6);
  // Grass tufts along the top edge.
  cairo_save(cr);
  for (double x = 30; x < f.w - 30; x += 46) {
    // Varies the tufts between 14 and 23 high without a random generator: x = 30 gives 17 and x =
    // 76 gives 19.8, the same in each run.
    const double hgt = 14 + std::fmod(x * 7.3, 9.0);
    cairo_move_to(cr, x - 10, top + 6);
    cairo_line_to(cr, x - 2, top + 6 - hgt);
    cairo_line_to(cr, x + 4, top + 6);
    cairo_line_to(cr, x + 10, top + 6 - hgt * 0.7);
    cairo_line_to(cr, x + 14, top + 6);
  }
  setColour(cr, {0.55, 0.78, 0.45});
  // The tufts are open paths. The fill closes them along the ground by itself, while the stroke
  // leaves that base line out, so the grass grows from the shelf without a seam.
  cairo_fill_preserve(cr);
  setColour(cr, kOutline, 0.7);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  cairo_restore(cr);
  // Little flowers.
  for (int i = 0; i < 9; ++i) {
    // Nine flowers spread evenly from 60 to the width less 60, each second one 22 lower, with
    // colours repeating in threes.
    const double x = 60 + i * (f.w - 120) / 8.0, y = top + 34 + (i % 2) * 22;
    for (int p = 0; p < 5; ++p) {
      const double a = p * 2 * kPi / 5;
      cairo_arc(cr, x + std::cos(a) * 6, y + std::sin(a) * 6, 4.5, 0, 2 * kPi);
      setColour(cr, i % 3 == 0 ? Rgb{1, 1, 1} : i % 3 == 1 ? Rgb{0.98, 0.72, 0.80} : Rgb{1.0, 0.88, 0.5});
      cairo_fill(cr);
    }
    cairo_arc(cr, x, y, 3.5, 0, 2 * kPi);
    setColour(cr, {1.0, 0.78, 0.3});
    cairo_fill(cr);
  }
}

// The letterbox bands: a soft paw-print pattern on warm cocoa.
void kindBand(const Frame& f) {
  cairo_t* cr = f.cr;
  cairo_rectangle(cr, 0, 0, f.w, f.h);
  setColour(cr, {0.42, 0.30, 0.27});
  cairo_fill(cr);
  // One row and one column more than the area needs, so the pattern also covers the edges. Odd
  // rows are moved by half a step and tilted the other way, which hides the grid.
  for (int row = 0; row * 70 < f.h + 70; ++row) {
    for (int col = 0; col * 90 < f.w + 90; ++col) {
      const double x = col * 90 + (row % 2) * 45, y = row * 70 + 20;
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_rotate(cr, (row % 2 ? 0.3 : -0.3));
      pawPath(cr, 0, 0, 34);
      setColour(cr, {0.52, 0.39, 0.35});
      cairo_fill(cr);
      cairo_restore(cr);
    }
  }
  // A stitched trim on both long edges: whichever edge meets the picture
  // (top band or bottom band) ends in a finished seam.
  for (int edge = 0; edge < 2; ++edge) {
    const double y0 = edge == 0 ? 0 : f.h - 18;
    cairo_rectangle(cr, 0, y0, f.w, 18);
    setColour(cr, {0.33, 0.23, 0.21});
    cairo_fill(cr);
    const double dash[] = {14, 10};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_move_to(cr, 0, y0 + 9);
    cairo_line_to(cr, f.w, y0 + 9);
    setColour(cr, {0.80, 0.64, 0.55});
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
  }
}

// The bottom bar of the play screen.
void kindPlayBar(const Frame& f) {
  cairo_t* cr = f.cr;
  const double top = 14;
  // The shape runs 40 past both sides and well below the frame, so its side and bottom outlines
  // fall outside and just the top edge with the inner part of its corners is seen.
  roundRectPath(cr, -40, top, f.w + 80, f.h + 40, 60);
  fillVertical(cr, {1.0, 0.96, 0.89}, {0.97, 0.88, 0.76}, top, f.h);
  setColour(cr, kOutline);
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  cairo_save(cr);
  // Shifted down by 4 so that the paws stay off the outline of the top edge.
  roundRectPath(cr, -40, top + 4, f.w + 80, f.h + 40, 60);
  cairo_clip(cr);
  scatterPaws(f, 0, top, f.w, f.h - top, {0.75, 0.6, 0.45}, 14);
  cairo_restore(cr);
  // Stitched seam.
  roundRectPath(cr, -30, top + 14, f.w + 60, f.h + 40, 50);
  const double dash[] = {12, 9};
  cairo_set_dash(cr, dash, 2, 0);
  setColour(cr, {0.85, 0.70, 0.55});
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
}

// The title band of the play screen with the level and stage labels; the
// numbers themselves are digit frames placed over it.
void kindPlayHeader(const Frame& f) {
  cairo_t* cr = f.cr;
  const double bottom = f.h - 16;
  // The mirror case of the play bar: the shape starts 60 above the frame and 40 outside each side,
  // so the outline shows along the bottom edge alone.
  roundRectPath(cr, -40, -60, f.w + 80, bottom + 60, 56);
  fillVertical(cr, {0.99, 0.80, 0.84}, {0.976, 0.655, 0.722}, 0, bottom);
  setColour(cr, kOutline);
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  // Number wells.
  auto well = [&](double x, double wdt) {
    // numy is the centre of the wells; half of the 84 height is taken off for the top. The labels
    // below read the same parameter and default, so wells and labels move together.
    roundRectPath(cr, f.X(x - wdt / 2), f.Y(f.num("numy", 13)) - 42, wdt, 84, 42);
    setColour(cr, palette::kCream);
    cairo_fill_preserve(cr);
    setColour(cr, kOutline);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
  };
  well(f.num("levelx", -53), 150);
  well(f.num("stagex", 406), 150);
  const double ly = f.Y(f.num("numy", 13));
  // Right-aligned text whose edge lies 90 left of the well's centre. The well reaches 75 to that
  // side, so 15 units remain between them. The defaults for levelx and stagex are repeated here
  // and must match those passed to well.
  fittedText(f, f.text("level"), f.X(f.num("levelx", -53) - 90), ly, 230, 70, 54, kWhite, kOutline, 0.13, false, 1);
  fittedText(f, f.text("stage"), f.X(f.num("stagex", 406) - 90), ly, 250, 70, 54, kWhite, kOutline, 0.13, false, 1);
}

// A cardboard box seen a little from above: front face, inner back wall
// and open flaps. Used by the title (with the logo) and the tutorial.
void cardboardBox(const Frame& f, double x, double y, double w, double h, double rimH, bool flaps) {
  // The top rimH units of the box are the view into it and the rest is the front face. The parts
  // are painted from back to front: shadow, back flaps, opening, face, lip, tape.
  cairo_t* cr = f.cr;
  const Rgb kraft{0.90, 0.72, 0.50}, kraftDark{0.76, 0.56, 0.36}, inside{0.55, 0.38, 0.26};
  const double inset = w * 0.06;
  softShadow(cr, [&] { roundRectPath(cr, x, y + rimH, w, h - rimH, 26); }, 0, 10, 8, 0.35);
  if (flaps) {
    // Back flaps, tilted outwards.
    cairo_new_path(cr);
    cairo_move_to(cr, x + inset, y + rimH);
    // The flaps lean outwards past the box by 3% of its width and rise slightly above y, so
    // callers need a margin around the rectangle they pass.
    cairo_line_to(cr, x - w * 0.03, y + rimH * 0.05);
    cairo_line_to(cr, x + w * 0.34, y - rimH * 0.05);
    cairo_line_to(cr, x + w * 0.42, y + rimH);
    cairo_close_path(cr);
    cairo_move_to(cr, x + w - inset, y + rimH);
    cairo_line_to(cr, x + w * 1.03, y + rimH * 0.05);
    cairo_line_to(cr, x + w * 0.66, y - rimH * 0.05);
    cairo_line_to(cr, x + w * 0.58, y + rimH);
    cairo_close_path(cr);
    setColour(cr, kraftDark);
    cairo_fill_preserve(cr);
    setColour(cr, kOutline);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
  }
  // Opening (dark inside).
  cairo_new_path(cr);
  // The far edge is inset by 6% of the width on each side and the near edge isn't, which gives the
  // impression of looking in from above.
  cairo_move_to(cr, x + inset, y + rimH * 0.35);
  cairo_line_to(cr, x + w - inset, y + rimH * 0.35);
  cairo_line_to(cr, x + w, y + rimH);
  cairo_line_to(cr, x, y + rimH);
  cairo_close_path(cr);
  setColour(cr, inside);
  cairo_fill_preserve(cr);
  setColour(cr, kOutline);
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  // Front face.
  roundRectPath(cr, x, y + rimH, w, h - rimH, 22);
  fillVertical(cr, {0.96, 0.80, 0.58}, kraft, y + rimH, y + h);
  setColour(cr, kOutline);
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  // Front flap lip.
  roundRectPath(cr, x - 8, y + rimH - 8, w + 16, rimH * 0.45 + 8, 16);
  fillVertical(cr, {0.98, 0.84, 0.62}, {0.92, 0.74, 0.52}, y + rimH - 8, y + rimH * 1.45);
  setColour(cr, kOutline);
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  // Tape.
  cairo_rectangle(cr, x + w / 2 - w * 0.07, y + rimH - 8, w * 0.14, rimH * 0.45 + 8);
  setColour(cr, {0.98, 0.93, 0.80}, 0.85);
  cairo_fill(cr);
}

void kindTitleBox(const Frame& f) {
  cairo_t* cr = f.cr;
  const double rimH = f.num("rim", 150);
  cardboardBox(f, 50, 40, f.w - 100, f.h - 70, rimH, true);
  // Label sticker with the logo.
  const double lw = f.w * 0.80, lh = f.num("labelh", 300);
  // labely is the centre of the sticker in design units; half its height comes off because card
  // wants the top edge.
  const double lx = (f.w - lw) / 2, ly = f.Y(f.num("labely", 60)) - lh / 2;
  card(cr, lx, ly, lw, lh, 48, palette::kCream, 5, 6);
  // No clip here: the area is inset by 20 instead, which keeps the paws' centres away from the
  // sticker's edge.
  scatterPaws(f, lx + 20, ly + 20, lw - 40, lh - 40, {0.98, 0.66, 0.72}, 9);
  const std::string logo = f.text("logo"), sub = f.text("sub");
  // Logo and subtitle share the sticker by height. With lh = 300 the logo's box runs from 39 to
  // 213 and the subtitle's from 213 to 279, so they meet without overlapping.
  fittedText(f, logo, f.w / 2.0, ly + lh * 0.42, lw - 60, lh * 0.58, 170, {0.98, 0.62, 0.70}, kOutline, 0.09, true);
  if (!sub.empty()) {
    fittedText(f, sub, f.w / 2.0, ly + lh * 0.82, lw - 120, lh * 0.22, 52, kText, kWhite, 0.06);
  }
  // Fish-bone stamp and paws on the lower front.
  for (int i = 0; i < 2; ++i) {
    // Two paws, mirrored in position and tilt, with a fixed distance from the lower corners.
    cairo_save(cr);
    cairo_translate(cr, i == 0 ? 110 : f.w - 110, f.h - 110);
    cairo_rotate(cr, i == 0 ? -0.25 : 0.25);
    pawPath(cr, 0, 0, 70);
    setColour(cr, {0.70, 0.50, 0.32}, 0.55);
    cairo_fill(cr);
    cairo_restore(cr);
  }
}

void kindTutorialBox(const Frame& f) { cardboardBox(f, 26, 30, f.w - 52, f.h - 50, f.h * 0.22, true); }

// The hint dialog's two offers.
void kindHintButton(const Frame& f) {
  cairo_t* cr = f.cr;
  const bool grey = f.str("grey") == "1";
  Rgb face = f.colour("colour", {1.0, 0.875, 0.530});
  if (grey) face = palette::kGrey;
  double fx, fy, fw, fh;
  pressable(cr, 6, 4, f.w - 12, f.h - 16, 40, face, 14, &fx, &fy, &fw, &fh);
  const Rgb tc = grey ? Rgb{0.94, 0.93, 0.92} : kWhite;
  const Rgb oc = grey ? Rgb{0.50, 0.45, 0.42} : kOutline;
  // The price / picture well sits where the digits go (10 above the
  // centre); the title fills the band above it.
  const double wy = f.Y(10);
  // The well is 96 high, so its top is 48 above its centre. The title gets the band from the
  // face's top edge down to there, and a taller well would squeeze it.
  const double wellTop = wy - 48;
  fittedText(f, f.text("text"), fx + fw / 2, (fy + wellTop) / 2 + 2, fw - 40, wellTop - fy - 6, 46, tc, oc, 0.13);
  roundRectPath(cr, fx + 24, wy - 48, fw - 48, 96, 36);
  setColour(cr, grey ? Rgb{0.88, 0.86, 0.84} : palette::kCream);
  cairo_fill_preserve(cr);
  setColour(cr, oc);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  // Any offer other than "points" gets the video icon.
  if (f.str("offer") == "points") {
    // The digits are drawn over the well at (-80, 10); the unit goes right.
    f.icon("coin", f.X(120), wy, 64, palette::kGold);
  } else {
    f.icon("video", f.X(110), wy, 76, {0.98, 0.45, 0.50});
  }
}

// Three frames of a small walking cat, seen from the side.
void kindHintCat(const Frame& f) {
  cairo_t* cr = f.cr;
  // Index 0 counts as frame 1. The pose table below has a row for each of the frames 1 to 3.
  const int i = std::max(1, f.index());
  const double bob = (i == 2) ? -3 : 0;
  const Rgb coat{1.0, 0.80, 0.55};
  const double cx = f.w * 0.46, cy = f.h * 0.56 + bob;
  // Tail.
  cairo_move_to(cr, cx + 26, cy - 2);
  cairo_curve_to(cr, cx + 44, cy - 6, cx + 44, cy - 26 - i * 3, cx + 36, cy - 34);
  setColour(cr, kOutline);
  cairo_set_line_width(cr, 13);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The same path is stroked twice, wide in brown and then narrower in the coat colour. Widths 13
  // and 6 leave an outline of 3.5 on each side. The legs use the same method and also inherit the
  // round line ends set here.
  cairo_stroke_preserve(cr);
  setColour(cr, coat);
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  // Legs, in the three walk poses.
  const double sw[3][2] = {{-6, 6}, {0, 0}, {6, -6}};
  for (int leg = 0; leg < 4; ++leg) {
    const double lx = cx + (leg < 2 ? -18 : 16) + (leg % 2 ? 6 : 0);
    // Legs 0 and 2 swing one way and legs 1 and 3 the other; the middle pose has them straight,
    // and the third reverses the first.
    const double off = sw[i - 1][leg % 2];
    cairo_move_to(cr, lx, cy + 8);
    // Subtracting bob cancels the lift already contained in cy, so the feet stay on the ground
    // while the body rises by 3 in the middle frame.
    cairo_line_to(cr, lx + off, cy + 26 - bob);
  }
  setColour(cr, kOutline);
  cairo_set_line_width(cr, 12);
  cairo_stroke_preserve(cr);
  setColour(cr, coat);
  cairo_set_line_width(cr, 5.5);
  cairo_stroke(cr);
  // Body.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, 30, 17);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  // The transform is undone before the stroke. The path keeps its ellipse shape, but the pen is no
  // longer scaled, so the outline has the same width all round. The other ellipses in this code
  // rely on the same order.
  cairo_restore(cr);
  setColour(cr, coat);
  cairo_fill_preserve(cr);
  setColour(cr, kOutline);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  // Stripes.
  for (int k = 0; k < 3; ++k) {
    cairo_move_to(cr, cx - 6 + k * 10, cy - 16);
    cairo_line_to(cr, cx - 2 + k * 10, cy - 6);
  }
  setColour(cr, {0.88, 0.56, 0.30});
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  // In the middle frame the head is set 1 lower relative to the body, so it rises by 2 while the
  // body rises by 3.
  drawIcon(cr, "cat", cx - 30, cy - 16 + (i == 2 ? 1 : 0), 46, coat);
}

// The cushion the chosen cat stands on in stage select.
void kindCushion(const Frame& f) {
  cairo_t* cr = f.cr;
  const double cx = f.w / 2.0, cy = f.h / 2.0 - 4;
  softShadow(cr, [&] {
    cairo_save(cr);
    cairo_translate(cr, cx, cy + 8);
    cairo_scale(cr, f.w / 2.0 - 12, f.h / 2.0 - 16);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
  }, 0, 4, 4);
  // Two equal ellipses, the darker one 10 lower and painted first; what stays visible of it reads
  // as the thickness of the cushion.
  for (int layer = 0; layer < 2; ++layer) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy + (layer == 0 ? 10 : 0));
    cairo_scale(cr, f.w / 2.0 - 12, f.h / 2.0 - 18);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    const Rgb c = layer == 0 ? Rgb{0.80, 0.45, 0.55} : Rgb{0.976, 0.655, 0.722};
    setColour(cr, c);
    cairo_fill_preserve(cr);
    setColour(cr, kOutline);
    cairo_set_line_width(cr, 4.5);
    cairo_stroke(cr);
  }
  // Button tufts.
  for (int k = -1; k <= 1; ++k) {
    cairo_arc(cr, cx + k * f.w * 0.22, cy + (k == 0 ? -4 : 2), 5, 0, 2 * kPi);
    setColour(cr, {0.80, 0.45, 0.55});
    cairo_fill(cr);
  }
}

// Stage-select cells: numbered tiles, pastel when playable, grey when the
// level is locked.
void kindStageCell(const Frame& f) {
  cairo_t* cr = f.cr;
  const bool off = f.str("state") == "off";
  static const char* cycle[] = {"pink", "butter", "mint", "sky"};
  Rgb face;
  // The colour changes after each run of four cells: 1 to 4 are pink, 5 to 8 butter, and cell 17
  // starts again with pink. Index 0 is coloured as cell 1.
  parseColour(cycle[(std::max(1, f.index()) - 1) / 4 % 4], &face);
  if (off) face = palette::kGrey;
  double fx, fy, fw, fh;
  pressable(cr, 6, 4, f.w - 12, f.h - 14, 34, face, 12, &fx, &fy, &fw, &fh);
  const std::string n = std::to_string(f.index());
  const Rgb oc = off ? Rgb{0.50, 0.45, 0.42} : kOutline;
  fittedText(f, n, fx + fw / 2, fy + fh / 2 + 8, fw - 30, fh - 40, 70, off ? Rgb{0.93, 0.92, 0.91} : kWhite, oc, 0.12);
  if (off) f.icon("lock", fx + fw - 26, fy + fh - 22, 40, {0.85, 0.80, 0.76});
}

// Collection cells for cats.
void kindZukanCell(const Frame& f) {
  cairo_t* cr = f.cr;
  const std::string st = f.str("state");
  // Three looks: "black" is the dark cell, "check" the marked one, and any other state, including
  // none, the plain cream cell.
  Rgb face = st == "black" ? Rgb{0.55, 0.50, 0.52} : st == "check" ? Rgb{1.0, 0.92, 0.70} : palette::kCream;
  card(cr, 6, 6, f.w - 12, f.h - 18, 30, face, 4.5, 6);
  if (st == "black") {
    fittedText(f, "?", f.w / 2.0, f.h / 2.0 - 20, 80, 80, 80, {0.75, 0.72, 0.74}, {0.35, 0.30, 0.32}, 0.1);
    // The dark cell ends here, without the picture spot or the tick.
    return;
  }
  // A round spot for the picture.
  cairo_arc(cr, f.w / 2.0, f.h / 2.0 - 6, 58, 0, 2 * kPi);
  setColour(cr, st == "check" ? Rgb{1.0, 0.84, 0.5} : palette::kCreamDeep);
  cairo_fill(cr);
  if (st == "check") {
    roundRectPath(cr, 10, 10, f.w - 20, f.h - 26, 26);
    setColour(cr, {0.98, 0.55, 0.65});
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
    cairo_arc(cr, f.w - 40, 40, 24, 0, 2 * kPi);
    setColour(cr, {0.98, 0.55, 0.65});
    cairo_fill_preserve(cr);
    setColour(cr, kOutline);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    f.icon("check", f.w - 40, 40, 40, kWhite);
  }
}

// A tab as it looks when its list is not shown (the shown tab is printed
// on the panel underneath and this frame is then hidden).
void kindTab(const Frame& f) {
  cairo_t* cr = f.cr;
  const Rgb c = f.colour("colour", {0.85, 0.80, 0.76});
  // The lowest 14 units stay clear: that is where the panel's edge runs.
  cairo_save(cr);
  // The body is drawn far taller than the frame and cut off here, so its sides run straight down
  // to the cut and no bottom outline appears. The label is drawn after the clip is lifted.
  cairo_rectangle(cr, 0, 0, f.w, f.h - 14);
  cairo_clip(cr);
  roundRectPath(cr, 4, 4, f.w - 8, f.h + 30, 30);
  fillVertical(cr, lighter(c, 0.2), darker(c, 0.08), 4, f.h);
  setColour(cr, kOutline);
  cairo_set_line_width(cr, 4.5);
  cairo_stroke(cr);
  cairo_restore(cr);
  fittedText(f, f.text("text"), f.w / 2.0, f.h / 2.0 - 5, f.w - 50, f.h - 24, 56, {0.97, 0.95, 0.93},
             {0.45, 0.38, 0.36}, 0.12);
}

void kindBlackThumb(const Frame& f) {
  cairo_t* cr = f.cr;
  roundRectPath(cr, 6, 6, f.w - 12, f.h - 14, 26);
  fillVertical(cr, {0.36, 0.32, 0.38}, {0.24, 0.20, 0.26}, 6, f.h);
  setColour(cr, kOutline);
  cairo_set_line_width(cr, 4.5);
  cairo_stroke(cr);
  f.icon("lock", f.w / 2.0, f.h / 2.0 - 20, 90, {0.62, 0.58, 0.66});
  fittedText(f, "?", f.w / 2.0, f.h / 2.0 + 70, 80, 70, 64, {0.75, 0.72, 0.78}, {0.2, 0.16, 0.2}, 0.1);
}

// The big capsule: closed (shaking) and opened (two halves, prize out).
void kindCapsule(const Frame& f) {
  cairo_t* cr = f.cr;
  const bool open = f.str("state") == "open";
  const Rgb top{0.976, 0.56, 0.66}, bottom{1.0, 0.97, 0.93};
  const double cx = f.w / 2.0, r = std::min(f.w, f.h) * (open ? 0.36 : 0.40);
  if (!open) {
    const double cy = f.h / 2.0;
    softShadow(cr, [&] { cairo_arc(cr, cx, cy, r, 0, 2 * kPi); }, 0, 12, 10, 0.35);
    // With y pointing down, the angles from pi to 2 pi are the upper half. Closing the path draws
    // the straight line across the middle, which gives the lid; the lower half uses 0 to pi.
    cairo_arc(cr, cx, cy, r, kPi, 2 * kPi);
    cairo_close_path(cr);
    fillVertical(cr, lighter(top, 0.35), top, cy - r, cy);
    // fillVertical leaves its path in place, and without this the lid would be filled again
    // together with the lower half.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, kPi);
    cairo_close_path(cr);
    fillVertical(cr, bottom, {0.92, 0.86, 0.80}, cy, cy + r);
    cairo_new_path(cr);
    // Band round the middle.
    cairo_rectangle(cr, cx - r, cy - 14, 2 * r, 28);
    cairo_save(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_clip(cr);
    cairo_rectangle(cr, cx - r, cy - 14, 2 * r, 28);
    setColour(cr, {1.0, 0.83, 0.35});
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, cx - r, cy - 14);
    cairo_line_to(cr, cx + r, cy - 14);
    cairo_move_to(cr, cx - r, cy + 14);
    cairo_line_to(cr, cx + r, cy + 14);
    setColour(cr, kOutline);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    // Shine and a paw on the lid.
    cairo_save(cr);
    cairo_translate(cr, cx - r * 0.42, cy - r * 0.55);
    cairo_rotate(cr, -0.6);
    cairo_scale(cr, r * 0.22, r * 0.10);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    // Restoring the transform before the fill does no harm to the highlight: cairo stores path
    // points already transformed, so the tilted ellipse stays as laid down.
    cairo_restore(cr);
    setColour(cr, kWhite, 0.7);
    cairo_fill(cr);
    pawPath(cr, cx + r * 0.12, cy - r * 0.48, r * 0.55);
    setColour(cr, kWhite, 0.85);
    cairo_fill(cr);
    drawIcon(cr, "heart", cx, cy + r * 0.5, r * 0.35, {0.98, 0.62, 0.70});
    return;
  }
  // Open: the lower half stands just under the prize, the lid has popped
  // off to the right, sparkles fly out of the opening.
  const double ro = std::min(f.w * 0.25, f.h * 0.40);
  const double rim = f.h * 0.30;
  cairo_save(cr);
  cairo_translate(cr, cx + ro * 1.12, rim + ro * 0.30);
  // About 80 degrees, so the lid lies almost on its side. The fill happens inside the transform,
  // so its light end turns with the lid.
  cairo_rotate(cr, 1.40);
  cairo_arc(cr, 0, 0, ro * 0.95, kPi, 2 * kPi);
  cairo_close_path(cr);
  fillVertical(cr, lighter(top, 0.35), top, -ro, 0);
  setColour(cr, kOutline);
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  cairo_restore(cr);
  softShadow(cr, [&] { cairo_arc(cr, cx, rim, ro, 0, kPi); }, 0, 10, 8, 0.35);
  cairo_save(cr);
  cairo_translate(cr, cx, rim);
  cairo_scale(cr, 1, 0.28);
  cairo_arc(cr, 0, 0, ro, 0, 2 * kPi);
  cairo_restore(cr);
  setColour(cr, {0.70, 0.55, 0.50});
  cairo_fill(cr);
  cairo_new_path(cr);
  cairo_arc(cr, cx, rim, ro, 0, kPi);
  cairo_save(cr);
  cairo_translate(cr, cx, rim);
  cairo_scale(cr, 1, 0.28);
  cairo_arc(cr, 0, 0, ro, kPi, 2 * kPi);
  cairo_restore(cr);
  // One continuous outline: the half circle runs from the right end through the bottom to the left
  // end, where the flattened arc begins and leads back to the start. The scale is undone before
  // the stroke, so the line isn't squashed.
  cairo_close_path(cr);
  fillVertical(cr, bottom, {0.92, 0.86, 0.80}, rim, rim + ro);
  setColour(cr, kOutline);
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  drawIcon(cr, "heart", cx, rim + ro * 0.55, ro * 0.32, {0.98, 0.62, 0.70});
  for (int i = 0; i < 6; ++i) {
    // The six stars fan out from about 14 degrees above the right side to about 13 degrees above
    // the left, along an ellipse wider than it is high.
    const double a = -kPi * (0.08 + i * 0.17);
    starPath(cr, cx + std::cos(a) * ro * 1.25, rim + std::sin(a) * ro * 0.55 - 6, 15, 7);
    setColour(cr, palette::kGold);
    cairo_fill_preserve(cr);
    setColour(cr, kOutline);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  }
}

void kindRays(const Frame& f) {
  cairo_t* cr = f.cr;
  const double cx = f.w / 2.0, cy = f.h / 2.0, r = std::min(f.w, f.h) / 2.0;
  cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.97, 0.80, 0.95);
  cairo_pattern_add_color_stop_rgba(glow, 0.55, 1, 0.88, 0.60, 0.45);
  cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.85, 0.60, 0);
  const int n = 16;
  for (int i = 0; i < n; ++i) {
    // Each ray takes the first half of its sixteenth of the circle, so rays and gaps are equally
    // wide.
    const double a0 = i * 2 * kPi / n, a1 = a0 + kPi / n;
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, r, a0, a1);
    cairo_close_path(cr);
  }
  cairo_set_source(cr, glow);
  cairo_fill(cr);
  // The disc is painted over the rays with the same translucent gradient, which makes the centre
  // brighter and closes the gaps there.
  cairo_arc(cr, cx, cy, r * 0.45, 0, 2 * kPi);
  cairo_set_source(cr, glow);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);
}

void kindConfetti(const Frame& f) {
  cairo_t* cr = f.cr;
  static const char* cols[] = {"#f98fa8", "#ffc94d", "#7fd3a8", "#7cc0ef", "#b9a0ef",
                               "#ffa36b", "#f7d2e0", "#9ee6d8", "#ffe08a", "#c9b6f0"};
  const int i = std::max(1, f.index()) - 1;
  Rgb c;
  parseColour(cols[i % 10], &c);
  const double cx = f.w / 2.0, cy = f.h / 2.0, s = std::min(f.w, f.h) - 6;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  // Shape repeats after five pieces and colour after ten, while the angle keeps growing by 0.7
  // radians. Piece 11 has the shape and colour of piece 1 but is turned differently.
  cairo_rotate(cr, i * 0.7);
  switch (i % 5) {
    case 0: roundRectPath(cr, -s * 0.45, -s * 0.22, s * 0.9, s * 0.44, 3); break;
    case 1: cairo_arc(cr, 0, 0, s * 0.38, 0, 2 * kPi); break;
    case 2: starPath(cr, 0, 0, s * 0.48, s * 0.22); break;
    case 3: heartPath(cr, 0, 0, s * 0.9); break;
    default:
      cairo_move_to(cr, 0, -s * 0.45);
      cairo_line_to(cr, s * 0.42, s * 0.35);
      cairo_line_to(cr, -s * 0.42, s * 0.35);
      cairo_close_path(cr);
  }
  setColour(cr, c);
  cairo_fill_preserve(cr);
  // The outline is a darker shade of the piece's own colour, not the common brown. It is stroked
  // inside the rotation, which is harmless because turning doesn't change the line's width.
  setColour(cr, darker(c, 0.4));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// "Got it!" banner of the capsule draw.
void kindBanner(const Frame& f) {
  // The tails reach 40 beyond the body, so a width of f.w - 120 leaves 20 free at each side. The
  // lift of 12 balances the hanging tails: the ribbon spans from 60 above the middle to 58 below
  // it.
  ribbon(f, f.text("text"), f.h / 2.0 - 12, f.w - 120, f.colour("colour", {1.0, 0.70, 0.30}));
}

// The two moving parts of the video offer button.
void kindVideoPart(const Frame& f) {
  cairo_t* cr = f.cr;
  if (f.str("part") == "swing") {
    // A cat's paw on a short arm, pivoting at its bottom.
    const double cx = f.w / 2.0;
    cairo_move_to(cr, cx, f.h - 6);
    cairo_line_to(cr, cx, f.h * 0.42);
    setColour(cr, kOutline);
    cairo_set_line_width(cr, 30);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Wide brown, then narrower fur on the same path: 30 and 21 leave 4.5 of outline on each side.
    // The paw painted afterwards covers the arm's upper end.
    cairo_stroke_preserve(cr);
    setColour(cr, {1.0, 0.82, 0.60});
    cairo_set_line_width(cr, 21);
    cairo_stroke(cr);
    cairo_arc(cr, cx, f.h * 0.30, f.w * 0.36, 0, 2 * kPi);
    setColour(cr, {1.0, 0.82, 0.60});
    cairo_fill_preserve(cr);
    setColour(cr, kOutline);
    cairo_set_line_width(cr, 4.5);
    cairo_stroke(cr);
    pawPath(cr, cx, f.h * 0.28, f.w * 0.55);
    setColour(cr, {0.98, 0.60, 0.68});
    cairo_fill(cr);
    return;
  }
  // The pulsing screen with a play mark.
  const double w = f.w - 20, h = f.h - 24;
  // Any part other than "swing" is drawn as the screen.
  softShadow(cr, [&] { roundRectPath(cr, 10, 8, w, h, 18); }, 0, 4, 3);
  roundRectPath(cr, 10, 8, w, h, 18);
  fillVertical(cr, {0.55, 0.80, 0.98}, {0.40, 0.62, 0.90}, 8, 8 + h);
  setColour(cr, kOutline);
  cairo_set_line_width(cr, 4.5);
  cairo_stroke(cr);
  f.icon("play", f.w / 2.0 + 3, 8 + h / 2, h * 0.62, kWhite);
}

// The sister-app tiles on the title screen (our own pictures of the apps).
void kindAppIcon(const Frame& f) {
  cairo_t* cr = f.cr;
  const Rgb c = f.colour("colour", {0.627, 0.835, 0.945});
  // The tile is a square taken from the width alone, so the frame has to be taller than it is wide
  // to leave room for the ribbon.
  const double s = f.w - 24;
  softShadow(cr, [&] { roundRectPath(cr, 12, 8, s, s, 40); }, 0, 6, 5);
  roundRectPath(cr, 12, 8, s, s, 40);
  fillVertical(cr, lighter(c, 0.4), c, 8, 8 + s);
  setColour(cr, kOutline);
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  f.icon(f.str("icon"), 12 + s / 2, 8 + s / 2 + 4, s * 0.62, f.colour("accent", {0.98, 0.62, 0.70}));
  // Ribbon underneath.
  const double ry = 8 + s + 6;
  // The ribbon overlaps the tile's lower edge by 18 and ends 6 above the frame's bottom. In a
  // frame of 200 by 240 the tile ends at 184 and the ribbon spans 166 to 234.
  roundRectPath(cr, 6, ry - 24, f.w - 12, f.h - ry + 18, 20);
  setColour(cr, {0.976, 0.56, 0.66});
  cairo_fill_preserve(cr);
  setColour(cr, kOutline);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  fittedText(f, f.text("text"), f.w / 2.0, ry + (f.h - ry) / 2 - 8, f.w - 36, f.h - ry + 6, 34, kWhite, kOutline,
             0.12);
}

// ON / OFF plates of the options.
void kindPlate(const Frame& f) {
  const Rgb c = f.colour("colour", {0.600, 0.871, 0.757});
  // A radius of half the height makes the plate a pill at any size.
  card(f.cr, 6, 6, f.w - 12, f.h - 18, (f.h - 18) / 2.0, c, 4.5, 6);
  fittedText(f, f.text("text"), f.w / 2.0, (f.h - 12) / 2.0 + 3, f.w - 50, f.h - 36, 56, kWhite, kOutline, 0.13);
}

// A small solid plate for a number to stand on over any background: a
// rounded cream card with the outline, no text of its own.
void kindChip(const Frame& f) {
  const Rgb c = f.colour("colour", palette::kCream);
  card(f.cr, 3, 3, f.w - 6, f.h - 8, (f.h - 8) / 2.0, c, 3.5, 3);
}

// The one list of kinds, read by isKnownKind and drawFrame alike, so what passes the check can
// also be drawn. A new kind needs a function and a row here. The table is built on first use and
// lives until the program ends.
const std::map<std::string, std::function<void(const Frame&)>>& kinds() {
  static const std::map<std::string, std::function<void(const Frame&)>> k = {
      {"panel", kindPanel},         {"button", kindButton},         {"roundbutton", kindRoundButton},
      {"arrowbutton", kindArrowButton}, {"gamebutton", kindGameButton}, {"digit", kindDigit},
      {"letter", kindLetter},       {"label", kindLabel},           {"stars", kindStars},
      {"icon", kindIcon},           {"gaugebar", kindGaugeBar},     {"gaugecap", kindGaugeCap},
      {"slider", kindSlider},       {"toppanel", kindTopPanel},     {"catpanel", kindCatPanel},
      {"band", kindBand},           {"playbar", kindPlayBar},       {"playheader", kindPlayHeader},
      {"titlebox", kindTitleBox},   {"tutorialbox", kindTutorialBox}, {"hintbutton", kindHintButton},
      {"hintcat", kindHintCat},     {"cushion", kindCushion},       {"stagecell", kindStageCell},
      {"zukancell", kindZukanCell}, {"tab", kindTab},               {"blackthumb", kindBlackThumb},
      {"capsule", kindCapsule},     {"rays", kindRays},             {"confetti", kindConfetti},
      {"banner", kindBanner},       {"videopart", kindVideoPart},   {"appicon", kindAppIcon},
      {"plate", kindPlate},         {"chip", kindChip},
  };
  return k;
}
}  // namespace

bool isKnownKind(const std::string& kind) { return kinds().count(kind) != 0; }

// For callers that want the picture without the list of where its texts landed.
cairo_surface_t* drawFrame(const DrawContext& ctx, std::string* error) { return drawFrame(ctx, error, nullptr); }

// Returns a surface the caller must destroy, or null with *error set; error must not be null, and
// it is left untouched on success. Placements are appended to `texts`, which isn't emptied first,
// and a frame that fails midway may already have added some.
cairo_surface_t* drawFrame(const DrawContext& ctx, std::string* error, std::vector<TextPlacement>* texts) {
  g_placements = texts;
  // Clears the pointer on each way out, including early returns and exceptions, so that a later
  // call can't write to a vector the caller has since destroyed.
  struct Reset {
    ~Reset() { g_placements = nullptr; }
  } reset;
  auto it = kinds().find(ctx.spec.kind);
  if (it == kinds().end()) {
    *error = ctx.spec.source + ": unknown kind '" + ctx.spec.kind + "'";
    return nullptr;
  }
  // The size may differ by language, so the surface is made for this one; Frame receives the same
  // numbers and the layouts follow from them.
  const auto [w, h] = ctx.spec.sizeFor(ctx.lang);
  cairo_surface_t* s = newSurface(w, h);
  cairo_t* cr = cairo_create(s);
  try {
    Frame f(ctx, cr, w, h);
    it->second(f);
  } catch (const EntryError& e) {
    // A half-drawn picture is never handed out: context and surface are both released, and the
    // message names the source, the entry and the language so the bad parameter can be found.
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    *error = ctx.spec.source + ": " + ctx.spec.name + " (" + ctx.lang + "): " + e.what();
    return nullptr;
  }
  // Cairo keeps the first error in the context and ignores the drawing calls after it, so a single
  // check at the end covers the whole frame. It has to be read before the context is destroyed.
  const cairo_status_t st = cairo_status(cr);
  cairo_destroy(cr);
  if (st != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    *error = ctx.spec.source + ": " + ctx.spec.name + ": cairo: " + cairo_status_to_string(st);
    return nullptr;
  }
  // Completes pending drawing so that the caller can read the pixels directly.
  cairo_surface_flush(s);
  return s;
}

}  // namespace assetgen::ui
