/*
 * Draws a node's children through the shape of another node, the stencil. visit() composes the
 * transforms and picks a scissor rectangle, a blend pass on a render target, or a pixel mask on
 * the CPU, which also steps in when the GPU target cannot be made. The stencil is not in
 * children_, so its enter, exit, cleanup and transform are handled here by hand, and one reference
 * to it is held from setStencil() until it is replaced or the node is destroyed.
 */
#include "engine/scene/ClippingNode.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

namespace engine {

ClippingNode* ClippingNode::create() { return create(nullptr); }

ClippingNode* ClippingNode::create(Node* stencil) {
  auto* c = new ClippingNode();
  c->init();
  c->setStencil(stencil);
  c->autorelease();
  return c;
}

ClippingNode::~ClippingNode() {
  if (stencil_) {
    stencil_->release();
  }
}

void ClippingNode::setStencil(Node* stencil) {
  if (stencil == stencil_) return;
  // The new stencil is retained before the old one is released, so a node that only the old one
  // kept alive survives the swap. The old one exits while still held, because release() may
  // destroy it.
  if (stencil) stencil->retain();
  if (stencil_) {
    if (stencil_->isRunning()) stencil_->onExit();
    stencil_->release();
  }
  stencil_ = stencil;
  // A stencil set before this node runs is entered later by onEnter(); the isRunning() tests there
  // and in onExit() keep it from being entered or left twice.
  if (stencil_ && running_) stencil_->onEnter();
}

void ClippingNode::onEnter() {
  Node::onEnter();
  if (stencil_ && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::onExit() {
  if (stencil_ && stencil_->isRunning()) stencil_->onExit();
  Node::onExit();
}

void ClippingNode::cleanup() {
  if (stencil_) stencil_->cleanup();
  Node::cleanup();
}

void ClippingNode::visitChildren(Renderer* r, const Affine& t) {
  // The first loop stops at the first child with z 0 or more, so it relies on this sort. With z of
  // -2, -1, 0 and 3, two children go under draw() and two over it.
  sortAllChildren();
  size_t i = 0;
  for (; i < children_.size() && children_[i]->getLocalZOrder() < 0; ++i) children_[i]->visit(r, t, true);
  draw(r, t);
  for (; i < children_.size(); ++i) children_[i]->visit(r, t, true);
}

namespace {
bool axisAligned(const Affine& t) { return std::fabs(t.b) < 1e-4f && std::fabs(t.c) < 1e-4f; }
}  // namespace

void ClippingNode::visit(Renderer* r, const Affine& parentTransform, bool parentDirty) {
  if (!visible_) return;
  const Affine t = parentTransform * getNodeToParentTransform();
  if (!stencil_) {
    // No stencil: nothing passes (inverted: everything does).
    if (inverted_) visitChildren(r, t);
    return;
  }
  const Affine st = t * stencil_->getNodeToParentTransform();
  auto* layer = dynamic_cast<LayerColor*>(stencil_);
  auto* sprite = dynamic_cast<Sprite*>(stencil_);
  // A stencil with children does not qualify, because a child may draw beyond the stencil's own
  // rectangle.
  const bool rectStencil = stencil_->getChildrenCount() == 0 && (layer || (sprite && alphaThreshold_ >= 1.0f));
  if (rectStencil && !inverted_ && axisAligned(st)) {
    if (!stencil_->isVisible()) return;
    const Size cs = stencil_->getContentSize();
    const Vec2 a = st.apply({0, 0}), b = st.apply({cs.width, cs.height});
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    // The edges are rounded, not the size: 10.4 to 20.6 becomes 10 to 21, width 11, where rounding
    // the width of 10.2 would give 10 and lose the last column.
    SDL_Rect clip{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)),
                  static_cast<int>(std::lround(x1) - std::lround(x0)), static_cast<int>(std::lround(y1) - std::lround(y0))};
    r->pushClipRect(clip);
    visitChildren(r, t);
    r->popClipRect();
    return;
  }

  SDL_Renderer* sdl = r->getSDLRenderer();
  int w = 0, h = 0;
  r->getOutputSize(w, h);
  if (w <= 0 || h <= 0) return;
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const Vec2 screenQuad[4] = {{0, fh}, {fw, fh}, {0, 0}, {fw, 0}};

  if (r->supportsCustomBlend()) {
    // GPU: children into a target, then the stencil multiplies its alpha in
    // (soft edges instead of the hard threshold), then the target is drawn.
    SDL_Texture* content = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
    if (content) {
      r->pushTarget(content, w, h);
      SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
      SDL_RenderClear(sdl);
      visitChildren(r, t);
      // The source factor is zero, so the stencil's colour adds nothing and the pixel under it is
      // scaled by `keep`. Stencil alpha 0.25 over content alpha 0.8 leaves 0.2, or 0.6 when
      // inverted.
      const SDL_BlendFactor keep = inverted_ ? SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA : SDL_BLENDFACTOR_SRC_ALPHA;
      r->setBlendOverride(SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, keep, SDL_BLENDOPERATION_ADD,
                                                     SDL_BLENDFACTOR_ZERO, keep, SDL_BLENDOPERATION_ADD));
      if (inverted_ && !stencil_->isVisible()) {
        // nothing masks: everything passes
      } else if (stencil_->isVisible()) {
        stencil_->visit(r, t, true);
      }
      r->clearBlendOverride();
      r->popTarget();
      SDL_SetTextureBlendMode(content, SDL_BLENDMODE_BLEND);
      r->drawQuad(content, screenQuad, 0, 0, 1, 1, Color4B(255, 255, 255, 255));
      r->flush();
      SDL_DestroyTexture(content);
      return;
    }
  }

