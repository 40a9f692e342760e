#include "engine/backend/Run.h"

#include "engine/audio/AudioEngine.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/asset/FileUtils.h"
#include "engine/asset/FolderLock.h"
#include "engine/asset/SpriteFrameCache.h"
#include "engine/asset/TextureCache.h"
#include "engine/backend/Backend.h"
#include "engine/backend/ScriptDriver.h"
#include "engine/base/Application.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/SdlExtras.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Label.h"

namespace engine {

namespace {
Backend* g_backend = nullptr;

bool isDirectory(const std::string& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string exeDirectory() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, static_cast<size_t>(n));
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

std::string defaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/nekomichi";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/nekomichi";
  return "./nekomichi-data";
}

// One game per data folder, taken before anything in it is read and held
// until the process ends (a run in the same process gives it back first).
FolderLock& dataFolderLock() {
  static FolderLock lock;
  return lock;
}

// False when another process is playing on this folder: it owns the save,
// and two writers would each replace the other's progress with their own.
bool lockDataFolder(const std::string& dir, bool headless) {
  FolderLock& lock = dataFolderLock();
  lock.release();
  std::string why;
  long holder = 0;
  switch (lock.acquire(dir, &why, &holder)) {
    case FolderLock::Result::LOCKED:
      return true;
    case FolderLock::Result::FAILED:
      // Cannot tell (a folder without locks): play on rather than refuse.
      NEKO_LOGW("data folder %s not locked (%s); do not start a second game on it", dir.c_str(), why.c_str());
      return true;
    case FolderLock::Result::BUSY:
      break;
  }
  const std::string process = holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string();
  const std::string text = "The game is already running" + process + " with the data folder " + dir +
                           ". Close it first, or start this one with another --data-dir.";
  NEKO_LOGE("%s", text.c_str());
  // A window build tells the player where they look; without a display the
  // box fails at once and the line above is all there is.
  if (!headless) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "ネコミチ", text.c_str(), nullptr);
  return false;
}

std::string parentDir(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
}  // namespace

bool saveScreenshot(const std::string& path) {
  Director* d = Director::getInstance();
  if (!g_backend || !d->getRenderer()) return false;
  d->drawScene();
  SDL_Surface* s = g_backend->readPixels();
  if (!s) {
    NEKO_LOGE("screenshot: cannot read pixels: %s", SDL_GetError());
    return false;
  }
  const std::string dir = parentDir(path);
  if (!dir.empty()) FileUtils::createDirectories(dir);
  const bool ok = sdlx::savePng(s, path.c_str()) == 0;
  if (!ok) NEKO_LOGE("screenshot: cannot write '%s': %s", path.c_str(), SDL_GetError());
  SDL_FreeSurface(s);
  if (ok) NEKO_LOGI("screenshot written: %s", path.c_str());
  return ok;
}

int runApplication(Application& app, int argc, const char* const* argv) {
  RunOptions o;
  std::string msg;
  const std::string prog = argc > 0 ? argv[0] : "nekomichi";
  switch (parseRunOptions(argc, argv, o, msg)) {
    case ParseResult::HELP:
      std::fputs(runOptionsUsage(prog).c_str(), stdout);
      return 0;
    case ParseResult::ERROR:
      std::fprintf(stderr, "%s: %s\n%s", prog.c_str(), msg.c_str(), runOptionsUsage(prog).c_str());
      return 2;
    case ParseResult::OK:
      break;
  }
  return runApplication(app, o);
}

