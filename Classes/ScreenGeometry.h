// The visible area every screen lays itself out in, from the engine's
// visible origin and size: ox, oy the origin, W, H the size, cx, cy the
// centre, top the visible top. The content area is at most 1080 x 1920 and
// centred; SI and TI are how far it sits in from the sides and from the top
// and bottom on wider or taller screens (0 otherwise).
#pragma once

#include "engine/base/Director.h"

struct ScreenGeometry {
  static constexpr float kContentWidth = 1080;
  static constexpr float kContentHeight = 1920;

  float ox, oy, W, H, cx, cy, top, SI, TI;

  ScreenGeometry() {
    auto* d = engine::Director::getInstance();
    const engine::Vec2 o = d->getVisibleOrigin();
    const engine::Size s = d->getVisibleSize();
    ox = o.x;
    oy = o.y;
    W = s.width;
    H = s.height;
    cx = ox + W / 2;
    cy = oy + H / 2;
    top = oy + H;
    SI = W > kContentWidth ? (W - kContentWidth) / 2 : 0;
    TI = H > kContentHeight ? (H - kContentHeight) / 2 : 0;
  }

  engine::Vec2 centre() const { return engine::Vec2(cx, cy); }
  // The full visible width across the given height band (touch areas).
  engine::Rect band(float minY, float height) const { return engine::Rect(ox, minY, W, height); }
};
