// Pixel art drawn magnified on the software renderer goes through pre-scaled
// copies drawn 1:1. These tests draw the same quads with the copies on and
// off and compare the pictures, and check that copies go with the texture
// they were made from and stay within their budget.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "support/HeadlessFixture.h"

namespace engine::testing {
namespace {

class ScaledCopyTest : public HeadlessFixture {
 protected:
  void TearDown() override {
    for (Texture2D* t : textures_) t->release();
    textures_.clear();
    HeadlessFixture::TearDown();
  }

  // A texture whose every texel differs from its neighbours; alpha is only
  // 0 or 255 unless `partialAlpha`.
  Texture2D* texture(int w, int h, bool partialAlpha) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        p[0] = static_cast<uint8_t>(x * 5 + y);
        p[1] = static_cast<uint8_t>(y * 7 + x * 3);
        p[2] = static_cast<uint8_t>((x * y) ^ 0x5a);
        const int pick = (x * 7 + y * 13) % 5;
        p[3] = pick == 0 ? 0 : (partialAlpha && pick == 1 ? static_cast<uint8_t>(40 + (x * 11 + y * 3) % 180) : 255);
      }
    Texture2D* t = Texture2D::createWithSurface(s, "art");
    t->retain();
    t->setAliasTexParameters();
    textures_.push_back(t);
    return t;
  }

  // Draws one upright quad from texel rect (sx, sy, sw, sh) to pixels
  // x..x+w, y..y+h (y down) over a grey screen and returns the picture.
  std::vector<uint32_t> draw(Texture2D* t, int sx, int sy, int sw, int sh, float x, float y, float w, float h,
                             Color4B colour, const HSV& hsv = HSV{}) {
    SDL_SetRenderDrawColor(sdl_, 70, 90, 110, 255);
    SDL_RenderClear(sdl_);
    const float tw = static_cast<float>(t->getPixelsWide()), th = static_cast<float>(t->getPixelsHigh());
    const Vec2 corners[4] = {{x, y + h}, {x + w, y + h}, {x, y}, {x + w, y}};
    renderer_->drawQuad(t, hsv, corners, sx / tw, sy / th, (sx + sw) / tw, (sy + sh) / th, colour);
    renderer_->flush();
    SDL_RenderFlush(sdl_);
    std::vector<uint32_t> out(static_cast<size_t>(surface_->w) * surface_->h);
    for (int row = 0; row < surface_->h; ++row)
      std::memcpy(&out[static_cast<size_t>(row) * surface_->w],
                  static_cast<const uint8_t*>(surface_->pixels) + row * surface_->pitch, surface_->w * 4);
    return out;
  }

  // The largest difference of one channel between two pictures, and how
  // many pixels differ at all.
  static std::pair<int, int> compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int worst = 0, count = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i] == b[i]) continue;
      ++count;
      for (int k = 0; k < 32; k += 8)
        worst = std::max(worst, std::abs(static_cast<int>((a[i] >> k) & 255) - static_cast<int>((b[i] >> k) & 255)));
    }
    return {worst, count};
  }

  std::vector<Texture2D*> textures_;
};

TEST_F(ScaledCopyTest, IsOnOnlyForTheSoftwareRenderer) {
  EXPECT_TRUE(renderer_->scaledCopiesEnabled());
  renderer_->setScaledCopies(false);
  EXPECT_FALSE(renderer_->scaledCopiesEnabled());
}

