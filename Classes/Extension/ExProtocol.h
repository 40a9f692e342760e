// The default-state mixin of every toolkit node: remembers where a node
// "belongs" (position, scale, rotation, opacity, colour) so that a screen can
// snap or animate it back there after stopping whatever it was doing.
#pragma once

#include "engine/base/Types.h"

class ExProtocol {
 public:
  virtual ~ExProtocol() = default;

  virtual engine::Vec2 getDefPosition() const { return defPosition_; }
  virtual void setDefPosition(const engine::Vec2& p) { defPosition_ = p; }
  virtual float getDefScale() const { return defScale_; }
  virtual void setDefScale(float s) { defScale_ = s; }
  virtual float getDefRotation() const { return defRotation_; }
  virtual void setDefRotation(float r) { defRotation_ = r; }
  virtual uint8_t getDefOpacity() const { return defOpacity_; }
  virtual void setDefOpacity(uint8_t o) { defOpacity_ = o; }
  virtual engine::Color3B getDefColor() const { return defColor_; }
  virtual void setDefColor(const engine::Color3B& c) { defColor_ = c; }
  virtual bool getForcedStopFlag() const { return forcedStop_; }
  virtual void setForcedStopFlag(bool f) { forcedStop_ = f; }

  // Stores the default state (does not touch the node) and arms the reset.
  void setDefine(const engine::Vec2& position, float scale, float rotation, uint8_t opacity,
                 const engine::Color3B& color);
  // Standard defaults: scale 1, rotation 0, opacity 255, white.
  void setDefine(const engine::Vec2& position) { setDefine(position, 1.0f, 0.0f, 255, engine::Color3B::WHITE); }

  // Stops the node's actions, shows it and brings it back to its default
  // state: at once for duration <= 0, otherwise over `duration` seconds.
  // False (and nothing done) when the flag is off or this is not a node.
  bool forcedStopAnimation(float duration);

 private:
  engine::Vec2 defPosition_{0, 0};
  float defScale_ = 1.0f;
  float defRotation_ = 0.0f;
  uint8_t defOpacity_ = 255;
  engine::Color3B defColor_{0, 0, 0};
  bool forcedStop_ = false;
};
