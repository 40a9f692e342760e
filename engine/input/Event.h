// Input events: the single touch (the mouse on desktop) and keys.
// Locations are world coordinates of the design space (origin bottom-left).
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Node;

// What the player last played with: the pointer (a touch, a click, the mouse
// moved), the keyboard, or a game controller. Screens show the matching way
// to play: a focus ring, key names or controller button names.
enum class InputDevice { POINTER, KEYBOARD, CONTROLLER };

class Touch : public Ref {
 public:
  Touch() = default;
  int getID() const { return id_; }
  Vec2 getLocation() const { return point_; }
  Vec2 getPreviousLocation() const { return prevPoint_; }
  Vec2 getStartLocation() const { return startPoint_; }
  Vec2 getDelta() const { return point_ - prevPoint_; }
  // Backend side: a new touch starts at p; later calls move it.
  void setTouchInfo(int id, const Vec2& p, bool start) {
    id_ = id;
    if (start) {
      startPoint_ = prevPoint_ = point_ = p;
    } else {
      prevPoint_ = point_;
      point_ = p;
    }
  }

 private:
  int id_ = 0;
  Vec2 point_, prevPoint_, startPoint_;
};

class Event {
 public:
  enum class Type { TOUCH, KEYBOARD, CUSTOM };
  explicit Event(Type t) : type_(t) {}
  virtual ~Event() = default;
  Type getType() const { return type_; }
  // Stops delivery to the listeners after the current one.
  void stopPropagation() { stopped_ = true; }
  bool isStopped() const { return stopped_; }
  // The node of the scene-graph listener being called (nullptr for fixed ones).
  Node* getCurrentTarget() const { return currentTarget_; }
  void setCurrentTarget(Node* n) { currentTarget_ = n; }

 private:
  Type type_;
  bool stopped_ = false;
  Node* currentTarget_ = nullptr;
};

class EventTouch : public Event {
 public:
  enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
  explicit EventTouch(EventCode c) : Event(Type::TOUCH), code_(c) {}
  EventCode getEventCode() const { return code_; }

 private:
  EventCode code_;
};

class EventKeyboard : public Event {
 public:
  // The keys the desktop backend reports. Escape is the back key.
  enum class KeyCode {
    KEY_NONE,
    KEY_ESCAPE,
    KEY_BACK = KEY_ESCAPE,
    KEY_ENTER,
    KEY_SPACE,
    KEY_BACKSPACE,
    KEY_TAB,
    KEY_LEFT_ARROW,
    KEY_RIGHT_ARROW,
    KEY_UP_ARROW,
    KEY_DOWN_ARROW,
    KEY_PG_UP,
    KEY_PG_DOWN,
    KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12,
    KEY_0, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
    KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
    KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
  };
  EventKeyboard(KeyCode k, bool pressed) : Event(Type::KEYBOARD), key_(k), pressed_(pressed) {}
  KeyCode getKeyCode() const { return key_; }
  bool isPressed() const { return pressed_; }

 private:
  KeyCode key_;
  bool pressed_;
};

}  // namespace engine
