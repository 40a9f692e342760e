// A textured quad: a whole image, a rectangle of it, or a named atlas frame.
// Anchor defaults to the centre. A missing image or frame leaves an empty
// sprite (nothing drawn, content size 0) after one log line; never a crash.
#pragma once

#include <string>

#include "engine/asset/SpriteFrame.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite : public Node, public BlendProtocol {
 public:
  static Sprite* create();
  static Sprite* create(const std::string& file);
  static Sprite* create(const std::string& file, const Rect& rect);
  static Sprite* createWithTexture(Texture2D* tex);
  static Sprite* createWithTexture(Texture2D* tex, const Rect& rect);
  static Sprite* createWithSpriteFrame(SpriteFrame* frame);
  static Sprite* createWithSpriteFrameName(const std::string& name);
  ~Sprite() override;

  void setTexture(Texture2D* tex);
  void setTexture(const std::string& file);
  Texture2D* getTexture() const { return texture_; }
  // Rect in texture pixels (y down); the content size becomes its size.
  void setTextureRect(const Rect& rect);
  const Rect& getTextureRect() const { return rect_; }
  void setSpriteFrame(SpriteFrame* frame);
  void setSpriteFrame(const std::string& name);  // a missing name keeps the current frame
  SpriteFrame* getSpriteFrame() const;
  bool isFrameDisplayed(SpriteFrame* frame) const;

  void setFlippedX(bool f) { flipX_ = f; }
  void setFlippedY(bool f) { flipY_ = f; }
  bool isFlippedX() const { return flipX_; }
  bool isFlippedY() const { return flipY_; }
  void setBlendFunc(const BlendFunc& f) override {
    blendFunc_ = f;
    blend_ = blendModeFor(f);
  }
  const BlendFunc& getBlendFunc() const override { return blendFunc_; }
  BlendMode getBlendMode() const { return blend_; }

  void draw(Renderer* renderer, const Affine& transform) override;

  // The box of the pixels drawn with alpha >= minAlpha in the sprite's own
  // space (flips applied); zero when nothing is drawn. Decodes the page's
  // pixels when they are not in memory: for layout checks, not per frame.
  Rect getInkRect(int minAlpha = 32) const;

 protected:
  Sprite();
  bool initWithTexture(Texture2D* tex, const Rect& rect);

  Texture2D* texture_ = nullptr;  // retained
  SpriteFrame* frame_ = nullptr;  // retained, the frame last set (if any)
  Rect rect_;
  Vec2 frameOffset_;  // where the rect sits inside the untrimmed content
  bool flipX_ = false, flipY_ = false;
  BlendFunc blendFunc_;
  BlendMode blend_ = BlendMode::NORMAL;
};

// Groups sprites of one texture. Drawing is batched by the renderer anyway;
// this enforces the texture rule (other sprites are refused with a log) and
// gives its blend function to its sprites.
class SpriteBatchNode : public Node, public BlendProtocol {
 public:
  static SpriteBatchNode* create(const std::string& file, int capacity = 29);
  static SpriteBatchNode* createWithTexture(Texture2D* tex, int capacity = 29);
  ~SpriteBatchNode() override;
  Texture2D* getTexture() const { return texture_; }
  // Its sprites draw with the batch's blend function.
  void setBlendFunc(const BlendFunc& f) override {
    blendFunc_ = f;
    blend_ = blendModeFor(f);
  }
  const BlendFunc& getBlendFunc() const override { return blendFunc_; }
  BlendMode getBlendMode() const { return blend_; }
  using Node::addChild;
  void addChild(Node* child, int localZOrder, int tag) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;

 private:
  bool accepts(Node* child) const;
  Texture2D* texture_ = nullptr;
  BlendFunc blendFunc_;
  BlendMode blend_ = BlendMode::NORMAL;
};

}  // namespace engine
