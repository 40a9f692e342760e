// A picture taken through two nested RenderTextures (the scene into one of
// the visible size, that one drawn into a second) must match what the same
// frame puts on the screen.
#include <gtest/gtest.h>

#include "engine/scene/ClippingNode.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "support/HeadlessFixture.h"

namespace engine::testing {
namespace {

class NestedCaptureTest : public HeadlessFixture {
 protected:
  // One pixel per design unit, so screen and picture line up exactly.
  void SetUp() override { setUpWithSize(1080, 1920); }

  // Patterned image: every texel differs from its neighbours, so a wrong
  // texel, a flip or a missing triangle shows.
  void writePattern(const std::string& name, int w, int h, uint8_t alpha) {
    writePng(name, w, h, [&](int x, int y) {
      return Rgba{static_cast<uint8_t>(40 + x * 23 % 200), static_cast<uint8_t>(30 + y * 41 % 200),
                  static_cast<uint8_t>((x + y) % 2 ? 220 : 60), alpha};
    });
  }

  // As the game's screenshot helper does it: the scene visited into A (the
  // visible size) from an identity root, which lays it upside down, then A
  // drawn into B the same way, which turns it back; every quad of both
  // passes is mirrored on its output. B is read back from its PNG.
  SDL_Surface* capture(Scene* scene) {
    Director* d = Director::getInstance();
    Renderer* r = d->getRenderer();
    const Size vis = d->getVisibleSize();
    RenderTexture* a = RenderTexture::create(static_cast<int>(vis.width), static_cast<int>(vis.height));
    RenderTexture* b = RenderTexture::create(static_cast<int>(vis.width), static_cast<int>(vis.height));
    a->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    a->setPosition(vis.width / 2, vis.height / 2);
    a->beginWithClear(0, 0, 0, 0);
    scene->visit(r, Affine(), true);
    a->end();
    b->beginWithClear(0, 0, 0, 0);
    a->visit(r, Affine(), true);
    b->end();
    EXPECT_TRUE(b->saveToFile("nested.png"));
    SDL_Surface* png = IMG_Load((FileUtils::getInstance()->getWritablePath() + "nested.png").c_str());
    if (!png) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(png);
    return rgba;
  }
};

TEST_F(NestedCaptureTest, PictureMatchesTheScreen) {
  writePattern("pat.png", 64, 48, 255);
  writePattern("soft.png", 30, 30, 160);
  // Stencil for the alpha-tested clip: a disc.
  writePng("disc.png", 32, 32, [](int x, int y) {
    const int dx = x - 16, dy = y - 16;
    return dx * dx + dy * dy < 196 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0};
  });

  Scene* s = Scene::create();
  s->addChild(LayerColor::create(Color4B(40, 40, 40, 255)));
  // Pages to either side, off screen: nothing of them may show.
  for (int page = -2; page <= 2; ++page) {
    Sprite* old = Sprite::create("pat.png");
    old->setScale(6);
    old->setPosition(540 + page * 1080.0f, 1500);
    old->setColor(Color3B(255, 120, 120));
    s->addChild(old);
  }
  // Rectangle clip holding a colour layer and sprites, some cut by its edges
  // (on texel boundaries: SDL rounds a cut scaled copy to whole texels).
  auto* stencil = LayerColor::create(Color4B::WHITE, 700, 600);
  stencil->setPosition(190, 700);
  ClippingNode* clip = ClippingNode::create(stencil);
  auto* panel = LayerColor::create(Color4B(200, 180, 150, 255), 1080, 1920);
  clip->addChild(panel);
  struct Piece {
    float x, y;
    bool flipX;
    float hue, rotation;
    uint8_t opacity;
    Color3B tint;
  };
  const Piece pieces[] = {
      {278, 756, false, 0, 0, 255, Color3B::WHITE},         // cut on the left and bottom
      {782, 756, false, 120, 0, 255, Color3B::WHITE},       // hue-shifted, cut right and bottom
      {400, 1216, true, 0, 0, 255, Color3B::WHITE},         // flipped, cut at the top
      {782, 1216, false, 0, 0, 128, Color3B(255, 200, 90)},  // translucent and tinted
      {540, 1000, false, 0, 90, 255, Color3B::WHITE},       // a quarter turn
  };
  for (const Piece& pc : pieces) {
    Sprite* sp = Sprite::create("pat.png");
    sp->setScale(4);
    sp->setPosition(pc.x, pc.y);
    sp->setFlippedX(pc.flipX);
    if (pc.hue != 0) sp->setHSV(HSV{pc.hue, 1, 1});
    sp->setRotation(pc.rotation);
    sp->setOpacity(pc.opacity);
    sp->setColor(pc.tint);
    clip->addChild(sp);
  }
  s->addChild(clip);
  // Alpha-tested clip (drawn through offscreen targets) holding a sprite.
  Sprite* disc = Sprite::create("disc.png");
  disc->setScale(8);
  ClippingNode* round = ClippingNode::create(disc);
  round->setAlphaThreshold(0.5f);
  round->setPosition(300, 400);
  Sprite* inside = Sprite::create("pat.png");
  inside->setScale(5);
  round->addChild(inside);
  s->addChild(round);
  // Tinted, translucent and hue-shifted sprites outside any clip.
  for (int i = 0; i < 4; ++i) {
    Sprite* sp = Sprite::create("soft.png");
    sp->setScale(7);
    sp->setPosition(650 + (i % 2) * 230.0f, 250 + (i / 2) * 230.0f);
    sp->setColor(i % 2 ? Color3B(120, 255, 200) : Color3B::WHITE);
    if (i >= 2) sp->setHSV(HSV{200, 0.8f, 1});
    s->addChild(sp);
  }

  runAndDraw(s);
  // A second frame: the capture must show this one, not the first.
  panel->setColor(Color3B(150, 200, 230));
  Director::getInstance()->stepFrame(1.0f / 60, true);

  SDL_Surface* pic = capture(s);
  ASSERT_NE(pic, nullptr);
  ASSERT_EQ(pic->w, surface_->w);
  ASSERT_EQ(pic->h, surface_->h);
  int bad = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < pic->h; ++y)
    for (int x = 0; x < pic->w; ++x) {
      const uint8_t* p = static_cast<const uint8_t*>(pic->pixels) + y * pic->pitch + x * 4;
      const Rgba q = pixel(x, y);
      if (std::abs(p[0] - q.r) > 2 || std::abs(p[1] - q.g) > 2 || std::abs(p[2] - q.b) > 2) {
        if (bad++ == 0) {
          firstX = x;
          firstY = y;
        }
      }
    }
  SDL_FreeSurface(pic);
  EXPECT_EQ(bad, 0) << "first differing pixel at (" << firstX << ", " << firstY << ")";
}

}  // namespace
}  // namespace engine::testing
