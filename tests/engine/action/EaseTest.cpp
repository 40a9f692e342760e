// Easing curves: fixed ends, monotonic where they should be, overshoot where
// they should.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/action/ActionEase.h"

namespace engine {
namespace {

// Samples the easing functions directly as plain maps from time 0..1 to progress, then checks how
// the ease actions reverse. The curve table feeds the tests that apply to a whole group: end
// points for each entry, and no backward movement for those flagged monotonic. Overshoot and
// mirror checks name their curves one by one. No node or frame stepping is involved.
struct Curve {
  std::string name;
  std::function<float(float)> f;
  bool monotonic;
};

// The lambdas fix the extra argument of some curves, such as the 2.5 exponent-like rate, so that
// each entry can be called with time alone.
std::vector<Curve> curves() {
  using namespace tween;
  return {
      {"sineIn", sineEaseIn, true},
      {"sineOut", sineEaseOut, true},
      {"sineInOut", sineEaseInOut, true},
      {"backIn", backEaseIn, false},
      {"backOut", backEaseOut, false},
      {"backInOut", backEaseInOut, false},
      {"easeIn2.5", [](float t) { return easeIn(t, 2.5f); }, true},
      {"easeOut2.5", [](float t) { return easeOut(t, 2.5f); }, true},
      {"easeInOut3", [](float t) { return easeInOut(t, 3.0f); }, true},
      {"expoIn", expoEaseIn, true},
      {"expoOut", expoEaseOut, true},
      {"elasticIn", [](float t) { return elasticEaseIn(t, 0.3f); }, false},
      {"elasticOut", [](float t) { return elasticEaseOut(t, 0.3f); }, false},
      {"bounceIn", bounceEaseIn, false},
      {"bounceOut", bounceEaseOut, false},
  };
}

TEST(EaseCurves, StartAtZeroAndEndAtOne) {
  for (const Curve& c : curves()) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.f(0.0f), 0.0f, 1e-3);
    EXPECT_NEAR(c.f(1.0f), 1.0f, 1e-3);
  }
}

TEST(EaseCurves, MonotonicCurvesNeverGoBack) {
  for (const Curve& c : curves()) {
    if (!c.monotonic) continue;
    SCOPED_TRACE(c.name);
    float prev = c.f(0.0f);
    for (int i = 1; i <= 1000; ++i) {
      const float v = c.f(i / 1000.0f);
      // The small allowance absorbs float rounding between neighbouring samples; a real step back
      // fails at once and reports its time.
      ASSERT_GE(v, prev - 1e-6f) << "at t=" << i / 1000.0f;
      prev = v;
    }
  }
}

TEST(EaseCurves, BackAndElasticOvershootBounceStaysInside) {
  auto extremes = [](const std::function<float(float)>& f) {
    // The limits start far outside the range so that the first sample replaces both.
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i <= 1000; ++i) {
      lo = std::min(lo, f(i / 1000.0f));
      hi = std::max(hi, f(i / 1000.0f));
    }
    return std::pair{lo, hi};
  };
  EXPECT_LT(extremes(tween::backEaseIn).first, -0.09f);     // pulls back ~10% first
  EXPECT_GT(extremes(tween::backEaseOut).second, 1.09f);    // overshoots ~10%
  EXPECT_LT(extremes(tween::backEaseInOut).first, -0.09f);
  EXPECT_GT(extremes(tween::backEaseInOut).second, 1.09f);
  EXPECT_GT(extremes([](float t) { return tween::elasticEaseOut(t, 0.3f); }).second, 1.3f);
  auto bounce = extremes(tween::bounceEaseOut);
  // Bounce does move back and forth, which is why it is not flagged monotonic, but it must stay
  // between 0 and 1.
  EXPECT_GE(bounce.first, 0.0f);
  EXPECT_LE(bounce.second, 1.0f + 1e-6f);
  // Symmetric in-out curves pass the middle at one half.
  EXPECT_NEAR(tween::sineEaseInOut(0.5f), 0.5f, 1e-6);
  EXPECT_NEAR(tween::backEaseInOut(0.5f), 0.5f, 1e-6);
  EXPECT_NEAR(tween::easeInOut(0.5f, 3.0f), 0.5f, 1e-6);
}

// An out curve is its in curve turned half a circle about (0.5, 0.5): in(t) = 1 - out(1 - t). For
// t = 0.25, in(0.25) must match 1 - out(0.75).
TEST(EaseCurves, InAndOutMirrorEachOther) {
  for (float t = 0.05f; t < 1.0f; t += 0.1f) {
    EXPECT_NEAR(tween::sineEaseIn(t), 1 - tween::sineEaseOut(1 - t), 1e-5);
    EXPECT_NEAR(tween::backEaseIn(t), 1 - tween::backEaseOut(1 - t), 1e-5);
    EXPECT_NEAR(tween::bounceEaseIn(t), 1 - tween::bounceEaseOut(1 - t), 1e-5);
  }
}

TEST(EaseActions, ReverseSwapsInAndOut) {
  auto* in = EaseSineIn::create(MoveBy::create(1.0f, Vec2(10, 0)));
  ActionEase* rev = in->reverse();
  ASSERT_NE(rev, nullptr);
  // Playing a slow start backwards gives a slow finish, so the reverse needs the opposite ease
  // type as well as a reversed inner move.
  EXPECT_NE(dynamic_cast<EaseSineOut*>(rev), nullptr);
  EXPECT_NE(dynamic_cast<MoveBy*>(rev->getInnerAction()), nullptr);
  EXPECT_FLOAT_EQ(rev->getDuration(), 1.0f);
  // MoveTo has no reverse, so the ease around it has none either and returns null.
  EXPECT_EQ(EaseBackOut::create(MoveTo::create(1.0f, Vec2()))->reverse(), nullptr);
  EXPECT_EQ(EaseSineIn::create(nullptr), nullptr);
  // This test has no fixture to drain the pool, so it releases its autoreleased actions itself. It
  // must stay last, since in and rev are not valid afterwards.
  AutoreleasePool::getInstance()->clear();
}

}  // namespace
}  // namespace engine
