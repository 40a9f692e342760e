// Draws small scenes with the software renderer and checks the pixels that
// land in the picture. Window 540x960, design 1080 wide -> visible 1080x1920,
// half a pixel per design unit, y flipped.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/ClippingNode.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "support/HeadlessFixture.h"

namespace engine::testing {
namespace {

class RenderTest : public HeadlessFixture {
 protected:
  static bool near(const Rgba& c, int r, int g, int b, int tol = 3) {
    return std::abs(c.r - r) <= tol && std::abs(c.g - g) <= tol && std::abs(c.b - b) <= tol;
  }
  Scene* sceneWithBackground() {
    Scene* s = Scene::create();
    s->addChild(LayerColor::create(Color4B(40, 40, 40, 255)));
    return s;
  }
};

TEST_F(RenderTest, ColourLayerLandsOnItsPixels) {
  Scene* s = sceneWithBackground();
  auto* box = LayerColor::create(Color4B(0, 0, 255, 255), 200, 200);
  box->setPosition(100, 100);  // world 100..300 -> pixels x 50..150, y 810..910
  s->addChild(box);
  runAndDraw(s);
  EXPECT_TRUE(near(pixel(100, 860), 0, 0, 255));
  EXPECT_TRUE(near(pixel(52, 908), 0, 0, 255));
  EXPECT_TRUE(near(pixel(40, 860), 40, 40, 40));   // left of it
  EXPECT_TRUE(near(pixel(100, 800), 40, 40, 40));  // above it
}

// A backdrop over the whole output is filled as one plain fill: every pixel
// exactly its colour, to the edges; over it a translucent veil still blends
// and a smaller box still lands on its own pixels only.
TEST_F(RenderTest, BackdropsFillEveryPixelAndVeilsStillBlend) {
  Scene* s = Scene::create();
  auto* backdrop = LayerColor::create(Color4B(255, 226, 191, 255), 1082, 1922);
  backdrop->setPosition(-1, -1);
  s->addChild(backdrop);
  auto* box = LayerColor::create(Color4B(0, 0, 255, 255), 200, 200);
  box->setPosition(100, 100);
  s->addChild(box);
  runAndDraw(s);
  for (const auto& [x, y] : {std::pair{0, 0}, {539, 0}, {0, 959}, {539, 959}, {270, 480}})
    EXPECT_TRUE(near(pixel(x, y), 255, 226, 191, 0)) << x << "," << y;
  EXPECT_TRUE(near(pixel(100, 860), 0, 0, 255, 0));
  EXPECT_TRUE(near(pixel(40, 860), 255, 226, 191, 0));

  s->addChild(LayerColor::create(Color4B(0, 0, 0, 128), 1080, 1920));
  Director::getInstance()->stepFrame(1.0f / 60, true);
  EXPECT_TRUE(near(pixel(270, 480), 127, 113, 95, 2));
  EXPECT_TRUE(near(pixel(100, 860), 0, 0, 127, 2));
}

TEST_F(RenderTest, SpriteFromPngIsCentredOnItsPositionAndScaled) {
  writePng("green.png", 4, 4, [](int, int) { return Rgba{0, 255, 0, 255}; });
  Scene* s = sceneWithBackground();
  Sprite* sp = Sprite::create("green.png");
  ASSERT_EQ(sp->getContentSize(), Size(4, 4));
  sp->setScale(10);          // 40 design units -> 20 pixels
  sp->setPosition(540, 960); // centre of the screen -> pixel (270, 480)
  s->addChild(sp);
  runAndDraw(s);
  EXPECT_TRUE(near(pixel(270, 480), 0, 255, 0));
  EXPECT_TRUE(near(pixel(261, 471), 0, 255, 0));
  EXPECT_TRUE(near(pixel(258, 480), 40, 40, 40));
  EXPECT_TRUE(near(pixel(282, 480), 40, 40, 40));
}

TEST_F(RenderTest, MissingImageLogsOnceAndDrawsNothing) {
  Scene* s = sceneWithBackground();
  Sprite* a = Sprite::create("texture/missing.png");
  Sprite* b = Sprite::create("texture/missing.png");
  a->setPosition(540, 960);
  s->addChild(a);
  s->addChild(b);
  runAndDraw(s);
  EXPECT_EQ(a->getContentSize(), Size::ZERO);
  EXPECT_EQ(a->getTexture(), nullptr);
  int mentions = 0;
  for (const auto& l : logs_) mentions += l.find("texture/missing.png") != std::string::npos;
  EXPECT_EQ(mentions, 1);
  EXPECT_TRUE(near(pixel(270, 480), 40, 40, 40));
}

TEST_F(RenderTest, BrokenImageLogsAndGivesAnEmptySprite) {
  writeFile("texture/broken.png", "this is not a picture");
  Sprite* s = Sprite::create("texture/broken.png", Rect(0, 0, 10, 10));
  EXPECT_EQ(s->getTexture(), nullptr);
  EXPECT_EQ(s->getContentSize(), Size::ZERO);
  EXPECT_TRUE(logged("texture/broken.png"));
}

TEST_F(RenderTest, SpritesOfOneTextureShareOneDrawCall) {
  writePng("dot.png", 2, 2, [](int, int) { return Rgba{255, 255, 255, 255}; });
  Scene* s = sceneWithBackground();
  for (int i = 0; i < 100; ++i) {
    Sprite* sp = Sprite::create("dot.png");
    sp->setPosition(static_cast<float>(10 * i), static_cast<float>(7 * i));
    sp->setRotation(static_cast<float>(i));
    sp->setOpacity(static_cast<uint8_t>(100 + i));
    s->addChild(sp);
  }
  runAndDraw(s);
  EXPECT_EQ(renderer_->getDrawCalls(), 2);  // background layer + every sprite
}

TEST_F(RenderTest, ColourOpacityFlipAndHueReachThePixels) {
  // Left column red, right column blue.
  writePng("lr.png", 2, 1, [](int x, int) { return x == 0 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255}; });
  Scene* s = Scene::create();
  s->addChild(LayerColor::create(Color4B(0, 0, 0, 255)));
  auto place = [&](float y) {
    Sprite* sp = Sprite::create("lr.png");
    sp->setScale(100);  // 200 x 100 design units -> 100 x 50 pixels
    sp->setPosition(540, y);
    s->addChild(sp);
    return sp;
  };
  place(1700);                          // plain: pixels y ~ 85..135
  place(1400)->setFlippedX(true);       // y ~ 235..285
  place(1100)->setOpacity(128);         // y ~ 385..435
  place(800)->setHSV(HSV{120, 1, 1});   // red -> green, blue -> red; y ~ 535..585
  runAndDraw(s);
  EXPECT_TRUE(near(pixel(240, 110), 255, 0, 0));
  EXPECT_TRUE(near(pixel(300, 110), 0, 0, 255));
  EXPECT_TRUE(near(pixel(240, 260), 0, 0, 255));
  EXPECT_TRUE(near(pixel(300, 260), 255, 0, 0));
  EXPECT_TRUE(near(pixel(240, 410), 128, 0, 0, 4));
  EXPECT_TRUE(near(pixel(240, 560), 0, 255, 0, 4));
  EXPECT_TRUE(near(pixel(300, 560), 255, 0, 0, 4));
}

// More recoloured variants of one image in a frame than its cache keeps:
// each new hue here is the lowest, so the variant the cache drops is the one
// the previous sprite is still waiting to be drawn with. Every sprite must
// still show its own hue.
TEST_F(RenderTest, HueVariantsDroppedFromTheCacheMidFrameStillDraw) {
  writePng("red.png", 2, 2, [](int, int) { return Rgba{255, 0, 0, 255}; });
  Scene* s = Scene::create();
  s->addChild(LayerColor::create(Color4B(0, 0, 0, 255)));
  constexpr int kSprites = 60;
  for (int i = 0; i < kSprites; ++i) {
    Sprite* sp = Sprite::create("red.png");
    sp->setScale(20);  // 40 units -> 20 pixels
    sp->setPosition(60 + (i % 10) * 100.0f, 200 + (i / 10) * 100.0f);
    sp->setHSV(HSV{static_cast<float>(300 - 4 * i), 1, 1});
    s->addChild(sp);
  }
  runAndDraw(s);
  for (int i = 0; i < kSprites; ++i) {
    const Rgba c = pixel(30 + (i % 10) * 50, 960 - 100 - (i / 10) * 50);
    float hr, hg, hb;  // the hue the sprite must show, as the renderer turns red
    const float h = static_cast<float>(300 - 4 * i);
    const float x = 1 - std::fabs(std::fmod(h / 60, 2.0f) - 1);
    const int sector = static_cast<int>(h / 60);
    const float rgb[6][3] = {{1, x, 0}, {x, 1, 0}, {0, 1, x}, {0, x, 1}, {x, 0, 1}, {1, 0, x}};
    hr = rgb[sector][0] * 255;
    hg = rgb[sector][1] * 255;
    hb = rgb[sector][2] * 255;
    EXPECT_TRUE(near(c, static_cast<int>(hr + 0.5f), static_cast<int>(hg + 0.5f), static_cast<int>(hb + 0.5f), 3))
        << "sprite " << i << " shows " << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

TEST_F(RenderTest, BlendPresetsAddMultiplyAndBatchesLendTheirs) {
  writePng("grey.png", 2, 2, [](int, int) { return Rgba{100, 100, 100, 255}; });
  Scene* s = Scene::create();
  s->addChild(LayerColor::create(Color4B(100, 50, 200, 255)));
  auto place = [&](Node* parent, float y) {
    Sprite* sp = Sprite::create("grey.png");
    sp->setScale(100);
    sp->setPosition(540, y);
    parent->addChild(sp);
    return sp;
  };
  place(s, 1700)->setBlendFunc(BlendFunc{GL_SRC_ALPHA, GL_ONE});    // add
  place(s, 1400)->setBlendFunc(BlendFunc{GL_ZERO, GL_SRC_COLOR});   // multiply
  place(s, 1100);                                                   // normal
  SpriteBatchNode* batch = SpriteBatchNode::create("grey.png");
  batch->setBlendFunc(BlendFunc::ADDITIVE);
  s->addChild(batch);
  place(batch, 800);
  runAndDraw(s);
  EXPECT_TRUE(near(pixel(270, 110), 200, 150, 255));
  EXPECT_TRUE(near(pixel(270, 260), 39, 20, 78));
  EXPECT_TRUE(near(pixel(270, 410), 100, 100, 100));
  EXPECT_TRUE(near(pixel(270, 560), 200, 150, 255));
  EXPECT_EQ(dynamic_cast<BlendProtocol*>(batch)->getBlendFunc(), BlendFunc::ADDITIVE);
}

TEST_F(RenderTest, NegativeZDrawsBelowTheParentAndEqualZKeepsArrivalOrder) {
  Scene* s = Scene::create();
  auto* parent = LayerColor::create(Color4B(255, 0, 0, 255), 400, 400);
  auto* below = LayerColor::create(Color4B(0, 255, 0, 255), 400, 400);
  auto* first = LayerColor::create(Color4B(0, 0, 255, 255), 200, 200);
  auto* second = LayerColor::create(Color4B(255, 255, 0, 255), 200, 200);
  parent->addChild(below, -1);
  parent->addChild(first, 1);
  parent->addChild(second, 1);  // same z, later: on top
  s->addChild(parent);
  runAndDraw(s);
  EXPECT_TRUE(near(pixel(50, 910), 255, 255, 0));  // inside first/second
  EXPECT_TRUE(near(pixel(150, 860), 255, 0, 0));   // parent covers the negative-z child
  parent->reorderChild(first, 1);                  // re-arrives: now on top
  Director::getInstance()->stepFrame(1.0f / 60, true);
  EXPECT_TRUE(near(pixel(50, 910), 0, 0, 255));
}

TEST_F(RenderTest, RectangleStencilClipsChildren) {
  Scene* s = sceneWithBackground();
  auto* stencil = LayerColor::create(Color4B(255, 255, 255, 255), 200, 200);
  stencil->setPosition(100, 100);
  ClippingNode* clip = ClippingNode::create(stencil);
  clip->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 1080, 1920));
  s->addChild(clip);
  runAndDraw(s);
  EXPECT_TRUE(near(pixel(100, 860), 255, 0, 0));
  EXPECT_TRUE(near(pixel(200, 860), 40, 40, 40));
  EXPECT_TRUE(near(pixel(100, 700), 40, 40, 40));
}

TEST_F(RenderTest, AlphaThresholdStencilMasksByTexelAlpha) {
  // Stencil: left half opaque, right half transparent.
  writePng("half.png", 4, 4, [](int x, int) { return x < 2 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0}; });
  Scene* s = sceneWithBackground();
  Sprite* stencil = Sprite::create("half.png");
  stencil->setScale(100);  // 400 x 400 units centred on (540, 960)
  stencil->setPosition(540, 960);
  ClippingNode* clip = ClippingNode::create(stencil);
  clip->setAlphaThreshold(0.5f);
  clip->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 1080, 1920));
  s->addChild(clip);
  runAndDraw(s);
  EXPECT_TRUE(near(pixel(220, 480), 0, 255, 0));   // left half of the stencil
  EXPECT_TRUE(near(pixel(320, 480), 40, 40, 40));  // right half: transparent
  EXPECT_TRUE(near(pixel(100, 100), 40, 40, 40));  // outside

  clip->setInverted(true);
  Director::getInstance()->stepFrame(1.0f / 60, true);
  EXPECT_TRUE(near(pixel(220, 480), 40, 40, 40));
  EXPECT_TRUE(near(pixel(320, 480), 0, 255, 0));
  EXPECT_TRUE(near(pixel(100, 100), 0, 255, 0));
}

