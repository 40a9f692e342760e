/*
 * Draws nodes into a texture off screen, saves it as a PNG and loads the file again to check its
 * pixels. The nodes are visited directly between beginWithClear() and end(), without belonging to
 * a running scene. saveToFile() tells by its return value whether the save worked, while the
 * callback waits for a scheduler update, which the tests trigger by hand.
 */
#include "engine/scene/RenderTexture.h"

#include <gtest/gtest.h>

#include "engine/base/Scheduler.h"
#include "engine/scene/Layer.h"
#include "support/HeadlessFixture.h"

namespace engine::testing {
namespace {

class RenderTextureTest : public HeadlessFixture {};

TEST_F(RenderTextureTest, SavesAReadablePngOfWhatWasDrawn) {
  RenderTexture* rt = RenderTexture::create(100, 50);
  auto* left = LayerColor::create(Color4B(255, 0, 0, 255), 50, 50);
  auto* right = LayerColor::create(Color4B(0, 0, 255, 255), 50, 50);
  right->setPosition(50, 0);
  Node* root = Node::create();
  root->addChild(left);
  root->addChild(right);
  rt->beginWithClear(0, 0, 0, 1);
  root->visit();
  rt->end();
  std::string delivered;
  ASSERT_TRUE(rt->saveToFile("ss.png", [&](RenderTexture*, const std::string& path) { delivered = path; }));
  const std::string expected = FileUtils::getInstance()->getWritablePath() + "ss.png";
  EXPECT_TRUE(delivered.empty());  // the callback comes on the next logic step
  Director::getInstance()->getScheduler()->update(1.0f / 60);
  EXPECT_EQ(delivered, expected);

  SDL_Surface* png = IMG_Load(expected.c_str());
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->w, 100);
  EXPECT_EQ(png->h, 50);
  // RGBA32 means the bytes lie in memory as R, G, B, A on either byte order, so index 0 is red and
  // index 2 is blue.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
  // Rows are stepped by pitch because a surface may pad them beyond width * 4.
  auto at = [&](int x, int y) { return static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4; };
  // x 10 falls in the red half (0 to 49) and x 90 in the blue half (50 to 99).
  EXPECT_EQ(at(10, 25)[0], 255);
  EXPECT_EQ(at(10, 25)[2], 0);
  EXPECT_EQ(at(90, 25)[2], 255);
  EXPECT_EQ(at(90, 25)[0], 0);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(png);
}

TEST_F(RenderTextureTest, WorldRectPicksTheCapturedArea) {
  RenderTexture* rt = RenderTexture::create(50, 50);
  auto* box = LayerColor::create(Color4B(0, 255, 0, 255), 100, 100);
  box->setPosition(500, 500);
  rt->setWorldRect(Vec2(500, 500), 0.5f);  // world 500..600 -> the whole texture
  rt->beginWithClear(0, 0, 0, 1);
  box->visit();
  rt->end();
  ASSERT_TRUE(rt->saveToFile("part.png"));
  SDL_Surface* png = IMG_Load((FileUtils::getInstance()->getWritablePath() + "part.png").c_str());
  ASSERT_NE(png, nullptr);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
  // Samples close to the edges as well as the middle: a wrong offset or scale would let the black
  // clear colour in at one side. The + 1 picks the green byte.
  for (int y : {1, 25, 48})
    for (int x : {1, 25, 48}) EXPECT_EQ(static_cast<const uint8_t*>(rgba->pixels)[y * rgba->pitch + x * 4 + 1], 255);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(png);
}

TEST_F(RenderTextureTest, UnwritablePathFailsWithALogAndNoCallback) {
  RenderTexture* rt = RenderTexture::create(8, 8);
  bool called = false;
  EXPECT_FALSE(rt->saveToFile("/proc/nope/ss.png", [&](RenderTexture*, const std::string&) { called = true; }));
  // Gives a callback queued by mistake its chance to run; without this step the check below would
  // prove nothing.
  Director::getInstance()->getScheduler()->update(1.0f / 60);
  EXPECT_FALSE(called);
  EXPECT_TRUE(logged("/proc/nope/ss.png"));
}

}  // namespace
}  // namespace engine::testing
