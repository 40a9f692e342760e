// The id-based audio engine on SDL's dummy audio driver: ids and states,
// finish callbacks delivered from update() on the engine thread, bad files
// and a missing device handled quietly.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/asset/FileUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using State = AudioEngine::AudioState;

// 16-bit mono PCM WAV of a soft 440 Hz tone.
void writeWav(const std::string& path, float seconds) {
  const int rate = 22050;
  const int n = static_cast<int>(seconds * rate);
  std::vector<int16_t> samples(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    samples[static_cast<size_t>(i)] = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * i / rate));
  auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
  std::ofstream o(path, std::ios::binary);
  const uint32_t dataBytes = static_cast<uint32_t>(n * 2);
  o.write("RIFF", 4);
  u32(o, 36 + dataBytes);
  o.write("WAVEfmt ", 8);
  u32(o, 16);
  u16(o, 1);  // PCM
  u16(o, 1);  // mono
  u32(o, rate);
  u32(o, rate * 2);
  u16(o, 2);
  u16(o, 16);
  o.write("data", 4);
  u32(o, dataBytes);
  o.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

class AudioEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioEngine::end();
    dir_ = fs::temp_directory_path() / ("neko_audio_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    shortWav_ = (dir_ / "short.wav").string();
    longWav_ = (dir_ / "long.wav").string();
    writeWav(shortWav_, 0.05f);
    writeWav(longWav_, 2.0f);
    // Under ctest NEKO_SOURCE_DIR is set; run by hand, fall back to this file's folder.
    const char* src = std::getenv("NEKO_SOURCE_DIR");
    dataDir_ = src ? std::string(src) + "/tests/engine/audio/data"
                   : (fs::path(__FILE__).parent_path() / "data").string();
  }
  void TearDown() override {
    setLogSink({});
    AudioEngine::setDeviceCloseHookForTests({});
    AudioEngine::end();
    AudioEngine::setMaxAudioInstance(32);
    FileUtils::destroyInstance();
    std::error_code ec;
    fs::remove_all(dir_, ec);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  // Calls update() like the frame loop until `done` or a generous timeout.
  bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      AudioEngine::update();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  void pumpFor(int ms) {
    pumpUntil([] { return false; }, ms);
  }

  fs::path dir_;
  std::string shortWav_, longWav_, dataDir_;
};

TEST_F(AudioEngineTest, MissingAndBrokenFilesPlayNothingAndLogOncePerFile) {
  std::vector<std::string> lines;
  setLogSink([&](LogLevel, const std::string& s) { lines.push_back(s); });
  const std::string broken = (dir_ / "broken.ogg").string();
  std::ofstream(broken) << "this is not a sound";
  ASSERT_TRUE(AudioEngine::lazyInit());

  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(AudioEngine::play2d("sound/no_such_sound.ogg"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::play2d(broken, true, 0.5f), AudioEngine::INVALID_AUDIO_ID);
  }
  bool loaded = true;
  AudioEngine::preload("sound/no_such_sound.ogg", [&](bool ok) { loaded = ok; });
  EXPECT_FALSE(loaded);
  AudioEngine::stop(AudioEngine::INVALID_AUDIO_ID);
  AudioEngine::setVolume(AudioEngine::INVALID_AUDIO_ID, 0.3f);
  EXPECT_EQ(AudioEngine::getState(AudioEngine::INVALID_AUDIO_ID), State::ERROR);

  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("no_such_sound.ogg"), std::string::npos);
  EXPECT_NE(lines[1].find("broken.ogg"), std::string::npos);

  // A good file still plays afterwards.
  EXPECT_NE(AudioEngine::play2d(shortWav_), AudioEngine::INVALID_AUDIO_ID);
}

