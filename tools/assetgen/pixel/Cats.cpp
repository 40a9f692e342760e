/*
 * Draws cats and kittens from short recipes into sprite sheets, along with the sleep and surprise
 * marks. loadCatSources turns records into checked recipes; the sheet builders give one recipe to
 * a CatArtist, ask it for a Pose per frame, and have it drawn through a fresh Painter before the
 * frame is copied into its cell. Poses hold only geometry, while the colour of each coat texel is
 * worked out from the pattern and the part being painted. The sources and the artist point into
 * the TemplateFile and recipe they were given, so those must outlive them.
 */
#include "Cats.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace pixel {

namespace {

// Tints the lower rim of parts and the legs on the far side of the body.
const Rgba kShadowTint{80, 56, 96, 255};

using Mask = std::function<bool(double x, double y)>;
using Paint = std::function<Rgba(int x, int y)>;

bool ellipse(double x, double y, double cx, double cy, double rx, double ry) {
  double u = (x - cx) / rx, v = (y - cy) / ry;
  return u * u + v * v <= 1.0;
}

// Distance from (x, y) to the nearest point of the segment a-b. Clamping t to 0..1 makes the ends
// round, so "distance <= radius" gives a limb with rounded caps. A segment of zero length uses t =
// 0 and becomes a disc.
double segDist(double x, double y, double ax, double ay, double bx, double by) {
  double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0.0;
  double px = ax + t * dx - x, py = ay + t * dy - y;
  return std::sqrt(px * px + py * py);
}

// The point is inside when the three edge tests do not disagree in sign. Corners may thus be given
// in either turning direction, and points on an edge count as inside.
bool triangle(double x, double y, double ax, double ay, double bx, double by, double cx, double cy) {
  auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
    return (px - rx) * (qy - ry) - (qx - rx) * (py - ry);
  };
  double d1 = side(x, y, ax, ay, bx, by), d2 = side(x, y, bx, by, cx, cy), d3 = side(x, y, cx, cy, ax, ay);
  bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

// Scatters two numbers into repeatable bits: the same seed gives the same markings in each frame
// and each run. The arithmetic relies on unsigned wrap-round.
unsigned hash(unsigned a, unsigned b) {
  unsigned h = a * 2654435761u ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return h;
}

// Paints parts back to front: each part's outline first (its mask grown by
// one texel), then its fill, so a later part is always framed against the
// parts behind it.
class Painter {
 public:
  explicit Painter(int size) : px_(size, size), size_(size) {}
  Pixmap& pixmap() { return px_; }

  void part(const Mask& mask, const Paint& paint, Rgba outline, bool framed = true) {
    // The mask is sampled once per texel, at its centre, and both passes below read the stored
    // answers instead of calling it again.
    std::vector<char> in(static_cast<size_t>(size_ * size_), 0);
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x) in[idx(x, y)] = mask(x + 0.5, y + 0.5) ? 1 : 0;
    // Texels beyond the canvas count as outside, which keeps the neighbour tests within the array.
    auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < size_ && y < size_ && in[idx(x, y)]; };
    if (framed)
      for (int y = 0; y < size_; ++y)
        for (int x = 0; x < size_; ++x)
          if (!inside(x, y) && (inside(x - 1, y) || inside(x + 1, y) || inside(x, y - 1) || inside(x, y + 1)))
            px_.set(x, y, outline);
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x) {
        if (!inside(x, y)) continue;
        // The lower rim is tested first, so a part only one texel high takes the tint and not the
        // highlight.
        Rgba c = paint(x, y);
        // Light from the top left: a lit upper rim and a tinted lower rim.
        if (!inside(x, y + 1)) c = mix(c, kShadowTint, 0.22);
        else if (!inside(x, y - 1) || !inside(x - 1, y)) c = shade(c, 1.1);
        px_.set(x, y, c);
      }
  }

 private:
  size_t idx(int x, int y) const { return static_cast<size_t>(y * size_ + x); }
  Pixmap px_;
  int size_;
};

// Radii in texels for each coat; legR and tailR are half the thickness of a limb. `fluffy` turns
// on the tufted edge made by blob().
struct Shape {
  double bodyRx, bodyRy, headR, legR, tailR;
  bool fluffy;
};

Shape shapeOf(Coat c) {
  switch (c) {
    case Coat::Short: return {8.4, 4.5, 5.5, 1.25, 1.1, false};
    case Coat::Long: return {8.8, 5.0, 5.8, 1.3, 1.9, true};
    case Coat::Round: return {9.4, 5.9, 6.0, 1.45, 1.4, false};
  }
  return {8.4, 4.5, 5.5, 1.25, 1.1, false};
}

// A body-part ellipse; long hair gets tufts all round its edge.
Mask blob(double cx, double cy, double rx, double ry, bool fluffy) {
  return [=](double x, double y) {
    if (!fluffy) return ellipse(x, y, cx, cy, rx, ry);
    double a = std::atan2(y - cy, x - cx);
    // |sin(5a)| peaks ten times in a full turn, which makes ten tufts. The radius never falls
    // below the plain ellipse and grows by at most 11%: 5.8 reaches about 6.44.
    double k = 1.0 + 0.11 * std::fabs(std::sin(a * 5.0));
    return ellipse(x, y, cx, cy, rx * k, ry * k);
  };
}

