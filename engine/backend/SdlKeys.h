// SDL's keys as the game's key codes: the same for the desktop window and
// the browser's canvas, so a key does the same in both.
#pragma once

#include <SDL.h>

#include "engine/input/Event.h"

namespace engine {

inline EventKeyboard::KeyCode mapSdlKey(SDL_Keycode k) {
  using K = EventKeyboard::KeyCode;
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return K::KEY_ESCAPE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return K::KEY_ENTER;
    case SDLK_SPACE: return K::KEY_SPACE;
    case SDLK_BACKSPACE: return K::KEY_BACKSPACE;
    case SDLK_TAB: return K::KEY_TAB;
    case SDLK_LEFT: return K::KEY_LEFT_ARROW;
    case SDLK_RIGHT: return K::KEY_RIGHT_ARROW;
    case SDLK_UP: return K::KEY_UP_ARROW;
    case SDLK_DOWN: return K::KEY_DOWN_ARROW;
    case SDLK_PAGEUP: return K::KEY_PG_UP;
    case SDLK_PAGEDOWN: return K::KEY_PG_DOWN;
    default: break;
  }
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<K>(static_cast<int>(K::KEY_A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<K>(static_cast<int>(K::KEY_0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<K>(static_cast<int>(K::KEY_F1) + (k - SDLK_F1));
  return K::KEY_NONE;
}

// How far (in window pixels, summed over moves) the mouse must travel while
// the keys or a controller are in use before the game takes it for pointing
// again: a window's appearing or a nudged desk moves it a few pixels.
constexpr int kPointingTravel = 8;

}  // namespace engine
