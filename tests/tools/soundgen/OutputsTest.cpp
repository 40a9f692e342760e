// Checks the packaged sound files as the game will decode them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "Decode.h"
#include "Effects.h"
#include "Master.h"
#include "Ogg.h"
#include "Parse.h"
#include "Tune.h"

using soundgen_test::decodeFile;
using soundgen_test::Decoded;

namespace {

std::string outDir() { return SOUNDGEN_TEST_OUT_DIR; }
std::string srcDir() { return SOUNDGEN_TEST_SRC_DIR; }

std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

double peakDb(const Decoded& d) {
  double p = 0;
  for (float v : d.samples) p = std::max(p, static_cast<double>(std::fabs(v)));
  return soundgen::linearToDb(p);
}

// Largest absolute sample among the frames [from, to).
double maxAbs(const Decoded& d, size_t from, size_t to) {
  double m = 0;
  for (size_t i = from * d.channels; i < to * d.channels && i < d.samples.size(); ++i)
    m = std::max(m, static_cast<double>(std::fabs(d.samples[i])));
  return m;
}

double rms(const Decoded& d, size_t from, size_t to) {
  double s = 0;
  size_t n = 0;
  for (size_t i = from * d.channels; i < to * d.channels; ++i, ++n) s += double(d.samples[i]) * d.samples[i];
  return n ? std::sqrt(s / n) : 0;
}

struct Expect {
  const char* name;
  int channels;
  double minSeconds, maxSeconds;
  bool music;
};

const Expect kFiles[] = {
    {"button35", 1, 0.05, 0.5, false}, {"page09", 1, 0.1, 0.8, false},   {"button64", 1, 0.2, 1.5, false},
    {"button84", 1, 0.5, 2.5, false},  {"button23", 1, 0.1, 0.8, false}, {"button08", 1, 0.1, 0.8, false},
    {"button68", 1, 0.02, 0.1, false}, {"button65", 1, 0.1, 0.8, false}, {"button58", 1, 0.02, 0.2, false},
    {"button25", 1, 0.05, 0.6, false}, {"bgm_title", 2, 30, 60, true},  {"bgm_play", 2, 30, 60, true},
    {"bgm_clear", 2, 24, 40, true},
};

class PackagedSound : public ::testing::TestWithParam<Expect> {
 protected:
  void SetUp() override {
    d_ = decodeFile(outDir() + GetParam().name + ".ogg");
    ASSERT_TRUE(d_.ok) << "cannot decode " << outDir() << GetParam().name << ".ogg";
  }
  Decoded d_;
};

TEST_P(PackagedSound, FormatLengthAndPeak) {
  const Expect& e = GetParam();
  EXPECT_EQ(d_.channels, e.channels);
  EXPECT_EQ(d_.rate, 44100);
  EXPECT_GE(d_.seconds(), e.minSeconds);
  EXPECT_LE(d_.seconds(), e.maxSeconds);
  // Never clipping, never so quiet that it vanishes under the music; the
  // music keeps 3 dB of headroom, as effects play on top of it.
  EXPECT_LE(peakDb(d_), e.music ? -3.0 : -1.0);
  EXPECT_GE(peakDb(d_), e.music ? -9.0 : -7.5);
}

INSTANTIATE_TEST_SUITE_P(AllFiles, PackagedSound, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

class PackagedOneShot : public ::testing::TestWithParam<const char*> {};

TEST_P(PackagedOneShot, StartsAndEndsAtSilence) {
  // Effects must not click at either end. The start may carry a little
  // codec noise ahead of the attack, which the attack masks; a sound that
  // starts or stops mid-wave does not pass.
  Decoded d = decodeFile(outDir() + std::string(GetParam()) + ".ogg");
  ASSERT_TRUE(d.ok);
  const size_t n = d.frames();
  EXPECT_LT(maxAbs(d, 0, 1), 0.05);
  EXPECT_LT(maxAbs(d, n - 1, n), 0.02);
}

INSTANTIATE_TEST_SUITE_P(Files, PackagedOneShot,
                         ::testing::Values("button35", "page09", "button64", "button84", "button23", "button08",
                                           "button68", "button65", "button58", "button25"),
                         [](const auto& info) { return std::string(info.param); });

class PackagedLoop : public ::testing::TestWithParam<const char*> {};

TEST_P(PackagedLoop, LengthIsWholeBarsAndLoudnessOnTarget) {
  const std::string name = GetParam();
  Decoded d = decodeFile(outDir() + name + ".ogg");
  ASSERT_TRUE(d.ok);
  soundgen::Tune t = soundgen::parseTune(soundgen::readTextFile(srcDir() + name + ".tune"), name + ".tune");
  ASSERT_TRUE(t.loop);
  EXPECT_EQ(static_cast<long>(d.frames()), t.bodySamples());
  EXPECT_NEAR(soundgen::integratedLoudness(d.samples.data(), d.frames(), d.channels), t.loudness, 1.0);
}

TEST_P(PackagedLoop, EndFlowsIntoStart) {
  Decoded d = decodeFile(outDir() + std::string(GetParam()) + ".ogg");
  ASSERT_TRUE(d.ok);
  const size_t n = d.frames(), c = d.channels;
  // The step from the last frame to the first must look like any other step
  // in the music: compare with the 99.9th percentile of steps in the file.
  for (size_t ch = 0; ch < c; ++ch) {
    std::vector<float> steps;
    for (size_t i = 1; i < n; ++i) steps.push_back(std::fabs(d.samples[i * c + ch] - d.samples[(i - 1) * c + ch]));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
    const double typical = steps[steps.size() * 999 / 1000];
    const double seam = std::fabs(d.samples[ch] - d.samples[(n - 1) * c + ch]);
    EXPECT_LE(seam, typical) << "channel " << ch;
  }
  // No gap at the seam (a fade-out or silence before the loop point, or a
  // fade-in after it): the 50 ms either side are no quieter than the
  // quiet moments of the music itself.
  const size_t w = 44100 / 20;
  std::vector<double> levels;
  for (size_t i = 0; i + w <= n; i += w) levels.push_back(rms(d, i, i + w));
  std::nth_element(levels.begin(), levels.begin() + levels.size() / 20, levels.end());
  const double quiet = levels[levels.size() / 20];
  EXPECT_GE(soundgen::linearToDb(rms(d, n - w, n)), soundgen::linearToDb(quiet) - 6.0);
  EXPECT_GE(soundgen::linearToDb(rms(d, 0, w)), soundgen::linearToDb(quiet) - 6.0);
}

INSTANTIATE_TEST_SUITE_P(Loops, PackagedLoop, ::testing::Values("bgm_title", "bgm_play", "bgm_clear"),
                         [](const auto& info) { return std::string(info.param); });

TEST(PackagedDeterminism, RebuildingFromTheSourcesGivesTheSameBytes) {
  auto effects = soundgen::parseEffects(soundgen::readTextFile(srcDir() + "effects.sfx"), "effects.sfx");
  ASSERT_EQ(effects.size(), 10u);
  for (const auto& e : effects) {
    auto once = soundgen::effectFile(e);
    EXPECT_EQ(once, soundgen::effectFile(e)) << e.name;
    EXPECT_EQ(once, readBytes(outDir() + e.name + ".ogg")) << e.name;
  }
  auto clear = soundgen::parseTune(soundgen::readTextFile(srcDir() + "bgm_clear.tune"), "bgm_clear.tune");
  auto bytes = soundgen::tuneFile(clear);
  EXPECT_EQ(bytes, soundgen::tuneFile(clear));
  EXPECT_EQ(bytes, readBytes(outDir() + "bgm_clear.ogg"));
}

}  // namespace
