/*
 * Builds reference-counted texture rectangles: the short factory forwards to the long one, which
 * takes a reference on the texture that the destructor gives back.
 */
#include "engine/asset/SpriteFrame.h"

namespace engine {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* tex, const Rect& rect) {
  return createWithTexture(tex, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* tex, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
  auto* f = new SpriteFrame();
  f->texture_ = tex;
  if (tex) tex->retain();
  f->rect_ = rect;
  f->rotated_ = rotated;
  f->offset_ = offset;
  f->originalSize_ = originalSize;
  // Nobody owns the frame yet: a caller that keeps it must retain it, as addSpriteFrame does.
  f->autorelease();
  return f;
}

SpriteFrame::~SpriteFrame() {
  if (texture_) texture_->release();
}

}  // namespace engine