  // Software renderer: mask on the CPU with the exact alpha test.
  SDL_Texture* content = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
  SDL_Texture* mask = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
  SDL_Surface* cs = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Surface* ms = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  // The flush comes before the read so that queued drawing is in the pixels, and the read before
  // popTarget() because SDL reads from the current target.
  auto drawInto = [&](SDL_Texture* target, SDL_Surface* out, auto&& body) {
    r->pushTarget(target, w, h);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
    SDL_RenderClear(sdl);
    body();
    r->flush();
    SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, out->pixels, out->pitch);
    r->popTarget();
  };
  if (content && mask && cs && ms) {
    drawInto(content, cs, [&] { visitChildren(r, t); });
    drawInto(mask, ms, [&] {
      if (stencil_->isVisible()) stencil_->visit(r, t, true);
    });
    // A threshold of 0.5 becomes 127, so a stencil alpha of 128 passes and 127 does not.
    const int threshold = alphaThreshold_ >= 1.0f ? 0 : static_cast<int>(alphaThreshold_ * 255.0f);
    for (int y = 0; y < h; ++y) {
      auto* c = static_cast<uint8_t*>(cs->pixels) + y * cs->pitch;
      const auto* m = static_cast<const uint8_t*>(ms->pixels) + y * ms->pitch;
      for (int x = 0; x < w; ++x) {
        const bool inside = m[x * 4 + 3] > threshold;
        if (inside == inverted_) c[x * 4 + 3] = 0;
      }
    }
    if (Texture2D* tex = Texture2D::createWithSurface(cs, "clip")) {
      cs = nullptr;  // owned by the texture now
      r->drawQuad(tex, HSV{}, screenQuad, 0, 0, 1, 1, Color4B(255, 255, 255, 255));
      r->flush();  // the texture dies with the pool; draw it now
    }
  }
  if (cs) SDL_FreeSurface(cs);
  if (ms) SDL_FreeSurface(ms);
  if (content) SDL_DestroyTexture(content);
  if (mask) SDL_DestroyTexture(mask);
}

}  // namespace engine
