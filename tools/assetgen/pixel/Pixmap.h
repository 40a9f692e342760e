// A plain RGBA texel buffer for pixel art, and its hand-over to cairo.
#pragma once

#include <cairo.h>

#include <vector>

#include "Template.h"

namespace pixel {

class Pixmap {
 public:
  Pixmap() = default;
  Pixmap(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * static_cast<size_t>(h)) {}

  int width() const { return w_; }
  int height() const { return h_; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  Rgba get(int x, int y) const { return inside(x, y) ? px_[idx(x, y)] : Rgba{}; }
  void set(int x, int y, Rgba c) {
    if (inside(x, y)) px_[idx(x, y)] = c;
  }
  // Source-over with straight alpha.
  void blend(int x, int y, Rgba c);
  // Copies `src` with its top-left at (x, y); transparent texels are skipped,
  // optionally mirrored left-right.
  void blit(const Pixmap& src, int x, int y, bool mirror = false);
  void fill(Rgba c);

  // ARGB32 (premultiplied) surface, `scale` texels per pixel, nearest.
  cairo_surface_t* toSurface(int scale = 1) const;

 private:
  size_t idx(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x); }
  int w_ = 0, h_ = 0;
  std::vector<Rgba> px_;
};

Rgba mix(Rgba a, Rgba b, double t);
Rgba shade(Rgba c, double f);  // f < 1 darkens, f > 1 lightens towards white

}  // namespace pixel
