// The ActionManager under the things game code does from inside actions:
// remove the node, stop its own or other nodes' actions, start new ones.
// (Also run under ASan: use-after-free here is the fault to catch.)
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "engine/action/Actions.h"
#include "engine/base/Log.h"

namespace engine::testing {
namespace {

// A custom interval action, built the way game actions are, that counts its
// lifecycle calls.
class CountingAction : public ActionInterval {
 public:
  struct Counts { int starts = 0, updates = 0, stops = 0; float lastT = -1; };
  static CountingAction* create(float d, Counts* c) {
    auto* a = new CountingAction();
    a->initWithDuration(d);
    a->counts_ = c;
    a->autorelease();
    return a;
  }
  CountingAction* clone() const override { return create(duration_, counts_); }
  void startWithTarget(Node* t) override {
    ActionInterval::startWithTarget(t);
    ++counts_->starts;
  }
  void update(float t) override {
    ++counts_->updates;
    counts_->lastT = t;
  }
  void stop() override {
    ++counts_->stops;
    ActionInterval::stop();
  }

 private:
  Counts* counts_ = nullptr;
};

class ActionManagerTest : public ActionFixture {};

TEST_F(ActionManagerTest, RemoveSelfInASequenceFreesTheNodeSafely) {
  bool destroyed = false;
  bool afterRan = false;
  auto* node = ProbeNode::create(&destroyed);
  root_->addChild(node);
  node->runAction(Sequence::create(DelayTime::create(0.05f), RemoveSelf::create(),
                                   CallFunc::create([&] { afterRan = true; }), nullptr));
  node->runAction(MoveBy::create(1.0f, Vec2(10, 0)));
  drainPool();  // only the parent and the running actions hold the node now
  step(1.0f / 60, 2);
  EXPECT_FALSE(destroyed);
  step(1.0f / 60);  // reaches RemoveSelf: removed, cleaned up, released
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(root_->getChildrenCount(), 0u);
  // Cleanup stopped the rest of the sequence.
  EXPECT_FALSE(afterRan);
  EXPECT_EQ(manager()->getNumberOfTargets(), 0u);
  step(1.0f / 60, 5);
}

TEST_F(ActionManagerTest, CallFuncStoppingAllActionsOfItsNode) {
  CountingAction::Counts other;
  bool never = false;
  Node* n = makeNode();
  n->runAction(CountingAction::create(1.0f, &other));
  n->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([n] { n->stopAllActions(); }),
                                CallFunc::create([&] { never = true; }), nullptr));
  n->runAction(CountingAction::create(1.0f, &other));
  step(1.0f / 60, 6);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(never);
  EXPECT_EQ(other.stops, 2);  // both counting actions were told, once each
  const int updates = other.updates;
  step(1.0f / 60, 3);
  EXPECT_EQ(other.updates, updates);
}

TEST_F(ActionManagerTest, CallFuncRemovingAnotherNodeWithRunningActions) {
  bool destroyed = false;
  auto* victim = ProbeNode::create(&destroyed);
  root_->addChild(victim);
  CountingAction::Counts c;
  victim->runAction(CountingAction::create(1.0f, &c));
  Node* killer = makeNode();
  killer->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([victim] {
                                       victim->removeFromParent();
                                     }),
                                     nullptr));
  drainPool();
  step(1.0f / 60, 3);
  EXPECT_TRUE(destroyed);  // freed at the end of the step that removed it
  EXPECT_EQ(c.stops, 1);
  step(1.0f / 60, 3);
}

