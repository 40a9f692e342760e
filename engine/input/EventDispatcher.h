// Delivers touches and keys to listeners.
//
// Order: fixed-priority listeners with priority < 0 (ascending), then
// scene-graph listeners topmost first (reverse draw order of their nodes in
// the running scene; several on one node keep their adding order), then
// fixed-priority listeners with priority > 0. A scene-graph listener is
// called only while its node is running, not paused and in the running scene
// (visibility is the node's own business, as on the phone engine).
// Listeners added during a dispatch take part from the next event; listeners
// removed during a dispatch (or whose node dies) are not called again.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/input/Event.h"
#include "engine/input/EventListener.h"

namespace engine {

class Node;

class EventDispatcher {
 public:
  EventDispatcher();
  ~EventDispatcher();

  // The listener is retained; `node` is not (its destructor unregisters it).
  void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
  // priority must not be 0 (reserved for scene-graph listeners).
  void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
  void removeEventListener(EventListener* listener);
  void removeEventListenersForTarget(Node* target, bool recursive = false);
  void removeEventListenersForType(EventListener::Type type);
  void removeAllEventListeners();
  void pauseEventListenersForTarget(Node* target, bool recursive = false);
  void resumeEventListenersForTarget(Node* target, bool recursive = false);
  // Disabled while a scene transition plays.
  void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }
  size_t getListenerCount() const;

  // Backend entry points (world coordinates). One touch at a time: a began
  // while a touch is down cancels the old one first.
  void touchBegan(int id, const Vec2& world);
  void touchMoved(int id, const Vec2& world);
  void touchEnded(int id, const Vec2& world);
  void touchCancelled(int id, const Vec2& world);
  bool isTouchDown() const { return touch_ != nullptr; }
  // A key from the keyboard, or a controller button standing for that key.
  void keyPressed(EventKeyboard::KeyCode key, InputDevice from = InputDevice::KEYBOARD);
  void keyReleased(EventKeyboard::KeyCode key);
  // The mouse moved with no button held: no touch, but the player points
  // again.
  void pointerMoved() { lastInput_ = InputDevice::POINTER; }
  // What the player used last: a touch began (any touch: a press made on the
  // player's behalf puts back what was there), a key or a controller button.
  InputDevice getLastInput() const { return lastInput_; }
  void setLastInput(InputDevice d) { lastInput_ = d; }

  // Text typed or pasted (UTF-8) goes to the one text field listening
  // (none by default: the text is dropped). Keys still arrive as keys.
  void setTextInputFunc(std::function<void(const std::string&)> func) { textInputFunc_ = std::move(func); }
  void textInput(const std::string& text) {
    if (textInputFunc_ && enabled_) textInputFunc_(text);
  }
  // Text pasted (Ctrl+V, the page's paste event): to the field's paste
  // function when it has one (a code field takes a paste as a whole code),
  // else as if typed.
  void setPasteFunc(std::function<void(const std::string&)> func) { pasteFunc_ = std::move(func); }
  void paste(const std::string& text) {
    if (!enabled_) return;
    if (pasteFunc_) pasteFunc_(text);
    else textInput(text);
  }

 private:
  void add(EventListener* l);
  std::vector<EventListener*> orderedListeners(EventListener::Type type) const;
  bool callable(const EventListener* l) const;
  void dispatchTouch(EventTouch::EventCode code);
  void dispatchKey(EventKeyboard::KeyCode key, bool pressed);
  void purgeUnregistered();

  std::vector<EventListener*> listeners_;  // retained
  unsigned addCounter_ = 0;
  int dispatching_ = 0;
  bool enabled_ = true;
  std::function<void(const std::string&)> textInputFunc_;
  std::function<void(const std::string&)> pasteFunc_;
  Touch* touch_ = nullptr;
  InputDevice lastInput_ = InputDevice::POINTER;
};

}  // namespace engine