// Tells coat() which part a texel belongs to, since one pattern marks each part differently. The
// haunch is drawn only for seated poses.
enum PartId { kBody, kHead, kEar, kTail, kLeg, kHaunch };

struct Colours {
  Rgba base, dark, light, patch, eye, nose, outline;
};

// Geometry of one frame in texels, with y growing downwards. The positions and radii have no
// defaults, so a new pose builder must set each of them, including the neck point.
struct Pose {
  double bx, by;  // body centre
  double bodyRx, bodyRy;
  double hx, hy;  // head centre
  bool face = true, blink = false, seated = false, tailFront = false, sleeping = false;
  double sway = 0;  // tail tip
  struct Leg {
    // The leg runs from (tx, ty) under the body to (fx, fy) at the floor.
    double tx, ty, fx, fy;
    // Near legs are painted over the body; the others go behind it and are dimmed.
    bool near;
  };
  std::vector<Leg> legs;
  double nx, ny;  // neck, for accessories
};

class CatArtist {
 public:
  // scaleHead stretches the head radius and scaleBody the two body radii; legs and tail keep the
  // thickness of the coat's shape.
  CatArtist(const CatRecipe& r, const TemplateFile& tf, double floorY, double scaleHead, double scaleBody = 1.0,
            double centreX = 18.5)
      : r_(r), tf_(tf), shape_(shapeOf(r.coat)), floor_(floorY), headScale_(scaleHead), cx_(centreX) {
    shape_.bodyRx *= scaleBody;
    shape_.bodyRy *= scaleBody;
    const Palette& p = *r.palette;
    // Only 'B' is required; the other letters have fallbacks. The order matters, because dark is
    // derived from base, and patch falls back to dark.
    c_.base = p.get('B', r.where);
    c_.dark = p.has('D') ? p.colours.at('D') : shade(c_.base, 0.6);
    c_.light = p.has('L') ? p.colours.at('L') : Rgba{255, 250, 240, 255};
    c_.patch = p.has('P') ? p.colours.at('P') : c_.dark;
    c_.eye = p.has('E') ? p.colours.at('E') : Rgba{60, 40, 40, 255};
    c_.nose = p.has('N') ? p.colours.at('N') : Rgba{240, 130, 150, 255};
    c_.outline = p.has('O') ? p.colours.at('O') : mix(c_.base, Rgba{58, 36, 34, 255}, 0.82);
    // Replaces the outline even when the palette has its own 'O'. This coat is painted mainly in
    // `dark`, so its frame is derived from that and not from base.
    if (r.pattern == Pattern::Tuxedo) c_.outline = mix(c_.dark, Rgba{40, 24, 30, 255}, 0.6);
  }