TEST_F(AudioEngineTest, PlaysPausesResumesAndStopsById) {
  const int id = AudioEngine::play2d(longWav_, false, 0.5f);
  ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
  const int other = AudioEngine::play2d(longWav_);
  ASSERT_NE(other, AudioEngine::INVALID_AUDIO_ID);
  EXPECT_NE(id, other);
  EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
  EXPECT_NEAR(AudioEngine::getDuration(id), 2.0f, 0.01f);
  EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.5f);
  AudioEngine::setVolume(id, 7.0f);
  EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 1.0f);
  AudioEngine::setVolume(id, -1.0f);
  EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.0f);
  AudioEngine::setVolume(id, NAN);
  EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 1.0f);

  AudioEngine::pause(id);
  EXPECT_EQ(AudioEngine::getState(id), State::PAUSED);
  AudioEngine::resume(id);
  EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
  AudioEngine::pauseAll();
  EXPECT_EQ(AudioEngine::getState(id), State::PAUSED);
  EXPECT_EQ(AudioEngine::getState(other), State::PAUSED);
  AudioEngine::resumeAll();
  EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
  EXPECT_EQ(AudioEngine::getState(other), State::PLAYING);

  bool finished = false;
  AudioEngine::setFinishCallback(id, [&](int, const std::string&) { finished = true; });
  AudioEngine::stop(id);
  AudioEngine::stop(id);  // twice is harmless
  EXPECT_EQ(AudioEngine::getState(id), State::ERROR);
  EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 1);
  AudioEngine::stopAll();
  EXPECT_EQ(AudioEngine::getState(other), State::ERROR);
  pumpFor(100);
  EXPECT_FALSE(finished);  // stopping is not finishing
}

TEST_F(AudioEngineTest, OggThroughSearchPathsFinishesOnceFromUpdate) {
  FileUtils::getInstance()->setSearchPaths({dataDir_});
  int calls = 0;
  int gotId = -2;
  std::string gotFile;
  std::thread::id gotThread;
  const int id = AudioEngine::play2d("tone440.ogg");
  ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
  EXPECT_NEAR(AudioEngine::getDuration(id), 0.25f, 0.02f);
  AudioEngine::setFinishCallback(id, [&](int i, const std::string& f) {
    ++calls;
    gotId = i;
    gotFile = f;
    gotThread = std::this_thread::get_id();
  });
  // The sound ends on the audio thread, but nothing is delivered until the
  // engine thread calls update().
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(pumpUntil([&] { return calls > 0; }));
  pumpFor(50);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(gotId, id);
  EXPECT_EQ(gotFile, "tone440.ogg");
  EXPECT_EQ(gotThread, std::this_thread::get_id());
  EXPECT_EQ(AudioEngine::getState(id), State::ERROR);
}

TEST_F(AudioEngineTest, LoopingSoundPlaysUntilLoopIsSwitchedOff) {
  int calls = 0;
  const int id = AudioEngine::play2d(shortWav_, true);
  ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
  AudioEngine::setFinishCallback(id, [&](int, const std::string&) { ++calls; });
  pumpFor(300);  // six passes of 50 ms
  EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
  EXPECT_TRUE(AudioEngine::isLoop(id));
  EXPECT_EQ(calls, 0);
  AudioEngine::setLoop(id, false);
  ASSERT_TRUE(pumpUntil([&] { return calls > 0; }));
  EXPECT_EQ(calls, 1);

  // And on: a one-shot that is told to loop keeps its id and goes on.
  const int once = AudioEngine::play2d(shortWav_);
  AudioEngine::setLoop(once, true);
  pumpFor(300);
  EXPECT_EQ(AudioEngine::getState(once), State::PLAYING);
  AudioEngine::stop(once);
}

