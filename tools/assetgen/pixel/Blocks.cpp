#include "Blocks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>

namespace pixel {

namespace {

// Cube space: x and z run 0..8 along the two ground axes (+x towards the
// lower left of the screen, +z towards the lower right), y runs 0..17 up.
// A texel column c and row r of the cell see the points with
//   2 (z - x) = c + 0.5 - 18   and   x + z - y = r + 0.5 - 19,
// so the cube's top vertex lands on row 2 and its bottom vertex on row 34,
// 16 texels below the cell's centre, where the board expects it.
struct V3 {
  double x, y, z;
};

// Material slots a shape can answer with; 0 is air.
using Shape = std::function<int(double x, double y, double z)>;

enum Face { kTop = 0, kLeft = 1, kRight = 2 };

struct Sample {
  int mat = 0;
  Face face = kTop;
  V3 p{};
  double depth = 0;
};

using Cell = std::array<std::array<Sample, kBlockCell>, kBlockCell>;

Cell raycast(const Shape& shape) {
  Cell cell{};
  const double dt = 0.04;
  for (int r = 0; r < kBlockCell; ++r)
    for (int c = 0; c < kBlockCell; ++c) {
      const double k = (c + 0.5 - 18.0) / 2.0;  // z - x
      const double h = r + 0.5 - 19.0;          // x + z - y
      double tHi = std::min(10.0, 10.0 - k), tLo = std::max(-2.0, -2.0 - k);
      Sample& s = cell[r][c];
      for (double t = tHi; t >= tLo; t -= dt) {
        const double x = t, z = t + k, y = x + z - h;
        if (y < -0.01 || y > 22) continue;
        int m = shape(x, y, z);
        if (!m) continue;
        s.mat = m;
        s.p = {x, y, z};
        s.depth = t;
        // The face the ray came through is the one crossed most recently.
        auto escape = [&](double ax, double ay, double az) {
          for (double d = 0.01; d < 0.3; d += 0.01)
            if (!shape(x + ax * d, y + ay * d, z + az * d)) return d;
          return 1.0;
        };
        double top = escape(0, 1, 0) / 2.0, left = escape(1, 0, 0), right = escape(0, 0, 1);
        s.face = (top <= left && top <= right) ? kTop : (left <= right ? kLeft : kRight);
        break;
      }
    }
  return cell;
}

const Rgba kShadow{80, 56, 96, 255};  // deep violet: shadows are tinted, not grey

Rgba faceTint(Rgba c, Face f) {
  if (f == kTop) return c;
  return f == kLeft ? mix(shade(c, 0.94), kShadow, 0.16) : mix(shade(c, 0.86), kShadow, 0.34);
}

struct Material {
  const Palette* pal = nullptr;
  const Grid* top = nullptr;
  const Grid* side = nullptr;
  Where where;