TEST_F(ActionManagerTest, ActionsAddedDuringAStepStartOnTheNextStep) {
  Node* n = makeNode();
  n->setPosition(Vec2(0, 0));
  Node* other = makeNode();
  other->setPosition(Vec2(0, 0));
  n->runAction(CallFunc::create([n, other] {
    n->runAction(MoveBy::create(0.1f, Vec2(60, 0)));
    other->runAction(MoveBy::create(0.1f, Vec2(60, 0)));
  }));
  step(1.0f / 60);
  EXPECT_EQ(n->getPosition(), Vec2(0, 0));
  EXPECT_EQ(other->getPosition(), Vec2(0, 0));
  step(1.0f / 60);
  EXPECT_FLOAT_EQ(n->getPosition().x, 10.0f);
  EXPECT_FLOAT_EQ(other->getPosition().x, 10.0f);
  step(1.0f / 60, 5);
  EXPECT_EQ(n->getPosition(), Vec2(60, 0));
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, StopIsCalledOnceWhetherFinishedOrRemoved) {
  CountingAction::Counts finished, removed, byTag;
  Node* n = makeNode();
  n->runAction(CountingAction::create(0.1f, &finished));
  Action* r = n->runAction(CountingAction::create(1.0f, &removed));
  Action* t = n->runAction(CountingAction::create(1.0f, &byTag));
  t->setTag(42);
  EXPECT_EQ(n->getActionByTag(42), t);
  step(1.0f / 60, 2);
  n->stopAction(r);
  n->stopActionByTag(42);
  EXPECT_EQ(n->getActionByTag(42), nullptr);
  step(1.0f / 60, 10);
  EXPECT_EQ(finished.starts, 1);
  EXPECT_EQ(finished.stops, 1);
  EXPECT_EQ(finished.lastT, 1.0f);
  EXPECT_EQ(removed.stops, 1);
  EXPECT_EQ(byTag.stops, 1);
  EXPECT_EQ(removed.updates, 2);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, PausedTargetsHoldTheirActions) {
  Node* n = makeNode();
  n->setPosition(Vec2(0, 0));
  n->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
  step(1.0f / 60, 6);
  n->pause();
  step(1.0f / 60, 100);
  EXPECT_FLOAT_EQ(n->getPosition().x, 6.0f);
  n->resume();
  step(1.0f / 60, 24);
  EXPECT_EQ(n->getPosition(), Vec2(30, 0));

  // A node that is not in a running scene waits until it enters.
  Node* offstage = Node::create();
  offstage->setPosition(Vec2(0, 0));
  offstage->runAction(MoveBy::create(0.1f, Vec2(5, 0)));
  step(1.0f / 60, 10);
  EXPECT_EQ(offstage->getPosition(), Vec2(0, 0));
  root_->addChild(offstage);
  step(1.0f / 60, 6);
  EXPECT_EQ(offstage->getPosition(), Vec2(5, 0));
}

TEST_F(ActionManagerTest, KeepsTargetAndActionAliveWhileRunning) {
  bool destroyed = false;
  auto* n = ProbeNode::create(&destroyed);
  n->onEnter();
  auto* a = MoveBy::create(0.1f, Vec2(1, 0));
  n->runAction(a);
  drainPool();  // nobody but the manager holds them now
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(a->getReferenceCount(), 1u);
  step(1.0f / 60, 6);
  EXPECT_TRUE(destroyed);
}

TEST_F(ActionManagerTest, OneActionCannotRunOnTwoNodesAtOnce) {
  std::vector<std::string> lines;
  setLogSink([&](LogLevel, const std::string& s) { lines.push_back(s); });
  Node* a = makeNode();
  Node* b = makeNode();
  a->setPosition(Vec2(0, 0));
  b->setPosition(Vec2(0, 0));
  auto* move = MoveBy::create(0.1f, Vec2(10, 0));
  a->runAction(move);
  b->runAction(move);
  setLogSink({});
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
  step(1.0f / 60, 6);
  EXPECT_EQ(a->getPosition(), Vec2(10, 0));
  // Once it is over it may run again.
  b->runAction(move);
  step(1.0f / 60, 6);
  EXPECT_EQ(b->getPosition(), Vec2(10, 0));
}

TEST_F(ActionManagerTest, RemovingEverythingFromInsideAnAction) {
  Node* a = makeNode();
  Node* b = makeNode();
  CountingAction::Counts ca, cb;
  a->runAction(CountingAction::create(1.0f, &ca));
  b->runAction(CountingAction::create(1.0f, &cb));
  a->runAction(CallFunc::create([this] { manager()->removeAllActions(); }));
  step(1.0f / 60);
  EXPECT_EQ(ca.stops, 1);
  EXPECT_EQ(cb.stops, 1);
  EXPECT_EQ(cb.updates, 0);  // b comes after a: never stepped
  EXPECT_EQ(manager()->getNumberOfTargets(), 0u);
}

TEST_F(ActionManagerTest, RestartingItsOwnSequenceFromACallFunc) {
  // stopAllActions + runAction of the same sequence from inside it must
  // start the sequence over cleanly, not continue the old run.
  int hits = 0;
  Node* n = makeNode();
  Sequence* seq = nullptr;
  seq = Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] {
                           ++hits;
                           if (hits < 3) {
                             n->stopAllActions();
                             n->runAction(seq);
                           }
                         }),
                         nullptr);
  seq->retain();
  n->runAction(seq);
  step(1.0f / 60, 20);
  EXPECT_EQ(hits, 3);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
  seq->release();
}

}  // namespace
}  // namespace engine::testing