  // The coat colour of texel (x, y) of a part, by pattern.
  Rgba coat(PartId part, int xi, int yi, const Pose& p) const {
    const double x = xi + 0.5, y = yi + 0.5;
    const double hr = shape_.headR * headScale_;
    switch (r_.pattern) {
      case Pattern::Solid:
        // A paler belly: with bodyRy 4.5 it begins about 2.5 texels below the body's centre.
        if (part == kBody && y > p.by + p.bodyRy * 0.55) return mix(c_.base, c_.light, 0.35);
        return c_.base;
      case Pattern::Tabby: {
        if (part == kBody && y > p.by + p.bodyRy * 0.6) return c_.light;
        // A seated cat is striped only to the right of its centre, which is its back, as cats face
        // left. The chest stays plain.
        if (p.seated && (part == kBody || part == kHaunch))
          return (x > p.bx + 0.5 && static_cast<int>(std::floor(y + 0.4 * x)) % 4 == 0) ? c_.dark : c_.base;
        // One texel in four is dark, and the half step per row slants the stripes. In the row with
        // y = 10.5, x = 3.5 gives floor(8.75) = 8, a stripe, and the next falls at x = 7.5.
        if (part == kBody || part == kHaunch)
          return (static_cast<int>(std::floor(x + 0.5 * y)) % 4 == 0) ? c_.dark : c_.base;
        if (part == kHead) {
          // The forehead "M": two short marks above the eyes.
          if (y < p.hy - hr * 0.4 && y > p.hy - hr * 0.95 &&
              (std::fabs(x - (p.hx - 1.5)) < 0.5 || std::fabs(x - (p.hx + 0.5)) < 0.5))
            return c_.dark;
          // The muzzle patch sits one texel left of the head's centre because the face looks left;
          // the back view has none.
          if (p.face && y > p.hy + hr * 0.25 && std::fabs(x - (p.hx - 1)) < 2.2) return c_.light;
          return c_.base;
        }
        if (part == kTail) return (static_cast<int>(std::floor(x + y)) % 3 == 0) ? c_.dark : c_.base;
        if (part == kLeg) return (yi % 3 == 0) ? c_.dark : c_.base;
        return c_.base;
      }
      case Pattern::Calico: {
        auto spot = [&](double cx, double cy, double rad) {
          double dx = x - cx, dy = y - cy;
          return dx * dx + dy * dy < rad * rad;
        };
        unsigned s = r_.seed;
        // Each shift is one of -1, -0.5, 0, 0.5 or 1; a remainder of 3 gives 0.5. The spots are
        // placed relative to the body or head, so they travel with it from frame to frame.
        double j1 = (hash(s, 1) % 5) * 0.5 - 1.0, j2 = (hash(s, 2) % 5) * 0.5 - 1.0;
        if (part == kBody || part == kHaunch) {
          // The first match wins, so where spots overlap, this patch covers the dark ones.
          if (spot(p.bx + 2.5 + j1, p.by - 2.5, 3.6)) return c_.patch;
          if (spot(p.bx - 4 + j2, p.by - 2, 2.6)) return c_.dark;
          if (spot(p.bx + 7, p.by + 1 + j1, 2.4)) return c_.dark;
          return c_.light;
        }
        if (part == kHead) {
          if (spot(p.hx + 2.6, p.hy - 2.6 + j2 * 0.5, 3.0)) return c_.patch;
          if (spot(p.hx - 3.2, p.hy - 3.4, 2.2)) return c_.dark;
          return c_.light;
        }
        if (part == kEar) return x > p.hx ? c_.patch : c_.dark;
        if (part == kTail) return c_.patch;
        return c_.light;
      }
      case Pattern::Tuxedo: {
        if (part == kHead && p.face && ellipse(x, y, p.hx - 1, p.hy + hr * 0.5, hr * 0.55, hr * 0.42))
          return c_.light;
        if (part == kBody && p.face && ellipse(x, y, p.bx - p.bodyRx * 0.55, p.by + 1.5, 4.0, 3.6))
          return c_.light;
        if (part == kBody && y > p.by + p.bodyRy * 0.6) return c_.light;
        if (part == kLeg && y > floor_ - 2.2) return c_.light;
        // The standing tail ends 10 texels above the body's centre, so only its tip gets this far
        // up.
        if (part == kTail && y < p.by - 8.5) return c_.light;
        return c_.dark;
      }
      case Pattern::Point: {
        if (part == kEar || part == kTail) return c_.dark;
        if (part == kLeg) return y > floor_ - 3.5 ? c_.dark : mix(c_.light, c_.dark, 0.3);
        // The dark face mask must be tested before the general head colour below, which would
        // otherwise take the whole head.
        if (part == kHead && p.face && ellipse(x, y, p.hx - 1, p.hy + hr * 0.35, hr * 0.6, hr * 0.5))
          return c_.dark;
        if (part == kHead) return mix(c_.light, c_.base, 0.3);
        if (part == kBody && y < p.by - p.bodyRy * 0.3) return mix(c_.light, c_.base, 0.55);
        return c_.light;
      }
      case Pattern::Spotted: {
        if (part == kBody && y > p.by + p.bodyRy * 0.6) return c_.light;
        if (part == kBody || part == kHaunch || part == kHead || part == kTail) {
          for (int i = 0; i < 7; ++i) {
            // Separate bit ranges of one hash choose the x offset, y offset and radius of each
            // spot.
            unsigned h = hash(r_.seed + 7, static_cast<unsigned>(i));
            // The remainder is made signed before 7 is subtracted, or offsets to the left would
            // wrap to huge values. Steps of -7..7 reach 7.7 texels either way on the body but 2.8
            // on the head.
            double cx = (part == kHead ? p.hx : p.bx) + (static_cast<int>(h % 15) - 7) * (part == kHead ? 0.4 : 1.1);
            double cy = (part == kHead ? p.hy - 2 : p.by - 1.5) + (static_cast<int>((h >> 8) % 5) - 2) * 0.8;
            double rad = 1.3 + ((h >> 16) % 3) * 0.35;
            double dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy < rad * rad) return c_.dark;
          }
        }
        return c_.base;
      }
    }
    return c_.base;
  }

  Rgba acc(char c) const { return tf_.palette("accessories", r_.where).get(c, r_.where); }

  // The order of the part() calls is the depth order, from the floor shadow to the accessory.
  // Moving a call changes what covers what.
  void draw(Painter& pt, const Pose& p) const {
    const Shape& s = shape_;
    const double hr = s.headR * headScale_;
    // With f below 1 the colour moves towards the shadow tint by 1 - f, so the far legs at 0.82
    // are 18% shadow.
    auto paintOf = [&](PartId part, double f = 1.0) {
      return [=, this](int x, int y) {
        Rgba c = coat(part, x, y, p);
        return f < 1 ? mix(c, kShadowTint, 1 - f) : c;
      };
    };
    // A soft shadow on the floor.
    pt.part([&](double x, double y) { return ellipse(x, y, p.bx - 1, floor_ + 0.3, p.bodyRx + 1.5, 1.4); },
            [](int, int) { return Rgba{80, 56, 96, 70}; }, {}, false);

    // Tail behind the body.
    double tx0 = p.seated ? p.bx + 4.5 : p.bx + p.bodyRx - 1.2, ty0 = p.seated ? floor_ - 1.5 : p.by - 1.2;
    // The tail is a bent line through a root, a middle point and a tip, numbered 0 to 2. Sway
    // moves only the tip, so the root stays joined to the body while it swings.
    double tx1 = p.seated ? p.bx + 8.8 : p.bx + p.bodyRx + 2.4, ty1 = p.seated ? floor_ - 3.5 : p.by - 5.5;
    double tx2 = p.seated ? p.bx + 9.5 + p.sway * 0.5 : p.bx + p.bodyRx + 1.4 + p.sway,
           ty2 = p.seated ? floor_ - 8.0 + p.sway : p.by - 10.0;
    if (p.sleeping) {
      // Curled round the sleeper, tip just lifted.
      tx0 = p.bx + p.bodyRx - 2.5;
      ty0 = floor_ - 2.0;
      tx1 = p.bx + p.bodyRx + 1.0;
      ty1 = floor_ - 1.2;
      tx2 = p.bx + p.bodyRx + 2.6;
      ty2 = floor_ - 4.2 - p.sway;
    }
    // The outer half is slightly thinner than the inner one; the rounded ends overlap at the bend
    // and leave no gap there.
    Mask tail = [=](double x, double y) {
      return segDist(x, y, tx0, ty0, tx1, ty1) <= s.tailR || segDist(x, y, tx1, ty1, tx2, ty2) <= s.tailR * 0.95;
    };
    if (!p.tailFront) pt.part(tail, paintOf(kTail), c_.outline);

    for (const auto& l : p.legs)
      if (!l.near)
        pt.part([=](double x, double y) { return segDist(x, y, l.tx, l.ty, l.fx, l.fy) <= s.legR; },
                paintOf(kLeg, 0.82), c_.outline);
    // Painted before the body, which covers its inner edge.
    if (p.seated)
      pt.part(blob(p.bx + 3, floor_ - 3.2, 5.2, 3.6, s.fluffy), paintOf(kHaunch), c_.outline);
    pt.part(blob(p.bx, p.by, p.bodyRx, p.bodyRy, s.fluffy), paintOf(kBody), c_.outline);
    for (const auto& l : p.legs)
      if (l.near)
        pt.part([=](double x, double y) { return segDist(x, y, l.tx, l.ty, l.fx, l.fy) <= s.legR; },
                paintOf(kLeg), c_.outline);
    // In the back view the tail is nearest to the viewer, so it is painted here, over body and
    // near legs, instead of first.
    if (p.tailFront) pt.part(tail, paintOf(kTail), c_.outline);

    // Ears, then the head over their bases.
    const double hx = p.hx, hy = p.hy;
    // Corners are given in head radii, so ears grow with a kitten's larger head. The tips reach
    // 1.55 radii above its centre, the head itself only 0.88.
    Mask earL = [=](double x, double y) {
      return triangle(x, y, hx - hr * 1.0, hy - hr * 0.2, hx - hr * 0.15, hy - hr * 0.8, hx - hr * 0.8, hy - hr * 1.55);
    };
    Mask earR = [=](double x, double y) {
      return triangle(x, y, hx + hr * 0.05, hy - hr * 0.85, hx + hr * 0.95, hy - hr * 0.3, hx + hr * 0.7, hy - hr * 1.55);
    };
    pt.part(earL, paintOf(kEar), c_.outline);
    pt.part(earR, paintOf(kEar), c_.outline);
    pt.part(blob(hx, hy, hr, hr * 0.88, s.fluffy), paintOf(kHead), c_.outline);

    // From here the face is set texel by texel, without outline or rim light. It has to follow the
    // head, which would paint over it.
    Pixmap& px = pt.pixmap();
    const Rgba earPink = mix(c_.nose, Rgba{255, 255, 255, 255}, 0.3);
    if (p.face) {
      // Inner ears.
      for (int y = 0; y < px.height(); ++y)
        for (int x = 0; x < px.width(); ++x) {
          double fx = x + 0.5, fy = y + 0.5;
          // Rows nearer to the head's centre are skipped, which keeps the pink in the ears and off
          // the forehead.
          if (fy > hy - hr * 0.85) continue;
          if (triangle(fx, fy, hx - hr * 0.85, hy - hr * 0.45, hx - hr * 0.3, hy - hr * 0.8, hx - hr * 0.78, hy - hr * 1.3) ||
              triangle(fx, fy, hx + hr * 0.2, hy - hr * 0.85, hx + hr * 0.8, hy - hr * 0.5, hx + hr * 0.66, hy - hr * 1.3))
            px.set(x, y, earPink);
        }
      // Eyes: two dark drops with a catch-light, a pink nose, a small mouth.
      const int ey = static_cast<int>(std::floor(hy - 0.3));
      // Left columns of the two eyes, each two texels wide. For a short-haired cat hx is 11.7 and
      // hr 5.5, giving 8 and 13; the nose then falls at (8 + 13 + 1) / 2 = 11, the middle of the
      // gap between columns 9 and 13.
      const int e1 = static_cast<int>(std::floor(hx - hr * 0.62)), e2 = static_cast<int>(std::floor(hx + hr * 0.28));
      for (int e : {e1, e2}) {
        // A closed eye is a dark line on the lower of the eye's two rows.
        if (p.blink) {
          px.set(e, ey + 1, c_.outline);
          px.set(e + 1, ey + 1, c_.outline);
        } else {
          px.set(e, ey, Rgba{255, 255, 255, 255});
          px.set(e + 1, ey, c_.eye);
          px.set(e, ey + 1, c_.eye);
          px.set(e + 1, ey + 1, c_.eye);
        }
      }
      const int nx = (e1 + e2 + 1) / 2, ny = ey + 2;
      px.set(nx, ny, c_.nose);
      px.set(nx - 1, ny + 1, c_.outline);
      px.set(nx + 1, ny + 1, c_.outline);
      // A touch of blush.
      px.set(e1 - 1, ey + 2, mix(px.get(e1 - 1, ey + 2), c_.nose, 0.5));
    }
    drawAccessory(pt, p, hr);
  }

  void drawAccessory(Painter& pt, const Pose& p, double hr) const {
    const std::string& a = r_.accessory;
    if (a.empty()) return;
    const double nx = p.nx, ny = p.ny, hx = p.hx, hy = p.hy;
    if (a == "scarf") {
      const Rgba red = acc('S'), stripe = acc('s');
      // Every third column of the frame takes the stripe colour, on the hanging end as well, so
      // the two pieces match.
      auto paint = [=](int x, int) { return x % 3 == 0 ? stripe : red; };
      pt.part([=](double x, double y) { return segDist(x, y, nx - 3, ny - 0.8, nx + 2.5, ny + 0.4) <= 1.3; }, paint,
              mix(red, Rgba{40, 20, 30, 255}, 0.7));
      // The hanging end is left out in the back view, as it lies on the chest.
      if (p.face)
        pt.part([=](double x, double y) { return segDist(x, y, nx - 1.5, ny + 0.5, nx - 0.5, ny + 4.5) <= 1.0; },
                paint, mix(red, Rgba{40, 20, 30, 255}, 0.7));
    } else if (a == "bell") {
      const Rgba band = acc('C'), gold = acc('G');
      pt.part([=](double x, double y) { return segDist(x, y, nx - 3, ny - 0.6, nx + 2.5, ny + 0.3) <= 0.7; },
              [=](int, int) { return band; }, mix(band, Rgba{40, 20, 30, 255}, 0.7));
      if (p.face)
        pt.part([=](double x, double y) { return ellipse(x, y, nx - 1.2, ny + 1.6, 1.4, 1.4); },
                [=](int x, int y) { return (x + y) % 4 == 0 ? shade(gold, 1.3) : gold; }, Rgba{110, 70, 20, 255});
    } else if (a == "hat") {
      const Rgba hat = acc('H'), band = acc('h');
      // Slightly below the crown of the head, so the brim overlaps it and no gap shows under the
      // hat.
      const double top = hy - hr * 0.8;
      pt.part([=](double x, double y) {
                return (x > hx - 3.2 && x < hx + 2.2 && y > top - 5 && y < top) ||
                       (x > hx - 5 && x < hx + 4 && y >= top - 0.6 && y < top + 0.8);
              },
              [=](int, int y) { return (y + 0.5 > top - 1.8 && y + 0.5 < top - 0.6) ? band : hat; },
              Rgba{30, 24, 40, 255});
    } else if (a == "ribbon" || a == "flower") {
      const Rgba col = acc(a == "ribbon" ? 'R' : 'F'), mid = acc(a == "ribbon" ? 'r' : 'f');
      const double cx = hx + hr * 0.55, cy = hy - hr * 0.75;
      pt.part([=](double x, double y) {
                if (a == "flower") return ellipse(x, y, cx, cy, 2.2, 2.2);
                // Two triangles meeting at (cx, cy) form the bow; the paint below puts a round
                // knot of radius 1 over the joint.
                return triangle(x, y, cx, cy, cx - 2.8, cy - 2, cx - 2.8, cy + 2) ||
                       triangle(x, y, cx, cy, cx + 2.8, cy - 2, cx + 2.8, cy + 2);
              },
              [=](int x, int y) {
                double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                return dx * dx + dy * dy < 1.0 ? mid : col;
              },
              mix(col, Rgba{50, 20, 40, 255}, 0.7));
    } else {
      // recipeOf checks names against a list of its own, so a new accessory has to be added in
      // both places.
      r_.where.fail("unknown accessory '" + a + "' (scarf, bell, hat, ribbon, flower)");
    }
  }

  // Standing or walking, seen from the front (face) or the back, facing left.
  Pose walkPose(int frame, bool front, double bob, double breathe) const {
    const Shape& s = shape_;
    Pose p;
    p.bodyRx = s.bodyRx;
    p.bodyRy = s.bodyRy + breathe;
    p.bx = cx_;
    // Breathing raises the centre by as much as it adds to bodyRy, so the belly line stays at
    // floor - 3 - bob and only the back rises.
    p.by = floor_ - 4.2 - s.bodyRy + 1.2 - bob - breathe;
    const double hr = s.headR * headScale_;
    p.hx = p.bx - s.bodyRx + 1.6;
    p.hy = p.by - s.bodyRy * 0.55 - (front ? 0.6 : 1.8) - bob * 0.5;
    p.face = front;
    p.tailFront = !front;
    const double swing[3] = {-1.0, 0.0, 1.0};
    // `frame` indexes a table of three and must be 0..2. Frame 1 has no swing, which is why idle
    // poses are built from it.
    const double w = swing[frame] * 1.7;
    const double fx = p.bx - s.bodyRx + 3.2, bxl = p.bx + s.bodyRx - 3.0;
    // The foot ends one leg radius above the floor, less 0.2, so the round cap just touches down.
    // It ignores bob: the body lifts while the feet stay.
    const double top = p.by + 1.0, foot = floor_ - s.legR + 0.2;
    // Diagonal pairs move together: the far front and near hind legs by +w, the other two by -w.
    p.legs = {{fx + 1.6, top, fx + 1.6 + w, foot, false},
              {bxl + 1.2, top, bxl + 1.2 - w, foot, false},
              {fx, top, fx - w, foot, true},
              {bxl, top, bxl + w, foot, true}};
    p.sway = frame == 1 ? 0 : (frame == 0 ? -0.8 : 0.8);
    p.nx = p.hx + hr * 0.35;
    p.ny = p.hy + hr * 0.8;
    return p;
  }

  // Uses a narrower, taller body than walking does, with the head on top and two front legs;
  // draw() adds the haunch and lays the tail along the floor.
  Pose seatedPose(double sway, bool blink) const {
    const Shape& s = shape_;
    Pose p;
    p.seated = true;
    p.bodyRx = s.bodyRx * 0.62;
    p.bodyRy = s.bodyRy + 2.6;
    p.bx = cx_ - 2.0;
    // Puts the lower edge 0.6 below the floor line whatever the coat's height. For bodyRy 7.1 and
    // floor 25 the centre is 18.5 and the edge 25.6.
    p.by = floor_ - p.bodyRy + 0.6;
    const double hr = s.headR * headScale_;
    p.hx = p.bx - 1.0;
    p.hy = p.by - p.bodyRy + 0.4;
    p.blink = blink;
    p.sway = sway;
    const double foot = floor_ - s.legR + 0.2;
    p.legs = {{p.bx - 2.6, p.by + 1, p.bx - 2.6, foot, true}, {p.bx + 0.6, p.by + 1, p.bx + 0.6, foot, true}};
    p.nx = p.hx + hr * 0.3;
    p.ny = p.hy + hr * 0.85;
    return p;
  }

  // The leg list stays empty, so the body lies directly on the floor. Its lower edge is fixed at
  // floor + 0.3, and breathing moves only the upper edge.
  Pose sleepPose(double breathe) const {
    const Shape& s = shape_;
    Pose p;
    p.seated = false;
    p.bodyRx = s.bodyRx + 1.5;
    p.bodyRy = s.bodyRy - 0.2 + breathe;
    p.bx = cx_ - 1.0;
    p.by = floor_ - p.bodyRy + 0.3;
    p.hx = p.bx - p.bodyRx + 3.6;
    p.hy = floor_ - s.headR * headScale_ * 0.75;
    p.blink = true;
    p.sleeping = true;
    p.tailFront = false;
    // Doubles as the tail movement: draw() subtracts it from the tip's y, so the tip lifts with
    // each breath.
    p.sway = breathe;
    p.nx = p.hx + 2;
    p.ny = p.hy + 3;
    return p;
  }

 private:
  const CatRecipe& r_;
  const TemplateFile& tf_;
  Shape shape_;
  Colours c_;
  double floor_;
  double headScale_;
  double cx_;
};

