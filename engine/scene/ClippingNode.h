// Shows its children only where the stencil node draws (or, inverted, only
// where it does not). The stencil is positioned in the clipping node's own
// space and is never drawn itself.
//
// How: when the stencil is a LayerColor, or a plain Sprite with the alpha
// threshold at 1 (every texel counts), and the node is not rotated, the clip
// is a scissor rectangle (cheap). Otherwise, on GPU renderers, the children
// are drawn into a target whose alpha the stencil then multiplies through a
// custom blend mode (soft stencil edges instead of a hard threshold); on the
// software renderer children and stencil are drawn into targets and combined
// on the CPU with the exact alpha test (stencil alpha > threshold; a threshold
// of 1 counts every non-transparent stencil pixel).
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class ClippingNode : public Node {
 public:
  static ClippingNode* create();
  static ClippingNode* create(Node* stencil);
  ~ClippingNode() override;

  Node* getStencil() const { return stencil_; }
  void setStencil(Node* stencil);  // retained
  float getAlphaThreshold() const { return alphaThreshold_; }
  void setAlphaThreshold(float t) { alphaThreshold_ = t; }
  bool isInverted() const { return inverted_; }
  void setInverted(bool i) { inverted_ = i; }

  void onEnter() override;
  void onExit() override;
  void cleanup() override;
  void visit(Renderer* renderer, const Affine& parentTransform, bool parentDirty) override;

 private:
  ClippingNode() = default;
  void visitChildren(Renderer* renderer, const Affine& t);
  Node* stencil_ = nullptr;
  float alphaThreshold_ = 1.0f;
  bool inverted_ = false;
};

}  // namespace engine
