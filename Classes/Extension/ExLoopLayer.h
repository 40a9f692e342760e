// Copies of one small image tiled over the screen and scrolled for ever.
// Only the batch moves, and it jumps back by one tile whenever it has gone
// half a tile past its start, so the pattern never ends and never drifts.
#pragma once

#include <functional>
#include <string>

#include "Extension/ExProtocol.h"
#include "engine/scene/Layer.h"

namespace engine {
class Sprite;
class SpriteBatchNode;
}  // namespace engine

class ExLoopLayer : public engine::Layer, public engine::BlendProtocol, public ExProtocol {
 public:
  static ExLoopLayer* create(const std::string& file, float speedX, float speedY, const engine::Size& gap);
  static ExLoopLayer* createWithSpriteFrameName(const std::string& frame, float speedX, float speedY,
                                                const engine::Size& gap);

  void setBlendFunc(const engine::BlendFunc& f) override;
  const engine::BlendFunc& getBlendFunc() const override { return blend_; }
  virtual bool init(const std::function<engine::Sprite*()>& tileFactory);
  virtual bool initWithFile(const std::string& file, float speedX, float speedY, const engine::Size& gap);
  virtual bool initWithSpriteFrameName(const std::string& frame, float speedX, float speedY,
                                       const engine::Size& gap);
  virtual int getState() const { return state_; }
  virtual int getDirectionX() const { return dirX_; }
  virtual int getDirectionY() const { return dirY_; }
  virtual float getSpeedX() const { return speedX_; }
  virtual void setSpeedX(float s) { speedX_ = s; }
  virtual float getSpeedY() const { return speedY_; }
  virtual void setSpeedY(float s) { speedY_ = s; }

  void start();
  void start(float speedX, float speedY);
  void stop();
  void setDirection();

  const engine::Size& getTileSize() const { return tileSize_; }
  engine::SpriteBatchNode* getBatch() const { return batch_; }

  void update(float dt) override;
  void setOpacity(uint8_t opacity) override;
  void setColor(const engine::Color3B& color) override;

 protected:
  ExLoopLayer() = default;

 private:
  engine::SpriteBatchNode* batch_ = nullptr;
  engine::BlendFunc blend_{0, 0};  // both zero until set
  engine::Size tileSize_;
  int state_ = 1;  // 0 scrolling, 1 stopped
  int dirX_ = 0, dirY_ = 0;
  float speedX_ = 0, speedY_ = 0;
  engine::Size gap_;
};
