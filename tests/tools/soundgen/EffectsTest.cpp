/*
 * Checks effect recipes from text to sound. parseEffects must refuse each malformed recipe with an
 * error naming the file and line, and must resolve note names and defaults in a good one. The
 * render test writes a recipe for each listed instrument, passes it through parseEffects and
 * renderEffect, and checks the length, level and silent ends of the buffer.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Effects.h"
#include "Master.h"
#include "Parse.h"

using namespace soundgen;

namespace {

struct BadRecipe {
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  const char* label;
  const char* text;
  // 0 when the fault belongs to no line, as in a recipe without effects.
  int line;
  const char* message;
};

class EffectErrors : public ::testing::TestWithParam<BadRecipe> {};

TEST_P(EffectErrors, NameTheFileAndLine) {
  const auto& c = GetParam();
  try {
    parseEffects(c.text, "fx.sfx");
    FAIL() << "accepted: " << c.text;
  } catch (const ParseError& e) {
    EXPECT_EQ(e.line(), c.line);
    // rfind with start 0 matches only at the front, so the text must begin with the place, such as
    // "fx.sfx:2:".
    EXPECT_EQ(std::string(e.what()).rfind("fx.sfx:" + std::to_string(c.line) + ":", 0), 0u) << e.what();
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
}

// An effect without layers is blamed at its own line, although the fault only shows at the next
// effect or at the end of the input. Numbers out of range are quoted as written, 1e9 and not its
// expansion, while inf is refused as a bad value.
INSTANTIATE_TEST_SUITE_P(
    Cases, EffectErrors,
    ::testing::Values(
        BadRecipe{"LayerBeforeEffect", "layer tone\n", 1, "before the first 'effect'"},
        BadRecipe{"EmptyEffect", "effect a\nlength 0.1\neffect b\nlayer tone\n", 1, "has no layers"},
        BadRecipe{"EmptyLastEffect", "effect a\nlayer tone\n\neffect b\n", 4, "has no layers"},
        BadRecipe{"Duplicate", "effect a\nlayer tone\neffect a\nlayer tone\n", 3, "defined twice"},
        BadRecipe{"UnknownKind", "effect a\nlayer trumpet\n", 2, "unknown instrument"},
        BadRecipe{"UnknownParam", "effect a\nlayer wood cutoff=3\n", 2, "unknown parameter 'cutoff'"},
        BadRecipe{"BadValue", "effect a\nlayer tone freq=loud\n", 2, "bad value for 'freq'"},
        BadRecipe{"BadWave", "effect a\nlayer tone wave=triangle\n", 2, "unknown wave"},
        BadRecipe{"NotKeyValue", "effect a\nlayer tone 440\n", 2, "expected key=value"},
        BadRecipe{"PeakTooHot", "effect a\npeak 0\nlayer tone\n", 2, "peak must be"},
        BadRecipe{"BadName", "effect ../a\nlayer tone\n", 1, "bad effect name"},
        BadRecipe{"Nothing", "# only a comment\n", 0, "no effects"},
        BadRecipe{"HugeLength", "effect a\nlayer tone len=1e9\n", 2, "'len' is 1e9"},
        BadRecipe{"NegativeDecay", "effect a\nlayer kick decay=-1\n", 2, "'decay' is -1"},
        BadRecipe{"InfiniteFreq", "effect a\nlayer tone freq=inf\n", 2, "bad value for 'freq'"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(EffectParse, NotesAndDefaults) {
  auto fx = parseEffects("effect a  # comment\nlength 0.5\nlayer tone freq=A4 at=0.1 gain=0.5 len=0.2 to=880\n", "fx");
  ASSERT_EQ(fx.size(), 1u);
  EXPECT_DOUBLE_EQ(fx[0].length, 0.5);
  // The recipe has no peak line, so this is the default.
  EXPECT_DOUBLE_EQ(fx[0].peak, -3.0);
  ASSERT_EQ(fx[0].layers.size(), 1u);
  const auto& l = fx[0].layers[0];
  EXPECT_NEAR(l.freq, 440.0, 1e-9);
  EXPECT_DOUBLE_EQ(l.at, 0.1);
  EXPECT_DOUBLE_EQ(l.gain, 0.5);
  EXPECT_DOUBLE_EQ(l.len, 0.2);
  // Unlike at, gain and len, to has no field in the layer and is left in params.
  EXPECT_NEAR(l.params.at("to"), 880.0, 1e-9);
  EXPECT_EQ(l.params.count("at"), 0u);  // handled by the layer, not the instrument
}

// Every instrument, cut off abruptly by a short recipe length, still gives a
// file that starts and ends at silence and peaks where asked.
class EffectRender : public ::testing::TestWithParam<const char*> {};

TEST_P(EffectRender, PeaksOnTargetWithSilentEnds) {
  std::string recipe = std::string("effect x\nlength 0.12\npeak -4\nlayer ") + GetParam() + " freq=C5 len=1\n";
  auto fx = parseEffects(recipe, "fx");
  Buffer b = renderEffect(fx[0]);
  // The effect's length wins over the layer's len: 0.12 seconds, not 1, set the sample count.
  ASSERT_EQ(b.size(), static_cast<size_t>(0.12 * kSampleRate));
  EXPECT_NEAR(linearToDb(peakOf(b)), -4.0, 1e-3);
  EXPECT_EQ(b.front(), 0.0f);
  EXPECT_EQ(b.back(), 0.0f);
  for (float v : b) ASSERT_TRUE(std::isfinite(v));
}

INSTANTIATE_TEST_SUITE_P(Kinds, EffectRender,
                         ::testing::Values("pluck", "marimba", "bell", "wood", "pad", "kick", "shaker", "cymbal",
                                           "tone", "noise"));

}  // namespace
