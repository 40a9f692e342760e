/*
 * Turns controller input into key presses and releases on an EventDispatcher. Buttons pass through
 * one fixed table and keep their separate down and up, while a push of the left stick becomes a
 * complete key stroke. The only state is the last direction of each stick axis, so events have to
 * reach the same ControllerKeys object in order.
 */
#include "engine/input/GameController.h"

#include <SDL.h>

#include "engine/input/EventDispatcher.h"

namespace engine {

EventKeyboard::KeyCode keyForControllerButton(int b) {
  using K = EventKeyboard::KeyCode;
  switch (b) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return K::KEY_UP_ARROW;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return K::KEY_DOWN_ARROW;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return K::KEY_LEFT_ARROW;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return K::KEY_RIGHT_ARROW;
    case SDL_CONTROLLER_BUTTON_A: return K::KEY_ENTER;
    case SDL_CONTROLLER_BUTTON_B: return K::KEY_ESCAPE;
    case SDL_CONTROLLER_BUTTON_X: return K::KEY_Z;
    case SDL_CONTROLLER_BUTTON_Y: return K::KEY_H;
    case SDL_CONTROLLER_BUTTON_START: return K::KEY_S;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return K::KEY_Q;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return K::KEY_E;
    default: return K::KEY_NONE;
  }
}

int controllerButtonFromName(const std::string& name) {
  const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
  return b == SDL_CONTROLLER_BUTTON_INVALID ? -1 : int(b);
}

void ControllerKeys::button(EventDispatcher& ed, int b, bool down) const {
  const EventKeyboard::KeyCode k = keyForControllerButton(b);
  // An unmapped button sends nothing, so it does not change the dispatcher's last input either.
  if (k == EventKeyboard::KeyCode::KEY_NONE) return;
  if (down) ed.keyPressed(k, InputDevice::CONTROLLER);
  else ed.keyReleased(k);
}

void ControllerKeys::axis(EventDispatcher& ed, int axis, int value) {
  if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return;
  const bool x = axis == SDL_CONTROLLER_AXIS_LEFTX;
  int& held = x ? stickX_ : stickY_;
  // On one axis, 20000 gives 1 and sends an arrow, 25000 is still 1 and sends nothing, 10000 gives
  // 0 and readies the next push. A jump from 20000 to -20000 sends the opposite arrow without a
  // stop at 0.
  const int now = value > 16384 ? 1 : value < -16384 ? -1 : 0;
  if (now != 0 && now != held) {
    using K = EventKeyboard::KeyCode;
    // SDL's y axis points down.
    const K k = x ? (now > 0 ? K::KEY_RIGHT_ARROW : K::KEY_LEFT_ARROW) : (now > 0 ? K::KEY_DOWN_ARROW : K::KEY_UP_ARROW);
    // Released at once, so a stick held over does not hold the arrow down.
    ed.keyPressed(k, InputDevice::CONTROLLER);
    ed.keyReleased(k);
  }
  held = now;
}

int attachVirtualController(const char* name) {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  // One bit per axis: SDL's six axes give (1 << 6) - 1 = 63.
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  desc.name = name;
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  return SDL_JoystickAttachVirtualEx(&desc);
}

}  // namespace engine