// A new canvas for each frame keeps the previous pose from showing through.
Pixmap frameOf(const CatArtist& a, const Pose& p, int size) {
  Painter pt(size);
  a.draw(pt, p);
  return pt.pixmap();
}

Pixmap mirrored(const Pixmap& src) {
  Pixmap out(src.width(), src.height());
  out.blit(src, 0, 0, true);
  return out;
}

// fail() must not return, as no value follows it; patternOf relies on the same.
Coat coatOf(const Record& r, const std::string& s) {
  if (s == "short") return Coat::Short;
  if (s == "long") return Coat::Long;
  if (s == "round") return Coat::Round;
  r.where.fail("unknown coat '" + s + "' (short, long, round)");
}

Pattern patternOf(const Record& r, const std::string& s) {
  if (s == "solid") return Pattern::Solid;
  if (s == "tabby") return Pattern::Tabby;
  if (s == "calico") return Pattern::Calico;
  if (s == "tuxedo") return Pattern::Tuxedo;
  if (s == "point") return Pattern::Point;
  if (s == "spotted") return Pattern::Spotted;
  r.where.fail("unknown pattern '" + s + "' (solid, tabby, calico, tuxedo, point, spotted)");
}

CatRecipe recipeOf(const Record& r, const TemplateFile& tf) {
  CatRecipe c;
  c.where = r.where;
  c.number = r.intArg(0);
  if (c.number < 1 || c.number > 99) r.where.fail("cat number must be 1..99");
  c.coat = coatOf(r, r.arg(1));
  c.pattern = patternOf(r, r.arg(2));
  c.palette = &tf.palette(r.arg(3), r.where);
  // The result is dropped: the call is there so that a palette without 'B' is reported while
  // loading, not while drawing.
  c.palette->get('B', r.where);
  if (r.args.size() > 4) c.accessory = r.args[4];
  if (r.args.size() > 5) r.where.fail("too many arguments: 'cat NUMBER COAT PATTERN PALETTE [ACCESSORY]'");
  // The number alone fixes the markings: cat 3 has seed 23757 whatever its place in the file.
  // Renumbering a calico or spotted cat can move its spots.
  c.seed = static_cast<unsigned>(c.number * 7919);
  if (!c.accessory.empty()) {
    static const char* known[] = {"scarf", "bell", "hat", "ribbon", "flower"};
    if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return c.accessory == k; }) ==
        std::end(known))
      r.where.fail("unknown accessory '" + c.accessory + "' (scarf, bell, hat, ribbon, flower)");
    // Looked up only to report a missing palette at this record.
    tf.palette("accessories", r.where);
  }
  return c;
}

