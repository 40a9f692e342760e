/*
 * Checks when timers and update callbacks fire, by counting calls over a known number of 1/60 s
 * steps. The fixture gives the Director a scene and steps once; child() then hangs nodes in that
 * scene, because timers of nodes outside it do not tick. Callbacks hold test locals by reference,
 * which works because no step runs between the end of a test body and the reset in TearDown.
 */
#include "engine/base/Scheduler.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/base/Director.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Director::getInstance()->resetForTests();
    scene_ = Scene::create();
    Director::getInstance()->runWithScene(scene_);
    step();
  }
  void TearDown() override { Director::getInstance()->resetForTests(); }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) Director::getInstance()->stepFrame(1.0f / 60, false);
  }
  Node* child() {
    Node* n = Node::create();
    scene_->addChild(n);
    return n;
  }
  Scene* scene_ = nullptr;
};

TEST_F(SchedulerTest, OnceFiresAfterExactlyItsDelayInFrames) {
  Node* n = child();
  int fired = 0;
  // 0.5 s is 30 steps, so the 29th must not fire it and the 30th must. A sum of float 1/60 steps
  // need not be exactly 0.5, so this also catches firing a frame late.
  n->scheduleOnce([&](float) { ++fired; }, 0.5f, "half");
  step(29);
  EXPECT_EQ(fired, 0);
  step(1);
  EXPECT_EQ(fired, 1);
  step(60);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(n->isScheduled("half"));
}

TEST_F(SchedulerTest, RepeatingTimerKeepsItsIntervalAndEveryFrameTimerFiresEachStep) {
  Node* n = child();
  int tenth = 0, every = 0;
  n->schedule([&](float) { ++tenth; }, 0.1f, "tenth");
  n->schedule([&](float dt) { ++every; EXPECT_FLOAT_EQ(dt, 1.0f / 60); }, 0, "every");
  step(60);
  // 0.1 s is 6 steps, and 60 / 6 = 10; rounding that built up from one interval to the next would
  // lose a call.
  EXPECT_EQ(tenth, 10);
  EXPECT_EQ(every, 60);
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleAndRescheduleSafely) {
  Node* a = child();
  Node* b = child();
  int aFired = 0, bFired = 0, again = 0;
  // a's timer kills b's timer (due later in the same step) and reschedules itself.
  a->schedule(
      [&](float) {
        ++aFired;
        b->unschedule("b");
        a->scheduleOnce([&](float) { ++again; }, 0, "a");  // replaces the running timer's key
      },
      0, "a");
  b->schedule([&](float) { ++bFired; }, 0, "b");
  step(1);
  EXPECT_EQ(aFired, 1);
  EXPECT_EQ(bFired, 0);
  EXPECT_EQ(again, 0);  // added during the step: waits for the next
  step(3);
  // The replacement took over the key "a", so the old repeating timer is gone for good, and the
  // one-shot fired on the first of these three steps only.
  EXPECT_EQ(aFired, 1);
  EXPECT_EQ(again, 1);
}

TEST_F(SchedulerTest, UpdateAddedDuringUpdateStartsNextStep) {
  struct Counter : Node {
    int n = 0;
    std::function<void()> hook;
    void update(float) override {
      ++n;
      if (hook) hook();
    }
  };
  auto* first = new Counter();
  // new leaves one reference, which autorelease hands to the pool; once added, the node is kept
  // alive by the scene.
  first->autorelease();
  auto* second = new Counter();
  second->autorelease();
  scene_->addChild(first);
  scene_->addChild(second);
  first->hook = [&] {
    second->scheduleUpdate();
    first->unscheduleUpdate();
  };
  first->scheduleUpdate();
  step(1);
  EXPECT_EQ(first->n, 1);
  EXPECT_EQ(second->n, 0);
  step(2);
  EXPECT_EQ(first->n, 1);
  // second missed the step in which it was registered and then got both later ones; first stays at
  // 1 because it unregistered itself.
  EXPECT_EQ(second->n, 2);
}

TEST_F(SchedulerTest, NodesOffTheSceneOrPausedDoNotTick) {
  Node* loose = Node::create();  // never entered
  // With no parent to hold it, the node would be freed when the pool drains in the first step; the
  // release at the end balances this.
  loose->retain();
  int looseFired = 0, pausedFired = 0;
  loose->schedule([&](float) { ++looseFired; }, 0, "t");
  Node* n = child();
  n->schedule([&](float) { ++pausedFired; }, 0, "t");
  n->pause();
  step(5);
  EXPECT_EQ(looseFired, 0);
  EXPECT_EQ(pausedFired, 0);
  n->resume();
  step(2);
  EXPECT_EQ(pausedFired, 2);
  loose->release();
}

TEST_F(SchedulerTest, TimeScaleStretchesTime) {
  Node* n = child();
  int fired = 0;
  n->scheduleOnce([&](float) { ++fired; }, 1.0f, "one");
  // At scale 2 each 1/60 s step counts as 1/30 s, so the 1 s delay is over after 30 steps.
  Director::getInstance()->getScheduler()->setTimeScale(2.0f);
  step(30);
  EXPECT_EQ(fired, 1);
}

TEST_F(SchedulerTest, FunctionsQueuedFromAnotherThreadRunOnTheNextStepInOrder) {
  std::vector<int> ran;
  std::thread t([&] {
    for (int i = 0; i < 3; ++i)
      Director::getInstance()->getScheduler()->performFunctionInCocosThread([&ran, i] { ran.push_back(i); });
  });
  // The worker only queues. The functions themselves run inside step() on this thread, so ran
  // needs no lock, and the join makes sure all three are queued before that step.
  t.join();
  EXPECT_TRUE(ran.empty());
  step();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace engine
