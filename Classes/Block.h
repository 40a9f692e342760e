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
  using PutFunc = std::function<bool(engine::Node*, int id_)>;

  // Time of the flight back to the slot.
  static constexpr float kReturnTime = 0.2f;

  static Block* create(int id_);

  virtual bool init(int id_);
  virtual eState getState() const { return state_; }
  virtual void setState(eState s) { state_ = s; }
  virtual PutPositionFunc getPutPositionFunc() const { return putPositionFunc_; }
  virtual void setPutPositionFunc(const PutPositionFunc& f) { putPositionFunc_ = f; }
  virtual PutFunc getPutFunc() const { return putFunc_; }
  virtual void setPutFunc(const PutFunc& f) { putFunc_ = f; }
  virtual std::function<void()> getTouchBeganFunc() const { return touchBeganFunc; }
  virtual void setTouchBeganFunc(const std::function<void()>& f) { touchBeganFunc = f; }
  virtual std::function<void()> getTouchCancelFunc() const { return touchCancelFunc; }
  virtual void setTouchCancelFunc(const std::function<void()>& f) { touchCancelFunc = f; }
  void update(float) override {}

  void setEnable(bool e) { enable_ = e; }
  bool isEnable() const { return enable_; }
  int getId() const { return id_; }
  // Which entry of the stage's tray this is (the rules session's tray index).
  int getTrayIndex() const { return trayIndex_; }
  void setTrayIndex(int i) { trayIndex_ = i; }

 protected:
  Block() = default;

 private:
  bool onTouchBegan(engine::Touch* touch, engine::Event* event);
  void onTouchMoved(engine::Touch* touch, engine::Event* event);
  void onTouchEnded(engine::Touch* touch, engine::Event* event);
  void onTouchCancelled(engine::Touch* touch, engine::Event* event);
  void flyBack();

  int id_ = 0;
  int trayIndex_ = -1;
  eState state_ = IN_TRAY;
  bool enable_ = true;
  PutPositionFunc putPositionFunc_;
  PutFunc putFunc_;
  std::function<void()> touchBeganFunc;
  std::function<void()> touchCancelFunc;
};