class FullSizeRenderTest : public RenderTest {
 protected:
  void SetUp() override { setUpWithSize(1080, 1920); }  // one pixel per design unit
};

// A large image drawn about as large as the screen, in every mirror and
// turn: each sampled pixel must show (within SDL's own rounding) the texel
// that lies there. The software renderer copies upright rectangles as
// rectangles; any other corner order went through its triangle filler, whose
// texel maths overflows at this size and samples the image from elsewhere.
TEST_F(FullSizeRenderTest, MirroredAndTurnedLargeQuadsShowTheRightTexels) {
  constexpr int kSize = 1024;
  // Texel (x, y) -> red, green: the low bytes of x and y; blue: their high bits.
  writePng("big.png", kSize, kSize, [](int x, int y) {
    return Rgba{static_cast<uint8_t>(x & 255), static_cast<uint8_t>(y & 255),
                static_cast<uint8_t>((x >> 8) * 16 + (y >> 8)), 255};
  });
  struct Case {
    const char* name;
    bool flipX, flipY;
    float scaleX, scaleY, rotation;
  };
  const Case cases[] = {
      {"plain", false, false, 1, 1, 0},         {"flipX", true, false, 1, 1, 0},
      {"flipY", false, true, 1, 1, 0},          {"mirrorX", false, false, -1, 1, 0},
      {"mirrorY", false, false, 1, -1, 0},      {"mirrorY+flipY", false, true, 1, -1, 0},
      {"half turn", false, false, 1, 1, 180},   {"quarter", false, false, 1, 1, 90},
      {"three quarters", false, false, 1, 1, 270}, {"quarter+flipX", true, false, 1, 1, 90},
      {"slanted", false, false, 1, 1, 30},      {"slanted+mirrorX", false, false, -1, 1, -20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene* s = sceneWithBackground();
    Sprite* sp = Sprite::create("big.png");
    sp->setFlippedX(c.flipX);
    sp->setFlippedY(c.flipY);
    sp->setScaleX(c.scaleX * 1000.0f / kSize);
    sp->setScaleY(c.scaleY * 1000.0f / kSize);
    sp->setRotation(c.rotation);
    sp->setPosition(540, 960);
    s->addChild(sp);
    Director::getInstance()->replaceScene(s);
    Director::getInstance()->stepFrame(1.0f / 60, true);
    const Affine toPixels = renderer_->getViewTransform() * sp->getNodeToWorldTransform();
    for (float fu : {0.15f, 0.4f, 0.6f, 0.85f})
      for (float fv : {0.15f, 0.4f, 0.6f, 0.85f}) {
        const Vec2 p = toPixels.apply(Vec2(fu * kSize, fv * kSize));
        const Rgba got = pixel(static_cast<int>(p.x), static_cast<int>(p.y));
        const int wantX = static_cast<int>((c.flipX ? 1 - fu : fu) * kSize);
        const int wantY = static_cast<int>((c.flipY ? fv : 1 - fv) * kSize);  // image rows run downwards
        const int gotX = (got.b / 16) * 256 + got.r, gotY = (got.b % 16) * 256 + got.g;
        EXPECT_LE(std::abs(gotX - wantX), 4) << "texel x at u " << fu << " v " << fv;
        EXPECT_LE(std::abs(gotY - wantY), 4) << "texel y at u " << fu << " v " << fv;
      }
  }
}

}  // namespace
}  // namespace engine::testing
