/*
 * Scrolls a tiled layer for ten simulated minutes at each of three speeds and sums the expected
 * travel separately in doubles. The batch must stay near the origin throughout, agree with that
 * sum modulo one tile at the end, and hold still after stop().
 */
#include "Extension/ExLoopLayer.h"

#include "../ToolkitFixture.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {
struct TestLoop : ExLoopLayer {
  static TestLoop* make(float sx, float sy) {
    auto* l = new TestLoop();
    l->setSpeedX(sx);
    l->setSpeedY(sy);
    l->init([] {
      Sprite* s = Sprite::create();
      s->setTextureRect(Rect(0, 0, 64, 32));
      return s;
    });
    l->autorelease();
    return l;
  }
};
}  // namespace

TEST_F(ToolkitFixture, LoopLayerWrapsWithinHalfATileAndNeverDrifts) {
  struct Case { float sx, sy; };
  for (const Case c : {Case{-16, 16}, Case{0, -44}, Case{30, 0}}) {
    auto* loop = TestLoop::make(c.sx, c.sy);
    scene->addChild(loop);
    ASSERT_EQ(loop->getTileSize(), Size(64, 32));
    loop->start();
    double expectX = 0, expectY = 0;  // where the pattern should be, modulo a tile
    for (int i = 0; i < 60 * 600; ++i) {  // ten minutes
      frames(1);
      expectX += c.sx / 60.0;
      expectY += c.sy / 60.0;
      const Vec2 p = loop->getBatch()->getPosition();
      // Half a tile plus one frame's travel is allowed: at speed 30 the limit is 32 + 0.5.
      ASSERT_LE(std::fabs(p.x), 32.0f + std::fabs(c.sx) / 60);
      ASSERT_LE(std::fabs(p.y), 16.0f + std::fabs(c.sy) / 60);
      if (c.sx == 0) {
        ASSERT_EQ(p.x, 0.0f);
      }
    }
    const Vec2 p = loop->getBatch()->getPosition();
    // fmod keeps the sign of its first argument, so adding a tile and reducing again gives a value
    // from 0 up: -16 on a 64 tile becomes 48.
    auto phase = [](double v, double tile) { return std::fmod(std::fmod(v, tile) + tile, tile); };
    EXPECT_NEAR(phase(p.x, 64), phase(expectX, 64), 0.05);
    EXPECT_NEAR(phase(p.y, 32), phase(expectY, 32), 0.05);
    loop->stop();
    const Vec2 frozen = loop->getBatch()->getPosition();
    frames(30);
    EXPECT_EQ(loop->getBatch()->getPosition(), frozen);
    loop->removeFromParent();
  }
}
