#include "Extension/ExSound.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioEngine.h"

namespace {
struct SoundTest : ::testing::Test {
  void SetUp() override { ExSound::resetForTests(); }
  void TearDown() override { ExSound::resetForTests(); }
};
}  // namespace

TEST_F(SoundTest, SameMusicIsNotRestartedAndStopForgetsIt) {
  auto* s = ExSound::getInstance();
  s->playBackgroundMusic("sound/missing_title.ogg", true);
  const int first = s->getMusicId();
  s->playBackgroundMusic("sound/missing_title.ogg", false);  // loop flag not looked at
  EXPECT_EQ(s->getMusicId(), first);
  EXPECT_EQ(s->getMusicFile(), "sound/missing_title.ogg");  // kept even though it cannot play
  s->playBackgroundMusic("sound/missing_play.ogg", true);
  EXPECT_EQ(s->getMusicFile(), "sound/missing_play.ogg");
  s->stopBackgroundMusic(false);
  EXPECT_EQ(s->getMusicFile(), "");
  EXPECT_EQ(s->getMusicId(), -1);
}

TEST_F(SoundTest, VolumesAreClamped) {
  auto* s = ExSound::getInstance();
  struct Case { float in, out; };
  for (const Case c : {Case{1.5f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.25f, 0.25f}, Case{1.0f, 1.0f}}) {
    s->setEffectVolume(c.in);
    EXPECT_FLOAT_EQ(s->getEffectVolume(), c.out);
    s->setBackgroundMusicVolume(c.in);
    EXPECT_FLOAT_EQ(s->getBackgroundMusicVolume(), c.out);
    s->setVoiceVolume(c.in);
    EXPECT_FLOAT_EQ(s->getVoiceVolume(), c.out);
  }
  s->setEffectVolume(std::nanf(""));
  EXPECT_FLOAT_EQ(s->getEffectVolume(), 1.0f);
}