// Letters and marks come from grids: '.' is clear, other characters are
// colours of the "marks" palette.
// With `outlined`, the stamp gets a one-texel rim of the palette's 'o'.
void stamp(Pixmap& dst, const Grid& g, const Palette& pal, int x, int y, bool outlined = false) {
  // Positions off the grid count as clear, so the rim pass may ask about them.
  auto solid = [&](int i, int j) { return i >= 0 && j >= 0 && i < g.width && j < g.height && g.at(i, j) != '.'; };
  if (outlined) {
    const Rgba o = pal.get('o', g.where);
    // Runs one texel past each side, because the rim lies around the letter: the stamp may cover
    // (width + 2) x (height + 2). Diagonal neighbours count too, so the corners are filled, unlike
    // the outline in Painter.
    for (int j = -1; j <= g.height; ++j)
      for (int i = -1; i <= g.width; ++i)
        if (!solid(i, j) && (solid(i - 1, j) || solid(i + 1, j) || solid(i, j - 1) || solid(i, j + 1) ||
                             solid(i - 1, j - 1) || solid(i + 1, j + 1) || solid(i - 1, j + 1) || solid(i + 1, j - 1)))
          dst.set(x + i, y + j, o);
  }
  for (int j = 0; j < g.height; ++j)
    for (int i = 0; i < g.width; ++i) {
      char ch = g.at(i, j);
      if (ch != '.') dst.set(x + i, y + j, pal.get(ch, g.where));
    }
}

}  // namespace