TEST_F(AudioEngineTest, ChannelLimitAndASoundThatEndedBeforeItsChannelIsReused) {
  ASSERT_TRUE(AudioEngine::setMaxAudioInstance(1));
  EXPECT_EQ(AudioEngine::getMaxAudioInstance(), 1);
  int firstDone = 0;
  const int first = AudioEngine::play2d(shortWav_);
  ASSERT_NE(first, AudioEngine::INVALID_AUDIO_ID);
  AudioEngine::setFinishCallback(first, [&](int, const std::string&) { ++firstDone; });
  EXPECT_EQ(AudioEngine::play2d(longWav_), AudioEngine::INVALID_AUDIO_ID);  // no free channel
  EXPECT_FALSE(AudioEngine::setMaxAudioInstance(8));                        // mixer already open

  // The first sound ends, and before update() notices, a new sound takes
  // the same channel: the old one is finished (once), the new one plays on.
  // Wait for the mixer itself to finish it (on a loaded machine the audio
  // thread may lag well behind the clock).
  for (int i = 0; i < 500 && Mix_Playing(-1) > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(Mix_Playing(-1), 0);
  const int second = AudioEngine::play2d(longWav_);
  ASSERT_NE(second, AudioEngine::INVALID_AUDIO_ID);
  EXPECT_EQ(AudioEngine::getState(first), State::ERROR);
  pumpFor(100);
  EXPECT_EQ(firstDone, 1);
  EXPECT_EQ(AudioEngine::getState(second), State::PLAYING);
}

TEST_F(AudioEngineTest, UncacheStopsTheFilesSoundsAndTheNextPlayReloads) {
  bool ok = false;
  AudioEngine::preload(longWav_, [&](bool b) { ok = b; });
  EXPECT_TRUE(ok);
  const int a = AudioEngine::play2d(longWav_);
  const int b = AudioEngine::play2d(shortWav_, true);
  AudioEngine::uncache(longWav_);
  EXPECT_EQ(AudioEngine::getState(a), State::ERROR);
  EXPECT_EQ(AudioEngine::getState(b), State::PLAYING);
  const int c = AudioEngine::play2d(longWav_);
  EXPECT_EQ(AudioEngine::getState(c), State::PLAYING);
  AudioEngine::uncacheAll();
  EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
  EXPECT_NE(AudioEngine::play2d(shortWav_), AudioEngine::INVALID_AUDIO_ID);
}

TEST_F(AudioEngineTest, WithoutAnAudioDeviceEveryCallIsAQuietNoOp) {
  AudioEngine::end();
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  std::vector<std::string> lines;
  setLogSink([&](LogLevel, const std::string& s) { lines.push_back(s); });
  EXPECT_FALSE(AudioEngine::lazyInit());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(AudioEngine::play2d(shortWav_, true), AudioEngine::INVALID_AUDIO_ID);
  bool ok = true;
  AudioEngine::preload(shortWav_, [&](bool b) { ok = b; });
  EXPECT_FALSE(ok);
  AudioEngine::pauseAll();
  AudioEngine::resumeAll();
  AudioEngine::stopAll();
  AudioEngine::uncacheAll();
  AudioEngine::update();
  EXPECT_FALSE(AudioEngine::isEnabled());
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(AudioEngineTest, DeferredOpenPlaysNothingUntilOpenedAndEndLiftsTheHold) {
  std::vector<std::string> lines;
  setLogSink([&](LogLevel, const std::string& s) { lines.push_back(s); });
  AudioEngine::deferOpen();
  EXPECT_TRUE(AudioEngine::isOpenDeferred());
  EXPECT_FALSE(AudioEngine::lazyInit());
  EXPECT_EQ(AudioEngine::play2d(shortWav_), AudioEngine::INVALID_AUDIO_ID);
  bool ok = true;
  AudioEngine::preload(longWav_, [&](bool b) { ok = b; });
  EXPECT_FALSE(ok);
  AudioEngine::update();
  EXPECT_FALSE(AudioEngine::isEnabled());
  EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);  // not even opened behind our back
  EXPECT_TRUE(lines.empty());  // held back is not broken: nothing to tell

  EXPECT_TRUE(AudioEngine::openDeferred());
  EXPECT_FALSE(AudioEngine::isOpenDeferred());
  EXPECT_NE(AudioEngine::play2d(shortWav_), AudioEngine::INVALID_AUDIO_ID);
  AudioEngine::deferOpen();  // too late: it is open, and stays so
  EXPECT_NE(AudioEngine::play2d(shortWav_), AudioEngine::INVALID_AUDIO_ID);

  AudioEngine::end();
  AudioEngine::deferOpen();
  AudioEngine::end();  // back to the start: the hold goes too
  EXPECT_NE(AudioEngine::play2d(shortWav_), AudioEngine::INVALID_AUDIO_ID);
}

// openDeferredSoon: the libraries may load on a worker; either way sounds are
// held back until `opened` runs, once, on this thread, with sound on.
TEST_F(AudioEngineTest, OpenDeferredSoonHoldsSoundsUntilOpenedRunsOnceOnThisThread) {
  AudioEngine::deferOpen();
  int calls = 0;
  bool enabled = false;
  std::thread::id thread;
  AudioEngine::openDeferredSoon([&](bool on) {
    ++calls;
    enabled = on;
    thread = std::this_thread::get_id();
    // Sound is open for whoever is told.
    EXPECT_NE(AudioEngine::play2d(shortWav_, true), AudioEngine::INVALID_AUDIO_ID);
  });
  if (AudioEngine::isOpenPending()) {
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(AudioEngine::play2d(shortWav_), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_TRUE(pumpUntil([&] { return calls > 0; }));
  }
  EXPECT_FALSE(AudioEngine::isOpenPending());
  pumpFor(20);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(thread, std::this_thread::get_id());
  EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 1);

  // Cancelled by the end of the run: `opened` never comes.
  AudioEngine::end();
  AudioEngine::deferOpen();
  bool late = false;
  AudioEngine::openDeferredSoon([&](bool) { late = true; });
  const bool wasPending = AudioEngine::isOpenPending();
  AudioEngine::endAtExit();
  EXPECT_FALSE(AudioEngine::isOpenPending());
  pumpFor(20);
  EXPECT_EQ(late, !wasPending);  // told at once only if nothing had to load
}

// The exit path: everything stops and is freed at once, but the device is
// not closed, since closing waits for SDL's audio thread. A close hook that
// blocked would hang the exit; this one counts.
TEST_F(AudioEngineTest, EndAtExitStopsEverySoundWithoutClosingTheDevice) {
  int closes = 0;
  AudioEngine::setDeviceCloseHookForTests([&] { ++closes; });
  FileUtils::getInstance()->setSearchPaths({dataDir_});
  AudioEngine::setStreamThreshold(0, 0);
  const int music = AudioEngine::play2d("tone440.ogg", true);
  AudioEngine::setStreamThreshold(512 * 1024, 5.0f);
  const int effect = AudioEngine::play2d(shortWav_, true);
  ASSERT_NE(music, AudioEngine::INVALID_AUDIO_ID);
  ASSERT_NE(effect, AudioEngine::INVALID_AUDIO_ID);
  bool finished = false;
  AudioEngine::setFinishCallback(effect, [&](int, const std::string&) { finished = true; });

  AudioEngine::endAtExit();
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(AudioEngine::isDeviceLeftOpen());
  EXPECT_NE(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
  EXPECT_FALSE(AudioEngine::isEnabled());
  EXPECT_EQ(AudioEngine::getState(music), State::ERROR);
  EXPECT_EQ(AudioEngine::getState(effect), State::ERROR);
  EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
  // Nothing left for the audio thread to read: no channel, no stream.
  EXPECT_EQ(Mix_Playing(-1), 0);
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  AudioEngine::endAtExit();  // twice (the exit hook after the run's own) is harmless
  EXPECT_EQ(closes, 0);
  AudioEngine::update();
  EXPECT_FALSE(finished);

  // A run after it in the same process plays on the device left open...
  const int again = AudioEngine::play2d(shortWav_);
  EXPECT_NE(again, AudioEngine::INVALID_AUDIO_ID);
  EXPECT_EQ(AudioEngine::getState(again), State::PLAYING);
  EXPECT_FALSE(AudioEngine::isDeviceLeftOpen());
  // ...and end() closes it for real.
  AudioEngine::end();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
}

TEST_F(AudioEngineTest, ADeviceLeftOpenAndThenClosedBySdlQuitIsOpenedAnew) {
  ASSERT_NE(AudioEngine::play2d(shortWav_), AudioEngine::INVALID_AUDIO_ID);
  AudioEngine::endAtExit();
  SDL_Quit();  // closes the device behind the mixer's back
  const int id = AudioEngine::play2d(shortWav_, true);
  ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
  EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
  EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  // The sound really runs on the new device (the mixer's channel plays).
  EXPECT_EQ(Mix_Playing(-1), 1);
}

// Long sounds go through the music stream; the short Ogg fixture is forced
// there by dropping the threshold.
class StreamedAudioTest : public AudioEngineTest {
 protected:
  void SetUp() override {
    AudioEngineTest::SetUp();
    AudioEngine::setStreamThreshold(0, 0);
    FileUtils::getInstance()->setSearchPaths({dataDir_});
  }
  void TearDown() override {
    AudioEngineTest::TearDown();
    AudioEngine::setStreamThreshold(512 * 1024, 5.0f);
  }
};

TEST_F(StreamedAudioTest, StreamedSoundKeepsTheIdApiAndFinishesOnceFromUpdate) {
  int calls = 0;
  std::string gotFile;
  const int id = AudioEngine::play2d("tone440.ogg", false, 0.5f);
  ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
  EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
  EXPECT_NEAR(AudioEngine::getDuration(id), 0.25f, 0.02f);
  EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.5f);
  AudioEngine::setVolume(id, 0.25f);
  EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.25f);
  AudioEngine::pauseAll();
  EXPECT_EQ(AudioEngine::getState(id), State::PAUSED);
  pumpFor(400);  // paused longer than the sound: it must not finish meanwhile
  EXPECT_EQ(AudioEngine::getState(id), State::PAUSED);
  AudioEngine::resumeAll();
  EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
  AudioEngine::setFinishCallback(id, [&](int, const std::string& f) {
    ++calls;
    gotFile = f;
  });
  ASSERT_TRUE(pumpUntil([&] { return calls > 0; }));
  pumpFor(50);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(gotFile, "tone440.ogg");
  EXPECT_EQ(AudioEngine::getState(id), State::ERROR);
  EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
}

