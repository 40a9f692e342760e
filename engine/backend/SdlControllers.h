// The game controllers SDL reports, opened as they are plugged in and
// played as the keyboard (ControllerKeys): one place for every backend on
// SDL, the desktop window and the browser's canvas (its Gamepad API).
#pragma once

#include <SDL.h>

#include <vector>

#include "engine/input/GameController.h"

namespace engine {

class EventDispatcher;

class SdlControllers {
 public:
  SdlControllers() = default;
  SdlControllers(const SdlControllers&) = delete;
  SdlControllers& operator=(const SdlControllers&) = delete;
  ~SdlControllers() { closeAll(); }

  // A controller event (plugged in or out, a button, a stick): handled, and
  // true; false for any other event. `pressed`: a button went down or up.
  bool handle(const SDL_Event& e, EventDispatcher& ed, bool* pressed = nullptr);
  void closeAll();

 private:
  std::vector<SDL_GameController*> open_;
  ControllerKeys keys_;
};

}  // namespace engine
