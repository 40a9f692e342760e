/*
 * Checks rendered notes and the random generator handed to them. kindFromName turns a name into a
 * Kind, renderNote fills a buffer, and the tests measure that buffer: its pitch through estimateHz
 * and cents, its ends and its peak. Each test seeds its own Rng with a fixed number, so a run can
 * be repeated exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Instruments.h"

using namespace soundgen;

namespace {

// Fundamental of b[from, from + n) by autocorrelation around the expected
// period, refined with a parabola through the peak.
double estimateHz(const Buffer& b, size_t from, size_t n, double expectedHz) {
  const double expected = kSampleRate / expectedHz;
  // Reads as far as b[from + n - 1 + lag], so the buffer must run past the window by the longest
  // lag, about 1.1 periods.
  auto corr = [&](long lag) {
    double s = 0;
    for (size_t i = from; i < from + n; ++i) s += double(b[i]) * b[i + lag];
    return s;
  };
  long best = 0;
  double bestV = -1e30;
  // Ten percent either way keeps out a lag of two periods, which can match just as well and would
  // read an octave low.
  for (long lag = static_cast<long>(expected * 0.9); lag <= static_cast<long>(expected * 1.1) + 1; ++lag) {
    double v = corr(lag);
    if (v > bestV) bestV = v, best = lag;
  }
  double l = corr(best - 1), c = bestV, r = corr(best + 1);
  // Whole samples are too coarse: near a lag of 42, one step is about 41 cents. With l 8, c 10 and
  // r 9 the shift is 0.5 * -1 / -3, about 0.17 towards r.
  double shift = 0.5 * (l - r) / (l - 2 * c + r);
  return kSampleRate / (best + shift);
}

double cents(double hz, double ref) { return 1200.0 * std::log2(hz / ref); }

struct PitchCase {
  const char* kind;
  int midi;
  double bright;
};
class InstrumentPitch : public ::testing::TestWithParam<PitchCase> {};

// Plucked strings and mallets play together, so each must sound its note.
TEST_P(InstrumentPitch, SoundsTheNoteItIsGiven) {
  const auto& c = GetParam();
  Kind kind;
  ASSERT_TRUE(kindFromName(c.kind, kind));
  Rng rng(7);
  const double hz = midiToHz(c.midi);
  Buffer b = renderNote(kind, {{"bright", c.bright}, {"decay", 2.0}}, hz, 1.0, 0.8, rng);
  // The window below ends at sample 13230; the rest of the note leaves room for the lags.
  ASSERT_GT(b.size(), 22050u);
  EXPECT_NEAR(cents(estimateHz(b, 4410, 8820, hz), hz), 0.0, 3.0) << c.kind << " " << c.midi;
}

INSTANTIATE_TEST_SUITE_P(Notes, InstrumentPitch,
                         ::testing::Values(PitchCase{"pluck", 43, 0.25}, PitchCase{"pluck", 60, 0.5},
                                           PitchCase{"pluck", 69, 0.8}, PitchCase{"pluck", 84, 0.5},
                                           PitchCase{"pluck", 91, 0.2}, PitchCase{"marimba", 72, 0.5}));

// Every instrument is silent at its first sample and fades out by its last,
// so notes never click on or off; nothing blows up.
class InstrumentEnds : public ::testing::TestWithParam<const char*> {};

TEST_P(InstrumentEnds, StartAndStopWithoutAClick) {
  Kind kind;
  ASSERT_TRUE(kindFromName(GetParam(), kind));
  Rng rng(3);
  Buffer b = renderNote(kind, {}, 440.0, 0.3, 1.0, rng);
  ASSERT_GT(b.size(), 100u);
  EXPECT_EQ(b.front(), 0.0f);
  EXPECT_LT(std::fabs(b.back()), 1e-3);
  double peak = 0;
  for (float v : b) {
    ASSERT_TRUE(std::isfinite(v));
    peak = std::max(peak, static_cast<double>(std::fabs(v)));
  }
  // A silent buffer would pass the checks above, so some sound is required.
  EXPECT_GT(peak, 0.05);
  EXPECT_LT(peak, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, InstrumentEnds,
                         ::testing::Values("pluck", "marimba", "bell", "wood", "pad", "kick", "shaker", "cymbal",
                                           "tone", "noise"));

TEST(Rng, SameSeedSameStreamDifferentSeedDifferent) {
  Rng a(42), b(42), c(43);
  for (int i = 0; i < 100; ++i) {
    uint64_t x = a.next();
    EXPECT_EQ(x, b.next());
    // A single equal pair among the 100 is enough to fail.
    EXPECT_NE(x, c.next());
  }
  Rng u(1);
  for (int i = 0; i < 1000; ++i) {
    float v = u.bipolar();
    ASSERT_GE(v, -1.0f);
    ASSERT_LT(v, 1.0f);
  }
}

}  // namespace
