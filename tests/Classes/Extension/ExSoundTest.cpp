#include "Extension/ExSound.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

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

// Sound held back at start-up (deferAudio until openAudio): the latest tune
// asked for meanwhile starts when sound opens, effects and voices of that
// time are dropped, and a sound that never opens breaks nothing.
namespace {
namespace fs = std::filesystem;
using engine::AudioEngine;
using AudioState = AudioEngine::AudioState;

class QueuedMusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioEngine::end();
    ExSound::resetForTests();
    dir_ = fs::temp_directory_path() / ("neko_sound_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    const char* src = std::getenv("NEKO_SOURCE_DIR");
    const fs::path tone = src ? fs::path(src) / "tests/engine/audio/data/tone440.ogg"
                              : fs::path(__FILE__).parent_path() / "../../engine/audio/data/tone440.ogg";
    for (const char* name : {"title.ogg", "play.ogg", "tap.ogg"}) fs::copy_file(tone, dir_ / name);
    title_ = (dir_ / "title.ogg").string();
    play_ = (dir_ / "play.ogg").string();
    tap_ = (dir_ / "tap.ogg").string();
  }
  void TearDown() override {
    ExSound::resetForTests();
    AudioEngine::end();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // openAudio, then the frames until the mixer is open (the libraries may
  // still be loading on their worker).
  static void openAndWait(ExSound* s) {
    s->openAudio();
    for (int i = 0; i < 5000 && AudioEngine::isOpenPending(); ++i) {
      AudioEngine::update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(AudioEngine::isOpenPending());
  }
  fs::path dir_;
  std::string title_, play_, tap_;
};
}  // namespace

TEST_F(QueuedMusicTest, TheLatestTuneStartsWhenSoundOpensAndEarlierEffectsAreDropped) {
  ExSound* s = ExSound::getInstance();
  s->deferAudio();
  s->playBackgroundMusic(play_, false);  // replaced by the title's tune below
  EXPECT_EQ(s->playEffect(tap_), static_cast<unsigned>(AudioEngine::INVALID_AUDIO_ID));
  s->playVoice(tap_);
  s->playBackgroundMusic(title_, true);
  s->setBackgroundMusicVolume(0.4f);  // the slider moved while sound was held back
  EXPECT_FALSE(AudioEngine::isEnabled());
  EXPECT_EQ(AudioEngine::getState(s->getMusicId()), AudioState::ERROR);
  EXPECT_EQ(s->getMusicFile(), title_);

  openAndWait(s);
  ASSERT_TRUE(AudioEngine::isEnabled());
  const int id = s->getMusicId();
  EXPECT_EQ(AudioEngine::getState(id), AudioState::PLAYING);
  EXPECT_TRUE(AudioEngine::isLoop(id));  // the title's request, not the one it replaced
  EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.4f);
  EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 1);  // the tap and the voice never play

  // Opening again, or asking for the tune on show, does not restart it.
  openAndWait(s);
  s->playBackgroundMusic(title_, true);
  EXPECT_EQ(s->getMusicId(), id);
  EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 1);
  // From now on effects play at once.
  EXPECT_NE(s->playEffect(tap_), static_cast<unsigned>(AudioEngine::INVALID_AUDIO_ID));
}

TEST_F(QueuedMusicTest, WhatHappensMeanwhileDecidesWhatPlaysOnceSoundOpens) {
  struct Case {
    const char* what;
    std::function<void(ExSound*, const std::string&)> meanwhile;
    AudioState music;  // ERROR: nothing plays
  };
  const Case cases[] = {
      {"nothing asked for", [](ExSound*, const std::string&) {}, AudioState::ERROR},
      {"a tune, then stopped",
       [](ExSound* s, const std::string& f) {
         s->playBackgroundMusic(f, true);
         s->stopBackgroundMusic(false);
       },
       AudioState::ERROR},
      {"a tune, the game then sent to the background",
       [](ExSound* s, const std::string& f) {
         s->playBackgroundMusic(f, true);
         s->pause();
       },
       AudioState::PAUSED},
      {"a tune, the game away and back",
       [](ExSound* s, const std::string& f) {
         s->pause();
         s->playBackgroundMusic(f, true);
         s->resume();
       },
       AudioState::PLAYING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExSound::resetForTests();
    AudioEngine::end();
    ExSound* s = ExSound::getInstance();
    s->deferAudio();
    c.meanwhile(s, title_);
    openAndWait(s);
    ASSERT_TRUE(AudioEngine::isEnabled());
    EXPECT_EQ(AudioEngine::getState(s->getMusicId()), c.music);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), c.music == AudioState::ERROR ? 0 : 1);
  }
}

TEST_F(QueuedMusicTest, SoundThatNeverOpensBreaksNothing) {
  // The run ends before the title is up: nothing opened, nothing to close.
  ExSound* s = ExSound::getInstance();
  s->deferAudio();
  s->playBackgroundMusic(title_, true);
  s->playEffect(tap_);
  s->pause();
  s->resume();
  s->setBackgroundMusicVolume(0.5f);
  s->stopBackgroundMusic(true);
  s->playBackgroundMusic(play_, true);
  AudioEngine::endAtExit();
  EXPECT_FALSE(AudioEngine::isEnabled());
  EXPECT_FALSE(AudioEngine::isDeviceLeftOpen());
  ExSound::resetForTests();

  // No device at all when the title comes: the tune stays silent, later
  // requests too, quietly.
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  AudioEngine::end();
  s->deferAudio();
  s->playBackgroundMusic(title_, true);
  openAndWait(s);
  EXPECT_FALSE(AudioEngine::isEnabled());
  EXPECT_EQ(AudioEngine::getState(s->getMusicId()), AudioState::ERROR);
  EXPECT_EQ(s->getMusicFile(), title_);
  EXPECT_EQ(s->playEffect(tap_), static_cast<unsigned>(AudioEngine::INVALID_AUDIO_ID));
  s->playBackgroundMusic(play_, true);
  EXPECT_EQ(AudioEngine::getState(s->getMusicId()), AudioState::ERROR);
}
