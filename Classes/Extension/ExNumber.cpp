/*
 * Keeps a value in current_ and draws it by giving each slot sprite the image of its digit.
 * setNum() does the drawing for both direct changes and counting. setNumGradually() sets target_
 * and a signed rate_, update() advances current_ by that rate, and stop() lands on the target. A
 * nonzero rate_ is what marks a count as running.
 */
#include "Extension/ExNumber.h"

#include <cmath>

#include "Helper.h"
#include "engine/scene/Sprite.h"

using namespace engine;

ExNumber* ExNumber::create(int digits, const std::string& prefix, bool zeroFill, int spacing) {
  return engine::autoreleased(new ExNumber(), [&](ExNumber& n) {
    return n.init(digits, prefix, "", zeroFill, false, spacing);
  });
}

ExNumber* ExNumber::createWithSpriteFrameName(int digits, const std::string& prefix, bool zeroFill, int spacing) {
  return createWithSpriteFrameName(digits, prefix, "", zeroFill, spacing);
}

ExNumber* ExNumber::createWithSpriteFrameName(int digits, const std::string& prefix, const std::string& suffix,
                                              bool zeroFill, int spacing) {
  return engine::autoreleased(new ExNumber(), [&](ExNumber& n) {
    return n.init(digits, prefix, suffix, zeroFill, true, spacing);
  });
}

// Takes a single digit, 0 to 9. Prefix "num_", digit 7 and suffix "_b" give "num_7_b.png".
std::string ExNumber::imageName(int digit) const {
  return prefix_ + static_cast<char>('0' + digit) + suffix_ + ".png";
}

void ExNumber::showDigit(Sprite* sprite, int digit) const {
  if (useFrames_)
    Helper::changeSpriteFrameWithSpriteFrameName(sprite, imageName(digit));
  else
    Helper::changeSpriteFrame(sprite, imageName(digit));
}

bool ExNumber::init(int digits, const std::string& prefix, const std::string& suffix, bool zeroFill,
                    bool useFrames, int spacing) {
  if (!Layer::init()) return false;
  setDefine(Vec2::ZERO);
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setIgnoreAnchorPointForPosition(false);
  digitCount_ = digits < 1 ? 1 : (digits >= 10 ? 10 : digits);
  current_ = 0;
  prefix_ = prefix;
  suffix_ = suffix;
  zeroFill_ = zeroFill;
  useFrames_ = useFrames;

  digits_.assign(static_cast<size_t>(digitCount_), nullptr);
  float s = 0;
  float maxHeight = 0;
  for (int slot = digitCount_ - 1; slot >= 0; --slot) {
    Sprite* sp = useFrames_ ? Sprite::createWithSpriteFrameName(imageName(0)) : Sprite::create(imageName(0));
    // A missing image is replaced by an empty sprite, so digits_ holds no null and later loops
    // need no check.
    if (!sp) sp = Sprite::create();
    sp->setAnchorPoint(Vec2::ZERO);
    const float w = sp->getContentSize().width;
    s += w / 2;
    sp->setPosition(s, 0);
    s += w / 2 + static_cast<float>(spacing);
    sp->setVisible(slot == 0);
    maxHeight = std::max(maxHeight, sp->getContentSize().height);
    addChild(sp);
    digits_[static_cast<size_t>(slot)] = sp;
  }
  // The loop adds spacing after the last slot too, so it is taken off here. Three digits 20 wide
  // with spacing 2 add up to 66, giving a width of 64.
  setContentSize(Size(s - static_cast<float>(spacing), maxHeight));
  target_ = 0;
  rate_ = 0;
  return true;
}

void ExNumber::setNum(double value) {
  current_ = value;
  // Negative values are drawn as 0, though current_ keeps them. Digits beyond the slots are
  // dropped: 1234 in three slots shows 234.
  long long n = value < 0 ? 0 : static_cast<long long>(value);
  for (int i = 0; i < digitCount_; ++i) {
    Sprite* sp = digits_[static_cast<size_t>(i)];
    showDigit(sp, static_cast<int>(n % 10));
    // n still includes this slot's digit here, so inner zeros stay visible and leading ones hide.
    // For 105, slot 1 sees n = 10 and shows its 0, while slot 3 sees 0.
    sp->setVisible(i == 0 || n >= 1 || zeroFill_);
    n /= 10;
  }
}

float ExNumber::getNum() const { return rate_ != 0.0f ? static_cast<float>(target_) : static_cast<float>(current_); }

void ExNumber::setNumGradually(int target, float time, bool byDuration) {
  // Ends a running count at its old target, so the new one starts from there.
  stop();
  target_ = target;
  if (byDuration) {
    // Units per second: going from 100 to 250 in 3 seconds gives 50. In the other mode, 0.5
    // seconds per unit gives 2.
    rate_ = static_cast<float>((target - current_) / time);
  } else {
    rate_ = 1.0f / time;
    if (current_ > target) rate_ = -rate_;
  }
  // A count with nowhere to go is already finished.
  if (rate_ == 0.0f) {
    setNum(current_);
    return;
  }
  scheduleUpdate();
}

void ExNumber::update(float dt) {
  if (rate_ == 0.0f) return;
  current_ += static_cast<double>(dt) * rate_;
  setNum(current_);
  // The step may overshoot; stop() then puts current_ exactly on the target and redraws.
  if ((rate_ >= 0 && current_ > target_) || (rate_ <= 0 && current_ < target_)) stop();
}

void ExNumber::stop() {
  if (rate_ != 0.0f) current_ = target_;
  rate_ = 0;
  setNum(current_);
  unscheduleUpdate();
}

int ExNumber::getVisibleDigits() const {
  int n = 0;
  for (auto* sp : digits_) {
    // Visible slots run without gaps from the units upwards, so the first hidden one ends the
    // number.
    if (!sp->isVisible()) break;
    ++n;
  }
  return n;
}

void ExNumber::setPrefix(const std::string& prefix) {
  prefix_ = prefix;
  setNum(current_);
}

void ExNumber::setOpacity(uint8_t opacity) {
  for (Node* child : getChildren()) child->setOpacity(opacity);
}

void ExNumber::setColor(const Color3B& color) {
  Node::setColor(color);
  for (auto* sp : digits_) sp->setColor(color);
}
