/*
 * Checks the arithmetic between the window frame, the 1080x1620 design size and the visible world
 * area. Each test builds a view from a frame rectangle, applies the design size with a policy,
 * then compares the visible size, the viewport or converted points.
 */
#include "engine/base/GLView.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// The game's rule: taller than 1.5 -> fixed width, otherwise fixed height.
ResolutionPolicy policyFor(float w, float h) {
  // Strictly greater, so exactly 1.5 stays on fixed height; at that ratio both policies give
  // 1080x1620 anyway.
  return h / w > 1.5f ? ResolutionPolicy::FIXED_WIDTH : ResolutionPolicy::FIXED_HEIGHT;
}

struct PolicyCase {
  float frameW, frameH;
  ResolutionPolicy policy;
  float visibleW, visibleH;
};

// No frame loop drains the pool in these tests: the fixture does.
struct GLViewTest : ::testing::Test {
  void TearDown() override { AutoreleasePool::getInstance()->clear(); }
};

TEST_F(GLViewTest, ResolutionPoliciesGiveTheVisibleSize) {
  // Fixed width keeps 1080 and derives the height: 1080 * 15001 / 10000 = 1620.1, expected as
  // 1621, so the derived side rounds up. Fixed height keeps 1620: 1620 * 1536 / 2048 = 1215.
  const PolicyCase cases[] = {
      {1080, 1620, ResolutionPolicy::FIXED_HEIGHT, 1080, 1620},   // ratio exactly 1.5
      {10000, 15001, ResolutionPolicy::FIXED_WIDTH, 1080, 1621},  // 1.5001: fixed width
      {540, 960, ResolutionPolicy::FIXED_WIDTH, 1080, 1920},      // 9:16
      {1080, 1920, ResolutionPolicy::FIXED_WIDTH, 1080, 1920},
      {1536, 2048, ResolutionPolicy::FIXED_HEIGHT, 1215, 1620},   // 3:4
      {1125, 2436, ResolutionPolicy::FIXED_WIDTH, 1080, 2339},    // taller phones: more height
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frameW << "x" << c.frameH);
    ASSERT_EQ(policyFor(c.frameW, c.frameH), c.policy);
    GLView* v = GLView::createWithRect("t", Rect(0, 0, c.frameW, c.frameH));
    v->setDesignResolutionSize(1080, 1620, c.policy);
    EXPECT_EQ(v->getVisibleSize(), Size(c.visibleW, c.visibleH));
    EXPECT_EQ(v->getVisibleOrigin(), Vec2::ZERO);
  }
}

TEST_F(GLViewTest, WindowPixelsMapToWorldWithYUp) {
  GLView* v = GLView::createWithRect("t", Rect(0, 0, 540, 960));
  v->setDesignResolutionSize(1080, 1620, ResolutionPolicy::FIXED_WIDTH);
  EXPECT_EQ(v->convertWindowToWorld(Vec2(0, 960)), Vec2(0, 0));
  EXPECT_EQ(v->convertWindowToWorld(Vec2(270, 480)), Vec2(540, 960));
  EXPECT_EQ(v->convertWindowToWorld(Vec2(540, 0)), Vec2(1080, 1920));
  // The scale is 540 / 1080 = 0.5, so x is 540 * 0.5 = 270 and y, flipped, is 960 - 758 * 0.5 =
  // 581.
  EXPECT_EQ(v->convertWorldToWindow(Vec2(540, 758)), Vec2(270, 581));
}

TEST_F(GLViewTest, ResizeKeepsTheVisibleAreaAndLetterboxes) {
  GLView* v = GLView::createWithRect("t", Rect(0, 0, 540, 960));
  v->setDesignResolutionSize(1080, 1620, ResolutionPolicy::FIXED_WIDTH);
  v->setFrameSize(1080, 960);  // wider window: bars left and right
  EXPECT_EQ(v->getVisibleSize(), Size(1080, 1920));
  // The smaller ratio wins: min(1080 / 1080, 960 / 1920) = 0.5. The picture is then 540 pixels
  // wide, which leaves (1080 - 540) / 2 = 270 on each side.
  EXPECT_FLOAT_EQ(v->getScaleX(), 0.5f);
  EXPECT_EQ(v->getViewportRect(), Rect(270, 0, 540, 960));
  EXPECT_EQ(v->convertWindowToWorld(Vec2(270, 960)), Vec2(0, 0));
  v->setFrameSize(0, 0);  // minimised: ignored
  EXPECT_EQ(v->getViewportRect(), Rect(270, 0, 540, 960));
}

}  // namespace
}  // namespace engine
