/*
 * Runs effects that happen at a single moment: step calls update(1), the subclass applies its
 * effect there, and the action then reports that it is done. Starting it again clears the flag, so
 * one object can act once per run. Because the effect sits in update, code that drives update
 * directly triggers it as well, without setting the flag.
 */
#include "engine/action/ActionInstant.h"

#include "engine/scene/Node.h"

namespace engine {

void ActionInstant::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  done_ = false;
}

// The flag is written after the effect has run, so the action has to outlive its own update.
void ActionInstant::step(float dt) {
  update(1.0f);
  done_ = true;
}

#define NEKO_SIMPLE_INSTANT(Name)   \
  Name* Name::create() {            \
    auto* a = new Name();           \
    a->autorelease();               \
    return a;                       \
  }                                 \
  Name* Name::clone() const { return Name::create(); }

NEKO_SIMPLE_INSTANT(Show)
NEKO_SIMPLE_INSTANT(Hide)
NEKO_SIMPLE_INSTANT(ToggleVisibility)
#undef NEKO_SIMPLE_INSTANT

ActionInstant* Show::reverse() const { return Hide::create(); }
void Show::update(float t) {
  if (target_) target_->setVisible(true);
}

ActionInstant* Hide::reverse() const { return Show::create(); }
void Hide::update(float t) {
  if (target_) target_->setVisible(false);
}

// Toggling twice restores the first state, so the action is its own reverse.
ToggleVisibility* ToggleVisibility::reverse() const { return ToggleVisibility::create(); }
void ToggleVisibility::update(float t) {
  if (target_) target_->setVisible(!target_->isVisible());
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
  auto* a = new RemoveSelf();
  a->cleanup_ = cleanup;
  a->autorelease();
  return a;
}
RemoveSelf* RemoveSelf::clone() const { return RemoveSelf::create(cleanup_); }
// Removal keeps no record of the old parent, so the reverse is the same removal again.
RemoveSelf* RemoveSelf::reverse() const { return RemoveSelf::create(cleanup_); }
void RemoveSelf::update(float t) {
  // The ActionManager keeps the node alive until its step is over, so the
  // node may lose its last parent reference here.
  if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

Place* Place::create(const Vec2& position) {
  auto* a = new Place();
  a->position_ = position;
  a->autorelease();
  return a;
}
Place* Place::clone() const { return Place::create(position_); }
// The earlier position is not stored; the reverse places the node at the same spot.
Place* Place::reverse() const { return Place::create(position_); }
void Place::update(float t) {
  if (target_) target_->setPosition(position_);
}

CallFunc* CallFunc::create(const std::function<void()>& fn) {
  auto* a = new CallFunc();
  a->fn_ = fn;
  a->autorelease();
  return a;
}
CallFunc* CallFunc::clone() const { return CallFunc::create(fn_); }
// A function call cannot be undone, so the reversed action calls the same function.
CallFunc* CallFunc::reverse() const { return clone(); }
void CallFunc::update(float t) { execute(); }
void CallFunc::execute() {
  if (!fn_) return;
  auto fn = fn_;
  fn();
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& fn) {
  auto* a = new CallFuncN();
  a->fnN_ = fn;
  a->autorelease();
  return a;
}
CallFuncN* CallFuncN::clone() const { return CallFuncN::create(fnN_); }
CallFuncN* CallFuncN::reverse() const { return clone(); }
// Reached through CallFunc::update, which calls the virtual execute. The target is not checked
// here, so the function gets null when the action has none.
void CallFuncN::execute() {
  if (!fnN_) return;
  auto fn = fnN_;
  fn(target_);
}

}  // namespace engine
