// Browser backend: an SDL window on the page's canvas. The page sizes the
// canvas with CSS (the whole viewport); SDL follows that size at the device's
// pixel ratio and reports each change as a resize, which goes to the view's
// resolution policy like a desktop window's. A touch reaches SDL as a mouse
// press (SDL turns touches into mouse events), so mouse and fingers are the
// same single touch.
#include <SDL.h>
#include <emscripten/html5.h>

#include <cstdlib>

#include "engine/backend/SdlControllers.h"
#include "engine/backend/SdlKeys.h"
#include "engine/backend/web/WebRun.h"
#include "engine/base/Application.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"

namespace engine {

namespace {
bool pageHidden() {
  EmscriptenVisibilityChangeEvent v{};
  return emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS && v.hidden;
}

class WebBackend : public Backend {
 public:
  bool init(const RunOptions& o) override {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
      NEKO_LOGE("cannot start the video system: %s", SDL_GetError());
      return false;
    }
    double cssW = o.width, cssH = o.height;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    window_ = SDL_CreateWindow("ネコミチ", 0, 0, cssW > 0 ? static_cast<int>(cssW) : o.width,
                               cssH > 0 ? static_cast<int>(cssH) : o.height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      NEKO_LOGE("cannot open the canvas: %s", SDL_GetError());
      return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) {
      NEKO_LOGW("no WebGL renderer (%s): drawing in software", SDL_GetError());
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
      NEKO_LOGE("cannot create a renderer: %s", SDL_GetError());
      return false;
    }
    // Gamepads through the browser's Gamepad API, mapped as on the desktop;
    // without them the keys, mouse and touch still play.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) NEKO_LOGI("no gamepad support: %s", SDL_GetError());
    return true;
  }

  bool pollInput(Application& app) override {
    Director* d = Director::getInstance();
    EventDispatcher* ed = d->getEventDispatcher();
    GLView* view = d->getOpenGLView();
    // Events come in CSS pixels; the view works in canvas pixels.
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
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.button == SDL_BUTTON_LEFT) ed->touchBegan(0, world(e.button.x, e.button.y));
          break;
        case SDL_MOUSEMOTION:
          if ((e.motion.state & SDL_BUTTON_LMASK) && ed->isTouchDown()) {
            ed->touchMoved(0, world(e.motion.x, e.motion.y));
          } else if (ed->getLastInput() != InputDevice::POINTER) {
            mouseTravel_ += std::abs(e.motion.xrel) + std::abs(e.motion.yrel);
            if (mouseTravel_ >= kPointingTravel) ed->pointerMoved();
          }
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.button == SDL_BUTTON_LEFT) ed->touchEnded(0, world(e.button.x, e.button.y));
          break;
        // The desktop's keys: menus, dialogs and the play screen by keyboard,
        // Backspace in the code field. Pasted text comes by the page's paste
        // event instead (neko_web_paste), as the browser owns the clipboard.
        case SDL_KEYDOWN:
          if (!e.key.repeat) {
            mouseTravel_ = 0;
            ed->keyPressed(mapSdlKey(e.key.keysym.sym));
          }
          break;
        case SDL_TEXTINPUT:
          ed->textInput(e.text.text);
          break;
        case SDL_KEYUP:
          ed->keyReleased(mapSdlKey(e.key.keysym.sym));
          break;
        case SDL_WINDOWEVENT:
          switch (e.window.event) {
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
              int w = 0, h = 0;
              SDL_GetRendererOutputSize(renderer_, &w, &h);
              if (view && w > 0 && h > 0) view->setFrameSize(static_cast<float>(w), static_cast<float>(h));
              break;
            }
            // A hidden tab: the same pause as a phone sent to the background.
            // SDL also reports the canvas hidden and shown while it makes the
            // window; only the page's own visibility counts.
            case SDL_WINDOWEVENT_HIDDEN:
            case SDL_WINDOWEVENT_MINIMIZED:
              if (!background_ && pageHidden()) {
                background_ = true;
                if (ed->isTouchDown()) ed->touchCancelled(0, Vec2::ZERO);
                app.applicationDidEnterBackground();
              }
              break;
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
              if (background_) {
                background_ = false;
                app.applicationWillEnterForeground();
              }
              break;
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
  double now() const override { return emscripten_get_now() / 1000.0 - start_; }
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
  void shutdown() override {
    controllers_.closeAll();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  double start_ = emscripten_get_now() / 1000.0;
  bool background_ = false;
  int mouseTravel_ = 0;  // pointer travel since the last key, in canvas pixels
  SdlControllers controllers_;
};
}  // namespace

Backend* createWebBackend() { return new WebBackend(); }

void queueBrowserBack() {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_AC_BACK;
  SDL_PushEvent(&e);
  e.type = SDL_KEYUP;
  SDL_PushEvent(&e);
}

}  // namespace engine
