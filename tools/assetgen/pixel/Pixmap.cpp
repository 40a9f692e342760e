/*
 * Blends straight-alpha texels in place and turns the buffer into cairo's premultiplied layout on
 * request. blit hands its texels to blend one by one, so clipping at the edges and the alpha rules
 * are settled there. The two colour helpers touch no buffer.
 */
#include "Pixmap.h"

#include <algorithm>
#include <cmath>

namespace pixel {

void Pixmap::blend(int x, int y, Rgba c) {
  if (!inside(x, y) || c.a == 0) return;
  Rgba& d = px_[idx(x, y)];
  if (c.a == 255 || d.a == 0) {
    d = c;
    return;
  }
  // oa cannot be zero, since c.a is nonzero here. Dividing by it returns the weighted sum to
  // straight alpha: white at alpha 128 over opaque black gives 255 * 0.502 / 1 = 128.
  double sa = c.a / 255.0, da = d.a / 255.0;
  double oa = sa + da * (1 - sa);
  auto ch = [&](uint8_t s, uint8_t dd) {
    return static_cast<uint8_t>(std::lround((s * sa + dd * da * (1 - sa)) / oa));
  };
  d = {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), static_cast<uint8_t>(std::lround(oa * 255))};
}

void Pixmap::blit(const Pixmap& src, int x, int y, bool mirror) {
  for (int j = 0; j < src.height(); ++j)
    for (int i = 0; i < src.width(); ++i) {
      Rgba c = src.get(mirror ? src.width() - 1 - i : i, j);
      if (c.a) blend(x + i, y + j, c);
    }
}

void Pixmap::fill(Rgba c) { std::fill(px_.begin(), px_.end(), c); }

cairo_surface_t* Pixmap::toSurface(int scale) const {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w_ * scale, h_ * scale);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h_ * scale; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
    for (int x = 0; x < w_ * scale; ++x) {
      Rgba c = px_[idx(x / scale, y / scale)];
      uint32_t a = c.a;
      // Adding 127 rounds to nearest: 255 at alpha 128 gives 32767 / 255 = 128, so no channel
      // exceeds its alpha.
      uint32_t r = (c.r * a + 127) / 255, g = (c.g * a + 127) / 255, b = (c.b * a + 127) / 255;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

Rgba mix(Rgba a, Rgba b, double t) {
  auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

Rgba shade(Rgba c, double f) {
  if (f <= 1) {
    auto m = [f](uint8_t x) { return static_cast<uint8_t>(std::lround(x * f)); };
    return {m(c.r), m(c.g), m(c.b), c.a};
  }
  // f = 1.25 goes a quarter of the way to white; from 2 on the result is white.
  return mix(c, Rgba{255, 255, 255, c.a}, std::min(1.0, f - 1));
}

}  // namespace pixel
