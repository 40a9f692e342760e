// Property tweens: exact end values whatever the step size, frame-rate
// independence, the stacking of position actions and the short way round.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "engine/action/Actions.h"

namespace engine::testing {
namespace {

// The state every case starts from: deliberately awkward float values.
void setStart(Node* n) {
  n->setPosition(Vec2(10.3f, -7.7f));
  n->setScale(0.3f);
  // 350 puts the RotateTo case that ends at 10 across the full turn: the short way is +20 degrees,
  // through 360, yet the node must end on 10 and not on 370.
  n->setRotation(350.0f);
  n->setOpacity(200);
  n->setColor(Color3B(10, 200, 30));
}

// One row of the end value table. The action is held as a factory because each step size runs the
// row again on a new node and needs an action that has not run yet.
struct EndCase {
  std::string name;
  std::function<FiniteTimeAction*()> make;
  std::function<void(Node*)> expectEnd;  // exact comparisons
};

// Must stay equal to the position setStart gives: the By rows work out their expected end from it,
// and the delay row expects to find it unchanged.
const Vec2 kStart(10.3f, -7.7f);

// Relative rows expect the start state combined with the change, worked out in float just as
// written, because the comparisons are exact. TintByClamps shows the limit at a byte's lower end:
// from (10, 200, 30) by (100, -250, 0), green would be -50 and must end at 0, giving (110, 0, 30).
std::vector<EndCase> endCases() {
  const Vec2 to(123.4f, -56.7f);
  const Vec2 by(0.1f, 0.7f);
  // The end point comes first, then the two control points. BezierBy reads the same config as
  // offsets, which is why its row expects kStart + to.
  BezierConfig bz{to, Vec2(-3.3f, 90.1f), Vec2(77.7f, 0.9f)};
  return {
      {"MoveTo", [=] { return MoveTo::create(0.2f, to); },
       [=](Node* n) { EXPECT_EQ(n->getPosition(), to); }},
      {"MoveBy", [=] { return MoveBy::create(0.2f, by); },
       [=](Node* n) { EXPECT_EQ(n->getPosition(), kStart + by); }},
      {"BezierTo", [=] { return BezierTo::create(0.3f, bz); },
       [=](Node* n) { EXPECT_EQ(n->getPosition(), to); }},
      {"BezierBy", [=] { return BezierBy::create(0.3f, bz); },
       [=](Node* n) { EXPECT_EQ(n->getPosition(), kStart + to); }},
      {"JumpTo", [=] { return JumpTo::create(0.3f, to, 50.0f, 3); },
       [=](Node* n) { EXPECT_EQ(n->getPosition(), to); }},
      {"JumpBy", [=] { return JumpBy::create(0.3f, by, 50.0f, 2); },
       [=](Node* n) { EXPECT_EQ(n->getPosition(), kStart + by); }},
      {"ScaleTo", [] { return ScaleTo::create(0.2f, 0.7f); },
       [](Node* n) {
         EXPECT_EQ(n->getScaleX(), 0.7f);
         EXPECT_EQ(n->getScaleY(), 0.7f);
       }},
      {"ScaleToXY", [] { return ScaleTo::create(0.2f, 0.9f, -1.1f); },
       [](Node* n) {
         EXPECT_EQ(n->getScaleX(), 0.9f);
         EXPECT_EQ(n->getScaleY(), -1.1f);
       }},
      {"ScaleBy", [] { return ScaleBy::create(0.2f, 1.1f, 0.7f); },
       [](Node* n) {
         // ScaleBy multiplies the starting scale of 0.3 instead of adding to it, separately for x
         // and y.
         EXPECT_EQ(n->getScaleX(), 0.3f * 1.1f);
         EXPECT_EQ(n->getScaleY(), 0.3f * 0.7f);
       }},
      {"RotateTo", [] { return RotateTo::create(0.2f, 10.0f); },
       [](Node* n) { EXPECT_EQ(n->getRotation(), 10.0f); }},
      {"RotateBy", [] { return RotateBy::create(2.0f, 3600.0f); },
       [](Node* n) { EXPECT_EQ(n->getRotation(), 350.0f + 3600.0f); }},
      {"FadeTo", [] { return FadeTo::create(0.2f, 77); },
       [](Node* n) { EXPECT_EQ(n->getOpacity(), 77); }},
      {"FadeIn", [] { return FadeIn::create(0.3f); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
      {"FadeOut", [] { return FadeOut::create(0.3f); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
      {"TintTo", [] { return TintTo::create(0.2f, 255, 3, 128); },
       [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(255, 3, 128)); }},
      {"TintByClamps", [] { return TintBy::create(0.2f, 100, -250, 0); },
       [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(110, 0, 30)); }},
      {"DelayKeepsState", [] { return DelayTime::create(0.2f); },
       [](Node* n) {
         EXPECT_EQ(n->getPosition(), kStart);
         EXPECT_EQ(n->getOpacity(), 200);
       }},
      {"EaseSineInOutScale", [] { return EaseSineInOut::create(ScaleTo::create(0.2f, 0.7f)); },
       [](Node* n) { EXPECT_EQ(n->getScaleX(), 0.7f); }},
      {"EaseSineInMove", [=] { return EaseSineIn::create(MoveTo::create(0.2f, to)); },
       [=](Node* n) { EXPECT_EQ(n->getPosition(), to); }},
      {"EaseBackOutMove", [=] { return EaseBackOut::create(MoveTo::create(0.1f, to)); },
       [=](Node* n) { EXPECT_EQ(n->getPosition(), to); }},
      {"EaseElasticOutScale", [] { return EaseElasticOut::create(ScaleTo::create(0.5f, 1.7f)); },
       [](Node* n) { EXPECT_EQ(n->getScaleX(), 1.7f); }},
      {"EaseBounceOutFade", [] { return EaseBounceOut::create(FadeTo::create(0.5f, 9)); },
       [](Node* n) { EXPECT_EQ(n->getOpacity(), 9); }},
      {"EaseInRateRotate", [] { return EaseIn::create(RotateTo::create(0.4f, -45.0f), 2.5f); },
       [](Node* n) { EXPECT_EQ(n->getRotation(), -45.0f); }},
      {"EaseExponentialOutTint", [] { return EaseExponentialOut::create(TintTo::create(0.4f, 1, 2, 3)); },
       [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(1, 2, 3)); }},
  };
}

class EndValueTest : public ActionFixture {};

TEST_F(EndValueTest, EveryActionEndsExactlyOnItsTargetForAnyStepSize) {
  // The sizes include ones that do not divide the durations evenly, a very fine one (about 2000
  // steps for the 2 s RotateBy) and 5 s, longer than any duration in the table, which has to
  // finish an action in a single step.
  const float steps[] = {1.0f / 60, 1.0f / 30, 1.0f / 7, 0.013f, 0.001f, 5.0f};
  for (const EndCase& c : endCases()) {
    for (float dt : steps) {
      SCOPED_TRACE(c.name + " dt=" + std::to_string(dt));
      // A new node for each run, so that no end state or leftover action of one run becomes the
      // start of the next.
      Node* n = makeNode();
      setStart(n);
      n->runAction(c.make());
      ASSERT_GT(runToEnd(n, dt), 0);
      c.expectEnd(n);
      n->removeFromParent();
    }
  }
}

TEST_F(EndValueTest, AnActionEndsAfterItsDurationInStepsAtAnyFrameRate) {
  // 0.2 s at 60 steps/s is 12 steps, at 30 steps/s 6: no extra first step and
  // no step lost to float sums that fall just short of the duration.
  struct Case { float duration, dt; int steps; };
  // The last row does not divide evenly: 0.3 s in steps of 0.25 s is still running after the first
  // step and ends during the second, so 2 steps.
  const Case cases[] = {{0.2f, 1.0f / 60, 12}, {0.2f, 1.0f / 30, 6}, {1.0f, 1.0f / 60, 60},
                        {1.0f, 1.0f / 30, 30}, {1.5f, 1.0f / 60, 90}, {0.1f, 1.0f / 60, 6},
                        {0.05f, 1.0f / 60, 3}, {0.3f, 0.25f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("duration " + std::to_string(c.duration) + " dt " + std::to_string(c.dt));
    Node* n = makeNode();
    n->runAction(ScaleTo::create(c.duration, 2.0f));
    EXPECT_EQ(runToEnd(n, c.dt), c.steps);
    EXPECT_EQ(n->getScale(), 2.0f);
  }
}

TEST_F(EndValueTest, SixtyStepsAtSixtyAndThirtyAtThirtyGiveTheSameState) {
  // The parts last 0.4 s (the longer half of the Spawn), 0.35 s and 0.25 s, 1 s together, so 60
  // steps of 1/60 or 30 of 1/30 just complete it. Change a duration and the step counts below must
  // follow. It is a lambda because p and q each need their own actions.
  auto build = [] {
    return Sequence::create(
        Spawn::create(MoveBy::create(0.25f, Vec2(33.3f, -12.1f)), ScaleTo::create(0.4f, 1.7f), nullptr),
        EaseSineOut::create(RotateBy::create(0.35f, 123.0f)), FadeTo::create(0.25f, 40), nullptr);
  };
  Node* p = makeNode();
  Node* q = makeNode();
  setStart(p);
  setStart(q);
  p->runAction(build());
  // 0.5 s in: the Spawn has ended at 0.4 s and the rotation is 0.1 s under way.
  for (int i = 0; i < 30; ++i) manager()->update(1.0f / 60);
  // Half way the two agree closely...
  const Vec2 halfP = p->getPosition();
  const float halfScaleP = p->getScale();
  for (int i = 0; i < 30; ++i) manager()->update(1.0f / 60);
  EXPECT_EQ(p->getNumberOfRunningActions(), 0u);

  // Started only once p has finished, because the manager's update advances the actions of both
  // nodes and p must see steps of 1/60 alone.
  q->runAction(build());
  for (int i = 0; i < 15; ++i) manager()->update(1.0f / 30);
  EXPECT_NEAR(q->getPosition().x, halfP.x, 1e-3);
  EXPECT_NEAR(q->getPosition().y, halfP.y, 1e-3);
  EXPECT_NEAR(q->getScale(), halfScaleP, 1e-5);
  for (int i = 0; i < 15; ++i) manager()->update(1.0f / 30);
  EXPECT_EQ(q->getNumberOfRunningActions(), 0u);

  // ...and at the end they are identical.
  EXPECT_EQ(p->getPosition(), q->getPosition());
  EXPECT_EQ(p->getScale(), q->getScale());
  EXPECT_EQ(p->getRotation(), q->getRotation());
  EXPECT_EQ(p->getOpacity(), q->getOpacity());
}

class TweenTest : public ActionFixture {};

TEST_F(TweenTest, MidwayValuesFollowTheProgress) {
  Node* n = makeNode();
  n->setPosition(Vec2(0, 0));
  n->runAction(MoveTo::create(1.0f, Vec2(100, -50)));
  step(0.25f);
  EXPECT_FLOAT_EQ(n->getPosition().x, 25);
  EXPECT_FLOAT_EQ(n->getPosition().y, -12.5f);

  Node* f = makeNode();
  f->setOpacity(0);
  f->runAction(FadeIn::create(1.0f));
  step(0.5f);
  // Half of 255 is 127.5; the tolerance accepts it rounded either way.
  EXPECT_NEAR(f->getOpacity(), 127, 1);
}

TEST_F(TweenTest, JumpRisesToItsHeightAndLandsBetweenHops) {
  Node* n = makeNode();
  n->setPosition(Vec2(0, 0));
  // Two hops in 1 s take 0.5 s each, so the first is at its top at 0.25 s and back on the ground
  // at 0.5 s. Meanwhile x moves evenly, 25 of 100 at the first check.
  n->runAction(JumpBy::create(1.0f, Vec2(100, 0), 40.0f, 2));
  step(0.25f);  // top of the first hop
  EXPECT_FLOAT_EQ(n->getPosition().y, 40.0f);
  EXPECT_FLOAT_EQ(n->getPosition().x, 25.0f);
  step(0.25f);  // between the hops
  EXPECT_NEAR(n->getPosition().y, 0.0f, 1e-4);
}

TEST_F(TweenTest, BezierPassesNearItsControlPolygon) {
  Node* n = makeNode();
  n->setPosition(Vec2(0, 0));
  n->runAction(BezierTo::create(1.0f, BezierConfig{Vec2(100, 0), Vec2(0, 100), Vec2(100, 100)}));
  step(0.5f);
  // At half time a cubic curve weighs its four points 1/8, 3/8, 3/8, 1/8. So x = 3/8 * 0 + 3/8 *
  // 100 + 1/8 * 100 = 50 and y = 3/8 * 100 + 3/8 * 100 = 75.
  EXPECT_FLOAT_EQ(n->getPosition().x, 50.0f);
  EXPECT_FLOAT_EQ(n->getPosition().y, 75.0f);
}

TEST_F(TweenTest, RotateToTakesTheShortWayRound) {
  struct Case { float from, to, halfway; };
  // The halfway angle shows which way the node turned. From 0 to 270 the short way is -90, so it
  // passes -45 and not 135; 720 counts as 0, so going to 90 passes 45.
  const Case cases[] = {{350, 10, 360}, {10, 350, 0}, {0, 270, -45}, {-170, 170, -180}, {720, 90, 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    Node* n = makeNode();
    n->setRotation(c.from);
    n->runAction(RotateTo::create(1.0f, c.to));
    step(0.5f);
    // Compares angles modulo a full turn: remainder gives the distance to the nearest multiple of
    // 360, so 765 matches 45. The end check below is strict and wants the very number asked for.
    EXPECT_NEAR(std::remainder(n->getRotation() - c.halfway, 360.0f), 0.0f, 1e-3);
    step(0.5f);
    EXPECT_EQ(n->getRotation(), c.to);
  }
}

TEST_F(TweenTest, PositionActionsStackWhenRunTogether) {
  // A move and a jump on the same node add up instead of fighting.
  Node* n = makeNode();
  n->setPosition(Vec2(0, 0));
  n->runAction(Spawn::create(MoveTo::create(1.0f, Vec2(200, 0)), JumpBy::create(1.0f, Vec2(0, 0), 30, 1),
                             nullptr));
  step(0.5f);
  // x comes from the move alone and y from the jump alone, at its top at half time. If either
  // wrote an absolute position, the other's share would be lost.
  EXPECT_NEAR(n->getPosition().x, 100, 1e-3);
  EXPECT_NEAR(n->getPosition().y, 30, 1e-3);
  step(0.5f);
  EXPECT_EQ(n->getPosition(), Vec2(200, 0));
}

TEST_F(TweenTest, OvershootingEaseGoesPastTheTargetAndComesBack) {
  Node* n = makeNode();
  n->setScale(1.0f);
  n->runAction(EaseBackOut::create(ScaleTo::create(1.0f, 2.0f)));
  // The overshoot lies somewhere inside the run, so the largest scale is collected over all steps.
  // The scale goes from 1 to 2, hence a peak above 2.05 means that progress went beyond 1.05.
  float peak = 0;
  for (int i = 0; i < 60; ++i) {
    step(1.0f / 60);
    peak = std::max(peak, n->getScale());
  }
  EXPECT_GT(peak, 2.05f);
  EXPECT_EQ(n->getScale(), 2.0f);
}

TEST_F(TweenTest, OvershootingEaseAroundACompositeStillOvershoots) {
  // The ease pushes progress past 1 and back: the composite's last part must
  // follow it there instead of ending early.
  struct Case { std::string name; std::function<FiniteTimeAction*()> make; };
  // Every case lasts 1 s, to fit the 60 steps below, and has a ScaleTo to 2 as the part that ends
  // it; the Repeat gets there with two rounds of 0.25 + 0.25 s.
  const Case cases[] = {
      {"Sequence", [] { return Sequence::create(DelayTime::create(0.2f), ScaleTo::create(0.8f, 2.0f), nullptr); }},
      {"Spawn", [] { return Spawn::create(FadeIn::create(0.5f), ScaleTo::create(1.0f, 2.0f), nullptr); }},
      {"Repeat", [] {
         return Repeat::create(
             Sequence::create(ScaleTo::create(0.25f, 1.0f), ScaleTo::create(0.25f, 2.0f), nullptr), 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* n = makeNode();
    n->setScale(1.0f);
    // The ease takes an ActionInterval while the table returns the wider type. The cast is
    // unchecked, so a new case has to build an interval action, not an instant one.
    n->runAction(EaseBackOut::create(static_cast<ActionInterval*>(c.make())));
    float peak = 0;
    for (int i = 0; i < 60; ++i) {
      step(1.0f / 60);
      peak = std::max(peak, n->getScale());
    }
    EXPECT_GT(peak, 2.02f);
    EXPECT_EQ(n->getScale(), 2.0f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
  }
}

TEST_F(TweenTest, FadeAndTintClampWhenAnEaseOvershoots) {
  Node* n = makeNode();
  n->setOpacity(0);
  n->setColor(Color3B(0, 0, 0));
  // 250 is close enough to 255 for an overshoot to leave the byte range: progress 1.1 asks for
  // 275, which would wrap to 19 if it were not held at 255.
  n->runAction(EaseBackOut::create(FadeTo::create(1.0f, 250)));
  n->runAction(EaseBackOut::create(TintTo::create(1.0f, 255, 255, 255)));
  uint8_t prev = 0;
  for (int i = 0; i < 60; ++i) {
    step(1.0f / 60);
    // Wrapping round a byte would show as a sudden drop near the top.
    if (i < 30) {
      // Only the first half must rise without a break. Later the ease comes back from its peak to
      // 250, and a falling value is then correct.
      EXPECT_GE(n->getOpacity(), prev);
    }
    prev = n->getOpacity();
    EXPECT_GE(n->getColor().r, 0);
  }
  EXPECT_EQ(n->getOpacity(), 250);
  EXPECT_EQ(n->getColor(), Color3B(255, 255, 255));
}

TEST_F(TweenTest, ActionFloatReportsEveryValueAndEndsExactly) {
  std::vector<float> values;
  Node* n = makeNode();
  n->runAction(ActionFloat::create(0.3f, 0.1f, 0.7f, [&](float v) { values.push_back(v); }));
  EXPECT_EQ(runToEnd(n, 1.0f / 60), 18);
  // One report per step, 0.3 s * 60 = 18, with no extra call for the starting value.
  ASSERT_EQ(values.size(), 18u);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  EXPECT_EQ(values.back(), 0.7f);
}

TEST_F(TweenTest, ZeroAndBadDurationsFinishOnTheFirstStep) {
  // NAN needs its own case: it compares false with everything, so a plain test for durations of
  // zero or less would let it through.
  for (float d : {0.0f, -1.0f, NAN}) {
    Node* n = makeNode();
    n->runAction(MoveTo::create(d, Vec2(5, 6)));
    EXPECT_EQ(runToEnd(n, 1.0f / 60), 1);
    EXPECT_EQ(n->getPosition(), Vec2(5, 6));
  }
}

}  // namespace
}  // namespace engine::testing