TEST_F(StreamedAudioTest, ASecondLongSoundStopsTheFirstButNotTheEffects) {
  int firstDone = 0;
  const int first = AudioEngine::play2d("tone440.ogg", true);
  ASSERT_NE(first, AudioEngine::INVALID_AUDIO_ID);
  AudioEngine::setFinishCallback(first, [&](int, const std::string&) { ++firstDone; });
  AudioEngine::setStreamThreshold(512 * 1024, 5.0f);
  const int effect = AudioEngine::play2d(longWav_);  // 2 s: a chunk on a channel
  AudioEngine::setStreamThreshold(0, 0);
  ASSERT_NE(effect, AudioEngine::INVALID_AUDIO_ID);
  const int second = AudioEngine::play2d(shortWav_, true);  // streamed (WAV works too)
  ASSERT_NE(second, AudioEngine::INVALID_AUDIO_ID);
  EXPECT_EQ(AudioEngine::getState(first), State::ERROR);
  EXPECT_EQ(AudioEngine::getState(second), State::PLAYING);
  EXPECT_EQ(AudioEngine::getState(effect), State::PLAYING);
  pumpFor(150);
  EXPECT_EQ(firstDone, 0);  // stopped, not finished
  EXPECT_EQ(AudioEngine::getState(second), State::PLAYING);
  AudioEngine::stop(second);
  EXPECT_EQ(AudioEngine::getState(effect), State::PLAYING);
  EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 1);
}

