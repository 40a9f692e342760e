/*
 * Checks a number display built from digit slots: how many digits show for a value, and how a
 * gradual count ends. Each number joins the scene, so its counting advances with the simulated
 * frames.
 */
#include "Extension/ExNumber.h"

#include "../ToolkitFixture.h"
#include "engine/scene/Sprite.h"

namespace {
struct NumberTest : ToolkitFixture {
  // Digit images are missing in tests: the sprites stay empty but the slot
  // logic (visibility, counting) is what is under test.
  ExNumber* make(int digits, bool zeroFill) {
    auto* n = ExNumber::createWithSpriteFrameName(digits, "test_num0", zeroFill, -22);
    scene->addChild(n);
    return n;
  }
};
}  // namespace

TEST_F(NumberTest, RightAlignedSlotsAndZeroFill) {
  struct Case { int digits; bool fill; double value; int visible; };
  // Slot counts are held to 1..10, so 0 gives one slot and 15 gives ten. A value too long for its
  // slots fills them all (12345 in 4), and fractions and a minus sign add no digit: 9.99 and -3
  // show one each.
  const Case cases[] = {
      {4, false, 7, 1}, {4, false, 0, 1}, {4, false, 12345, 4}, {4, true, 7, 4},
      {4, false, -3, 1}, {4, false, 9.99, 1}, {4, false, 105, 3}, {0, false, 55, 1}, {15, false, 1e9, 10},
  };
  for (const auto& c : cases) {
    auto* n = make(c.digits, c.fill);
    n->setNum(c.value);
    EXPECT_EQ(n->getVisibleDigits(), c.visible) << c.digits << " " << c.value;
  }
  EXPECT_EQ(make(0, false)->getDigitCount(), 1);
  EXPECT_EQ(make(15, false)->getDigitCount(), 10);
}

TEST_F(NumberTest, CountingEndsExactlyOnTargetBothWays) {
  auto* n = make(6, false);
  n->setNumGradually(400, 0.0025f, false);
  EXPECT_FLOAT_EQ(n->getNum(), 400);  // the target while counting
  seconds(0.5f);
  EXPECT_TRUE(n->isCounting());
  seconds(0.6f);
  EXPECT_FALSE(n->isCounting());
  EXPECT_FLOAT_EQ(n->getNum(), 400);
  n->setNumGradually(100, 0.0025f, false);
  seconds(1.1f);
  EXPECT_FLOAT_EQ(n->getNum(), 100);
  EXPECT_EQ(n->getVisibleDigits(), 3);
}

TEST_F(NumberTest, NewCountJumpsToTheOldTargetFirst) {
  auto* n = make(6, false);
  n->setNumGradually(1000, 0.0025f, false);
  seconds(0.1f);
  n->setNumGradually(2000, 0.0025f, false);
  // No frame runs after the second call, so stop() itself must leave the number at the newest
  // target.
  n->stop();
  EXPECT_FLOAT_EQ(n->getNum(), 2000);
}