  Rgba base(Face f) const { return pal->get(f == kTop ? 't' : f == kLeft ? 'l' : 'r', where); }
  Rgba outline() const { return pal->get('o', where); }
  Rgba colour(Face f, const V3& p) const {
    auto cl = [](double v, int hi) { return std::clamp(static_cast<int>(std::floor(v)), 0, hi); };
    char ch = '.';
    if (f == kTop && top) ch = top->at(cl(p.z, top->width - 1), cl(p.x, top->height - 1));
    if (f == kLeft && side) ch = side->at(cl(p.z, side->width - 1), cl(16.99 - p.y, side->height - 1));
    if (f == kRight && side) ch = side->at(cl(7.99 - p.x, side->width - 1), cl(16.99 - p.y, side->height - 1));
    if (ch == '.') return base(f);
    return faceTint(pal->get(ch, where), f);
  }
};

struct Look {
  Shape shape;
  // Colour of a texel of slot `mat` on face `f` at point p.
  std::function<Rgba(int mat, Face f, const V3& p)> colour;
  Rgba outline;
};

Pixmap shadeCell(const Look& look) {
  Cell cell = raycast(look.shape);
  Pixmap out(kBlockCell, kBlockCell);
  auto at = [&](int c, int r) -> const Sample* {
    if (c < 0 || r < 0 || c >= kBlockCell || r >= kBlockCell) return nullptr;
    return &cell[r][c];
  };
  const int dc[4] = {1, -1, 0, 0}, dr[4] = {0, 0, 1, -1};
  std::array<std::array<bool, kBlockCell>, kBlockCell> edge{};
  for (int r = 0; r < kBlockCell; ++r)
    for (int c = 0; c < kBlockCell; ++c) {
      const Sample& s = cell[r][c];
      if (!s.mat) continue;
      for (int i = 0; i < 4; ++i) {
        const Sample* n = at(c + dc[i], r + dr[i]);
        // Silhouette, or a step down to something clearly farther away.
        if (!n || !n->mat || n->depth < s.depth - 0.8) edge[r][c] = true;
      }
    }
  for (int r = 0; r < kBlockCell; ++r)
    for (int c = 0; c < kBlockCell; ++c) {
      const Sample& s = cell[r][c];
      if (!s.mat) continue;
      if (edge[r][c]) {
        out.set(c, r, look.outline);
        continue;
      }
      Rgba col = look.colour(s.mat, s.face, s.p);
      if (s.face != kTop) {
        // Side faces darken towards their foot, so that the walls of a gap
        // read as going down into shade, and the top row of each cube's
        // sides catches the light: on a stack, every cube's upper edge
        // shows as a lit line under the dark outline of the cube above.
        const double level = std::fmod(std::max(0.0, s.p.y), 17.0) / 17.0;
        col = mix(col, kShadow, 0.24 * (1 - level));
        if (s.p.y > 15.9 && s.p.y <= 17.0) col = shade(col, 1.18);
      }
      if (s.face == kTop) {
        bool rim = false;
        for (int i = 0; i < 4; ++i) {
          const Sample* n = at(c + dc[i], r + dr[i]);
          if (n && (edge[r + dr[i]][c + dc[i]] || n->face != kTop)) rim = true;
        }
        if (rim) col = shade(col, 1.35);  // the toy-like lit edge
      }
      out.set(c, r, col);
    }
  return out;
}

bool inBox(double x, double y, double z, double x0, double x1, double y0, double y1, double z0, double z1) {
  return x >= x0 && x <= x1 && y >= y0 && y <= y1 && z >= z0 && z <= z1;
}
bool inCube(double x, double y, double z) { return inBox(x, y, z, 0, 8, 0, 17, 0, 8); }

// Unit direction on the ground for a board direction name.
std::pair<double, double> groundDir(const Record& rec, const std::string& name) {
  if (name == "back_left") return {0, -1};   // z - 1
  if (name == "back_right") return {-1, 0};  // x - 1
  if (name == "front_left") return {1, 0};   // x + 1
  if (name == "front_right") return {0, 1};  // z + 1
  rec.where.fail("unknown direction '" + name + "' (back_left, back_right, front_left, front_right)");
}

// Two chevrons on the top face pointing along (dx, dz): a V survives the
// projection's shear and still reads as "this way" at a glance.
bool chevron(double x, double z, double dx, double dz) {
  double u = (x - 4) * dx + (z - 4) * dz;   // along the arrow
  double w = -(x - 4) * dz + (z - 4) * dx;  // across it
  // Arms a little under 35 degrees off the axis: a right-angled V shears
  // into a corner bracket on screen, a narrower one stays an arrowhead.
  if (std::fabs(w) > 2.5) return false;
  double a = u + 1.45 * std::fabs(w);
  return (a > 1.6 && a < 3.8) || (a > -1.6 && a < 0.6);
}

struct Sources {
  const TemplateFile& tf;
  std::map<std::string, Material> materials;
  const Palette* accent = nullptr;
  Where where;

