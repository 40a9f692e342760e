// One of the three small cats on the header's cat panel. It idles, walks
// back and forth or sleeps for a random while, then picks a new activity;
// after a clear it chases the can, follows it off to the left and strolls
// back in from the right.
#pragma once

#include "engine/scene/Sprite.h"

class Kitten : public engine::Sprite {
 public:
  enum eDirection : int { LEFT = 0, RIGHT = 1 };
  enum eState : int { IDLE = 0, WALK = 1, SLEEP = 2, TO_FOOD = 3, BACK = 4 };

  static Kitten* create();
  ~Kitten() override;
  bool init() override;

  virtual eDirection getDirection() const { return direction_; }
  virtual void setDirection(eDirection d) { direction_ = d; }
  virtual eState getState() const { return state_; }
  virtual void setState(eState s) { state_ = s; }

  void reset(int cat, const engine::Vec2& p);
  void next();
  void update(float dt) override;
  void getFood(const engine::Vec2& target, const engine::Vec2& follow, float runTime, float followTime);

  int getCatNumber() const { return cat_; }
  float getLeftLimit() const { return left_; }
  float getRightLimit() const { return right_; }
  engine::Sprite* getSleepMark() const { return sleepMark_; }
  engine::Sprite* getSurpriseMark() const { return surpriseMark_; }
  float getDurationForTests() const { return duration_; }

 protected:
  Kitten() = default;

 private:
  int cat_ = 0;
  float elapsed_ = 0;
  float duration_ = 1.0f;
  eDirection direction_ = LEFT;
  eState state_ = IDLE;
  engine::Sprite* sleepMark_ = nullptr;
  engine::Sprite* surpriseMark_ = nullptr;
  float x_ = 0, y_ = 0;
  float left_ = 0, right_ = 0;
};
