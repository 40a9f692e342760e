// Plain value types of the engine: points, sizes, rectangles, colours.
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

// Serves both as a position and as an offset, and starts at (0, 0).
struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  // There is no check for zero: dividing by 0 gives infinities or NaN, as usual for floats.
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
  // Compares exactly, without a tolerance, so results of different calculations may differ
  // although they look equal.
  constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
  float length() const { return std::sqrt(x * x + y * y); }
  float distance(const Vec2& o) const { return (*this - o).length(); }
  // Declared only, since the type is still incomplete here; the values are in Types.cpp and so
  // cannot be used in constant expressions elsewhere.
  static const Vec2 ZERO;
  static const Vec2 ANCHOR_MIDDLE;
  static const Vec2 ANCHOR_BOTTOM_LEFT;
  static const Vec2 ANCHOR_TOP_LEFT;
  static const Vec2 ANCHOR_MIDDLE_BOTTOM;
  static const Vec2 ANCHOR_MIDDLE_TOP;
};
using Point = Vec2;

struct Size {
  float width = 0, height = 0;
  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}
  constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
  constexpr Size operator*(float s) const { return {width * s, height * s}; }
  static const Size ZERO;
};

// Stored as the lowest corner plus a size; the maximum edges are computed. The queries expect a
// size that is not negative: a width of -5 puts the maximum left of the minimum, and no point is
// inside.
struct Rect {
  Vec2 origin;
  Size size;
  constexpr Rect() = default;
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}
  float getMinX() const { return origin.x; }
  float getMaxX() const { return origin.x + size.width; }
  float getMinY() const { return origin.y; }
  float getMaxY() const { return origin.y + size.height; }
  float getMidX() const { return origin.x + size.width / 2; }
  float getMidY() const { return origin.y + size.height / 2; }
  // All four edges belong to the rectangle: (0, 0, 10, 10) contains (10, 10). A point on the
  // border between two neighbours is therefore in both, and an empty rectangle still contains its
  // origin.
  bool containsPoint(const Vec2& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
  }
  // Tests for a gap on either axis and negates it. Touching counts as meeting: x ranges 0 to 10
  // and 10 to 20 have no gap, as 10 < 10 is false.
  bool intersectsRect(const Rect& r) const {
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
             r.getMaxY() < getMinY());
  }
  constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
  static const Rect ZERO;
};

// White by default, unlike the points and sizes, which start at zero.
struct Color3B {
  uint8_t r = 255, g = 255, b = 255;
  constexpr Color3B() = default;
  constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
  constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
  static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, GRAY;
};

// Opaque white by default.
struct Color4B {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr Color4B() = default;
  constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr Color4B(const Color3B& c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
  constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  static const Color4B WHITE, BLACK;
};

// Hue (degrees), saturation and value multipliers/offsets applied per vertex
// by the renderer (used by the HSV colour actions).
struct HSV {
  float h = 0;  // hue shift in degrees
  float s = 1;  // saturation factor
  float v = 1;  // value factor
  // Exact test: a hue of 360 does not count as identity although it is a full turn.
  constexpr bool isIdentity() const { return h == 0 && s == 1 && v == 1; }
};

}  // namespace engine

namespace engine {

// Graphics-library blend factors (the values of the GL constants), as the
// game states its blend presets in them. The SDL renderer maps the common
// pairs onto its blend modes: normal alpha, additive, multiply, opaque.
constexpr unsigned GL_ZERO = 0;
// A GL header defines these names as macros, so including one before this header would break the
// declarations.
constexpr unsigned GL_ONE = 1;
constexpr unsigned GL_SRC_COLOR = 0x0300;
constexpr unsigned GL_ONE_MINUS_SRC_COLOR = 0x0301;
constexpr unsigned GL_SRC_ALPHA = 0x0302;
constexpr unsigned GL_ONE_MINUS_SRC_ALPHA = 0x0303;
constexpr unsigned GL_DST_ALPHA = 0x0304;
constexpr unsigned GL_ONE_MINUS_DST_ALPHA = 0x0305;
constexpr unsigned GL_DST_COLOR = 0x0306;

// The result is source times src plus destination times dst. The default pair equals
// ALPHA_NON_PREMULTIPLIED.
struct BlendFunc {
  unsigned src = GL_SRC_ALPHA;
  unsigned dst = GL_ONE_MINUS_SRC_ALPHA;
  constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
  static const BlendFunc ALPHA_NON_PREMULTIPLIED, ALPHA_PREMULTIPLIED, ADDITIVE, DISABLE;
};
// Defined after the struct, which must be complete first; inline permits this in a header included
// by many files. For colour 200 at alpha 0.5 over 100, this gives 100 + 50 = 150.
inline const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
// For colours already multiplied by alpha: 200 at 0.5 is stored as 100, and 100 + 50 gives the
// same 150.
inline const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
// The destination is kept in full: 200 at alpha 0.5 over 100 gives 100 + 100 = 200.
inline const BlendFunc BlendFunc::ADDITIVE{GL_SRC_ALPHA, GL_ONE};
// The source replaces the destination, whatever its alpha.
inline const BlendFunc BlendFunc::DISABLE{GL_ONE, GL_ZERO};

// Anything drawn with a blend function (sprites, batches, colour layers).
class BlendProtocol {
 public:
  virtual ~BlendProtocol() = default;
  virtual void setBlendFunc(const BlendFunc& f) = 0;
  // Returns a reference, so an implementation must keep the value in a member rather than build it
  // on the fly.
  virtual const BlendFunc& getBlendFunc() const = 0;
};

}  // namespace engine
