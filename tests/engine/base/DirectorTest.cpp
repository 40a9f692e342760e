/*
 * Drives the shared Director by hand, 1/60 s at a time, and has each callback append its name to a
 * list, so the order within a step can be compared. The Director is a singleton, so the fixture
 * resets it before and after each test.
 */
#include "engine/base/Director.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/action/ActionInstant.h"
#include "engine/base/Scheduler.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

class DirectorTest : public ::testing::Test {
 protected:
  void SetUp() override { Director::getInstance()->resetForTests(); }
  void TearDown() override { Director::getInstance()->resetForTests(); }
};

// The frame-start function runs before the step's actions and timers, also
// while the logic is paused, not while animation is stopped, may replace
// itself, and is gone after a reset.
TEST_F(DirectorTest, FrameStartFunctionRunsFirstInEveryStep) {
  Director* d = Director::getInstance();
  Scene* scene = Scene::create();
  d->runWithScene(scene);
  // One step goes by before anything is registered, so the recorded step starts with the scene
  // already running.
  d->stepFrame(1.0f / 60, false);
  std::vector<std::string> order;
  scene->runAction(CallFunc::create([&] { order.push_back("action"); }));
  scene->schedule([&](float) { order.push_back("timer"); }, 0.0f, "timer");
  d->setFrameStartFunc([&] { order.push_back("start"); });
  ASSERT_TRUE(d->hasFrameStartFunc());
  d->stepFrame(1.0f / 60, false);
  EXPECT_EQ(order, (std::vector<std::string>{"start", "action", "timer"}));

  order.clear();
  d->pause();
  d->stepFrame(1.0f / 60, false);
  EXPECT_EQ(order, (std::vector<std::string>{"start"}));
  d->resume();

  order.clear();
  d->stopAnimation();
  d->stepFrame(1.0f / 60, false);
  EXPECT_TRUE(order.empty());
  d->startAnimation();

  order.clear();
  d->setFrameStartFunc([&] {
    order.push_back("once");
    d->setFrameStartFunc(nullptr);
  });
  d->stepFrame(1.0f / 60, false);
  d->stepFrame(1.0f / 60, false);
  // The action was spent in the first recorded step, so only the timer is left: the first step
  // gives once and timer, the second timer alone.
  EXPECT_EQ(order, (std::vector<std::string>{"once", "timer", "timer"}));
  EXPECT_FALSE(d->hasFrameStartFunc());

  d->setFrameStartFunc([&] { order.push_back("start"); });
  d->resetForTests();
  EXPECT_FALSE(d->hasFrameStartFunc());
}

}  // namespace
}  // namespace engine
