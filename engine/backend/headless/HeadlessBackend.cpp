// Offscreen backend: the SDL software renderer draws into a plain surface of
// the requested size; time is virtual (exactly 1/60 s per frame), so a run
// with the same script and seed is reproducible bit for bit.
#include <SDL.h>

#include "engine/backend/Backend.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
class HeadlessBackend : public Backend {
 public:
  bool init(const RunOptions& o) override {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, o.width, o.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
      NEKO_LOGE("headless: cannot create a %dx%d surface: %s", o.width, o.height, SDL_GetError());
      return false;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
      NEKO_LOGE("headless: no software renderer: %s", SDL_GetError());
      return false;
    }
    drawEachFrame_ = o.renderEveryFrame;
    return true;
  }
  bool pollInput(Application&) override { return true; }
  void present() override { ++frames_; }
  double now() const override { return static_cast<double>(frames_) / 60.0; }
  void idle(double) override { ++frames_; }
  bool drawsEachFrame() const override { return drawEachFrame_; }
  SDL_Renderer* sdlRenderer() const override { return renderer_; }
  SDL_Surface* readPixels() override {
    return surface_ ? SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  }
  void shutdown() override {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    surface_ = nullptr;
  }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  unsigned long long frames_ = 0;
  bool drawEachFrame_ = false;
};
}  // namespace

Backend* createHeadlessBackend() { return new HeadlessBackend(); }

}  // namespace engine
