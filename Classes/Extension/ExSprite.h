// A plain sprite that carries the default-state protocol; board pieces and
// screen decorations derive from it.
#pragma once

#include <string>

#include "Extension/ExProtocol.h"
#include "engine/scene/Sprite.h"

class ExSprite : public engine::Sprite, public ExProtocol {
 public:
  static ExSprite* create();
  // antiAlias: linear filtering when true, nearest-pixel when false.
  static ExSprite* create(const std::string& file, const engine::Vec2& position, bool antiAlias);
  static ExSprite* createWithSpriteFrameName(const std::string& frameName, const engine::Vec2& position);

 protected:
  ExSprite() = default;
};