TEST_F(StreamedAudioTest, LoopingStreamPlaysUntilLoopIsSwitchedOff) {
  int calls = 0;
  const int id = AudioEngine::play2d("tone440.ogg", true);
  ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
  AudioEngine::setFinishCallback(id, [&](int, const std::string&) { ++calls; });
  pumpFor(700);  // almost three passes
  EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
  EXPECT_EQ(calls, 0);
  AudioEngine::setLoop(id, false);
  ASSERT_TRUE(pumpUntil([&] { return calls > 0; }, 2000));
  EXPECT_EQ(calls, 1);

  // A one-shot stream told to loop keeps its id and goes on.
  const int once = AudioEngine::play2d("tone440.ogg");
  AudioEngine::setLoop(once, true);
  pumpFor(600);
  EXPECT_EQ(AudioEngine::getState(once), State::PLAYING);
  AudioEngine::stop(once);
  EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
}

TEST_F(StreamedAudioTest, UncacheAndEndStopTheStreamAndMissingFilesStayQuiet) {
  std::vector<std::string> lines;
  setLogSink([&](LogLevel, const std::string& s) { lines.push_back(s); });
  bool ok = false;
  AudioEngine::preload("tone440.ogg", [&](bool b) { ok = b; });
  EXPECT_TRUE(ok);
  const int a = AudioEngine::play2d("tone440.ogg", true);
  AudioEngine::uncache("tone440.ogg");
  EXPECT_EQ(AudioEngine::getState(a), State::ERROR);
  const int b = AudioEngine::play2d("tone440.ogg", true);
  EXPECT_EQ(AudioEngine::getState(b), State::PLAYING);
  AudioEngine::end();
  EXPECT_EQ(AudioEngine::getState(b), State::ERROR);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(AudioEngine::play2d("sound/no_such_music.ogg", true), AudioEngine::INVALID_AUDIO_ID);
  EXPECT_NE(AudioEngine::play2d("tone440.ogg"), AudioEngine::INVALID_AUDIO_ID);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("no_such_music.ogg"), std::string::npos);
}

}  // namespace
}  // namespace engine