CatSources loadCatSources(const TemplateFile& tf) {
  CatSources src;
  src.file = &tf;
  for (const Record* r : tf.find("cat")) {
    CatRecipe c = recipeOf(*r, tf);
    // Cats and kittens are compared only with their own kind, so cat 3 and kitten 3 can both
    // exist.
    for (const auto& o : src.cats)
      if (o.number == c.number) r->where.fail("cat " + std::to_string(c.number) + " defined twice");
    src.cats.push_back(c);
  }
  for (const Record* r : tf.find("kitten")) {
    CatRecipe c = recipeOf(*r, tf);
    // recipeOf has already refused numbers below 1.
    if (c.number > 5) r->where.fail("kittens are numbered 1..5");
    for (const auto& o : src.kittens)
      if (o.number == c.number) r->where.fail("kitten " + std::to_string(c.number) + " defined twice");
    src.kittens.push_back(c);
  }
  // Runs last, so a fault in a cat or kitten is reported before an unknown keyword.
  for (const Record& r : tf.records)
    if (r.keyword != "cat" && r.keyword != "kitten") r.where.fail("unknown record '" + r.keyword + "'");
  return src;
}

Pixmap buildCatSheet(const CatRecipe& cat, const TemplateFile& tf) {
  // Feet on row 25: eight texels below the frame's centre, where the floor of
  // the cat's cell is once the sprite is centred on the cell.
  CatArtist a(cat, tf, 25.0, 1.0);
  Pixmap sheet(kCatFrame * kCatColumns, kCatFrame * kCatRows);
  // Columns are the three animation frames. Rows are idle, walking left and right from the front,
  // the same two from the back, then two seated rows.
  auto put = [&](const Pixmap& f, int col, int row) { sheet.blit(f, col * kCatFrame, row * kCatFrame); };
  const double breathe[3] = {0.0, 0.35, 0.7};
  for (int c = 0; c < 3; ++c) {
    Pose idle = a.walkPose(1, true, 0, breathe[c]);
    // Replaces the sway set by walkPose, which is 0 for frame 1, so the tail swings through -0.9,
    // 0 and 0.9.
    idle.sway = (c - 1) * 0.9;
    put(frameOf(a, idle, kCatFrame), c, 0);
    // The body rises only in the middle frame, where the legs are straight under it.
    const double bob = c == 1 ? 0.8 : 0.0;
    Pixmap frontLeft = frameOf(a, a.walkPose(c, true, bob, 0), kCatFrame);
    Pixmap backLeft = frameOf(a, a.walkPose(c, false, bob, 0), kCatFrame);
    put(frontLeft, c, 1);
    put(mirrored(frontLeft), c, 2);
    put(backLeft, c, 3);
    put(mirrored(backLeft), c, 4);
    const double sway[3] = {0.0, -0.9, -1.6};
    put(frameOf(a, a.seatedPose(sway[c], false), kCatFrame), c, 5);
    // The eyes are shut only in the first column; the tail sways through -0.9, -0.4 and 0.1.
    put(frameOf(a, a.seatedPose(-0.9 + 0.5 * c, c == 0), kCatFrame), c, 6);
  }
  return sheet;
}

