/*
 * Plays clips over the running scene in stepped time and checks how they end: by countdown, by the
 * close button or by a back key. Clips start through play(), whose callback appends the completed
 * flag to ends, so that vector shows both how often a clip ended and which way: true after a full
 * countdown, false after an early close.
 */
#include "platform/VideoClip.h"

#include <gtest/gtest.h>

#include "Extension/ExMenuItem.h"
#include "PlatformFixture.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"

namespace {

using platform::VideoClip;

class VideoClipTest : public platformtest::PlatformFixture {
 protected:
  std::vector<bool> ends;
  VideoClip* play(float s) {
    return VideoClip::showOverRunningScene(s, [this](bool completed) { ends.push_back(completed); });
  }
};

TEST_F(VideoClipTest, FinishesOnceAfterItsCountdown) {
  ASSERT_NE(play(3.0f), nullptr);
  seconds(2.9f);
  EXPECT_TRUE(ends.empty());
  // 2.9 s and 0.2 s make 3.1 s, just past the 3 s countdown.
  seconds(0.2f);
  EXPECT_EQ(ends, std::vector<bool>{true});
  seconds(3);
  EXPECT_EQ(ends.size(), 1u);
  EXPECT_EQ(scene->getChildByName(VideoClip::kName), nullptr);
}

TEST_F(VideoClipTest, TheCloseButtonEndsItEarlyWithoutCompletion) {
  VideoClip* clip = play(5.0f);
  ASSERT_NE(clip, nullptr);
  seconds(1);
  ExMenuItem* close = nullptr;
  // The button sits one level down, so each child of the clip is searched by name.
  for (engine::Node* child : clip->getChildren())
    if (auto* n = child->getChildByName(VideoClip::kCloseButtonName)) close = static_cast<ExMenuItem*>(n);
  ASSERT_NE(close, nullptr);
  close->activate();
  // A second press must not report a second end; the 6 s that follow also outlast the 5 s
  // countdown.
  close->activate();
  seconds(6);
  EXPECT_EQ(ends, std::vector<bool>{false});
}

TEST_F(VideoClipTest, TheBackKeyClosesItEarlyAndGoesNoFurther) {
  using Key = engine::EventKeyboard::KeyCode;
  // A screen beneath that goes back on the key, as the root layer does.
  engine::Layer* below = engine::Layer::create();
  scene->addChild(below);
  int backsBelow = 0;
  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyPressed = [&backsBelow](Key, engine::Event*) { ++backsBelow; };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, below);
  auto* input = engine::Director::getInstance()->getEventDispatcher();
  for (Key key : {Key::KEY_ESCAPE, Key::KEY_BACK}) {
    ends.clear();
    backsBelow = 0;
    ASSERT_NE(play(5.0f), nullptr);
    seconds(1);
    input->keyPressed(key);
    input->keyReleased(key);
    frames(1);
    EXPECT_EQ(ends, std::vector<bool>{false});
    EXPECT_EQ(backsBelow, 0);
    EXPECT_EQ(scene->getChildByName(VideoClip::kName), nullptr);
    // With the clip gone the key reaches the screen again.
    input->keyPressed(key);
    // Counting here proves the listener was live, so the zero above means the clip kept the key.
    EXPECT_EQ(backsBelow, 1);
    seconds(5);
    EXPECT_EQ(ends.size(), 1u);
  }
}

TEST_F(VideoClipTest, WithoutARunningSceneThereIsNoClip) {
  engine::Director::getInstance()->resetForTests();
  EXPECT_EQ(play(1.0f), nullptr);
}

}  // namespace
