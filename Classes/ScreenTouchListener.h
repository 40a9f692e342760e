// A screen's own touch listener. The screen keeps it retained and takes it
// out of the dispatcher when the screen goes: a fixed-priority listener is
// tied to no node, so nothing else would stop the dispatcher from calling
// into a destroyed screen.
#pragma once

namespace engine {
class EventListenerTouchOneByOne;
}  // namespace engine

class ScreenTouchListener {
 public:
  ScreenTouchListener() = default;
  ScreenTouchListener(const ScreenTouchListener&) = delete;
  ScreenTouchListener& operator=(const ScreenTouchListener&) = delete;
  ~ScreenTouchListener();

  // A new listener that lets touches through to the layers below; the
  // screen sets its callbacks and adds it to the dispatcher.
  engine::EventListenerTouchOneByOne* create();
  engine::EventListenerTouchOneByOne* get() const { return listener_; }

 private:
  engine::EventListenerTouchOneByOne* listener_ = nullptr;
};
