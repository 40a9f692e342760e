// Sequence, Spawn, Repeat, RepeatForever and Speed: order, timing carried
// across parts, instants run exactly once, no drift over long runs.
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "engine/action/Actions.h"

namespace engine::testing {
namespace {

// Runs composed actions on a node and checks the order, count and timing of their parts. The
// fixture's mark() makes instant actions that append a label to log_, so a test can compare the
// sequence of labels with the one it expects. Time comes from explicit steps, mostly 1/60 s, which
// turns durations into step counts: 0.1 s is six steps. The Spawn and Repeat fixtures derive from
// this one to share the same helpers.
class SequenceTest : public ActionFixture {
 protected:
  std::vector<std::string> log_;
  CallFunc* mark(const std::string& s) {
    // The label is captured by value because the callback runs long after mark() has returned.
    return CallFunc::create([this, s] { log_.push_back(s); });
  }
};

TEST_F(SequenceTest, PartsRunInOrderAndInstantsRunOnceWhenReached) {
  Node* n = makeNode();
  // The zero-length delay and move take no time, so the first step passes through them to "b" and
  // already spends its 1/60 s on the 0.1 s delay. That is why "c" comes on step 6 and not step 7.
  n->runAction(Sequence::create(mark("a"), DelayTime::create(0), MoveTo::create(0, Vec2(7, 8)), mark("b"),
                                DelayTime::create(0.1f), mark("c"), Hide::create(), nullptr));
  step(1.0f / 60);
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(n->getPosition(), Vec2(7, 8));
  EXPECT_TRUE(n->isVisible());
  step(1.0f / 60, 4);
  EXPECT_EQ(log_.size(), 2u);
  step(1.0f / 60);  // 6 steps = 0.1 s
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(n->isVisible());
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
  // Extra steps after the end show that a finished sequence does not fire its instants again.
  step(1.0f / 60, 10);
  EXPECT_EQ(log_.size(), 3u);
}

TEST_F(SequenceTest, OneHugeStepStillRunsEveryPartOnceInOrder) {
  Node* n = makeNode();
  n->runAction(Sequence::create(DelayTime::create(0.1f), mark("1"), ScaleTo::create(0.2f, 3.0f), mark("2"),
                                DelayTime::create(0.5f), mark("3"), nullptr));
  // The parts last 0.8 s together, so this single step crosses all of them. Each instant must
  // still fire, and the scale must land on its exact end value.
  step(10.0f);
  EXPECT_EQ(log_, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(n->getScale(), 3.0f);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(SequenceTest, TimePastTheEndOfAPartFlowsIntoTheNext) {
  Node* n = makeNode();
  n->setPosition(Vec2(0, 0));
  n->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(100, 0)), MoveBy::create(0.1f, Vec2(0, 100)),
                                nullptr));
  // The first move uses 0.1 s and the remaining 0.05 s goes to the second, which gets half way: y
  // = 50.
  step(0.15f);
  EXPECT_EQ(n->getPosition().x, 100.0f);  // first part ended exactly
  EXPECT_NEAR(n->getPosition().y, 50.0f, 1e-3);
}

TEST_F(SequenceTest, LongChainsDoNotDrift) {
  // 100 moves of 0.1 s: the last one ends on step 600 at 60 steps/s, where a
  // chain that restarted each part on a fresh step would need 700.
  std::vector<FiniteTimeAction*> parts;
  for (int i = 0; i < 100; ++i) parts.push_back(MoveBy::create(0.1f, Vec2(1, 0)));
  Node* n = makeNode();
  n->setPosition(Vec2(0, 0));
  n->runAction(Sequence::create(parts));
  // Leftover time has to pass from part to part for this count to hold: 100 x 0.1 s is 10 s, or
  // 600 steps.
  EXPECT_EQ(runToEnd(n, 1.0f / 60), 600);
  EXPECT_EQ(n->getPosition(), Vec2(100, 0));
}

TEST_F(SequenceTest, ListFormsAgree) {
  auto* listed = Sequence::create({DelayTime::create(0.2f), DelayTime::create(0.3f)});
  // The variadic form needs the closing nullptr to mark the end of its list; it is not counted as
  // a part, as the count of 2 below shows.
  auto* variadic = Sequence::create(DelayTime::create(0.2f), DelayTime::create(0.3f), nullptr);
  RefVector<FiniteTimeAction> v;
  v.pushBack(DelayTime::create(0.2f));
  v.pushBack(DelayTime::create(0.3f));
  auto* fromVector = Sequence::create(v);
  EXPECT_FLOAT_EQ(listed->getDuration(), 0.5f);
  EXPECT_FLOAT_EQ(variadic->getDuration(), 0.5f);
  EXPECT_FLOAT_EQ(fromVector->getDuration(), 0.5f);
  EXPECT_EQ(variadic->getActionCount(), 2u);
  // An empty sequence is harmless and finishes at once.
  Node* n = makeNode();
  n->runAction(Sequence::create(nullptr));
  EXPECT_EQ(runToEnd(n, 1.0f / 60), 1);
}

TEST_F(SequenceTest, ReverseRetracesTheParts) {
  Node* n = makeNode();
  n->setPosition(Vec2(10, 10));
  n->setScale(1.0f);
  auto* seq = Sequence::create(MoveBy::create(0.2f, Vec2(30, -20)), ScaleBy::create(0.2f, 2.0f), nullptr);
  // The reverse plays the parts backwards in opposite order: scale 2 returns to 1 first, then the
  // move goes from (40, -10) back to (10, 10).
  n->runAction(Sequence::create(seq, seq->reverse(), nullptr));
  runToEnd(n, 1.0f / 60);
  EXPECT_EQ(n->getPosition(), Vec2(10, 10));
  EXPECT_FLOAT_EQ(n->getScale(), 1.0f);
  // An irreversible part makes the whole sequence irreversible.
  EXPECT_EQ(Sequence::create(MoveTo::create(1, Vec2()), nullptr)->reverse(), nullptr);
}

class SpawnTest : public SequenceTest {};

TEST_F(SpawnTest, LastsAsLongAsItsLongestPartAndShorterPartsWait) {
  Node* n = makeNode();
  n->setPosition(Vec2(0, 0));
  n->setScale(1);
  auto* spawn = Spawn::create(MoveTo::create(0.5f, Vec2(50, 0)), ScaleTo::create(0.2f, 2.0f), mark("x"), nullptr);
  EXPECT_FLOAT_EQ(spawn->getDuration(), 0.5f);
  n->runAction(spawn);
  // Twelve steps are 0.2 s, the end of the scale; the move needs 30, so the spawn is still running
  // after 12 + 17 and ends on the next step.
  step(1.0f / 60, 12);
  EXPECT_EQ(n->getScale(), 2.0f);
  EXPECT_LT(n->getPosition().x, 50.0f);
  step(1.0f / 60, 17);
  EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
  step(1.0f / 60);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(n->getPosition(), Vec2(50, 0));
  EXPECT_EQ(log_, std::vector<std::string>{"x"});
}

TEST_F(SpawnTest, ReversedShorterPartsEndTogetherWithTheRest) {
  auto* spawn = Spawn::create(MoveBy::create(1.0f, Vec2(100, 0)), ScaleBy::create(0.5f, 2.0f), nullptr);
  Node* n = makeNode();
  n->setPosition(Vec2(100, 0));
  n->setScale(2.0f);
  // Forward, the scale fills the first half and then waits. Played backwards, the wait comes
  // first, so the scale may only begin at 0.5 s if both parts are to finish together at 1 s.
  n->runAction(spawn->reverse());
  step(0.25f);
  EXPECT_EQ(n->getScale(), 2.0f);  // the scale waits for the second half
  step(0.75f);
  EXPECT_EQ(n->getPosition(), Vec2(0, 0));
  EXPECT_FLOAT_EQ(n->getScale(), 1.0f);
}

class RepeatTest : public SequenceTest {};

TEST_F(RepeatTest, RunsExactlyTimesAndEndsExactly) {
  int count = 0;
  Node* n = makeNode();
  n->setPosition(Vec2(0, 0));
  auto* r = Repeat::create(
      Sequence::create(MoveBy::create(0.1f, Vec2(1, 0)), CallFunc::create([&] { ++count; }), nullptr), 5);
  EXPECT_FLOAT_EQ(r->getDuration(), 0.5f);
  n->runAction(r);
  // Five rounds of 0.1 s make 0.5 s, or 30 steps; losing time between rounds would push the count
  // higher.
  EXPECT_EQ(runToEnd(n, 1.0f / 60), 30);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(n->getPosition(), Vec2(5, 0));
}

TEST_F(RepeatTest, AStepSpanningSeveralRoundsCompletesEachOfThem) {
  int count = 0;
  Node* n = makeNode();
  n->setPosition(Vec2(0, 0));
  n->runAction(Repeat::create(
      Sequence::create(MoveBy::create(0.1f, Vec2(1, 0)), CallFunc::create([&] { ++count; }), nullptr), 5));
  // 0.35 s holds three whole rounds and half of the fourth, hence count 3 and x = 3.5. The second
  // step reaches 0.7 s, past the 0.5 s end, and must stop at five rounds.
  step(0.35f);
  EXPECT_EQ(count, 3);
  EXPECT_NEAR(n->getPosition().x, 3.5f, 1e-4);
  step(0.35f);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(n->getPosition(), Vec2(5, 0));
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(RepeatTest, RepeatingAnInstantRunsItTimesOnce) {
  int count = 0;
  Node* n = makeNode();
  n->runAction(Repeat::create(CallFunc::create([&] { ++count; }), 4));
  // Running the instant once per step would give only 3 here, so a count of 4 shows that rounds
  // without length do not wait for a step each.
  step(1.0f / 60, 3);
  EXPECT_EQ(count, 4);
}

TEST_F(RepeatTest, RepeatForeverKeepsTimeOverTenThousandSteps) {
  int rounds = 0;
  Node* n = makeNode();
  n->runAction(RepeatForever::create(
      Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++rounds; }), nullptr)));
  step(1.0f / 60, 6000);  // 100 s
  EXPECT_EQ(rounds, 1000);
  // A step that does not divide the round: 10005 x 0.07 s = 700.35 s.
  rounds = 0;
  // The first loop would otherwise keep running and add to the same counter.
  n->stopAllActions();
  n->runAction(RepeatForever::create(
      Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++rounds; }), nullptr)));
  step(0.07f, 10005);
  // 700.35 s is 7003 whole rounds and half of another, so the expected count sits well away from a
  // round boundary.
  EXPECT_EQ(rounds, 7003);
}

