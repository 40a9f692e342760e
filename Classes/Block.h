// A tray block: a small touch control that is dragged from its tray slot onto
// the board. It knows nothing of the board; its owner's functions say where a
// drag snaps to and whether a release places it.
#pragma once

#include <functional>

#include "Extension/ExSprite.h"

namespace engine {
class EventListenerTouchOneByOne;
class Touch;
class Event;
}  // namespace engine

class Block : public ExSprite {
 public:
  enum eState : int { IN_TRAY = 0, DRAGGING = 1, RETURNING = 2, PUT = 4 };
  using PutPositionFunc = std::function<engine::Vec2(const engine::Vec2&, bool moving)>;
  using PutFunc = std::function<bool(engine::Node*, int id)>;

  // Time of the flight back to the slot.
  static constexpr float kReturnTime = 0.2f;

  static Block* create(int id);

  virtual bool init(int id);
  virtual eState getState() const { return state; }
  virtual void setState(eState s) { state = s; }
  virtual PutPositionFunc getPutPositionFunc() const { return putPositionFunc; }
  virtual void setPutPositionFunc(const PutPositionFunc& f) { putPositionFunc = f; }
  virtual PutFunc getPutFunc() const { return putFunc; }
  virtual void setPutFunc(const PutFunc& f) { putFunc = f; }
  virtual std::function<void()> getTouchBeganFunc() const { return touchBeganFunc; }
  virtual void setTouchBeganFunc(const std::function<void()>& f) { touchBeganFunc = f; }
  virtual std::function<void()> getTouchCancelFunc() const { return touchCancelFunc; }
  virtual void setTouchCancelFunc(const std::function<void()>& f) { touchCancelFunc = f; }
  void update(float) override {}

  void setEnable(bool e) { enable = e; }
  bool isEnable() const { return enable; }
  int getId() const { return id; }
  // Which entry of the stage's tray this is (the rules session's tray index).
  int getTrayIndex() const { return trayIndex; }
  void setTrayIndex(int i) { trayIndex = i; }

 protected:
  Block() = default;

 private:
  bool onTouchBegan(engine::Touch* touch, engine::Event* event);
  void onTouchMoved(engine::Touch* touch, engine::Event* event);
  void onTouchEnded(engine::Touch* touch, engine::Event* event);
  void onTouchCancelled(engine::Touch* touch, engine::Event* event);
  void flyBack();

  int id = 0;
  int trayIndex = -1;
  eState state = IN_TRAY;
  bool enable = true;
  PutPositionFunc putPositionFunc;
  PutFunc putFunc;
  std::function<void()> touchBeganFunc;
  std::function<void()> touchCancelFunc;
};
