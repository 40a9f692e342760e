// The shade over the board when a walk fails: dark at the top, clear at the
// bottom, with no step or seam a player could see (a banded shade looked
// like ruled paper).
#include <SDL.h>

#include <memory>

#include "PlayFixture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"

using namespace playtest;

namespace {

struct FailureShadeTest : PlayFixture {};

TEST_F(FailureShadeTest, DarkensSmoothlyTowardsTheTopWithoutSeams) {
  start(bridgeStage(true));
  tapItem(play()->getStartItem());
  walkToEnd();
  ASSERT_EQ(play()->getPhase(), PlayLayer::FAILED);
  engine::Node* shade = nullptr;
  for (engine::Node* n : play()->getCaptionNode()->getChildren())
    if (!dynamic_cast<engine::Sprite*>(n)) shade = n;
  ASSERT_NE(shade, nullptr) << "the caption node holds the shade beside the letters";
  seconds(0.5f);  // faded in
  ASSERT_EQ(shade->getDisplayedOpacity(), 255);

  // Drawn alone over white, 480 pixels high: the whole shade, its bottom
  // edge on the bottom row.
  constexpr int kW = 32, kH = 480;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(sdl, nullptr);
  {
    engine::Renderer renderer(sdl);
    SDL_SetRenderDrawColor(sdl, 255, 255, 255, 255);
    SDL_RenderClear(sdl);
    const engine::Size size = shade->getContentSize();
    const engine::Vec2 at = shade->getPosition();
    engine::Affine view;
    view.a = kW / size.width;
    view.d = -kH / size.height;
    view.tx = -at.x * view.a;
    view.ty = kH - at.y * view.d;
    renderer.renderTree(shade, view);
    SDL_RenderPresent(sdl);
  }
  auto darkness = [&](int row) {
    const auto* px = static_cast<const uint8_t*>(surface->pixels) + row * surface->pitch + (kW / 2) * 4;
    return 255 - px[1];  // ARGB8888 in memory: B G R A; green
  };
  EXPECT_LE(darkness(kH - 1), 4) << "clear at the bottom";
  EXPECT_GE(darkness(0), 140) << "dark at the top";
  EXPECT_LE(darkness(0), 160);
  // Going up, every row is as dark as the one below or darker, by at most
  // two steps of 255 per row (rounding): a band edge of 48 bands jumps by
  // three or more, a seam where two bands overlap is one darker row.
  for (int row = kH - 2; row >= 0; --row) {
    const int step = darkness(row) - darkness(row + 1);
    EXPECT_GE(step, 0) << "row " << row << " is lighter than the row below";
    EXPECT_LE(step, 2) << "row " << row << " jumps in darkness";
  }
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(surface);
}

}  // namespace