TEST_F(ScaledCopyTest, DrawsTheSamePixelsAsTheScaledBlit) {
  struct Case {
    const char* what;
    int sx, sy, sw, sh;
    float x, y, w, h;
    Color4B colour;
    bool partialAlpha;
    bool copied;
  };
  const Color4B white(255, 255, 255, 255), tint(200, 150, 90, 255), faded(255, 255, 255, 120);
  const Case cases[] = {
      {"the play screen's 1.6875 px a texel", 0, 0, 32, 36, 100.3f, 200.7f, 54.0f, 60.75f, white, false, true},
      {"fractional position and size", 5, 7, 17, 23, 33.61f, 401.12f, 28.77f, 38.9f, white, false, true},
      {"shrunk", 3, 2, 60, 50, 250.5f, 300.25f, 31.4f, 27.9f, white, false, true},
      {"one texel", 10, 10, 1, 1, 400.9f, 800.1f, 17.5f, 17.5f, white, false, true},
      {"one texel high", 0, 20, 40, 1, 10.2f, 10.6f, 267.0f, 1.2f, white, false, true},
      {"too few pixels for a draw call of their own (no copy)", 0, 0, 10, 10, 60.5f, 70.5f, 15.5f, 15.5f, white,
       false, false},
      {"tinted, half-transparent texels", 4, 4, 40, 30, 120.4f, 520.8f, 67.5f, 50.6f, tint, true, true},
      {"faded, half-transparent texels", 0, 0, 48, 40, 300.1f, 610.3f, 81.0f, 67.5f, faded, true, true},
      {"white, half-transparent texels", 0, 0, 48, 40, 300.1f, 610.3f, 81.0f, 67.5f, white, true, true},
      {"over the left and top edges", 0, 0, 48, 40, -20.6f, -9.3f, 81.0f, 67.5f, tint, true, true},
      {"over the right and bottom edges", 0, 0, 48, 40, 500.5f, 930.4f, 81.0f, 67.5f, white, false, true},
      {"1:1 after truncation (no copy)", 2, 3, 20, 10, 50.7f, 60.2f, 20.4f, 10.9f, white, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Texture2D* t = texture(64, 56, c.partialAlpha);
    renderer_->setScaledCopies(false);
    const auto scaled = draw(t, c.sx, c.sy, c.sw, c.sh, c.x, c.y, c.w, c.h, c.colour);
    renderer_->setScaledCopies(true);
    // Drawn once, a picture is drawn scaled; the second time makes the copy.
    const auto once = draw(t, c.sx, c.sy, c.sw, c.sh, c.x, c.y, c.w, c.h, c.colour);
    EXPECT_EQ(renderer_->scaledCopyCount(), 0u);
    EXPECT_EQ(compare(scaled, once).second, 0);
    const auto copied = draw(t, c.sx, c.sy, c.sw, c.sh, c.x, c.y, c.w, c.h, c.colour);
    EXPECT_EQ(renderer_->scaledCopyCount(), c.copied ? 1u : 0u);
    const auto [worst, count] = compare(scaled, copied);
    EXPECT_EQ(count, 0) << "by up to " << worst;
    // Drawn again, the kept copy gives the same picture.
    EXPECT_EQ(compare(copied, draw(t, c.sx, c.sy, c.sw, c.sh, c.x, c.y, c.w, c.h, c.colour)).second, 0);
    renderer_->setScaledCopies(false);
  }
}

TEST_F(ScaledCopyTest, ReleasedOrReloadedTexturesDropTheirCopies) {
  writePng("page.png", 40, 40, [](int x, int y) { return Rgba{uint8_t(x * 6), uint8_t(y * 6), 90, 255}; });
  writePng("other.png", 40, 40, [](int x, int y) { return Rgba{90, uint8_t(x * 6), uint8_t(y * 6), 255}; });
  Texture2D* page = Texture2D::createWithPngFile((dir_ / "page.png").string(), 40, 40, "page");
  page->retain();
  textures_.push_back(page);
  page->setAliasTexParameters();
  const Color4B white(255, 255, 255, 255);
  for (int i = 0; i < 2; ++i) draw(page, 0, 0, 40, 40, 10.5f, 10.5f, 67.5f, 67.5f, white);
  ASSERT_EQ(renderer_->scaledCopyCount(), 1u);
  page->releasePixels();
  EXPECT_EQ(renderer_->scaledCopyCount(), 0u);
  EXPECT_EQ(renderer_->scaledCopyBytes(), 0u);

  // A page that comes back from another file shows that file, not a copy
  // of what it showed before.
  for (int i = 0; i < 2; ++i) draw(page, 0, 0, 40, 40, 10.5f, 10.5f, 67.5f, 67.5f, white);
  ASSERT_EQ(renderer_->scaledCopyCount(), 1u);
  ASSERT_TRUE(page->setSource((dir_ / "other.png").string(), 1.0f));
  EXPECT_EQ(renderer_->scaledCopyCount(), 0u);
  draw(page, 0, 0, 40, 40, 10.5f, 10.5f, 67.5f, 67.5f, white);
  const auto reloaded = draw(page, 0, 0, 40, 40, 10.5f, 10.5f, 67.5f, 67.5f, white);
  EXPECT_EQ(renderer_->scaledCopyCount(), 1u);
  renderer_->setScaledCopies(false);
  EXPECT_EQ(compare(reloaded, draw(page, 0, 0, 40, 40, 10.5f, 10.5f, 67.5f, 67.5f, white)).second, 0);
}

TEST_F(ScaledCopyTest, RecolouredVariantsLetGoOfTheirCopiesWhenTheyGo) {
  Texture2D* t = texture(32, 32, false);
  const Color4B white(255, 255, 255, 255);
  // The texture keeps 48 recoloured variants; each one drawn makes a copy,
  // and a variant pushed out takes its copy along (a new variant may get
  // the old one's address and must not be shown its colours).
  auto hash = [](const std::vector<uint32_t>& px) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t v : px) h = (h ^ v) * 1099511628211ull;
    return h;
  };
  std::vector<uint64_t> scaled;
  renderer_->setScaledCopies(false);
  for (int hue = 0; hue < 60; ++hue)
    scaled.push_back(hash(draw(t, 0, 0, 32, 32, 40.5f, 40.5f, 54.0f, 54.0f, white, HSV{hue * 5.0f, 1, 1})));
  renderer_->setScaledCopies(true);
  // Each drawn twice in a row: the second draw makes its copy.
  for (int round = 0; round < 2; ++round)
    for (int hue = 0; hue < 60; ++hue)
      for (int twice = 0; twice < 2; ++twice)
        ASSERT_EQ(hash(draw(t, 0, 0, 32, 32, 40.5f, 40.5f, 54.0f, 54.0f, white, HSV{hue * 5.0f, 1, 1})), scaled[hue])
            << "round " << round << ", hue " << hue * 5;
  // Hue 0 is the texture itself; of the others the last 48 are kept.
  EXPECT_EQ(renderer_->scaledCopyCount(), 49u);
}

TEST_F(ScaledCopyTest, CopiesStayWithinTheirBudgetDroppingTheLeastRecentlyDrawn) {
  Texture2D* t = texture(64, 64, false);
  const Color4B white(255, 255, 255, 255);
  // 300 x 300 pixels (360,000 bytes) of each of 40 sizes is 14 MB.
  for (int i = 0; i < 40; ++i) {
    const float side = 300.0f + static_cast<float>(i);
    for (int twice = 0; twice < 2; ++twice) draw(t, 0, 0, 64, 64, 0.0f, 0.0f, side, side, white);
    EXPECT_LE(renderer_->scaledCopyBytes(), Renderer::kScaledCopyBudgetBytes);
  }
  EXPECT_GT(renderer_->scaledCopyBytes(), Renderer::kScaledCopyBudgetBytes / 2);
  const size_t kept = renderer_->scaledCopyCount();
  // The latest size is still kept: drawing it again makes nothing new.
  draw(t, 0, 0, 64, 64, 0.0f, 0.0f, 339.0f, 339.0f, white);
  EXPECT_EQ(renderer_->scaledCopyCount(), kept);
}

}  // namespace
}  // namespace engine::testing
