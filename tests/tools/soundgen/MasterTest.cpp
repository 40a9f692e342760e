#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Master.h"

using namespace soundgen;

namespace {

// Stereo sine of `seconds` at `amplitude` in the chosen channels.
Buffer sine(double hz, double amplitude, double seconds, bool left, bool right) {
  const size_t n = static_cast<size_t>(seconds * kSampleRate);
  Buffer b(n * 2, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    float v = static_cast<float>(amplitude * std::sin(2 * kPi * hz * i / kSampleRate));
    if (left) b[i * 2] = v;
    if (right) b[i * 2 + 1] = v;
  }
  return b;
}

double lufs(const Buffer& b) { return integratedLoudness(b.data(), b.size() / 2, 2); }

// Reference points of the loudness recipe: a full-scale 997 Hz tone in one
// channel reads -3.01 LUFS; loudness follows level and channel count.
struct LoudnessCase {
  double amplitudeDb;
  bool bothChannels;
  double expected;
};
class LoudnessReference : public ::testing::TestWithParam<LoudnessCase> {};

TEST_P(LoudnessReference, MatchesTheStandardTone) {
  const auto& c = GetParam();
  EXPECT_NEAR(lufs(sine(997, dbToLinear(c.amplitudeDb), 5, true, c.bothChannels)), c.expected, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Tones, LoudnessReference,
                         ::testing::Values(LoudnessCase{0, false, -3.01}, LoudnessCase{0, true, 0.0},
                                           LoudnessCase{-20, false, -23.01}, LoudnessCase{-20, true, -20.0}));

TEST(Loudness, LowFrequenciesWeighLess) {
  // K-weighting: a 30 Hz tone reads well below a 1 kHz tone of equal level.
  EXPECT_LT(lufs(sine(30, 0.5, 5, true, true)), lufs(sine(997, 0.5, 5, true, true)) - 2.0);
}

TEST(Loudness, SilenceIsGatedOut) {
  Buffer tone = sine(997, 0.1, 5, true, true);
  Buffer withSilence = tone;
  withSilence.resize(withSilence.size() * 3, 0.0f);  // 10 s of silence after it
  // Only the few blocks straddling the end of the tone may count, a little.
  EXPECT_NEAR(lufs(withSilence), lufs(tone), 0.2);
}

TEST(Loudness, QuietPassagesAreGatedRelatively) {
  // A passage 30 dB down is below the relative gate and does not drag the
  // reading down; measured alone it would.
  Buffer loud = sine(997, 0.5, 5, true, true), quiet = sine(997, 0.5 / 31.6, 5, true, true);
  Buffer both = loud;
  both.insert(both.end(), quiet.begin(), quiet.end());
  EXPECT_NEAR(lufs(both), lufs(loud), 0.2);
}

TEST(Loudness, SilenceAndTooShortReadAsFloor) {
  EXPECT_EQ(lufs(Buffer(44100 * 2, 0.0f)), -100.0);
  EXPECT_EQ(lufs(sine(997, 0.5, 0.3, true, true)), -100.0);  // shorter than one 400 ms block
}

TEST(Loudness, MomentaryMaxFindsTheLoudWindowAndPadsShortSounds) {
  // 100 ms of a full-scale tone in one channel fills a quarter of a window:
  // 6 dB under the steady tone's -3.01 LUFS, whether alone or amid silence.
  Buffer burst = sine(997, 1.0, 0.1, true, false);
  EXPECT_NEAR(maxMomentaryLoudness(burst.data(), burst.size() / 2, 2), -9.03, 0.1);
  Buffer late(44100 * 2 * 2, 0.0f);
  std::copy(burst.begin(), burst.end(), late.begin() + 44100 * 2);
  EXPECT_NEAR(maxMomentaryLoudness(late.data(), late.size() / 2, 2), -9.03, 0.1);
  EXPECT_EQ(maxMomentaryLoudness(late.data(), 1000, 2), -100.0);  // silent part only
}

TEST(FoldLoop, TailWrapsOntoTheHead) {
  // Loop of 4 mono frames; 6 frames of tail wrap around one and a half times.
  Buffer b = {1, 2, 3, 4, 10, 20, 30, 40, 100, 200};
  foldLoop(b, 1, 4);
  EXPECT_EQ(b, (Buffer{111, 222, 33, 44}));
}

TEST(FoldLoop, StereoFramesStayPaired) {
  Buffer b = {1, -1, 2, -2, 5, -5};
  foldLoop(b, 2, 2);
  EXPECT_EQ(b, (Buffer{6, -6, 2, -2}));
}

TEST(SoftLimit, NeverExceedsTheCeilingAndLeavesQuietSamplesAlone) {
  Buffer b = {0.1f, -0.4f, 0.6f, -0.9f, 1.5f, -8.0f};
  Buffer orig = b;
  softLimit(b, 0.5, 0.8);
  EXPECT_FLOAT_EQ(b[0], 0.1f);
  EXPECT_FLOAT_EQ(b[1], -0.4f);
  for (size_t i = 2; i < b.size(); ++i) {
    EXPECT_LE(std::fabs(b[i]), 0.8f);
    EXPECT_GT(std::fabs(b[i]), 0.5f);
    EXPECT_EQ(std::signbit(b[i]), std::signbit(orig[i]));
  }
  // Louder in stays louder out.
  EXPECT_LT(std::fabs(b[2]), std::fabs(b[3]));
  EXPECT_LT(std::fabs(b[3]), std::fabs(b[4]));
  EXPECT_LT(std::fabs(b[4]), std::fabs(b[5]));
}

TEST(Fades, EndsReachSilence) {
  Buffer b(200, 1.0f);
  fadeIn(b, 2, 20);
  fadeOut(b, 2, 20);
  EXPECT_EQ(b[0], 0.0f);
  EXPECT_EQ(b[1], 0.0f);
  EXPECT_EQ(b[198], 0.0f);
  EXPECT_EQ(b[199], 0.0f);
  EXPECT_EQ(b[100], 1.0f);
}

}  // namespace
