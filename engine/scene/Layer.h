// Layer: a full-screen container (content size = visible size, anchor
// ignored for positioning). Opacity and colour do not cascade by default
// (as on the phone engine); call setCascadeOpacityEnabled when a fade of the
// whole layer is wanted.
// LayerColor: a solid rectangle, full-screen unless given a size.
#pragma once

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class Layer : public Node {
 public:
  static Layer* create();
  bool init() override;

 protected:
  Layer();
};

class LayerColor : public Layer, public BlendProtocol {
 public:
  static LayerColor* create();
  static LayerColor* create(const Color4B& color);
  static LayerColor* create(const Color4B& color, float width, float height);
  bool initWithColor(const Color4B& color, float width, float height);
  void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }
  void setBlendFunc(const BlendFunc& f) override {
    blendFunc_ = f;
    blend_ = blendModeFor(f);
  }
  const BlendFunc& getBlendFunc() const override { return blendFunc_; }
  void draw(Renderer* renderer, const Affine& transform) override;

 protected:
  LayerColor() = default;
  BlendFunc blendFunc_;
  BlendMode blend_ = BlendMode::NORMAL;
};

}  // namespace engine
