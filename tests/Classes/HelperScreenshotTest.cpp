#include <SDL_image.h>

#include "../engine/support/HeadlessFixture.h"
#include "Helper.h"
#include "engine/scene/Layer.h"

using namespace engine;

namespace {
struct ScreenshotTest : engine::testing::HeadlessFixture {
  SDL_Surface* take(const Vec2& pos, const Size& size, float scale) {
    std::string saved;
    Helper::takeScreenShot(pos, size, scale, [&](const std::string& p) { saved = p; });
    Director::getInstance()->stepFrame(1.0f / 60, true);  // the file is reported on the next step
    EXPECT_NE(saved, "");
    EXPECT_NE(saved.find("ss.png"), std::string::npos);
    return saved.empty() ? nullptr : IMG_Load(saved.c_str());
  }
  static Uint32 at(SDL_Surface* s, int x, int y) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    Uint32 v = static_cast<Uint32*>(c->pixels)[y * (c->pitch / 4) + x];
    SDL_FreeSurface(c);
    return v;
  }
};
}  // namespace

// Four coloured quadrants; the picture of the whole screen at scale 1 must
// show them where they are, and a half-scale 540 x 540 picture must show
// the whole screen shrunk around its centre.
TEST_F(ScreenshotTest, PictureShowsTheSceneWhereItIs) {
  auto* scene = Scene::create();
  const Color4B colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
  for (int i = 0; i < 4; ++i) {
    auto* q = LayerColor::create(colours[i], 540, 960);
    q->setPosition((i % 2) * 540.0f, (i / 2) * 960.0f);  // 0 bottom-left, 1 bottom-right, 2 top-left, 3 top-right
    scene->addChild(q);
  }
  runAndDraw(scene);
  SDL_Surface* full = take(Vec2(0, 0), Size(1080, 1920), 1.0f);
  ASSERT_NE(full, nullptr);
  ASSERT_EQ(full->w, 1080);
  ASSERT_EQ(full->h, 1920);
  auto rgb = [](Uint32 v) { return v & 0x00ffffffu; };  // RGBA32 little endian: r in the low byte
  EXPECT_EQ(rgb(at(full, 100, 1800)), 0x0000ffu);   // bottom-left quadrant: red
  EXPECT_EQ(rgb(at(full, 1000, 1800)), 0x00ff00u);  // bottom-right: green
  EXPECT_EQ(rgb(at(full, 100, 100)), 0xff0000u);    // top-left: blue
  EXPECT_EQ(rgb(at(full, 1000, 100)), 0x00ffffu);   // top-right: yellow
  SDL_FreeSurface(full);

  SDL_Surface* half = take(Vec2(0, 0), Size(540, 540), 0.5f);
  ASSERT_NE(half, nullptr);
  ASSERT_EQ(half->w, 540);
  EXPECT_EQ(rgb(at(half, 200, 200)), 0xff0000u);  // upper-left of the centre: blue
  EXPECT_EQ(rgb(at(half, 340, 340)), 0x00ff00u);  // lower-right of the centre: green
  SDL_FreeSurface(half);
}
