/*
 * Keeps the target pointers an action needs, and plays a wrapped interval action at a changed rate
 * by scaling dt before passing it on. The wrapper holds one reference to the inner action from
 * create to its destructor.
 */
#include "engine/action/Action.h"

#include "engine/action/ActionInterval.h"
#include "engine/scene/Node.h"

namespace engine {

void Action::startWithTarget(Node* target) {
  originalTarget_ = target;
  target_ = target;
}

void Action::stop() { target_ = nullptr; }

// --- Speed -------------------------------------------------------------------

Speed* Speed::create(ActionInterval* action, float speed) {
  if (!action) return nullptr;
  auto* s = new Speed();
  s->inner_ = action;
  action->retain();
  s->speed_ = speed;
  s->autorelease();
  return s;
}

Speed::~Speed() {
  if (inner_) inner_->release();
}

Speed* Speed::clone() const { return Speed::create(inner_->clone(), speed_); }

Speed* Speed::reverse() const {
  ActionInterval* r = inner_->reverse();
  return r ? Speed::create(r, speed_) : nullptr;
}

bool Speed::isDone() const { return inner_->isDone(); }

void Speed::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  inner_->startWithTarget(target);
}

// The inner action is stopped before this wrapper forgets its own target.
void Speed::stop() {
  inner_->stop();
  Action::stop();
}

// With speed 2, a dt of 0.1 moves the inner action on by 0.2.
void Speed::step(float dt) {
  // A negative speed would run time backwards past the start; hold instead.
  inner_->step(speed_ > 0 ? dt * speed_ : 0.0f);
}

}  // namespace engine
