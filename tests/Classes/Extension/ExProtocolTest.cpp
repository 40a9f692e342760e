/*
 * Checks that a forced stop returns a changed sprite to its defaults, at once or over a given
 * time, and that a flag can refuse it.
 */
#include "Extension/ExSprite.h"

#include "../ToolkitFixture.h"
#include "engine/action/Actions.h"

using namespace engine;

TEST_F(ToolkitFixture, ForcedStopSnapsBackAndStopsActions) {
  auto* s = ExSprite::create();
  scene->addChild(s);
  s->runAction(RepeatForever::create(MoveBy::create(1, Vec2(10, 0))));
  s->setRotation(30);
  s->setScale(2);
  s->setOpacity(10);
  s->setColor(Color3B(1, 2, 3));
  s->setVisible(false);
  ASSERT_TRUE(s->forcedStopAnimation(0));
  // A surviving MoveBy would shift the sprite during these frames and fail the position check.
  frames(10);
  EXPECT_EQ(s->getPosition(), Vec2(0, 0));
  EXPECT_FLOAT_EQ(s->getRotation(), 0);
  EXPECT_FLOAT_EQ(s->getScale(), 1);
  EXPECT_EQ(s->getOpacity(), 255);
  EXPECT_EQ(s->getColor(), Color3B::WHITE);
  EXPECT_TRUE(s->isVisible());
  EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
}

TEST_F(ToolkitFixture, ForcedStopAnimatedAndFlagOff) {
  auto* s = ExSprite::create();
  scene->addChild(s);
  s->setPosition(300, 0);
  ASSERT_TRUE(s->forcedStopAnimation(0.3f));
  // Halfway through the 0.3 seconds the sprite must still be on its way back.
  seconds(0.15f);
  EXPECT_GT(s->getPositionX(), 0);
  seconds(0.2f);
  EXPECT_EQ(s->getPosition(), Vec2(0, 0));

  s->setForcedStopFlag(false);
  s->runAction(MoveBy::create(1, Vec2(10, 0)));
  // A refused stop returns false and leaves the running action alone.
  EXPECT_FALSE(s->forcedStopAnimation(0));
  EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
}
