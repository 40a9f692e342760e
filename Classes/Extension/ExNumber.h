// A non-negative integer drawn with one sprite per digit from a family of
// frames (prefix + digit + suffix + ".png"), right-aligned in a fixed number
// of slots, optionally counting towards a new value over time.
#pragma once

#include <string>
#include <vector>

#include "Extension/ExProtocol.h"
#include "engine/scene/Layer.h"

namespace engine {
class Sprite;
}

class ExNumber : public engine::Layer, public ExProtocol {
 public:
  static ExNumber* create(int digits, const std::string& prefix, bool zeroFill, int spacing);
  static ExNumber* createWithSpriteFrameName(int digits, const std::string& prefix, bool zeroFill, int spacing);
  static ExNumber* createWithSpriteFrameName(int digits, const std::string& prefix, const std::string& suffix,
                                             bool zeroFill, int spacing);

  virtual bool init(int digits, const std::string& prefix, const std::string& suffix, bool zeroFill,
                    bool useFrames, int spacing);

  void setNum(double value);
  float getNum() const;
  // time: seconds per unit (byDuration false) or for the whole count (true).
  void setNumGradually(int target, float time, bool byDuration);
  void stop();
  int getVisibleDigits() const;
  void setPrefix(const std::string& prefix);
  bool isCounting() const { return rate_ != 0.0f; }
  int getDigitCount() const { return digitCount_; }
  engine::Sprite* getDigitSprite(int slot) const { return digits_.at(static_cast<size_t>(slot)); }

  void update(float dt) override;
  void setOpacity(uint8_t opacity) override;
  void setColor(const engine::Color3B& color) override;

 protected:
  ExNumber() = default;

 private:
  std::string imageName(int digit) const;
  void showDigit(engine::Sprite* sprite, int digit) const;

  std::vector<engine::Sprite*> digits_;  // children; slot 0 = units
  double current_ = 0;
  int digitCount_ = 1;
  std::string prefix_, suffix_;
  bool useFrames_ = false;
  bool zeroFill_ = false;
  int target_ = 0;
  float rate_ = 0;
};
