#include "platform/VideoClip.h"

#include <gtest/gtest.h>

#include "Extension/ExMenuItem.h"
#include "PlatformFixture.h"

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
  for (engine::Node* child : clip->getChildren())
    if (auto* n = child->getChildByName(VideoClip::kCloseButtonName)) close = static_cast<ExMenuItem*>(n);
  ASSERT_NE(close, nullptr);
  close->activate();
  close->activate();
  seconds(6);
  EXPECT_EQ(ends, std::vector<bool>{false});
}

TEST_F(VideoClipTest, WithoutARunningSceneThereIsNoClip) {
  engine::Director::getInstance()->resetForTests();
  EXPECT_EQ(play(1.0f), nullptr);
}

}  // namespace
