/*
 * Reshapes the progress of a wrapped interval action: the inherited step works out t, update
 * passes it through the subclass's curve, and the result goes straight to the inner action's
 * update. The inner action's own step is not called, so its elapsed time stands still and the
 * wrapper alone decides when the run is over. Macros write the classes for the plain and the rate
 * curves, while the elastic pair is spelled out because its period needs a check.
 */
#include "engine/action/ActionEase.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace tween {
namespace {
constexpr float kPi = std::numbers::pi_v<float>;
// Sets how far the back curves swing past their ends: with this value backEaseIn dips to about
// -0.1 near t = 0.42.
constexpr float kBack = 1.70158f;
}  // namespace

float sineEaseIn(float t) { return 1 - std::cos(t * kPi / 2); }
float sineEaseOut(float t) { return std::sin(t * kPi / 2); }
float sineEaseInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1); }

float backEaseIn(float t) { return t * t * ((kBack + 1) * t - kBack); }
// The mirror image of backEaseIn, 1 - backEaseIn(1 - t), so it goes past 1 and settles back.
float backEaseOut(float t) {
  t -= 1;
  return t * t * ((kBack + 1) * t + kBack) + 1;
}
float backEaseInOut(float t) {
  // Each half of the curve is scaled to half height, which would halve the swing too; the larger
  // constant keeps the dip at about 0.1.
  const float o = kBack * 1.525f;
  t *= 2;
  if (t < 1) return t * t * ((o + 1) * t - o) / 2;
  t -= 2;
  return t * t * ((o + 1) * t + o) / 2 + 1;
}

float easeIn(float t, float rate) { return std::pow(t, rate); }
// The inverse function of easeIn: with rate 2, easeIn turns 0.5 into 0.25 and this turns 0.25 into
// 0.5. The rate must not be 0, as it is a divisor.
float easeOut(float t, float rate) { return std::pow(t, 1 / rate); }
// Two half-height curves that meet at 0.5. With rate 2, t = 0.25 gives 0.5 * 0.5^2 = 0.125 and t =
// 0.75 gives 1 - 0.125 = 0.875.
float easeInOut(float t, float rate) {
  t *= 2;
  if (t < 1) return 0.5f * std::pow(t, rate);
  return 1 - 0.5f * std::pow(2 - t, rate);
}

// Normalised so that both ends are met exactly and the curve never dips
// below 0 (the plain 2^(10(t-1)) starts at 1/1024, not 0).
float expoEaseIn(float t) {
  constexpr float k = 1.0f / 1024.0f;
  return (std::pow(2.0f, 10 * (t - 1)) - k) / (1 - k);
}
float expoEaseOut(float t) { return 1 - expoEaseIn(1 - t); }

float elasticEaseIn(float t, float period) {
  if (t == 0 || t == 1) return t;
  // The quarter-period shift puts the sine at -1 as t reaches 1, so the growing swing arrives at
  // 1.
  const float s = period / 4;
  t -= 1;
  return -std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
}
float elasticEaseOut(float t, float period) {
  // At t = 0 the shifted sine is -1 and cancels the + 1, but at t = 1 a remainder of up to 1/1024
  // could be left, so the ends are returned directly.
  if (t == 0 || t == 1) return t;
  const float s = period / 4;
  return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}

// Four parabolas of the same steepness, 7.5625 being 2.75 squared. Each later one is centred on
// its own stretch and raised so that it meets 1 at both ends: the second is 0.5 / 2.75 wide on
// either side, which gives 0.25 + 0.75 = 1. For t = 0.5 the second branch yields 0.015625 + 0.75 =
// 0.765625.
float bounceEaseOut(float t) {
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}
float bounceEaseIn(float t) { return 1 - bounceEaseOut(1 - t); }
}  // namespace tween

// --- ActionEase --------------------------------------------------------------------

bool ActionEase::initWithAction(ActionInterval* action) {
  // The action must not be null; the create functions check that first. Its duration is copied
  // here, so a later change to the inner duration does not reach the wrapper.
  inner_ = action;
  action->retain();
  return initWithDuration(action->getDuration());
}

ActionEase::~ActionEase() {
  if (inner_) inner_->release();
}

void ActionEase::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  inner_->startWithTarget(target);
}

void ActionEase::stop() {
  inner_->stop();
  ActionInterval::stop();
}

void ActionEase::update(float t) {
  // The ends pass through untouched: cos/sin in float do not land exactly on
  // 0 and 1, and the wrapped action must end on its exact end value.
  inner_->update((t == 0.0f || t == 1.0f) ? t : ease(t));
}

