// Backend contract: each platform is one class behind these few calls.
//
//   init(options)   create the drawing surface (a window, or an offscreen
//                   surface of --size pixels) and its SDL_Renderer; false
//                   with a log line when that is impossible.
//   pollInput(app)  deliver pending platform events: mouse -> the single
//                   touch (world coordinates through the GLView), Escape /
//                   back -> KEY_BACK, resize -> GLView frame size,
//                   minimise/restore -> app background/foreground.
//                   false when the user asked to quit (window closed).
//   present()       show the picture drawn since the last present (no-op
//                   offscreen).
//   now()           seconds since init: the wall clock for a window, a
//                   virtual clock (frames / 60) offscreen.
//   readPixels()    the current picture as a new RGBA32 surface (caller frees).
//   idle(seconds)   nothing to step now: a window sleeps that long, the
//                   offscreen clock moves on by one frame.
//   drawsEachFrame() whether the loop draws after the steps of an iteration
//                   (a window always; offscreen only with
//                   --render-every-frame, shots draw themselves).
//
// Everything else (fixed logic step, catch-up, scripts, screenshots) is the
// one loop in Run.cpp: the backends differ in clock, input and presentation
// only, so a window and a headless run step the game alike.
#pragma once

#include <SDL.h>

#include "engine/backend/RunOptions.h"

namespace engine {

class Application;

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool init(const RunOptions& options) = 0;
  virtual bool pollInput(Application& app) = 0;
  virtual void present() = 0;
  virtual double now() const = 0;
  virtual SDL_Renderer* sdlRenderer() const = 0;
  virtual SDL_Surface* readPixels() = 0;
  virtual void idle(double seconds) { SDL_Delay(static_cast<Uint32>(seconds * 1000)); }
  virtual bool drawsEachFrame() const { return true; }
  virtual void shutdown() = 0;
};

Backend* createHeadlessBackend();
Backend* createSdlBackend();  // nullptr when built without the window backend

}  // namespace engine
