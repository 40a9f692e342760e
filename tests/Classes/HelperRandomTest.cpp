/*
 * Exercises the random draws, the rhombus hit test and the text and position utilities of Helper.
 * The draws share one generator behind static calls, so the fixture fixes its seed before each of
 * its tests and lifts the override afterwards. The seeding tests start the generator from explicit
 * words instead, one of them matching the draws against std::mt19937 output by output.
 */
#include "Helper.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {
struct SeededHelper : ::testing::Test {
  void SetUp() override {
    Helper::setSeedOverride(true, 12345);
    Helper::initRand();
  }
  void TearDown() override { Helper::setSeedOverride(false, 0); }
};
}  // namespace

TEST_F(SeededHelper, IntegerRangeIsClosedAndUnbiasedEnough) {
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Helper::getRand(3, 3), 3);
  std::map<int, int> seen;
  for (int i = 0; i < 6000; ++i) {
    int v = Helper::getRand(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LE(v, 3);
    ++seen[v];
  }
  ASSERT_EQ(seen.size(), 6u);  // both ends occur
  // 6000 draws over six values average 1000 each with a standard deviation near 29, so 150 leaves
  // wide room.
  for (auto& [v, n] : seen) EXPECT_NEAR(n, 1000, 150) << v;
  // The whole 32-bit range wraps n to 0 and must not divide by zero.
  (void)Helper::getRand(INT32_MIN, INT32_MAX);
}

TEST_F(SeededHelper, ChanceAndRealDraws) {
  int hits = 0;
  for (int i = 0; i < 4000; ++i) {
    EXPECT_FALSE(Helper::getRand(0.0f));
    EXPECT_FALSE(Helper::getRand(-1.0f));
    EXPECT_TRUE(Helper::getRand(1.5f));
    hits += Helper::getRand(0.5f) ? 1 : 0;
    double d = Helper::getRand(0.1, 0.4);
    ASSERT_GE(d, 0.1);
    ASSERT_LE(d, 0.4);
  }
  EXPECT_NEAR(hits, 2000, 200);
}

TEST_F(SeededHelper, SeedOverrideRepeatsTheSameSequence) {
  std::vector<int> a, b;
  for (int i = 0; i < 20; ++i) a.push_back(Helper::getRand(0, 1000000));
  Helper::initRand();
  for (int i = 0; i < 20; ++i) b.push_back(Helper::getRand(0, 1000000));
  EXPECT_EQ(a, b);
}

TEST(HelperGeometry, RhombusHitTestCountsBorderAsInside) {
  // A cell's top face: 54 across, 27 down per step.
  engine::Vec2 a{0, 27}, b{54, 0}, c{0, -27}, d{-54, 0};
  struct Case { engine::Vec2 p; bool inside; };
  // Edge a-b is x / 54 + y / 27 = 1: (27, 13.5) gives exactly 1 and counts as inside, (28, 14)
  // gives about 1.04 and falls outside.
  const Case cases[] = {
      {{0, 0}, true},        // centre
      {{27, 13.5f}, true},   // exactly on edge a-b
      {{54, 0}, true},       // a corner
      {{28, 14}, false},     // just outside edge a-b
      {{-60, 0}, false},
      {{0, -27.5f}, false},
  };
  for (const auto& c_ : cases)
    EXPECT_EQ(Helper::isCollisionRhombus(a, b, c, d, c_.p), c_.inside) << c_.p.x << "," << c_.p.y;
}

TEST(HelperText, ReplaceStringNeverRescansItsReplacement) {
  // Each a becomes two; scanning the inserted text again would never finish.
  EXPECT_EQ(Helper::replaceString("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(Helper::replaceString("Level %d, %d!", "%d", "7"), "Level 7, 7!");
  EXPECT_EQ(Helper::replaceString("abc", "", "x"), "abc");
  EXPECT_EQ(Helper::createCenterPointWithParent(3, 4, engine::Size(0, 0)).x, 3);
  EXPECT_EQ(Helper::createCenterPointWithParent(0, 0, engine::Size(100, 50)).y, 25);
}

TEST(HelperRandomSeeding, IsTheStandardGeneratorOverTheStandardSeedSequence) {
  // The published check value of MT19937: the 10000th output for seed 5489.
  std::mt19937 reference;
  reference.discard(9999);
  EXPECT_EQ(reference(), 4123659995u);

  const std::vector<uint32_t> words = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  std::seed_seq seq(words.begin(), words.end());
  std::mt19937 expected(seq);
  Helper::initRandWithSeedSequence(words);
  // The cast and the unsigned subtraction wrap modulo 2^32, which takes lo off again and leaves
  // the raw output.
  for (int i = 0; i < 50; ++i) {
    // Over the whole 32-bit range the draw is lo + one raw output.
    const uint32_t raw = static_cast<uint32_t>(Helper::getRand(INT32_MIN, INT32_MAX)) - 0x80000000u;
    ASSERT_EQ(raw, expected()) << i;
  }
}

TEST(HelperRandomSeeding, EmptyRangeAnswersItsLowEnd) {
  Helper::initRandWithSeedSequence({7});
  EXPECT_EQ(Helper::getRand(5, 2), 5);
  // Here hi - lo + 1 is 0, the same count the full 32-bit range wraps to, so the two must be told
  // apart.
  EXPECT_EQ(Helper::getRand(0, -1), 0);
}
