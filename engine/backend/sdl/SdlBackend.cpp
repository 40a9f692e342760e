// Desktop window backend: a resizable SDL window with a vsynced accelerated
// renderer (software as a fallback). The mouse is the single touch (a move
// with no button held only says the player points again), Escape
// and the AC back key are the back key, F11 or Alt+Enter toggle borderless
// full screen. Without --size the window fits the display and remembers its
// place, size and full-screen choice in the data folder ("window.txt").
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/backend/SdlControllers.h"
#include "engine/backend/SdlKeys.h"
#include "engine/backend/ScriptDriver.h"
#include "engine/asset/FileUtils.h"
#include "engine/base/Application.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/GameController.h"

namespace engine {

namespace {
// Where the window was, in the data folder: "x y w h fullscreen".
struct Placement {
  int x = 0, y = 0, w = 0, h = 0;
  bool fullscreen = false;
};

std::string placementFile() { return FileUtils::getInstance()->getWritablePath() + "window.txt"; }

bool readPlacement(Placement& p) {
  std::ifstream in(placementFile());
  int fs = 0;
  if (!(in >> p.x >> p.y >> p.w >> p.h >> fs)) return false;
  p.fullscreen = fs != 0;
  return p.w >= RunOptions::kMinSide && p.h >= RunOptions::kMinSide && p.w <= RunOptions::kMaxSide &&
         p.h <= RunOptions::kMaxSide;
}

// A remembered place is used only while it still lies on a display (a
// monitor unplugged since must not leave the window out of sight).
bool onSomeDisplay(const Placement& p) {
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(i, &r) != 0) continue;
    const SDL_Point middle{p.x + p.w / 2, p.y + p.h / 2};
    if (SDL_PointInRect(&middle, &r) && p.w <= r.w && p.h <= r.h) return true;
  }
  return false;
}

// The default window: 9:16, at most 85 % of the main display's usable height.
void fitDisplay(int& w, int& h) {
  SDL_Rect r{};
  if (SDL_GetDisplayUsableBounds(0, &r) != 0 || r.h <= 0) return;
  const int most = r.h * 85 / 100;
  if (h <= most) return;
  h = std::max(most, RunOptions::kMinSide);
  w = std::max(h * 9 / 16, RunOptions::kMinSide);
}

