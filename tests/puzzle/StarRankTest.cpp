// Stars by steps, the step limit, and the gauge's layout.
#include <gtest/gtest.h>

#include "puzzle/StarRank.h"

using namespace puzzle;

// Each limit is inclusive: with {10, 15, 20}, a count of 10 still earns three stars and 11 drops
// to two. The third limit is also the step limit, so 20 is the last count with a star and the last
// one allowed.
TEST(StarRank, Boundaries) {
  const std::vector<int> r{10, 15, 20};
  struct Case { float count; int stars; };
  const Case cases[] = {{0, 3}, {10, 3}, {11, 2}, {15, 2}, {16, 1}, {20, 1}, {21, 0}};
  for (const auto& c : cases) EXPECT_EQ(getClearRank(c.count, r), c.stars) << c.count;
  EXPECT_FALSE(exceedsStepLimit(20, r));
  EXPECT_TRUE(exceedsStepLimit(21, r));
}

TEST(StarRank, FewerThanThreeLimitsRankZeroAndNeverRunOut) {
  for (const auto& r : {std::vector<int>{}, std::vector<int>{10}, std::vector<int>{10, 15}}) {
    EXPECT_EQ(getClearRank(1, r), 0);
    EXPECT_FALSE(exceedsStepLimit(1000, r));
    EXPECT_FALSE(layoutGauge(790, r).hasZones);
    EXPECT_EQ(gaugeFill(5, r), 0);
  }
}

// Limits are placed in proportion to the last one on a bar centred on 0: 10/20 of 790 puts p0 at
// -395 + 395 = 0, and 15/20 gives 197.5, cut to 197. Blue and yellow reach one unit past their
// boundary; each star sits midway in its zone.
TEST(GaugeLayout, Width790) {
  const GaugeLayout g = layoutGauge(790, {10, 15, 20});
  ASSERT_TRUE(g.hasZones);
  EXPECT_EQ(g.left, -395);
  EXPECT_EQ(g.p0, 0);
  EXPECT_EQ(g.p1, 197);
  EXPECT_EQ(g.blueX, -395);
  EXPECT_EQ(g.blueW, 396);
  EXPECT_EQ(g.yellowX, 0);
  EXPECT_EQ(g.yellowW, 198);
  EXPECT_EQ(g.redX, 197);
  EXPECT_EQ(g.redW, 198);
  EXPECT_EQ(g.star3X, -197);
  EXPECT_EQ(g.star2X, 98);
  EXPECT_EQ(g.star1X, 296);
  EXPECT_EQ(limitNumberX(g.p0, 2), -32);
}

TEST(GaugeLayout, FillAndOddLimits) {
  const std::vector<int> r{10, 15, 20};
  EXPECT_FLOAT_EQ(790 * gaugeFill(4, r), 158.0f);
  EXPECT_FLOAT_EQ(790 * gaugeFill(5, r), 197.5f);
  EXPECT_EQ(gaugeFill(30, r), 1.0f);
  // A step limit of 0 would divide by zero: drawn without zones.
  EXPECT_FALSE(layoutGauge(790, {0, 0, 0}).hasZones);
  EXPECT_EQ(gaugeFill(3, {0, 0, 0}), 0);
  // Limits far beyond the bar stay in int range.
  const GaugeLayout g = layoutGauge(790, {2000000000, 2000000000, 1});
  EXPECT_TRUE(g.hasZones);
  EXPECT_GT(g.p0, g.right);
}
