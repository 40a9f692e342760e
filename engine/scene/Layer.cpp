/*
 * Builds autoreleased containers sized to the visible area, plus a variant that paints one
 * untextured quad over its content box. Colour and alpha go into the node's own colour and opacity
 * fields, so tints, fades and a parent's cascade all act on the quad at draw time.
 */
#include "engine/scene/Layer.h"

#include "engine/base/Director.h"

namespace engine {

Layer::Layer() {
  // The position now places the lower-left corner, and scaling grows from that corner; rotation
  // still turns about the centre.
  ignoreAnchor_ = true;
  anchor_ = Vec2(0.5f, 0.5f);
}

Layer* Layer::create() {
  auto* l = new Layer();
  l->init();
  l->autorelease();
  return l;
}

bool Layer::init() {
  setContentSize(Director::getInstance()->getVisibleSize());
  return true;
}

LayerColor* LayerColor::create() { return create(Color4B(0, 0, 0, 0)); }

LayerColor* LayerColor::create(const Color4B& color) {
  const Size s = Director::getInstance()->getVisibleSize();
  return create(color, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
  auto* l = new LayerColor();
  l->initWithColor(color, width, height);
  l->autorelease();
  return l;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
  Layer::init();
  color_ = displayedColor_ = Color3B(color.r, color.g, color.b);
  // Alpha becomes the opacity, so a later setOpacity() replaces it rather than multiplying it.
  opacity_ = displayedOpacity_ = color.a;
  setContentSize(Size(width, height));
  return true;
}

void LayerColor::draw(Renderer* renderer, const Affine& t) {
  const float w = contentSize_.width, h = contentSize_.height;
  if (w <= 0 || h <= 0) return;
  const Vec2 c[4] = {t.apply({0, 0}), t.apply({w, 0}), t.apply({0, h}), t.apply({w, h})};
  renderer->drawQuad(nullptr, HSV{}, c, 0, 0, 1, 1, Color4B(displayedColor_, displayedOpacity_), blend_);
}

}  // namespace engine
