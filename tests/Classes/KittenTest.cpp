/*
 * Drives a Kitten through simulated frames under a fixed random seed. One test leaves it to its
 * own activities for two minutes and holds its position, facing and sleep mark to their rules. The
 * other sends it off to food and follows it until it is back in its range.
 */
#include "Kitten.h"

#include "Helper.h"
#include "ToolkitFixture.h"

namespace {
struct KittenTest : ToolkitFixture {
  Kitten* k = nullptr;
  void SetUp() override {
    ToolkitFixture::SetUp();
    Helper::setSeedOverride(true, 99);
    Helper::initRand();
    k = Kitten::create();
    scene->addChild(k);
  }
  void TearDown() override {
    Helper::setSeedOverride(false, 0);
    ToolkitFixture::TearDown();
  }
};
}  // namespace

TEST_F(KittenTest, HiddenUntilDealtThenStaysWithinItsRange) {
  EXPECT_FALSE(k->isVisible());
  k->reset(2, {500, 300});
  EXPECT_TRUE(k->isVisible());
  EXPECT_FLOAT_EQ(k->getLeftLimit(), 400);
  EXPECT_FLOAT_EQ(k->getRightLimit(), 600);
  bool turnedAtLeft = false, turnedAtRight = false;
  Kitten::eState before = k->getState();
  Kitten::eDirection facing = k->getDirection();
  for (int i = 0; i < 60 * 120; ++i) {  // two minutes of activities
    frames(1);
    // Skip frames where next() has just chosen a new activity or facing.
    const bool settled = before == k->getState() && facing == k->getDirection();
    before = k->getState();
    facing = k->getDirection();
    const float x = k->getPositionX();
    ASSERT_GE(x, 400.0f);
    ASSERT_LE(x, 600.0f);
    if (k->getState() == Kitten::WALK) {
      // A turn counts only if x equals the limit exactly, so the walk has to land on the limit
      // itself.
      if (x == 400.0f) turnedAtLeft |= k->getDirection() == Kitten::RIGHT;
      if (x == 600.0f) turnedAtRight |= k->getDirection() == Kitten::LEFT;
    }
    if (!settled) continue;
    if (k->getState() == Kitten::SLEEP)
      ASSERT_EQ(k->getSleepMark()->getPositionX(), k->getDirection() == Kitten::RIGHT ? 24 : 8);
    else
      ASSERT_FALSE(k->getSleepMark()->isVisible());
  }
  // The activities are drawn at random, so a run need not reach both ends; one turn is enough.
  EXPECT_TRUE(turnedAtLeft || turnedAtRight);
}

TEST_F(KittenTest, FoodChaseThenBackFromTheRight) {
  k->reset(0, {500, 300});
  k->getFood({72, 300}, {-200, 0}, 2.5f, 1.5f);
  EXPECT_EQ(k->getState(), Kitten::TO_FOOD);
  frames(1);
  EXPECT_TRUE(k->getSurpriseMark()->isVisible());
  seconds(1.1f);
  EXPECT_FALSE(k->getSurpriseMark()->isVisible());
  // The two durations given to getFood() add up to 4 s; one frame, 1.1 s and 2.95 s reach about
  // 4.07 s, just past it.
  seconds(2.9f + 0.05f);
  EXPECT_EQ(k->getState(), Kitten::BACK);
  EXPECT_GT(k->getPositionX(), 1000.0f);  // re-enters from far right
  seconds(3.1f);
  EXPECT_NE(k->getState(), Kitten::BACK);
  EXPECT_GE(k->getPositionX(), 399.0f);
  EXPECT_LE(k->getPositionX(), 601.0f);
}
