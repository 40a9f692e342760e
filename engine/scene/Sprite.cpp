/*
 * Draws a rectangle of a texture as one quad, and groups sprites that share a texture. The create
 * functions start from an empty sprite and fill it through setTexture() and setTextureRect(), or
 * through setSpriteFrame(), which also places a trimmed frame inside its untrimmed size. draw()
 * and getInkRect() work from the resulting texture_, rect_ and frameOffset_, and give up early
 * without a texture or with an empty rect. A batch node checks children as they are added, and its
 * direct child sprites draw with its blend mode.
 */
#include "engine/scene/Sprite.h"

#include <algorithm>

#include "engine/asset/SpriteFrameCache.h"
#include "engine/asset/TextureCache.h"
#include "engine/base/Log.h"

namespace engine {

Sprite::Sprite() { anchor_ = Vec2(0.5f, 0.5f); }

Sprite::~Sprite() {
  if (texture_) texture_->release();
  if (frame_) frame_->release();
}

Sprite* Sprite::create() {
  auto* s = new Sprite();
  s->init();
  s->autorelease();
  return s;
}

Sprite* Sprite::create(const std::string& file) {
  Sprite* s = create();
  if (Texture2D* t = TextureCache::getInstance()->addImage(file)) s->initWithTexture(t, Rect(Vec2::ZERO, t->getContentSize()));
  return s;
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
  Sprite* s = create();
  if (Texture2D* t = TextureCache::getInstance()->addImage(file)) s->initWithTexture(t, rect);
  return s;
}

Sprite* Sprite::createWithTexture(Texture2D* tex) {
  Sprite* s = create();
  if (tex) s->initWithTexture(tex, Rect(Vec2::ZERO, tex->getContentSize()));
  return s;
}

Sprite* Sprite::createWithTexture(Texture2D* tex, const Rect& rect) {
  Sprite* s = create();
  if (tex) s->initWithTexture(tex, rect);
  return s;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  Sprite* s = create();
  s->setSpriteFrame(frame);
  return s;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
  Sprite* s = create();
  s->setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
  return s;
}

bool Sprite::initWithTexture(Texture2D* tex, const Rect& rect) {
  setTexture(tex);
  setTextureRect(rect);
  return true;
}

void Sprite::setTexture(Texture2D* tex) {
  // Null is allowed and leaves the sprite without a texture. The rect and content size stay as
  // they are, so callers set a new rect themselves when the new image needs one.
  if (tex == texture_) return;
  if (tex) tex->retain();
  if (texture_) texture_->release();
  texture_ = tex;
}

void Sprite::setTexture(const std::string& file) {
  Texture2D* t = TextureCache::getInstance()->addImage(file);
  // A failed load passes null on: the old picture goes away, but the content size stays.
  setTexture(t);
  if (t) setTextureRect(Rect(Vec2::ZERO, t->getContentSize()));
}

void Sprite::setTextureRect(const Rect& rect) {
  rect_ = rect;
  // A plain rect has no trimmed border, so the offset of an earlier frame must not shift it.
  frameOffset_ = Vec2::ZERO;
  setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
  if (!frame) return;
  // Retain before release, so that setting the current frame again cannot free it in between.
  frame->retain();
  if (frame_) frame_->release();
  frame_ = frame;
  setTexture(frame->getTexture());
  // Set directly, as setTextureRect() would shrink the content size to the trimmed rect.
  rect_ = frame->getRect();
  const Size& orig = frame->getOriginalSize();
  setContentSize(orig);
  // Centre of the trimmed rect sits `offset` (y up) from the source's centre.
  frameOffset_ = Vec2((orig.width - rect_.size.width) / 2 + frame->getOffset().x,
                      (orig.height - rect_.size.height) / 2 + frame->getOffset().y);
}

void Sprite::setSpriteFrame(const std::string& name) {
  setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

SpriteFrame* Sprite::getSpriteFrame() const {
  // setTexture() and setTextureRect() leave frame_ alone, so it may no longer be what is shown;
  // hand it out only while texture and rect still match.
  if (frame_ && frame_->getTexture() == texture_ && frame_->getRect() == rect_) return frame_;
  // Made on request for sprites cut from an image, like the phone engine does.
  return SpriteFrame::createWithTexture(texture_, rect_);
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
  // Compares what is shown, not the pointer: another frame object with the same texture and rect
  // also counts.
  return frame && frame->getTexture() == texture_ && frame->getRect() == rect_;
}

Rect Sprite::getInkRect(int minAlpha) const {
  if (!texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return Rect::ZERO;
  const int rx = static_cast<int>(rect_.origin.x), ry = static_cast<int>(rect_.origin.y);
  const int rw = static_cast<int>(rect_.size.width), rh = static_cast<int>(rect_.size.height);
  // The bounds start inside out, so the first matching pixel sets all four; x1 stays -1 when none
  // matches.
  int x0 = rw, y0 = rh, x1 = -1, y1 = -1;
  for (int y = 0; y < rh; ++y)
    for (int x = 0; x < rw; ++x) {
      if (texture_->alphaAt(rx + x, ry + y) < minAlpha) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  if (x1 < 0) return Rect::ZERO;
  // Rect rows run down; the sprite's space runs up.
  float left = static_cast<float>(x0), bottom = static_cast<float>(rh - 1 - y1);
  // Both bounds are inclusive, hence the + 1. With rh 20 and rows 4..9 inked, h is 6 and bottom is
  // 20 - 1 - 9 = 10.
  const float w = static_cast<float>(x1 - x0 + 1), h = static_cast<float>(y1 - y0 + 1);
  // Mirrors the box within the rect: rw 10, left 3 and w 5 give a new left of 2.
  if (flipX_) left = static_cast<float>(rw) - left - w;
  if (flipY_) bottom = static_cast<float>(rh) - bottom - h;
  return Rect(frameOffset_.x + left, frameOffset_.y + bottom, w, h);
}

void Sprite::draw(Renderer* renderer, const Affine& t) {
  if (!texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
  const float x0 = frameOffset_.x, y0 = frameOffset_.y;
  const float x1 = x0 + rect_.size.width, y1 = y0 + rect_.size.height;
  // Corner order is bottom-left, bottom-right, top-left, top-right, in the sprite's y-up space.
  const Vec2 c[4] = {t.apply({x0, y0}), t.apply({x1, y0}), t.apply({x0, y1}), t.apply({x1, y1})};
  // The rect is in design units, like the texture's content size: an atlas
  // page at half size has the same rects and half the texels.
  const Size texSize = texture_->getContentSize();
  const float tw = texSize.width, th = texSize.height;
  // A rect at x 32, 64 wide, on a 256 wide page gives u 0.125 to 0.375.
  float u0 = rect_.origin.x / tw, u1 = (rect_.origin.x + rect_.size.width) / tw;
  float v0 = rect_.origin.y / th, v1 = (rect_.origin.y + rect_.size.height) / th;
  // Swapping the texture coordinates mirrors the picture while the quad stays in place.
  if (flipX_) std::swap(u0, u1);
  if (flipY_) std::swap(v0, v1);
  const Color3B& col = displayedColor_;
  BlendMode blend = blend_;
  if (auto* batch = dynamic_cast<SpriteBatchNode*>(parent_)) blend = batch->getBlendMode();
  renderer->drawQuad(texture_, hsv_, c, u0, v0, u1, v1, Color4B(col, displayedOpacity_), blend);
}

// ---------------------------------------------------------------- batch

SpriteBatchNode* SpriteBatchNode::create(const std::string& file, int capacity) {
  return createWithTexture(TextureCache::getInstance()->addImage(file), capacity);
}

// The capacity has no effect; the batch keeps no quad buffer of its own.
SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* tex, int) {
  auto* b = new SpriteBatchNode();
  b->texture_ = tex;
  if (tex) tex->retain();
  b->init();
  b->autorelease();
  return b;
}

SpriteBatchNode::~SpriteBatchNode() {
  if (texture_) texture_->release();
}

bool SpriteBatchNode::accepts(Node* child) const {
  auto* s = dynamic_cast<Sprite*>(child);
  if (!s) {
    NEKO_LOGW("SpriteBatchNode accepts only sprites; child ignored");
    return false;
  }
  // A batch or a sprite without a texture passes. The test runs only on adding, so a later
  // setTexture() on the child is not checked.
  if (texture_ && s->getTexture() && s->getTexture() != texture_) {
    NEKO_LOGW("SpriteBatchNode: sprite of another texture ignored");
    return false;
  }
  return true;
}

void SpriteBatchNode::addChild(Node* child, int z, int tag) {
  if (child && accepts(child)) Node::addChild(child, z, tag);
}

void SpriteBatchNode::addChild(Node* child, int z, const std::string& name) {
  if (child && accepts(child)) Node::addChild(child, z, name);
}

}  // namespace engine
