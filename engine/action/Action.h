// Base classes of the timed actions that animate nodes.
//
// An action is started on a target (startWithTarget), stepped once per logic
// step by the ActionManager (step(dt)), and told when it is dropped (stop()),
// whether it finished or was removed. Interval actions turn elapsed time into
// a progress t from 0 to 1 and call update(t); custom actions derive from
// ActionInterval (or ActionInstant) and override startWithTarget, update,
// clone and reverse.
#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;

  // A fresh, not yet started copy (autoreleased).
  virtual Action* clone() const = 0;
  // The action that undoes this one (autoreleased), or nullptr when there is
  // no such action (a MoveTo cannot know where it came from).
  virtual Action* reverse() const { return nullptr; }

  virtual bool isDone() const { return true; }
  virtual void startWithTarget(Node* target);
  // Called once when the action ends or is removed; the target is forgotten.
  // Overrides must call the base.
  virtual void stop();
  virtual void step(float dt) {}
  // Progress in [0, 1] (eased actions may pass values outside it).
  virtual void update(float t) {}

  Node* getTarget() const { return target_; }
  void setTarget(Node* target) { target_ = target; }
  Node* getOriginalTarget() const { return originalTarget_; }
  void setOriginalTarget(Node* target) { originalTarget_ = target; }
  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

 protected:
  Action() = default;

  Node* target_ = nullptr;
  Node* originalTarget_ = nullptr;
  int tag_ = INVALID_TAG;

 private:
  friend class ActionManager;
  bool managed_ = false;  // held by an ActionManager right now
};

// An action with a known length in seconds (0 for instant actions).
class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return duration_; }
  void setDuration(float d) { duration_ = d; }
  FiniteTimeAction* clone() const override = 0;
  FiniteTimeAction* reverse() const override { return nullptr; }

 protected:
  float duration_ = 0;
};

class ActionInterval;

// Plays a wrapped interval action faster or slower (2 = twice as fast).
// The speed may change while it runs (fast-forward).
class Speed : public Action {
 public:
  static Speed* create(ActionInterval* action, float speed);
  ~Speed() override;

  float getSpeed() const { return speed_; }
  void setSpeed(float s) { speed_ = s; }
  ActionInterval* getInnerAction() const { return inner_; }

  Speed* clone() const override;
  Speed* reverse() const override;
  bool isDone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;

 protected:
  Speed() = default;
  ActionInterval* inner_ = nullptr;
  float speed_ = 1;
};

}  // namespace engine
