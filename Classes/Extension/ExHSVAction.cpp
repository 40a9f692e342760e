/*
 * Changes a node's colour or a sprite's picture as an action runs. Both HSV actions read the
 * target's colour once, in startWithTarget(), and work out each update() from that start, so
 * rounding does not add up over the frames. ExHSVTo blends towards a fixed colour, while ExHSVBy
 * adds a share of its offsets and wraps the hue. The factories return autoreleased objects.
 */
#include "Extension/ExHSVAction.h"

#include <algorithm>

#include "engine/scene/Sprite.h"

using namespace engine;

ExHSVTo* ExHSVTo::create(float duration, int hue, short saturation, short value) {
  auto* a = new ExHSVTo();
  a->initWithDuration(duration);
  // Only the low byte of saturation and value is kept: 255 stays 255, 256 becomes 0.
  a->to_ = Helper::ColorHSV(static_cast<uint32_t>(hue), static_cast<uint8_t>(saturation & 0xff),
                            static_cast<uint8_t>(value & 0xff));
  a->autorelease();
  return a;
}

ExHSVTo* ExHSVTo::clone() const {
  return create(getDuration(), static_cast<int>(to_.hue), to_.saturation, to_.value);
}

void ExHSVTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = Helper::ColorHSV(target->getColor());
}

void ExHSVTo::update(float t) {
  if (!target_) return;
  // Signed, as the target hue may be the lower one. The blend does not take the short way round
  // the circle: from 350 to 10 it passes 180 at half time.
  const long dh = static_cast<long>(to_.hue) - static_cast<long>(from_.hue);
  const long h = static_cast<long>(static_cast<float>(from_.hue) + static_cast<float>(dh) * t);
  const int s = static_cast<int>(from_.saturation + static_cast<float>(to_.saturation - from_.saturation) * t);
  const int v = static_cast<int>(from_.value + static_cast<float>(to_.value - from_.value) * t);
  // Easing may push t outside 0 to 1, so the results are bounded before they are narrowed to
  // bytes.
  Helper::ColorHSV c(static_cast<uint32_t>(h < 0 ? 0 : h), static_cast<uint8_t>(std::clamp(s, 0, 255)),
                     static_cast<uint8_t>(std::clamp(v, 0, 255)));
  target_->setColor(c.getColor3B());
}

ExHSVBy* ExHSVBy::create(float duration, int hue, short saturation, short value) {
  auto* a = new ExHSVBy();
  a->initWithDuration(duration);
  a->dh_ = hue;
  a->ds_ = saturation;
  a->dv_ = value;
  a->autorelease();
  return a;
}

ExHSVBy* ExHSVBy::clone() const { return create(getDuration(), dh_, ds_, dv_); }

// Negated offsets are applied to whatever colour the target has when the reversed action starts.
ExHSVBy* ExHSVBy::reverse() const {
  return create(getDuration(), -dh_, static_cast<short>(-ds_), static_cast<short>(-dv_));
}

void ExHSVBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  Helper::ColorHSV c(target->getColor());
  h0_ = static_cast<int>(c.hue);
  s0_ = c.saturation;
  v0_ = c.value;
}

void ExHSVBy::update(float t) {
  if (!target_) return;
  // The remainder keeps its sign in C++. 350 + 20 gives 10, while 10 - 30 gives -20, which the
  // loop lifts to 340.
  int h = static_cast<int>(static_cast<float>(h0_) + static_cast<float>(dh_) * t) % 360;
  while (h < 0) h += 360;
  const int s = std::clamp(static_cast<int>(static_cast<float>(s0_) + static_cast<float>(ds_) * t), 0, 255);
  const int v = std::clamp(static_cast<int>(static_cast<float>(v0_) + static_cast<float>(dv_) * t), 0, 255);
  Helper::ColorHSV c(static_cast<uint32_t>(h), static_cast<uint8_t>(s), static_cast<uint8_t>(v));
  target_->setColor(c.getColor3B());
}

ExChangeSpriteFrame* ExChangeSpriteFrame::create(const std::string& file) {
  auto* a = new ExChangeSpriteFrame();
  a->name_ = file;
  a->fromFile_ = true;
  a->autorelease();
  return a;
}

ExChangeSpriteFrame* ExChangeSpriteFrame::createWithSpriteFrameName(const std::string& frame) {
  auto* a = new ExChangeSpriteFrame();
  a->name_ = frame;
  a->fromFile_ = false;
  a->autorelease();
  return a;
}

ExChangeSpriteFrame* ExChangeSpriteFrame::clone() const {
  return fromFile_ ? create(name_) : createWithSpriteFrameName(name_);
}

void ExChangeSpriteFrame::update(float) {
  // A target that is not a Sprite, or no target, is left alone.
  auto* sprite = dynamic_cast<Sprite*>(target_);
  if (!sprite) return;
  if (fromFile_)
    Helper::changeSpriteFrame(sprite, name_);
  else
    Helper::changeSpriteFrameWithSpriteFrameName(sprite, name_);
}