// The reverse pairs the inner action's reverse with the curve named as Reverse, and is nullptr
// when the inner action has none. A clone wraps a clone of the inner action, so the two copies
// share no running state.
#define NEKO_DEFINE_EASE(Name, Reverse, expr)                                 \
  Name* Name::create(ActionInterval* action) {                                \
    if (!action) return nullptr;                                              \
    auto* e = new Name();                                                     \
    e->initWithAction(action);                                                \
    e->autorelease();                                                         \
    return e;                                                                 \
  }                                                                           \
  Name* Name::clone() const { return Name::create(inner_->clone()); }         \
  ActionEase* Name::reverse() const {                                         \
    ActionInterval* r = inner_->reverse();                                    \
    return r ? static_cast<ActionEase*>(Reverse::create(r)) : nullptr;        \
  }                                                                           \
  float Name::ease(float t) const { return expr; }

// In and out curves name each other as their reverse. The in-out curves name themselves, because
// they are symmetric about t = 0.5.
NEKO_DEFINE_EASE(EaseSineIn, EaseSineOut, tween::sineEaseIn(t))
NEKO_DEFINE_EASE(EaseSineOut, EaseSineIn, tween::sineEaseOut(t))
NEKO_DEFINE_EASE(EaseSineInOut, EaseSineInOut, tween::sineEaseInOut(t))
NEKO_DEFINE_EASE(EaseBackIn, EaseBackOut, tween::backEaseIn(t))
NEKO_DEFINE_EASE(EaseBackOut, EaseBackIn, tween::backEaseOut(t))
NEKO_DEFINE_EASE(EaseBackInOut, EaseBackInOut, tween::backEaseInOut(t))
NEKO_DEFINE_EASE(EaseExponentialIn, EaseExponentialOut, tween::expoEaseIn(t))
NEKO_DEFINE_EASE(EaseExponentialOut, EaseExponentialIn, tween::expoEaseOut(t))
NEKO_DEFINE_EASE(EaseBounceIn, EaseBounceOut, tween::bounceEaseIn(t))
NEKO_DEFINE_EASE(EaseBounceOut, EaseBounceIn, tween::bounceEaseOut(t))
#undef NEKO_DEFINE_EASE

#define NEKO_DEFINE_RATE_EASE(Name, Reverse, ReverseRate, expr)                  \
  Name* Name::create(ActionInterval* action, float rate) {                       \
    if (!action) return nullptr;                                                 \
    auto* e = new Name();                                                        \
    e->initWithAction(action);                                                   \
    e->rate_ = rate;                                                             \
    e->autorelease();                                                            \
    return e;                                                                    \
  }                                                                              \
  Name* Name::clone() const { return Name::create(inner_->clone(), rate_); }     \
  ActionEase* Name::reverse() const {                                            \
    ActionInterval* r = inner_->reverse();                                       \
    return r ? static_cast<ActionEase*>(Reverse::create(r, ReverseRate)) : nullptr; \
  }                                                                              \
  float Name::ease(float t) const { return expr; }

NEKO_DEFINE_RATE_EASE(EaseIn, EaseOut, rate_, tween::easeIn(t, rate_))
NEKO_DEFINE_RATE_EASE(EaseOut, EaseIn, rate_, tween::easeOut(t, rate_))
NEKO_DEFINE_RATE_EASE(EaseInOut, EaseInOut, rate_, tween::easeInOut(t, rate_))
#undef NEKO_DEFINE_RATE_EASE

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period) {
  if (!action) return nullptr;
  auto* e = new EaseElasticIn();
  e->initWithAction(action);
  // A zero, negative or NaN period falls back to 0.3, since the curve divides by it.
  e->period_ = period > 0 ? period : 0.3f;
  e->autorelease();
  return e;
}
EaseElasticIn* EaseElasticIn::clone() const { return create(inner_->clone(), period_); }
ActionEase* EaseElasticIn::reverse() const {
  ActionInterval* r = inner_->reverse();
  return r ? EaseElasticOut::create(r, period_) : nullptr;
}
float EaseElasticIn::ease(float t) const { return tween::elasticEaseIn(t, period_); }

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
  if (!action) return nullptr;
  auto* e = new EaseElasticOut();
  e->initWithAction(action);
  e->period_ = period > 0 ? period : 0.3f;
  e->autorelease();
  return e;
}
EaseElasticOut* EaseElasticOut::clone() const { return create(inner_->clone(), period_); }
ActionEase* EaseElasticOut::reverse() const {
  ActionInterval* r = inner_->reverse();
  return r ? EaseElasticIn::create(r, period_) : nullptr;
}
float EaseElasticOut::ease(float t) const { return tween::elasticEaseOut(t, period_); }

}  // namespace engine
