// The touch menu that holds every button of the game. It tracks one touch,
// activates an item only when the finger is lifted without ever having left
// it, and swallows the touches it takes.
#pragma once

#include <vector>

#include "Extension/ExMenuItem.h"
#include "Extension/ExProtocol.h"
#include "engine/scene/Layer.h"

namespace engine {
class EventListenerTouchOneByOne;
class Touch;
class Event;
}  // namespace engine

class ExMenu : public engine::Layer, public ExProtocol {
 public:
  enum class State { WAITING, TRACKING };

  static ExMenu* create();
  // Items given one by one, ended by nullptr.
  static ExMenu* create(ExMenuItem* item, ...);
  static ExMenu* createWithItem(ExMenuItem* item);
  static ExMenu* createWithArray(const std::vector<ExMenuItem*>& items);
  static ExMenu* createWithItems(ExMenuItem* first, va_list rest);
  ~ExMenu() override;

  void setForcedStopFlag(bool f) override;
  virtual const char* getSelectSoundFileName() const { return selectSound_; }
  virtual void setSelectSoundFileName(const char* f) { selectSound_ = f; }
  virtual const char* getUnSelectSoundFileName() const { return unselectSound_; }
  virtual void setUnSelectSoundFileName(const char* f) { unselectSound_ = f; }
  virtual const char* getActivateSoundFileName() const { return activateSound_; }
  virtual void setActivateSoundFileName(const char* f) { activateSound_ = f; }

  void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }
  State getMenuState() const { return state_; }
  ExMenuItem* getSelectedItem() const { return selectedItem_; }

  // Ends a press without activating anything (paging screens call this when a
  // drag that began on a button turns into a swipe).
  void cancelTouch();
  ExMenuItem* getItemForPoint(const engine::Vec2& worldPoint) const;

  virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
  virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
  virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
  virtual void onTouchCancelled(engine::Touch* touch, engine::Event* event);

 protected:
  ExMenu() = default;
  bool initWithArray(const std::vector<ExMenuItem*>& items);

 private:
  void playSound(const char* file);

  bool enabled_ = true;
  State state_ = State::WAITING;
  ExMenuItem* selectedItem_ = nullptr;
  const char* selectSound_ = nullptr;
  const char* unselectSound_ = nullptr;
  const char* activateSound_ = nullptr;
  bool stayedOnFirstItem_ = false;
  engine::EventListenerTouchOneByOne* touchListener_ = nullptr;  // retained
};
