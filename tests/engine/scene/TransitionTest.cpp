/*
 * Replaces a red scene by a blue one through a transition and reads the centre pixel part way and
 * after the end. Time moves in fixed steps of 1/60 s, so a frame count stands for a known point of
 * the 0.5 s transition. Frames are drawn, since the colours are read from the fixture's surface.
 * The order of enter, exit and shown calls is gathered as strings in one log that both scenes
 * write to.
 */
#include "engine/scene/Transition.h"

#include <gtest/gtest.h>

#include "engine/input/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "support/HeadlessFixture.h"

namespace engine::testing {
namespace {

class TransitionTest : public HeadlessFixture {
 protected:
  std::vector<std::string> log;  // outlives the scenes: they are exited in TearDown
};

// Entries are written after the base call returns, so the log shows the order in which the calls
// finish.
class Tracker : public Scene {
 public:
  static Tracker* create(std::vector<std::string>* log, const char* name) {
    auto* t = new Tracker();
    t->log_ = log;
    t->name_ = name;
    t->init();
    t->autorelease();
    return t;
  }
  void onEnter() override {
    Scene::onEnter();
    log_->push_back(name_ + ":enter");
  }
  void onExit() override {
    Scene::onExit();
    log_->push_back(name_ + ":exit");
  }
  void onEnterTransitionDidFinish() override {
    Scene::onEnterTransitionDidFinish();
    log_->push_back(name_ + ":shown");
  }
  std::vector<std::string>* log_;
  std::string name_;
};

TEST_F(TransitionTest, CrossFadeBlendsThenHandsOverWithoutASecondEnter) {
  Director* d = Director::getInstance();
  Tracker* a = Tracker::create(&log, "a");
  a->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
  runAndDraw(a);
  Tracker* b = Tracker::create(&log, "b");
  b->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
  d->replaceScene(TransitionCrossFade::create(0.5f, b));
  d->stepFrame(1.0f / 60, true);
  EXPECT_FALSE(d->getEventDispatcher()->isEnabled());  // no touches mid-transition
  // With the step above this makes 15 frames, 0.25 s of 0.5 s.
  for (int i = 0; i < 14; ++i) d->stepFrame(1.0f / 60, true);  // about halfway
  const Rgba mid = pixel(270, 480);
  // A loose bound: both colours have to show, but the exact blend at this frame is left open.
  EXPECT_GT(mid.r, 60);
  EXPECT_GT(mid.b, 60);
  // 45 frames in all, 0.75 s, so the transition is over.
  for (int i = 0; i < 30; ++i) d->stepFrame(1.0f / 60, true);
  EXPECT_EQ(d->getRunningScene(), b);
  EXPECT_TRUE(d->getEventDispatcher()->isEnabled());
  EXPECT_EQ(pixel(270, 480).b, 255);
  // b enters once, before a exits, and hears that it is shown after a has gone. A second b:enter
  // would mean the hand-over had started the scene again.
  EXPECT_EQ(log, (std::vector<std::string>{"a:enter", "a:shown", "b:enter", "a:exit", "b:shown"}));
}

TEST_F(TransitionTest, FadeGoesThroughTheColourAndEndsOnTheNewScene) {
  Director* d = Director::getInstance();
  Scene* a = Scene::create();
  a->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
  runAndDraw(a);
  Scene* b = Scene::create();
  b->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
  d->replaceScene(TransitionFade::create(0.5f, b, Color3B(0, 255, 0)));
  for (int i = 0; i < 15; ++i) d->stepFrame(1.0f / 60, true);  // the middle: all colour
  const Rgba mid = pixel(270, 480);
  // The margin of about 25 in 255 allows for a frame slightly off the exact middle.
  EXPECT_GT(mid.g, 230);
  EXPECT_LT(mid.r, 25);
  EXPECT_LT(mid.b, 25);
  // 35 frames in all, about 0.58 s.
  for (int i = 0; i < 20; ++i) d->stepFrame(1.0f / 60, true);
  EXPECT_EQ(d->getRunningScene(), b);
  EXPECT_EQ(pixel(270, 480).b, 255);
  EXPECT_EQ(pixel(270, 480).g, 0);
}

}  // namespace
}  // namespace engine::testing
