// Layout terms of the play screen, from the engine's visible area: the
// content area is at most 1080 x 1920 and centred; `inset` is how far the
// top and bottom rows move in on taller screens.
#pragma once

#include "engine/base/Director.h"

struct PlayLayout {
  float ox, oy, W, H, cx, cy, top, inset;
  PlayLayout() {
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
    inset = H > 1920 ? (H - 1920) / 2 : 0;
  }
};
