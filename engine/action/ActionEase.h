// Easing: wrappers that reshape the progress of an interval action, and the
// plain easing curves (namespace tween) they use. Every curve maps 0 to 0 and
// 1 to 1 exactly, so an eased action still ends at its exact end value.
#pragma once

#include "engine/action/ActionInterval.h"

namespace engine {

namespace tween {
// Starts slowly and ends fast: halfway through, the result is only about 0.29.
float sineEaseIn(float t);
float sineEaseOut(float t);
float sineEaseInOut(float t);
// Falls below 0 before it rises, so the wrapped action first moves a little the wrong way.
float backEaseIn(float t);
float backEaseOut(float t);
float backEaseInOut(float t);
// Rate 1 leaves t unchanged, a rate above 1 starts slowly and one between 0 and 1 starts fast.
float easeIn(float t, float rate);
float easeOut(float t, float rate);
float easeInOut(float t, float rate);
// Very slow at first: t = 0.5 gives only about 0.03.
float expoEaseIn(float t);
float expoEaseOut(float t);
// The period is the length of one swing, measured in progress. It must not be 0; the elastic
// classes see to that in create, but direct callers have to do it themselves.
float elasticEaseIn(float t, float period);
float elasticEaseOut(float t, float period);
float bounceEaseIn(float t);
float bounceEaseOut(float t);
}  // namespace tween

// Stands in for the inner action in time and passes it eased progress only. The inner action must
// cope with values below 0 and above 1, which the back and elastic curves produce.
class ActionEase : public ActionInterval {
 public:
  ~ActionEase() override;
  ActionInterval* getInnerAction() const { return inner_; }
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  // The curve: progress in, eased progress out.
  virtual float ease(float t) const = 0;
  ActionEase* clone() const override = 0;

 protected:
  ActionEase() = default;
  // Must be called once, right after construction and with a non-null action: it takes the
  // reference that the destructor gives back.
  bool initWithAction(ActionInterval* action);
  ActionInterval* inner_ = nullptr;
};

// Curves with a rate (EaseIn: t^rate).
class EaseRateAction : public ActionEase {
 public:
  float getRate() const { return rate_; }
  // The curves read the rate on each update, so a change in mid-run takes effect at the next one
  // and may make the progress jump. EaseOut divides by it, so 0 is not allowed.
  void setRate(float r) { rate_ = r; }

 protected:
  float rate_ = 2;
};

// The protected constructor makes outside callers go through create, which refuses a null action,
// so the other methods use inner_ without a check.
#define NEKO_DECLARE_EASE(Name)                        \
  class Name : public ActionEase {                     \
   public:                                             \
    static Name* create(ActionInterval* action);       \
    Name* clone() const override;                      \
    ActionEase* reverse() const override;              \
    float ease(float t) const override;                \
                                                       \
   protected:                                          \
    Name() = default;                                  \
  };

NEKO_DECLARE_EASE(EaseSineIn)
NEKO_DECLARE_EASE(EaseSineOut)
NEKO_DECLARE_EASE(EaseSineInOut)
NEKO_DECLARE_EASE(EaseBackIn)
NEKO_DECLARE_EASE(EaseBackOut)
NEKO_DECLARE_EASE(EaseBackInOut)
NEKO_DECLARE_EASE(EaseExponentialIn)
NEKO_DECLARE_EASE(EaseExponentialOut)
NEKO_DECLARE_EASE(EaseBounceIn)
NEKO_DECLARE_EASE(EaseBounceOut)
#undef NEKO_DECLARE_EASE

#define NEKO_DECLARE_RATE_EASE(Name)                          \
  class Name : public EaseRateAction {                        \
   public:                                                    \
    static Name* create(ActionInterval* action, float rate);  \
    Name* clone() const override;                             \
    ActionEase* reverse() const override;                     \
    float ease(float t) const override;                       \
                                                              \
   protected:                                                 \
    Name() = default;                                         \
  };

NEKO_DECLARE_RATE_EASE(EaseIn)
NEKO_DECLARE_RATE_EASE(EaseOut)
NEKO_DECLARE_RATE_EASE(EaseInOut)
#undef NEKO_DECLARE_RATE_EASE

// Elastic curves; period 0.3 is the classic spring.
class EaseElasticIn : public ActionEase {
 public:
  // A period of 0 or less is replaced by 0.3.
  static EaseElasticIn* create(ActionInterval* action, float period = 0.3f);
  EaseElasticIn* clone() const override;
  ActionEase* reverse() const override;
  float ease(float t) const override;
  float getPeriod() const { return period_; }

 protected:
  EaseElasticIn() = default;
  float period_ = 0.3f;
};

class EaseElasticOut : public ActionEase {
 public:
  static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
  EaseElasticOut* clone() const override;
  ActionEase* reverse() const override;
  float ease(float t) const override;
  float getPeriod() const { return period_; }

 protected:
  EaseElasticOut() = default;
  float period_ = 0.3f;
};

}  // namespace engine
