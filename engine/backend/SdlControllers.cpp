/*
 * Turns SDL's controller events into calls on one shared ControllerKeys, and keeps a handle for
 * each opened device until it is unplugged or closeAll() runs.
 */
#include "engine/backend/SdlControllers.h"

#include "engine/base/Log.h"

namespace engine {

bool SdlControllers::handle(const SDL_Event& e, EventDispatcher& ed, bool* pressed) {
  if (pressed) *pressed = false;
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
        open_.push_back(c);
        NEKO_LOGI("game controller: %s", SDL_GameControllerName(c));
      }
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      // On removal `which` is an instance id, while on adding it was a device index, so the handle
      // is found through its joystick.
      for (auto it = open_.begin(); it != open_.end(); ++it)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
          SDL_GameControllerClose(*it);
          open_.erase(it);
          break;
        }
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (pressed) *pressed = true;
      keys_.button(ed, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      keys_.axis(ed, e.caxis.axis, e.caxis.value);
      return true;
    default:
      return false;
  }
}

void SdlControllers::closeAll() {
  for (SDL_GameController* c : open_) SDL_GameControllerClose(c);
  // The destructor runs closeAll() again after a backend's shutdown; an emptied list keeps handles
  // from being closed twice.
  open_.clear();
}

}  // namespace engine
