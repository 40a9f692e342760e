// A game controller played as the keyboard: the d-pad and the left stick
// are the arrows, A Enter, B back, X undo (Z), Y the hint (H), Start the walk
// (S), the shoulders Q and E (pages, or the previous / next tray block).
// The window backend feeds its controllers' events through this, and the
// script driver's `pad NAME` feeds named buttons through the same calls, so
// a scripted controller is the real one from the mapping on.
#pragma once

#include <string>

#include "engine/input/Event.h"

namespace engine {

class EventDispatcher;

// The key a controller button stands for (SDL_GameControllerButton values);
// KEY_NONE for the buttons the game does not use.
EventKeyboard::KeyCode keyForControllerButton(int button);

// SDL's name of a button ("a", "b", "x", "y", "start", "back",
// "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft", "dpright",
// ...) to its number; -1 for a name SDL does not know.
int controllerButtonFromName(const std::string& name);

// Plugs in one of SDL's virtual game controllers (every button and axis of a
// standard pad) under `name` and returns its device index, -1 where SDL has
// none. Its events are reported even without the window's focus, which a
// scripted or offscreen window may never get.
int attachVirtualController(const char* name);

class ControllerKeys {
 public:
  // A button went down or up: its key, from the controller.
  void button(EventDispatcher& ed, int button, bool down) const;
  // A stick axis moved (SDL_GameControllerAxis, -32768..32767): the left
  // stick gives one arrow each time it is pushed past half way.
  void axis(EventDispatcher& ed, int axis, int value);

 private:
  int stickX_ = 0, stickY_ = 0;
};

}  // namespace engine