int runApplication(Application& app, const RunOptions& o) {
  setCurrentRunOptions(o);
  if (o.verbose) setLogLevel(LogLevel::Debug);
  // Atlas pages at the output's size: a 540-wide window draws the half-size
  // pages texel for texel instead of shrinking full ones every frame.
  SpriteFrameCache::getInstance()->setFitPagesToOutput(!o.fullPages);

  ScriptDriver driver;
  if (!o.script.empty()) {
    std::string err;
    if (!driver.load(o.script, err)) {
      std::fprintf(stderr, "%s\n", err.c_str());
      return 2;
    }
    driver.setShotDir(o.shotDir);
  }

  const std::string resources = o.resources.empty() ? exeDirectory() + "/Resources" : o.resources;
  if (!isDirectory(resources)) {
    NEKO_LOGE("resource folder not found: %s (build the game, or pass --resources DIR)", resources.c_str());
    return 1;
  }
  FileUtils* fu = FileUtils::getInstance();
  fu->setSearchPaths({resources});
  fu->setWritablePath(o.dataDir.empty() ? defaultDataDir() : o.dataDir);
  if (!lockDataFolder(fu->getWritablePath(), o.headless)) return 1;

  if (o.headless) {
    // Before any audio start: the dummy driver keeps runs silent and reproducible.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  if (SDL_Init(0) != 0) {
    NEKO_LOGE("SDL_Init failed: %s", SDL_GetError());
    return 1;
  }
  std::unique_ptr<Backend> backend(o.headless ? createHeadlessBackend() : createSdlBackend());
  if (!backend || !backend->init(o)) {
    if (backend) backend->shutdown();
    SDL_Quit();
    return 1;
  }
  g_backend = backend.get();

  Director* director = Director::getInstance();
  auto renderer = std::make_unique<Renderer>(backend->sdlRenderer());
  director->setRenderer(renderer.get());
  int fw = o.width, fh = o.height;
  SDL_GetRendererOutputSize(backend->sdlRenderer(), &fw, &fh);
  director->setOpenGLView(GLView::createWithRect("ネコミチ", Rect(0, 0, static_cast<float>(fw), static_cast<float>(fh))));
  app.setLanguageOverride(o.lang);
  app.initGLContextAttrs();

  int code = 0;
  if (!app.applicationDidFinishLaunching()) {
    NEKO_LOGE("the application did not start");
    code = 1;
  } else {
    const bool scripted = !o.script.empty();
    long long frameLimit = o.frames;
    if (o.headless && !scripted && frameLimit < 0) {
      NEKO_LOGW("headless run without --script or --frames: stopping after 600 frames");
      frameLimit = 600;
    }
    auto shoot = [](const std::string& f) { return saveScreenshot(f); };
    long long frame = 0;
    // Fixed logic step at the animation interval; catch up at most 4 steps,
    // then drop the backlog (a stall must not fast-forward the game). The
    // first step runs at once: the launch frame should not wait a tick. The
    // offscreen clock moves one frame per present, so a headless run takes
    // exactly one step per iteration.
    double last = backend->now(), acc = director->getAnimationInterval();
    bool presented = false;
    while (!director->isEnded()) {
      if (!backend->pollInput(app)) break;
      const double t = backend->now();
      acc += t - last;
      last = t;
      const double step = director->getAnimationInterval();
      if (!director->isAnimating()) {
        acc = 0;
        backend->idle(0.016);
        if (frameLimit >= 0 && ++frame >= frameLimit) break;
        continue;
      }
      int steps = 0;
      bool stop = false;
      // The clock's differences are sums of the step: allow their rounding.
      while (acc >= step - 1e-9 && steps < 4) {
        if (frameLimit >= 0 && frame >= frameLimit) {
          stop = true;
          break;
        }
        if (scripted && !driver.beginFrame(shoot)) {
          code = driver.exitCode();
          stop = true;
          break;
        }
        director->stepFrame(static_cast<float>(step), false);
        acc -= step;
        ++steps;
        ++frame;
      }
      if (steps == 4 && acc > step) acc = 0;
      if (steps > 0) {
        if (backend->drawsEachFrame()) director->drawScene();
        backend->present();
        if (!presented) markMoment("launch");
        presented = true;
        director->didPresent();
      } else {
        backend->idle(0.001);
      }
      if (stop) break;
    }
  }

  // Progress is on disk already: every save is written when it is made.
  director->purge();
  // The process ends after this: sounds stop now, the device is left for
  // the exit to close (closing it waits on SDL's audio thread).
  AudioEngine::endAtExit();
  SpriteFrameCache::getInstance()->removeSpriteFrames();
  TextureCache::getInstance()->removeAllTextures();
  Label::purgeFontCache();
  director->setRenderer(nullptr);
  renderer.reset();
  g_backend = nullptr;
  backend->shutdown();
  if (AudioEngine::isDeviceLeftOpen())
    SDL_QuitSubSystem(SDL_WasInit(SDL_INIT_EVERYTHING) & ~static_cast<Uint32>(SDL_INIT_AUDIO));
  else
    SDL_Quit();
  return code;
}

}  // namespace engine