TEST_F(RepeatTest, RepeatForeverPositionFollowsThePhase) {
  Node* n = makeNode();
  n->setPosition(Vec2(0, 0));
  n->runAction(RepeatForever::create(
      Sequence::create(MoveTo::create(0.25f, Vec2(100, 0)), MoveTo::create(0.25f, Vec2(0, 0)), nullptr)));
  step(1.0f / 60, 10000);  // 166.667 s: 1/6 s into a round, 2/3 of the first move
  // The move covers 100 units in 0.25 s, or 400 units a second, so this tolerance allows about
  // 0.125 ms of timing error after 10000 steps.
  EXPECT_NEAR(n->getPosition().x, 66.667f, 0.05f);
  step(1.0f / 60, 5);  // 0.25 s into the round: the far end
  // (float 1/60 is a little more than 1/60: a few microseconds over 166 s.)
  EXPECT_NEAR(n->getPosition().x, 100.0f, 0.01f);
}

// A round of no length never uses up any of the step's time, so repeating until the time is spent
// would not end. One round per step is the rule that keeps this finite.
TEST_F(RepeatTest, RepeatForeverOfAZeroLengthActionRunsOncePerStep) {
  int count = 0;
  Node* n = makeNode();
  n->runAction(RepeatForever::create(
      Sequence::create(CallFunc::create([&] { ++count; }), nullptr)));
  step(1.0f / 60, 10);
  EXPECT_EQ(count, 10);
}