Pixmap buildKittenSheet(const CatRecipe& cat, const TemplateFile& tf) {
  // Kittens are chubbier: a big head on a small round body.
  CatArtist a(cat, tf, 27.0, 1.15, 0.8, 17.0);
  Pixmap sheet(kKittenCell * kKittenColumns, kKittenCell * kKittenRows);
  for (int c = 0; c < 3; ++c) {
    const double breathe[3] = {0.0, 0.4, 0.8};
    Pose idle = a.walkPose(1, true, 0, breathe[c]);
    idle.sway = (c - 1) * 0.8;
    Pose walk = a.walkPose(c, true, c == 1 ? 1.0 : 0.0, 0);
    Pose sleep = a.sleepPose(breathe[c] * 0.6);
    Pixmap frames[3] = {frameOf(a, idle, kKittenCell), frameOf(a, walk, kKittenCell), frameOf(a, sleep, kKittenCell)};
    // Each kind of pose takes two rows, as drawn and then mirrored: idle in 0 and 1, walking in 2
    // and 3, sleeping in 4 and 5.
    for (int k = 0; k < 3; ++k) {
      sheet.blit(frames[k], c * kKittenCell, (2 * k) * kKittenCell);
      sheet.blit(mirrored(frames[k]), c * kKittenCell, (2 * k + 1) * kKittenCell);
    }
  }
  return sheet;
}