  const Material& material(const Record& rec, size_t i) const {
    const std::string& name = rec.arg(i);
    auto it = materials.find(name);
    if (it == materials.end()) rec.where.fail("unknown material '" + name + "'");
    return it->second;
  }
  Rgba acc(char c, const Record& rec) const { return accent->get(c, rec.where); }
};

Look plainLook(const Material& m) {
  return {[](double x, double y, double z) { return inCube(x, y, z) ? 1 : 0; },
          [m](int, Face f, const V3& p) { return m.colour(f, p); }, m.outline()};
}

Look lookFor(const Record& rec, const Sources& src) {
  const std::string kind = rec.arg(1);
  if (kind == "plain") return plainLook(src.material(rec, 2));

  if (kind == "stairs") {
    auto [dx, dz] = groundDir(rec, rec.arg(2));
    const Material m = src.material(rec, 3);
    // The low end faces the way the cat comes from; four steps climb the
    // way it walks and end level with the top of a cube.
    Look l = plainLook(m);
    auto along = [dx, dz](double x, double z) { return dx < 0 ? 8 - x : dx > 0 ? x : dz < 0 ? 8 - z : z; };
    l.shape = [along](double x, double y, double z) {
      if (!inCube(x, y, z)) return 0;
      int step = std::clamp(static_cast<int>(along(x, z) / 2.0), 0, 3);
      return y <= 17.0 * (step + 1) / 4.0 ? 1 : 0;
    };
    // Each tread a shade apart, with a dark nosing line along its edge and
    // along the steps' profile on the side faces, so every step the camera
    // sees stands apart (seen from the front, the risers face away and only
    // the profile and the top tread show).
    const Rgba nosing = mix(m.outline(), m.base(kTop), 0.15);
    // Stairs that climb towards the camera turn their risers and every
    // tread but the top one away from it: the faces it sees are the tall
    // end where the steps top out and the side that carries their profile.
    // Those two get a stylised front: the side draws each step as its own
    // slab, lit along its tread and parted from the next by a dark riser
    // line, and the end shows a band of tread over a dark riser for each
    // step, as the stairs that climb away show theirs, so the block reads
    // as steps, high at the front, rather than as a wedge.
    const bool towards = dx > 0 || dz > 0;
    const Face profile = dz > 0 ? kLeft : kRight, end = dz > 0 ? kRight : kLeft;
    const Rgba lit = shade(m.base(kTop), 1.22);
    l.colour = [m, along, nosing, towards, profile, end, lit](int, Face f, const V3& p) {
      const double u = along(p.x, p.z);
      const int step = std::clamp(static_cast<int>(u / 2.0), 0, 3);
      if (towards && f == profile) {
        // Each step a slab of its own tone, its tread's edge lit on top and a
        // dark riser line where it rises over the step behind it.
        const double treadTop = 17.0 * (step + 1) / 4.0, inStep = u - 2.0 * step;
        if (p.y > treadTop - 1.0) return faceTint(lit, f);
        if (inStep < 0.55 && step > 0) return p.y > 17.0 * step / 4.0 - 1.0 ? m.outline() : nosing;
        const Rgba slab = faceTint(step % 2 ? shade(m.base(kTop), 0.74) : shade(m.base(kTop), 1.04), f);
        return mix(mix(m.colour(f, p), slab, 0.75), kShadow, 0.18 * (1 - p.y / treadTop));
      }
      if (towards && f == end) {
        // The end drawn as the steps' front: per step a band of tread, in
        // the treads' own colour, over its riser, the way the stairs that
        // climb away show theirs, brightest at the top.
        const int band = std::clamp(static_cast<int>(p.y / (17.0 / 4.0)), 0, 3);
        const double inBand = p.y - 17.0 * band / 4.0;
        if (inBand > 17.0 / 4.0 - 2.1) {
          const Rgba tread = m.colour(kTop, {p.x, 17, p.z});
          return shade(tread, 1.1 - 0.05 * (3 - band));
        }
        return mix(mix(faceTint(m.colour(f, p), f), m.outline(), 0.45), kShadow, 0.05 * (3 - band));
      }
      if (f == kTop) {
        const double inStep = u - 2.0 * step;
        if (inStep > 1.55 || (step == 3 && inStep > 1.45)) return nosing;
        Rgba c = m.colour(f, p);
        return step % 2 ? shade(c, 0.86) : shade(c, 1.08);
      }
      // On a side face: the line under each tread's edge, and the steps'
      // own rises a little darker than the block below them.
      const double treadTop = 17.0 * (step + 1) / 4.0;
      if (p.y > treadTop - 1.0) return nosing;
      const double riseEdge = u - 2.0 * step;
      if (riseEdge < 0.5 && step > 0 && p.y > 17.0 * step / 4.0) return nosing;
      Rgba c = m.colour(f, p);
      return step % 2 ? shade(c, 0.86) : c;
    };
    return l;
  }

  if (kind == "arrow") {
    auto [dx, dz] = groundDir(rec, rec.arg(2));
    const Material m = src.material(rec, 3);
    const Rgba a = src.acc(rec.arg(4).at(0), rec);
    const std::string emblem = rec.args.size() > 5 ? rec.args[5] : "";
    Look l = plainLook(m);
    // The arrow is inlaid flush in the top face: a coloured shape in a dark
    // rim, lit on its far edge so it reads as slightly raised.
    l.shape = [](double x, double y, double z) { return inCube(x, y, z) ? 1 : 0; };
    const Rgba white = src.acc('W', rec);
    const Rgba rimDark = mix(m.outline(), m.base(kTop), 0.25);
    l.colour = [m, a, emblem, white, dx, dz, rimDark](int, Face f, const V3& p) {
      if (f == kTop) {
        // A switch-coloured arrow ends in its colour's symbol, in white on
        // a dark disc or square: round for red, square for blue.
        if (!emblem.empty()) {
          const double u = (p.x - 4) * dx + (p.z - 4) * dz + 2.7, w = -(p.x - 4) * dz + (p.z - 4) * dx;
          const double d = emblem == "circle" ? std::sqrt(u * u + w * w) : std::max(std::fabs(u), std::fabs(w)) * 1.1;
          if (d < 0.8) return white;
          if (d < 1.35) return rimDark;
        }
        if (chevron(p.x, p.z, dx, dz)) {
          // Lit along the far edge, shaded along the near one.
          if (!chevron(p.x - 0.45, p.z - 0.45, dx, dz)) return shade(a, 1.4);
          if (!chevron(p.x + 0.45, p.z + 0.45, dx, dz)) return mix(a, kShadow, 0.35);
          return a;
        }
        // A dark rim all round, deeper on the near side, keeps the inlay
        // clear on any floor and makes it stand proud.
        if (chevron(p.x - 0.5, p.z - 0.5, dx, dz)) return rimDark;
        for (double ox : {-0.45, 0.45})
          for (double oz : {-0.45, 0.45})
            if (chevron(p.x + ox, p.z + oz, dx, dz)) return mix(rimDark, m.base(kTop), 0.35);
      }
      if (f != kTop && !emblem.empty()) {
        double u = f == kLeft ? p.z : 8 - p.x;
        double du = u - 4, dv = (p.y - 8.5) / 2.2;
        bool mark = emblem == "circle" ? (du * du + dv * dv < 4.4 && du * du + dv * dv > 1.6)
                                       : (std::max(std::fabs(du), std::fabs(dv)) < 2.1 &&
                                          std::max(std::fabs(du), std::fabs(dv)) > 1.1);
        if (mark) return faceTint(a, f);
      }
      return m.colour(f, p);
    };
    return l;
  }

  if (kind == "goal") {
    const Rgba tin = src.acc('C', rec), label = src.acc('L', rec), fish = src.acc('F', rec), rim = src.acc('c', rec);
    Look l;
    l.outline = src.acc('o', rec);
    l.shape = [](double x, double y, double z) {
      double dx = x - 4, dz = z - 4, rr = dx * dx + dz * dz;
      // A big can: the goal must stand out on any board.
      if (y < 0 || y > 13.5) return 0;
      if (rr <= 4.6 * 4.6) return (y > 2.8 && y < 10.6) ? 2 : 1;
      return 0;
    };
    l.colour = [=](int mat, Face f, const V3& p) {
      double dx = p.x - 4, dz = p.z - 4;
      if (f == kTop) {
        double rr = dx * dx + dz * dz;
        if (rr > 3.6 * 3.6) return rim;
        // The pull tab.
        if (std::fabs(dx - 0.6) < 0.7 && std::fabs(dz - 0.6) < 0.7) return rim;
        return shade(tin, 1.12);
      }
      Rgba body = faceTint(mat == 2 ? label : tin, f);
      if (mat == 2) {
        // A fish on the label, facing the viewer's front, drawn by angle and height.
        double ang = std::atan2(dz, dx) - std::atan2(1.0, 1.0);  // 0 at the front
        double u = ang * 4.2, v = p.y - 6.7;
        bool bodyF = (u * u) / 4.4 + (v * v) / 2.0 < 1.0;
        bool tail = u < -1.6 && u > -3.0 && std::fabs(v) < (-1.6 - u) * 0.9 + 0.2;
        if (bodyF || tail) return faceTint(fish, f);
        if (std::fabs(p.y - 3.2) < 0.45 || std::fabs(p.y - 10.2) < 0.45) return faceTint(rim, f);
      }
      return body;
    };
    return l;
  }

  if (kind == "seat") {
    const Rgba cloth = src.acc('S', rec), dark = src.acc('s', rec), gold = src.acc('Y', rec);
    Look l;
    l.outline = src.acc('o', rec);
    l.shape = [](double x, double y, double z) {
      // A plump square cushion: rounded in plan, domed on top.
      double dx = std::fabs(x - 4), dz = std::fabs(z - 4);
      double n = std::pow(std::pow(dx / 3.9, 4) + std::pow(dz / 3.9, 4), 0.25);
      if (n > 1 || y < 0) return 0;
      double h = 4.6 + 3.0 * (1 - n * n);
      if (y > h) return 0;
      // Tassels at the four corners.
      return 1;
    };
    l.colour = [=](int, Face f, const V3& p) {
      double dx = p.x - 4, dz = p.z - 4;
      if (f == kTop && dx * dx + dz * dz < 0.8) return gold;  // the tuft button
      if (f == kTop && (std::fabs(dx - dz) < 0.35 || std::fabs(dx + dz) < 0.35)) return shade(cloth, 0.9);
      if (f != kTop && p.y < 1.2) return faceTint(dark, f);
      return faceTint(cloth, f);
    };
    return l;
  }

  if (kind == "jump") {
    const Material m = src.material(rec, 2);
    const Rgba spring = src.acc('J', rec), pad = src.acc('K', rec), white = src.acc('W', rec);
    Look l = plainLook(m);
    l.shape = [](double x, double y, double z) {
      double dx = x - 4, dz = z - 4, rr = dx * dx + dz * dz;
      if (inBox(x, y, z, 0, 8, 0, 6, 0, 8)) return 1;
      if (y > 6 && y <= 14) {
        // A coil: rings that swell and pinch every three texels.
        double ph = std::fmod(y - 6, 2.7);
        double rad = 1.5 + 1.4 * (ph < 1.35 ? ph / 1.35 : (2.7 - ph) / 1.35);
        return rr <= rad * rad ? 2 : 0;
      }
      if (y > 14 && y <= 16.2 && rr <= 3.0 * 3.0) return 3;
      return 0;
    };
    l.colour = [m, spring, pad, white](int mat, Face f, const V3& p) {
      if (mat == 2) {
        // Bright and dark turns of the coil.
        const bool bright = static_cast<int>(std::floor((p.y - 6) / 1.35)) % 2 == 0;
        return faceTint(bright ? shade(spring, 1.6) : spring, f);
      }
      if (mat == 3) {
        // A white cross on the yellow plate: no switch looks like it.
        double dx = p.x - 4, dz = p.z - 4;
        if (f == kTop && std::fabs(dx - dz) < 1.0 && std::fabs(dx + dz) < 2.6) return white;
        if (f == kTop && std::fabs(dx + dz) < 0.9 && std::fabs(dx - dz) < 2.6) return white;
        return faceTint(pad, f);
      }
      return m.colour(f, p);
    };
    return l;
  }

  if (kind == "switch") {
    const std::string colourName = rec.arg(2);
    if (colourName != "red" && colourName != "blue") rec.where.fail("switch colour must be red or blue");
    const bool pressed = rec.arg(3) == "pressed";
    if (!pressed && rec.arg(3) != "raised") rec.where.fail("switch state must be raised or pressed");
    const Material m = src.material(rec, 4);
    const bool red = colourName == "red";
    const Rgba button = src.acc(red ? 'R' : 'B', rec), ring = src.acc('M', rec);
    const Rgba socket = mix(m.outline(), kShadow, 0.3);
    Look l = plainLook(m);
    // The button has its colour's symbol for a shape: round for red, square
    // for blue. Raised it stands tall on a collar; pressed it sinks flush
    // into a dark socket, so the two states differ at a glance.
    const double top = pressed ? 17.5 : 21.5;
    auto dist = [red](double x, double z) {
      const double dx = x - 4, dz = z - 4;
      return red ? std::sqrt(dx * dx + dz * dz) : std::max(std::fabs(dx), std::fabs(dz)) * 1.12;
    };
    l.shape = [top, dist, pressed](double x, double y, double z) {
      const double d = dist(x, z);
      if (inCube(x, y, z)) return 1;
      if (!pressed && y > 17 && y <= 18.2 && d <= 3.7) return 3;  // the collar
      if (y > 17 && y <= top && d <= 2.9) return 2;               // the button
      return 0;
    };
    l.colour = [m, button, ring, socket, pressed, red, dist](int mat, Face f, const V3& p) {
      if (mat == 2) {
        Rgba b = pressed ? shade(button, 0.7) : button;
        if (f == kTop && !pressed) {
          double dx = p.x - 3.3, dz = p.z - 3.3;
          if (dx * dx + dz * dz < 0.8) return shade(b, 1.5);  // shine
        }
        return faceTint(b, f);
      }
      if (mat == 3) return faceTint(ring, f);
      if (f == kTop && pressed && dist(p.x, p.z) < 3.9) return socket;
      if (f != kTop) {
        // The colour's symbol on the sides: a ring for red, a square for blue.
        double u = (f == kLeft ? p.z : 8 - p.x) - 4, v = (p.y - 8.5) / 2.2;
        double d = red ? std::sqrt(u * u + v * v) : std::max(std::fabs(u), std::fabs(v));
        if (d > 1.2 && d < 2.2) return faceTint(button, f);
      }
      return m.colour(f, p);
    };
    return l;
  }

  if (kind == "colour") {
    const std::string colourName = rec.arg(2), state = rec.arg(3);
    if (colourName != "red" && colourName != "blue") rec.where.fail("block colour must be red or blue");
    if (state != "raised" && state != "moving" && state != "lowered")
      rec.where.fail("block state must be raised, moving or lowered");
    const bool red = colourName == "red";
    const Rgba body = src.acc(red ? 'R' : 'B', rec), mark = src.acc('W', rec);
    Look l;
    l.outline = src.acc(red ? 'r' : 'b', rec);
    const double h = state == "raised" ? 17 : state == "moving" ? 8.5 : 1.0;
    const bool flat = state == "lowered";
    l.shape = [h, flat, red](double x, double y, double z) {
      if (!inBox(x, y, z, 0, 8, 0, h, 0, 8)) return 0;
      if (flat && x > 1.2 && x < 6.8 && z > 1.2 && z < 6.8) {
        // Only the frame stays: a flat outline of the block on the floor,
        // with the symbol in its middle.
        double u = x - 4, v = z - 4;
        double d = red ? std::sqrt(u * u + v * v) : std::max(std::fabs(u), std::fabs(v));
        return (d > 1.2 && d < 2.2) ? 1 : 0;
      }
      return 1;
    };
    l.colour = [body, mark, red, h, flat](int, Face f, const V3& p) {
      double u, v;
      if (f == kTop) {
        u = p.x - 4;
        v = p.z - 4;
      } else {
        u = (f == kLeft ? p.z : 8 - p.x) - 4;
        v = (p.y - h / 2) / (h / 3.8);
      }
      double d = red ? std::sqrt(u * u + v * v) : std::max(std::fabs(u), std::fabs(v));
      if (!flat && d > 1.2 && d < 2.2 && (f == kTop || h > 4)) return faceTint(mark, f);
      if (f != kTop && !flat && h < 17) {
        // Moving: speed lines across the sides.
        if (static_cast<int>(std::floor(p.y)) % 3 == 1) return faceTint(shade(body, 1.25), f);
      }
      return faceTint(body, f);
    };
    return l;
  }

  if (kind == "snow") {
    const std::string track = rec.arg(2);
    if (track != "none" && track != "x" && track != "z") rec.where.fail("snow track must be none, x or z");
    const Material m = src.material(rec, 3);
    const Rgba paw = src.acc('P', rec);
    Look l = plainLook(m);
    l.colour = [m, paw, track](int, Face f, const V3& p) {
      if (f == kTop && track != "none") {
        // Three prints walking along the axis, alternating sides.
        const bool alongX = track == "x";
        double a = alongX ? p.x : p.z, b = alongX ? p.z : p.x;
        // Big, dark prints: a glance must tell tracked snow from fresh.
        for (int i = 0; i < 3; ++i) {
          double ca = 1.3 + 2.7 * i, cb = 4 + (i % 2 ? 1.5 : -1.5);
          double da = a - ca, db = b - cb;
          if (da * da / 1.0 + db * db / 1.0 < 1.0) return paw;
          // Toes: three dots ahead of the pad.
          for (double side : {-0.85, 0.0, 0.85}) {
            double ta = a - (ca + 1.35 - std::fabs(side) * 0.3), tb = b - (cb + side);
            if (ta * ta + tb * tb < 0.2) return paw;
          }
        }
      }
      return m.colour(f, p);
    };
    return l;
  }

  if (kind == "marker") {
    const Material m = src.material(rec, 2);
    const Rgba star = src.acc('Y', rec);
    Look l = plainLook(m);
    l.colour = [m, star](int, Face f, const V3& p) {
      if (f == kTop) {
        // A five-pointed star on the top face.
        double u = p.x - 4, v = p.z - 4;
        double r = std::sqrt(u * u + v * v), a = std::atan2(v, u);
        double lim = 1.3 + 1.6 * std::pow(std::fabs(std::cos(2.5 * a)), 3);
        if (r < lim) return star;
      }
      return m.colour(f, p);
    };
    return l;
  }

  rec.where.fail("unknown block kind '" + kind + "'");
}

Sources loadSources(const TemplateFile& tf) {
  Sources src{tf, {}, nullptr, {tf.path, 0}};
  for (const Record* r : tf.find("material")) {
    Material m;
    m.where = r->where;
    m.pal = &tf.palette(r->arg(1), r->where);
    for (char c : {'t', 'l', 'r', 'o'}) m.pal->get(c, r->where);
    if (r->args.size() > 2 && r->args[2] != "-") m.top = &tf.grid(r->args[2], r->where);
    if (r->args.size() > 3 && r->args[3] != "-") m.side = &tf.grid(r->args[3], r->where);
    auto check = [&](const Grid* g) {
      if (!g) return;
      for (const auto& row : g->rows)
        for (char ch : row)
          if (ch != '.') m.pal->get(ch, g->where);
    };
    check(m.top);
    check(m.side);
    if (src.materials.count(r->arg(0))) r->where.fail("material '" + r->arg(0) + "' defined twice");
    src.materials[r->arg(0)] = m;
  }
  src.accent = &tf.palette("accent", {tf.path, 1});
  return src;
}

// The shade the board lays in the opening of a one-deep hole. Through the
// opening the camera sees the inner faces of the two walls behind it (the
// floor lies a level lower, wholly behind the walls in front): the shade
// darkens them with their depth below the opening's upper edges, in four
// bands, so the hole reads as going down into shadow instead of as one more
// line of the grid. Same rhombus as a cube's top face; tinted, not grey.
Pixmap holeShade() {
  Pixmap out(kBlockCell, kBlockCell);
  for (int r = 0; r < kBlockCell; ++r)
    for (int c = 0; c < kBlockCell; ++c) {
      const double u = std::fabs(c + 0.5 - 18.0), v = r + 0.5 - 19.0;
      if (u > 16 || v < u / 2 - 17 || v > -1 - u / 2) continue;
      const double depth = (v - (u / 2 - 17)) / 16.0;  // 0 at the upper edges, 1 at the front vertex
      const int band = std::clamp(static_cast<int>(depth * 4.0), 0, 3);
      Rgba px = kShadow;
      px.a = static_cast<uint8_t>(40 + 34 * band);
      out.set(c, r, px);
    }
  return out;
}

}  // namespace

Pixmap buildBlockSheet(const TemplateFile& tf) {
  Sources src = loadSources(tf);
  Pixmap sheet(kBlockCell * kBlockColumns, kBlockCell * kBlockRows);
  std::map<int, const Record*> seen;
  for (const Record* r : tf.find("block")) {
    int id = r->intArg(0);
    // The start cell is drawn by the cat, never from the sheet, so its image
    // cell holds the hole shade and nothing else.
    const bool shadeCellOnly = r->arg(1) == "hole_shade";
    if (id < 1 || id > kMaxBlockId || (id == 7) != shadeCellOnly)
      r->where.fail("block id must be 1..55 and not 7 (the start cell), which holds only the hole_shade");
    if (seen.count(id)) r->where.fail("block " + std::to_string(id) + " defined twice");
    seen[id] = r;
    Pixmap cell = shadeCellOnly ? holeShade() : shadeCell(lookFor(*r, src));
    sheet.blit(cell, (id % kBlockColumns) * kBlockCell, (id / kBlockColumns) * kBlockCell);
  }
  return sheet;
}

Pixmap buildCursorSheet(const TemplateFile& tf) {
  const Palette& pal = tf.palette("cursor", {tf.path, 1});
  const Where at = pal.where;
  const Rgba okLine = pal.get('v', at), okFill = pal.get('f', at), okEdge = pal.get('e', at);
  const Rgba noLine = pal.get('n', at), noFill = pal.get('g', at), noEdge = pal.get('x', at);
  Pixmap sheet(36 * 9, kCursorRefusedY + kCursorHeight);
  for (int level = 0; level <= 8; ++level)
    for (int valid = 0; valid < 2; ++valid) {
      const int ox = 36 * (8 - level), oy = valid ? kCursorValidY : kCursorRefusedY;
      const Rgba line = valid ? okLine : noLine, fill = valid ? okFill : noFill, edge = valid ? okEdge : noEdge;
      // The cut's bottom row sits on the landing cube's bottom vertex; the
      // landing cube's top face centre is 24 texels up, the target plane's
      // centre (8 - level) levels of 17 texels above the landing cell's centre.
      auto put = [&](int x, int yFromBottom, Rgba c) {
        if (x < 0 || x >= kCursorWidth || yFromBottom < 0 || yFromBottom >= kCursorHeight) return;
        sheet.blend(ox + x, oy + kCursorHeight - 1 - yFromBottom, c);
      };
      // Ghost of the landing cube: 32 x 33 texels, a translucent body with a
      // dashed rim, drawn like the board's cubes.
      for (int r = 0; r < 33; ++r)
        for (int c = 0; c < 32; ++c) {
          // Same rhombus maths as the cube, in a 32-wide frame.
          double cx = c + 0.5 - 16, ry = 32.5 - r;  // ry: height above the bottom vertex
          double w = std::fabs(cx) / 2.0;            // half-width in ground units
          double topLower = 16.5 + 8 - (8 - w);      // lower edge of the top face
          double faceBottom = w;                     // bottom edge of the side faces
          (void)topLower;
          bool inTop = ry >= 17 + w && ry <= 33 - w;
          bool inSide = ry >= faceBottom && ry < 17 + w;
          if (!inTop && !inSide) continue;
          bool rim = (ry < faceBottom + 1) || (ry > 33 - w - 1) || c == 0 || c == 31 ||
                     (std::fabs(ry - (17 + w)) < 0.6);
          Rgba col = inTop ? fill : Rgba{fill.r, fill.g, fill.b, static_cast<uint8_t>(fill.a * 2 / 3)};
          if (rim) col = ((r + c) % 3 == 0) ? line : edge;
          put(c, static_cast<int>(ry), col);
        }
      // Dotted guide lines from the landing cube up to the target plane.
      const int topY = 16 + 17 * (8 - level) + 8;  // reaches the plane tile's top face
      for (int y = 34; y <= std::min(topY, kCursorHeight - 1); ++y) {
        bool dot = (y / 2) % 2 == 0;
        if (!dot) continue;
        for (int x : {0, 31}) put(x, y - 8, edge);
        // The centre line, framed so it shows on pale boards as on dark ones.
        put(14, y, edge);
        put(15, y, line);
        put(16, y, line);
        put(17, y, edge);
      }
      if (!valid) {
        // A cross on the refused cube's top face.
        for (int i = -5; i <= 5; ++i) {
          for (int d = 0; d < 2; ++d) {
            put(16 + 2 * i + d, 25 + i, noEdge);
            put(16 - 2 * i - d, 25 + i, noEdge);
          }
        }
      }
    }
  return sheet;
}

}  // namespace pixel