TEST_F(RepeatTest, SpeedScalesTimeAndCanChangeWhileRunning) {
  Node* n = makeNode();
  n->setPosition(Vec2(0, 0));
  auto* fast = Speed::create(MoveBy::create(1.0f, Vec2(60, 0)), 4.0f);
  n->runAction(fast);
  // At speed 4 the 1 s move takes 0.25 s, which is 15 steps.
  EXPECT_EQ(runToEnd(n, 1.0f / 60), 15);
  EXPECT_EQ(n->getPosition(), Vec2(60, 0));

  auto* s = Speed::create(MoveBy::create(1.0f, Vec2(60, 0)), 1.0f);
  n->runAction(s);
  step(1.0f / 60, 30);  // half way at normal speed
  // The new speed applies only to what is left: the remaining 0.5 s of the move passes in 0.25 s,
  // again 15 steps. Progress already made is kept.
  s->setSpeed(2.0f);
  EXPECT_EQ(runToEnd(n, 1.0f / 60), 15);
  EXPECT_EQ(n->getPosition(), Vec2(120, 0));
}

TEST_F(RepeatTest, ClonesRunIndependently) {
  auto* proto = Sequence::create(MoveBy::create(0.2f, Vec2(10, 0)), FadeOut::create(0.2f), nullptr);
  Node* a = makeNode();
  Node* b = makeNode();
  a->setPosition(Vec2(0, 0));
  b->setPosition(Vec2(100, 0));
  a->runAction(proto);
  step(0.1f);
  // The clone is taken while the original is half way through its move, yet it starts from the
  // beginning and from b's own position, giving 110. Stepping until b is done takes 0.4 s and also
  // carries a to its end.
  b->runAction(proto->clone());
  runToEnd(b, 1.0f / 60);
  EXPECT_EQ(a->getPosition(), Vec2(10, 0));
  EXPECT_EQ(b->getPosition(), Vec2(110, 0));
  EXPECT_EQ(b->getOpacity(), 0);
}

}  // namespace
}  // namespace engine::testing
