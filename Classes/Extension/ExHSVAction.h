// The game's own colour and frame actions: tint towards an HSV colour, shift
// by HSV offsets, and swap a sprite's picture at one moment of a sequence.
#pragma once

#include <string>

#include "Helper.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"

// Blends from the colour found at the start to a fixed HSV colour.
class ExHSVTo : public engine::ActionInterval {
 public:
  static ExHSVTo* create(float duration, int hue, short saturation, short value);
  ExHSVTo* clone() const override;
  // The start colour is unknown until the action runs, so there is no opposite to build; callers
  // must expect nullptr.
  ExHSVTo* reverse() const override { return nullptr; }
  void startWithTarget(engine::Node* target) override;
  void update(float t) override;

 protected:
  ExHSVTo() = default;
  Helper::ColorHSV to_, from_;
};

// Shifts the starting colour by signed offsets, which makes it reversible.
class ExHSVBy : public engine::ActionInterval {
 public:
  static ExHSVBy* create(float duration, int hue, short saturation, short value);
  ExHSVBy* clone() const override;
  ExHSVBy* reverse() const override;
  void startWithTarget(engine::Node* target) override;
  void update(float t) override;

 protected:
  ExHSVBy() = default;
  int dh_ = 0;
  short ds_ = 0, dv_ = 0;
  // Starting colour, refreshed by each startWithTarget(), so the action can run again from a new
  // colour.
  int h0_ = 0;
  short s0_ = 0, v0_ = 0;
};

class ExChangeSpriteFrame : public engine::ActionInstant {
 public:
  static ExChangeSpriteFrame* create(const std::string& file);
  static ExChangeSpriteFrame* createWithSpriteFrameName(const std::string& frame);
  ExChangeSpriteFrame* clone() const override;
  // The picture being replaced is not remembered, so it cannot be put back.
  ExChangeSpriteFrame* reverse() const override { return nullptr; }
  void update(float t) override;

 protected:
  ExChangeSpriteFrame() = default;
  // An image file or a sprite frame name, as fromFile_ tells.
  std::string name_;
  bool fromFile_ = false;
};
