// A rectangle of a texture plus how it sits in its untrimmed source image.
// rect is in texture pixels, y down from the top of the page.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/Texture2D.h"

namespace engine {

class SpriteFrame : public Ref {
 public:
  static SpriteFrame* createWithTexture(Texture2D* tex, const Rect& rect);
  static SpriteFrame* createWithTexture(Texture2D* tex, const Rect& rect, bool rotated, const Vec2& offset,
                                        const Size& originalSize);
  ~SpriteFrame() override;

  Texture2D* getTexture() const { return texture_; }
  const Rect& getRect() const { return rect_; }
  bool isRotated() const { return rotated_; }
  // Offset of the trimmed rect's centre from the source's centre (y up).
  const Vec2& getOffset() const { return offset_; }
  const Size& getOriginalSize() const { return originalSize_; }

 private:
  SpriteFrame() = default;
  Texture2D* texture_ = nullptr;  // retained
  Rect rect_;
  bool rotated_ = false;
  Vec2 offset_;
  Size originalSize_;
};

}  // namespace engine