Pixmap buildSleepMark(const TemplateFile& tf) {
  // No single record is at fault if these are missing, so the error points at the file's first
  // line.
  const Palette& pal = tf.palette("marks", {tf.path, 1});
  const Grid& big = tf.grid("z_big", {tf.path, 1});
  const Grid& small = tf.grid("z_small", {tf.path, 1});
  Pixmap sheet(kKittenCell * 4, kKittenCell);
  // Three letters drift up and to the side, one appearing per frame.
  for (int f = 0; f < 4; ++f) {
    const int ox = f * kKittenCell;
    if (f >= 1) stamp(sheet, small, pal, ox + 4, 21 - f, true);
    if (f >= 2) stamp(sheet, small, pal, ox + 12, 14 - f, true);
    if (f >= 3) stamp(sheet, big, pal, ox + 20, 4, true);
    // The first frame has the same small letter at y = 22; frame 1 moves it to 21 - 1 = 20, and it
    // climbs one texel in each frame after that.
    if (f == 0) stamp(sheet, small, pal, ox + 4, 22, true);
  }
  return sheet;
}

Pixmap buildSurpriseMark(const TemplateFile& tf) {
  const Palette& pal = tf.palette("marks", {tf.path, 1});
  const Grid& g = tf.grid("ex", {tf.path, 1});
  Pixmap cell(kKittenCell, kKittenCell);
  // Centred without a rim. When the spare space is odd, the extra texel goes to the right or the
  // bottom.
  stamp(cell, g, pal, (kKittenCell - g.width) / 2, (kKittenCell - g.height) / 2);
  return cell;
}

// The box is relative to (x, y), and its far edges are one past the last texel: a single visible
// texel at (3, 5) gives {3, 5, 4, 6}. Any alpha above 0 counts, so a cat's faint floor shadow
// widens it.
Box opaqueBounds(const Pixmap& p, int x, int y, int w, int h) {
  // Starts inside out, so the first visible texel sets all four sides.
  Box b{w, h, 0, 0};
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if (p.get(x + i, y + j).a) {
        b.x0 = std::min(b.x0, i);
        b.y0 = std::min(b.y0, j);
        b.x1 = std::max(b.x1, i + 1);
        b.y1 = std::max(b.y1, j + 1);
      }
  // With nothing visible x1 is still 0, and the inverted box becomes an empty one at the origin.
  if (b.x1 <= b.x0) b = {0, 0, 0, 0};
  return b;
}

}  // namespace pixel
