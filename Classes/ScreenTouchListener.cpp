/*
 * Holds one reference to a touch listener: create() retains it, and the destructor takes it out of
 * the dispatcher before releasing it.
 */
#include "ScreenTouchListener.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"

using namespace engine;

ScreenTouchListener::~ScreenTouchListener() {
  if (!listener_) return;
  // With no Director there is no dispatcher to leave, but the reference is still dropped.
  if (auto* d = Director::getInstance()) d->getEventDispatcher()->removeEventListener(listener_);
  listener_->release();
}

EventListenerTouchOneByOne* ScreenTouchListener::create() {
  if (listener_) {
    // A second listener would leave the first one calling in for ever.
    NEKO_LOGW("screen touch listener created twice; keeping the first");
    return listener_;
  }
  listener_ = EventListenerTouchOneByOne::create();
  listener_->retain();
  listener_->setSwallowTouches(false);
  return listener_;
}
