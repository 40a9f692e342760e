#include "engine/backend/web/WebRun.h"

#include <SDL.h>
#include <emscripten/emscripten.h>

#include <memory>

#include "engine/asset/FileUtils.h"
#include "engine/asset/SpriteFrameCache.h"
#include "engine/base/Application.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
// What the frame loop needs; made once and kept for the life of the page
// (the browser calls the loop long after runInBrowser has returned).
struct BrowserRun {
  Application* app = nullptr;
  std::unique_ptr<Backend> backend;
  std::unique_ptr<Renderer> renderer;
  double last = 0, acc = 0;
  bool first = true;
};

// One animation frame: the desktop window's loop body. Fixed logic steps at
// the animation interval, at most four to catch up (a tab that slept must
// not fast-forward the game), then one draw.
void browserFrameBody(BrowserRun* run);

// Counts the frames and the time the game spends in each (logic and
// drawing, not the browser's compositing) for the page: Module.nekoFrames,
// Module.nekoFrameMs (the last frame), Module.nekoFrameMsTotal.
void browserFrame(void* arg) {
  const double t0 = emscripten_get_now();
  browserFrameBody(static_cast<BrowserRun*>(arg));
  const double ms = emscripten_get_now() - t0;
  EM_ASM({
    Module.nekoFrames = (Module.nekoFrames || 0) + 1;
    Module.nekoFrameMs = $0;
    Module.nekoFrameMsTotal = (Module.nekoFrameMsTotal || 0) + $0;
  }, ms);
}

void browserFrameBody(BrowserRun* run) {
  Director* director = Director::getInstance();
  if (director->isEnded()) {
    emscripten_cancel_main_loop();
    return;
  }
  run->backend->pollInput(*run->app);
  const double t = run->backend->now();
  const double step = director->getAnimationInterval();
  if (run->first) {
    // The launch frame is drawn at once.
    run->first = false;
    run->last = t;
    run->acc = step;
  } else {
    run->acc += t - run->last;
    run->last = t;
  }
  if (!director->isAnimating()) {
    run->acc = 0;
    return;
  }
  int steps = 0;
  // A display refresh a hair shorter than 1/60 s must still step every frame.
  const double slack = step * 0.05;
  while (run->acc + slack >= step && steps < 4) {
    director->stepFrame(static_cast<float>(step), false);
    run->acc -= step;
    ++steps;
  }
  if (steps == 4 && run->acc > step) run->acc = 0;
  if (steps > 0) {
    director->drawScene();
    run->backend->present();
    director->didPresent();
  }
}
}  // namespace

int runInBrowser(Application& app, const RunOptions& o) {
  setCurrentRunOptions(o);
  if (o.verbose) setLogLevel(LogLevel::Debug);
  // A canvas showing the design at half size or less (a phone-sized browser
  // window) draws the half-size pages texel for texel, and downloads less
  // into the GPU; a larger canvas, or growing to one, takes the full pages.
  SpriteFrameCache::getInstance()->setFitPagesToOutput(!o.fullPages);
  FileUtils* fu = FileUtils::getInstance();
  fu->setSearchPaths({o.resources});
  fu->setWritablePath(o.dataDir);
  if (SDL_Init(0) != 0) {
    NEKO_LOGE("SDL_Init failed: %s", SDL_GetError());
    return 1;
  }
  auto* run = new BrowserRun();
  run->app = &app;
  run->backend.reset(createWebBackend());
  if (!run->backend->init(o)) {
    run->backend->shutdown();
    delete run;
    return 1;
  }
  Director* director = Director::getInstance();
  run->renderer = std::make_unique<Renderer>(run->backend->sdlRenderer());
  director->setRenderer(run->renderer.get());
  int fw = o.width, fh = o.height;
  SDL_GetRendererOutputSize(run->backend->sdlRenderer(), &fw, &fh);
  director->setOpenGLView(GLView::createWithRect("ネコミチ", Rect(0, 0, static_cast<float>(fw), static_cast<float>(fh))));
  app.setLanguageOverride(o.lang);
  app.initGLContextAttrs();
  if (!app.applicationDidFinishLaunching()) {
    NEKO_LOGE("the application did not start");
    return 1;
  }
  emscripten_set_main_loop_arg(browserFrame, run, 0, 0);
  return 0;
}

}  // namespace engine