class SdlBackend : public Backend {
 public:
  bool init(const RunOptions& o) override {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
      NEKO_LOGE("cannot start the video system: %s", SDL_GetError());
      return false;
    }
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = o.width, h = o.height;
    Placement remembered;
    remember_ = !o.sizeGiven;
    if (remember_ && readPlacement(remembered) && onSomeDisplay(remembered)) {
      x = remembered.x;
      y = remembered.y;
      w = remembered.w;
      h = remembered.h;
    } else if (remember_) {
      fitDisplay(w, h);
      remembered.fullscreen = false;
    }
    window_ = SDL_CreateWindow("ネコミチ", x, y, w, h, SDL_WINDOW_RESIZABLE);
    if (!window_) {
      NEKO_LOGE("cannot open a window: %s", SDL_GetError());
      return false;
    }
    SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      NEKO_LOGE("cannot create a renderer: %s", SDL_GetError());
      return false;
    }
    start_ = SDL_GetPerformanceCounter();
    if (remember_ && remembered.fullscreen) setFullscreen(true);
    // Controllers are welcome but not needed: without the subsystem the
    // keyboard and mouse still play.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
      NEKO_LOGI("no game controller support: %s", SDL_GetError());
    else
      ScriptDriver::setPadSink([this](int b, bool down) { return pressVirtualPad(b, down); });
    return true;
  }

  bool pollInput(Application& app) override {
    Director* d = Director::getInstance();
    EventDispatcher* ed = d->getEventDispatcher();
    GLView* view = d->getOpenGLView();
    // Mouse coordinates are window points; the view works in renderer pixels
    // (they differ on high-density screens).
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    const float sx = ww > 0 ? static_cast<float>(ow) / static_cast<float>(ww) : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(oh) / static_cast<float>(wh) : 1.0f;
    auto world = [view, sx, sy](int x, int y) {
      const Vec2 px(static_cast<float>(x) * sx, static_cast<float>(y) * sy);
      return view ? view->convertWindowToWorld(px) : px;
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      bool pressed = false;
      if (controllers_.handle(e, *ed, &pressed)) {
        if (pressed) mouseTravel_ = 0;
        continue;
      }
      switch (e.type) {
        case SDL_QUIT:
          return false;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.button == SDL_BUTTON_LEFT) ed->touchBegan(0, world(e.button.x, e.button.y));
          break;
        case SDL_MOUSEMOTION:
          if ((e.motion.state & SDL_BUTTON_LMASK) && ed->isTouchDown()) {
            ed->touchMoved(0, world(e.motion.x, e.motion.y));
          } else if (ed->getLastInput() != InputDevice::POINTER) {
            // A real move points again; the few pixels a window's appearing
            // or a nudged desk gives do not.
            mouseTravel_ += std::abs(e.motion.xrel) + std::abs(e.motion.yrel);
            if (mouseTravel_ >= kPointingTravel) ed->pointerMoved();
          }
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.button == SDL_BUTTON_LEFT) ed->touchEnded(0, world(e.button.x, e.button.y));
          break;
        case SDL_KEYDOWN:
          if (isFullscreenKey(e.key.keysym)) {
            if (!e.key.repeat) setFullscreen(!fullscreen_);
          } else if (((e.key.keysym.mod & KMOD_CTRL) && e.key.keysym.sym == SDLK_v) ||
                     ((e.key.keysym.mod & KMOD_SHIFT) && e.key.keysym.sym == SDLK_INSERT)) {
            // Paste: the clipboard's text reaches the text field.
            if (char* text = SDL_GetClipboardText()) {
              if (*text) ed->paste(text);
              SDL_free(text);
            }
          } else if (!e.key.repeat) {
            mouseTravel_ = 0;
            ed->keyPressed(mapSdlKey(e.key.keysym.sym));
          }
          break;
        case SDL_TEXTINPUT:
          ed->textInput(e.text.text);
          break;
        case SDL_KEYUP:
          if (!isFullscreenKey(e.key.keysym)) ed->keyReleased(mapSdlKey(e.key.keysym.sym));
          break;
        case SDL_WINDOWEVENT:
          switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
              int w = 0, h = 0;
              SDL_GetRendererOutputSize(renderer_, &w, &h);
              if (view) view->setFrameSize(static_cast<float>(w), static_cast<float>(h));
              break;
            }
            case SDL_WINDOWEVENT_MINIMIZED:
              if (!background_) {
                background_ = true;
                if (ed->isTouchDown()) ed->touchCancelled(0, Vec2::ZERO);
                app.applicationDidEnterBackground();
              }
              break;
            case SDL_WINDOWEVENT_RESTORED:
              if (background_) {
                background_ = false;
                app.applicationWillEnterForeground();
              }
              break;
            case SDL_WINDOWEVENT_CLOSE:
              return false;
            default:
              break;
          }
          break;
        default:
          break;
      }
    }
    return true;
  }

  void present() override { SDL_RenderPresent(renderer_); }
  double now() const override {
    return static_cast<double>(SDL_GetPerformanceCounter() - start_) / static_cast<double>(SDL_GetPerformanceFrequency());
  }
  SDL_Renderer* sdlRenderer() const override { return renderer_; }
  SDL_Surface* readPixels() override {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
      SDL_FreeSurface(s);
      return nullptr;
    }
    return s;
  }
  // F11, or Alt+Enter: the window's own, never the game's.
  static bool isFullscreenKey(const SDL_Keysym& k) {
    return k.sym == SDLK_F11 || ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT));
  }

  // Borderless full screen at the display's size. Without a window manager
  // no resize event may follow, so the picture is fitted to the window's
  // real size at once.
  void setFullscreen(bool on) {
    if (on && !fullscreen_) {
      SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
      SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    }
    fullscreen_ = on;
    // By hand rather than SDL's desktop full screen, which needs a window
    // manager to happen at all: borderless and as big as its display, and
    // given back its border, size and place after.
    SDL_Rect display{};
    const int index = SDL_GetWindowDisplayIndex(window_);
    if (on && SDL_GetDisplayBounds(index >= 0 ? index : 0, &display) == 0) {
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, display.x, display.y);
      SDL_SetWindowSize(window_, display.w, display.h);
    } else if (!on) {
      SDL_SetWindowBordered(window_, SDL_TRUE);
      if (windowedW_ > 0 && windowedH_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
      SDL_SetWindowPosition(window_, windowedX_, windowedY_);
    }
    Director* d = Director::getInstance();
    if (GLView* view = d->getOpenGLView()) {
      view->setFullscreen(on);
      int w = 0, h = 0;
      SDL_GetRendererOutputSize(renderer_, &w, &h);
      if (w > 0 && h > 0) view->setFrameSize(static_cast<float>(w), static_cast<float>(h));
    }
  }
  bool isFullscreen() const { return fullscreen_; }

  void savePlacement() {
    if (!remember_ || !window_) return;
    Placement p;
    SDL_GetWindowSize(window_, &p.w, &p.h);
    SDL_GetWindowPosition(window_, &p.x, &p.y);
    p.fullscreen = fullscreen_;
    if (fullscreen_) {
      // The size to come back to is the windowed one.
      p.x = windowedX_;
      p.y = windowedY_;
      p.w = windowedW_;
      p.h = windowedH_;
    }
    if (p.w < RunOptions::kMinSide || p.h < RunOptions::kMinSide) return;
    const std::string text = std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.w) + " " +
                             std::to_string(p.h) + " " + (p.fullscreen ? "1" : "0") + "\n";
    if (!FileUtils::writeFileAtomically(placementFile(), text.data(), text.size()))
      NEKO_LOGW("window: cannot remember its place in %s", placementFile().c_str());
  }

  // A script's controller button, pressed on a virtual controller plugged in
  // at the first: SDL reports it like a real pad's, so the press takes the
  // device's whole way in (events, the controller mapping, pollInput).
  bool pressVirtualPad(int button, bool down) {
    if (!virtualPad_) {
      virtualIndex_ = attachVirtualController("script pad");
      if (virtualIndex_ >= 0) virtualPad_ = SDL_GameControllerOpen(virtualIndex_);
      if (!virtualPad_) {
        NEKO_LOGW("script: no virtual controller (%s); pad presses go to the mapping directly", SDL_GetError());
        if (virtualIndex_ >= 0) SDL_JoystickDetachVirtual(virtualIndex_);
        virtualIndex_ = -1;
        ScriptDriver::setPadSink(nullptr);
        return false;
      }
    }
    if (SDL_JoystickSetVirtualButton(SDL_GameControllerGetJoystick(virtualPad_), button,
                                     down ? SDL_PRESSED : SDL_RELEASED) != 0)
      return false;
    // SDL turns a virtual button's state into events only when it next
    // looks at its joysticks; a slow frame runs two script steps (the press
    // and the release) before that, and the press would never be seen. The
    // events are queued now, in order, and pollInput() delivers them.
    SDL_JoystickUpdate();
    return true;
  }

  void shutdown() override {
    ScriptDriver::setPadSink(nullptr);
    savePlacement();
    controllers_.closeAll();
    if (virtualPad_) SDL_GameControllerClose(virtualPad_);
    if (virtualIndex_ >= 0) SDL_JoystickDetachVirtual(virtualIndex_);
    virtualPad_ = nullptr;
    virtualIndex_ = -1;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  Uint64 start_ = 0;
  bool fullscreen_ = false;
  bool background_ = false;
  SdlControllers controllers_;
  bool remember_ = false;
  int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;
  SDL_GameController* virtualPad_ = nullptr;  // a script's, plugged in at its first press
  int virtualIndex_ = -1;
  // How far the mouse went, in window points, since the last key or button.
  int mouseTravel_ = 0;
};
}  // namespace

Backend* createSdlBackend() { return new SdlBackend(); }

}  // namespace engine
