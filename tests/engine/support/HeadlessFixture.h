// A Director with a software renderer drawing into a plain surface (no
// window, no video driver), a GLView of that size and a temp folder as the
// only search path. Tests draw a scene and read pixels straight from the
// surface.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/asset/FileUtils.h"
#include "engine/asset/SpriteFrameCache.h"
#include "engine/asset/TextureCache.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace engine::testing {

struct Rgba {
  uint8_t r, g, b, a;
};

// Built from the bottom up: surface, SDL renderer on it, engine Renderer on that, Director
// pointing at it. TearDown() takes it apart in the opposite order. A derived fixture can call
// setUpWithSize() from its own SetUp() for another size.
class HeadlessFixture : public ::testing::Test {
 protected:
  void SetUp() override { setUpWithSize(540, 960); }

  // The singletons are cleared first so that nothing from an earlier test in the process carries
  // over. A failing ASSERT leaves this function early with the later pointers still null, and
  // TearDown() still runs.
  void setUpWithSize(int w, int h) {
    Director::getInstance()->resetForTests();
    TextureCache::getInstance()->resetForTests();
    SpriteFrameCache::destroyInstance();
    FileUtils::destroyInstance();
    // Process id and test name keep test processes running side by side out of each other's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("neko_engine_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    FileUtils::getInstance()->setSearchPaths({dir_.string()});
    FileUtils::getInstance()->setWritablePath((dir_ / "data").string());
    // pixel() reads whole uint32_t values, so the format has to stay at 32 bits a pixel.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface_, nullptr);
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(sdl_, nullptr);
    renderer_ = std::make_unique<Renderer>(sdl_);
    Director* d = Director::getInstance();
    d->setRenderer(renderer_.get());
    d->setOpenGLView(GLView::createWithRect("test", Rect(0, 0, static_cast<float>(w), static_cast<float>(h))));
    // 1080 design units across 540 pixels make two units a pixel, so at the default size design
    // (540, 960) is pixel (270, 480).
    d->getOpenGLView()->setDesignResolutionSize(1080, 1620, ResolutionPolicy::FIXED_WIDTH);
    logs_.clear();
    // Keeps warnings and worse for logged(). The sink captures this, so it must be taken out
    // before the fixture goes.
    setLogSink([this](LogLevel l, const std::string& line) {
      if (l >= LogLevel::Warn) logs_.push_back(line);
    });
  }

  void TearDown() override {
    setLogSink({});
    // Scenes and caches let go of their textures while the SDL renderer still exists; an SDL
    // texture must not be destroyed after its renderer.
    Director::getInstance()->resetForTests();
    TextureCache::getInstance()->resetForTests();
    SpriteFrameCache::destroyInstance();
    renderer_.reset();
    // The null checks cover a setup that stopped at an ASSERT.
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
    FileUtils::destroyInstance();
    std::filesystem::remove_all(dir_);
  }

  // Runs `scene` and draws one frame.
  void runAndDraw(Scene* scene) {
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->stepFrame(1.0f / 60, true);
  }

  // Surface pixels, with y running down from the top row, unlike design coordinates. There is no
  // range check, so x and y must lie inside the surface.
  Rgba pixel(int x, int y) const {
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
    const uint32_t v = reinterpret_cast<const uint32_t*>(row)[x];
    Rgba c;
    SDL_GetRGBA(v, surface_->format, &c.r, &c.g, &c.b, &c.a);
    return c;
  }

  // Writes a w x h PNG filled by fn(x, y) -> Rgba.
  template <class F>
  std::string writePng(const std::string& name, int w, int h, F&& fn) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Rgba c = fn(x, y);
        auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
      }
    const std::filesystem::path p = dir_ / name;
    // The name may hold subfolders, which are made here.
    std::filesystem::create_directories(p.parent_path());
    // EXPECT rather than ASSERT: a fatal check cannot be used in a function that returns a value,
    // and the surface still gets freed.
    EXPECT_EQ(IMG_SavePNG(s, p.string().c_str()), 0);
    SDL_FreeSurface(s);
    return p.string();
  }

  // The length comes from the string, so the content may hold zero bytes.
  void writeFile(const std::string& name, const std::string& bytes) {
    const std::filesystem::path p = dir_ / name;
    std::filesystem::create_directories(p.parent_path());
    FILE* f = std::fopen(p.string().c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  // Looks for a part of a line; messages below Warn are not stored and cannot match.
  bool logged(const std::string& needle) const {
    for (const auto& l : logs_)
      if (l.find(needle) != std::string::npos) return true;
    return false;
  }

  std::filesystem::path dir_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  std::vector<std::string> logs_;
};

}  // namespace engine::testing
