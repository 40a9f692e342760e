// Actions that act once, when they are reached: show/hide, place, call a
// function, remove the target from the scene.
#pragma once

#include <functional>

#include "engine/action/Action.h"
#include "engine/base/Types.h"

namespace engine {

class ActionInstant : public FiniteTimeAction {
 public:
  ActionInstant* clone() const override = 0;
  ActionInstant* reverse() const override { return nullptr; }
  bool isDone() const override { return done_; }
  void startWithTarget(Node* target) override;
  // Performs the action (update(1)) and is done.
  void step(float dt) override;

 protected:
  ActionInstant() = default;
  bool done_ = false;
};

class Show : public ActionInstant {
 public:
  static Show* create();
  Show* clone() const override;
  ActionInstant* reverse() const override;
  void update(float t) override;

 protected:
  Show() = default;
};

class Hide : public ActionInstant {
 public:
  static Hide* create();
  Hide* clone() const override;
  ActionInstant* reverse() const override;
  void update(float t) override;

 protected:
  Hide() = default;
};

class ToggleVisibility : public ActionInstant {
 public:
  static ToggleVisibility* create();
  ToggleVisibility* clone() const override;
  ToggleVisibility* reverse() const override;
  void update(float t) override;

 protected:
  ToggleVisibility() = default;
};

// Removes the target from its parent (with cleanup by default, which stops
// the target's actions, this one's Sequence included).
class RemoveSelf : public ActionInstant {
 public:
  static RemoveSelf* create(bool cleanup = true);
  RemoveSelf* clone() const override;
  RemoveSelf* reverse() const override;
  void update(float t) override;

 protected:
  RemoveSelf() = default;
  bool cleanup_ = true;
};

class Place : public ActionInstant {
 public:
  static Place* create(const Vec2& position);
  Place* clone() const override;
  Place* reverse() const override;
  void update(float t) override;

 protected:
  Place() = default;
  Vec2 position_;
};

class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(const std::function<void()>& fn);
  CallFunc* clone() const override;
  CallFunc* reverse() const override;
  void update(float t) override;
  // Runs the function (a copy is called, so the function may stop or drop
  // the action that holds it).
  virtual void execute();

 protected:
  CallFunc() = default;
  std::function<void()> fn_;
};

// Like CallFunc, with the target node as the argument.
class CallFuncN : public CallFunc {
 public:
  static CallFuncN* create(const std::function<void(Node*)>& fn);
  CallFuncN* clone() const override;
  CallFuncN* reverse() const override;
  void execute() override;

 protected:
  CallFuncN() = default;
  std::function<void(Node*)> fnN_;
};

}  // namespace engine
