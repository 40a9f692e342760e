// Listeners registered with the EventDispatcher. A listener is registered
// once (use clone() to attach the same callbacks to another node); the
// dispatcher retains it until it is removed.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/input/Event.h"

namespace engine {

class Node;

class EventListener : public Ref {
 public:
  enum class Type { TOUCH_ONE_BY_ONE, KEYBOARD };
  Type getType() const { return type_; }
  void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }
  virtual EventListener* clone() const = 0;
  virtual bool checkAvailable() const = 0;

  // Dispatcher bookkeeping.
  Node* getAssociatedNode() const { return node_; }
  int getFixedPriority() const { return fixedPriority_; }
  bool isRegistered() const { return registered_; }
  void setPaused(bool p) { paused_ = p; }
  bool isPaused() const { return paused_; }

 protected:
  explicit EventListener(Type t) : type_(t) {}

 private:
  friend class EventDispatcher;
  Type type_;
  bool enabled_ = true;
  bool paused_ = false;
  bool registered_ = false;
  Node* node_ = nullptr;
  int fixedPriority_ = 0;
  unsigned addOrder_ = 0;
};

// Single touch. onTouchBegan returns whether this listener claims the touch;
// only a claiming listener gets moved/ended/cancelled. A swallowing listener
// that claims a touch hides it from every listener after it.
class EventListenerTouchOneByOne : public EventListener {
 public:
  static EventListenerTouchOneByOne* create();
  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;
  void setSwallowTouches(bool s) { swallow_ = s; }
  bool isSwallowTouches() const { return swallow_; }
  EventListenerTouchOneByOne* clone() const override;
  bool checkAvailable() const override { return static_cast<bool>(onTouchBegan); }

 private:
  friend class EventDispatcher;
  EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
  bool swallow_ = false;
  std::vector<int> claimed_;
};

class EventListenerKeyboard : public EventListener {
 public:
  static EventListenerKeyboard* create();
  std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
  std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;
  EventListenerKeyboard* clone() const override;
  bool checkAvailable() const override { return onKeyPressed || onKeyReleased; }

 private:
  EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

}  // namespace engine
