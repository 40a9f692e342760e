/*
 * Turns single touches into button presses. A touch that lands on an item moves the menu from
 * WAITING to TRACKING, moves shift the highlight, and lifting or cancelling brings it back to
 * WAITING. selectedItem_ is the highlighted item and stayedOnFirstItem_ decides whether lifting
 * activates it. The listener is registered during initWithArray() and calls back into this object
 * until the destructor removes it.
 */
#include "Extension/ExMenu.h"

#include <cstdarg>

#include "Extension/ExSound.h"
#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"

using namespace engine;

ExMenu* ExMenu::create() { return createWithArray({}); }

ExMenu* ExMenu::create(ExMenuItem* item, ...) {
  va_list args;
  va_start(args, item);
  ExMenu* m = createWithItems(item, args);
  va_end(args);
  return m;
}

ExMenu* ExMenu::createWithItem(ExMenuItem* item) { return createWithArray({item}); }

ExMenu* ExMenu::createWithItems(ExMenuItem* first, va_list rest) {
  std::vector<ExMenuItem*> items;
  // With a null first item the list counts as empty and `rest` is not read; otherwise it must end
  // in nullptr, or the loop runs past the arguments.
  if (first) {
    items.push_back(first);
    while (ExMenuItem* i = va_arg(rest, ExMenuItem*)) items.push_back(i);
  }
  return createWithArray(items);
}

ExMenu* ExMenu::createWithArray(const std::vector<ExMenuItem*>& items) {
  return engine::autoreleased(new ExMenu(), [&](ExMenu& m) { return m.initWithArray(items); });
}

ExMenu::~ExMenu() {
  if (touchListener_) {
    // The listener's callbacks hold a bare `this`, so it has to be unregistered before the menu is
    // gone.
    Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener_);
    touchListener_->release();
  }
}

bool ExMenu::initWithArray(const std::vector<ExMenuItem*>& items) {
  if (!Layer::init()) return false;
  enabled_ = true;
  int z = 0;
  for (auto* item : items) {
    // Null entries are skipped without using up a z value; later items lie above earlier ones.
    if (item) addChild(item, z++);
  }
  state_ = State::WAITING;
  selectedItem_ = nullptr;
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  // As large as the window, origin (not centre) at the position.
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setContentSize(Director::getInstance()->getVisibleSize());
  setDefine(Vec2::ZERO);

  touchListener_ = EventListenerTouchOneByOne::create();
  // This reference keeps the pointer valid for the destructor, which gives it back.
  touchListener_->retain();
  touchListener_->setSwallowTouches(true);
  touchListener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
  touchListener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
  touchListener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
  touchListener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);
  return true;
}

void ExMenu::setForcedStopFlag(bool f) {
  ExProtocol::setForcedStopFlag(f);
  for (Node* child : getChildren())
    if (auto* p = dynamic_cast<ExProtocol*>(child)) p->setForcedStopFlag(f);
}

void ExMenu::playSound(const char* file) {
  // A null name means that event is silent.
  if (file) ExSound::getInstance()->playEffect(file);
}

ExMenuItem* ExMenu::getItemForPoint(const Vec2& worldPoint) const {
  const auto& children = getChildren();
  // Walks from the last child to the first, so where items overlap the one in front wins. The
  // point is converted to each item's own space, so the box starts at 0, 0.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* item = dynamic_cast<ExMenuItem*>(*it);
    if (!item || !item->isVisible() || !item->isEnabled()) continue;
    Vec2 local = item->convertToNodeSpace(worldPoint);
    Rect box(0, 0, item->getContentSize().width, item->getContentSize().height);
    if (box.containsPoint(local)) return item;
  }
  return nullptr;
}

bool ExMenu::onTouchBegan(Touch* touch, Event*) {
  if (state_ != State::WAITING || !isVisible() || !enabled_) return false;
  // A hidden parent does not clear this menu's own visible flag, so every ancestor has to be
  // checked.
  for (Node* p = getParent(); p; p = p->getParent())
    if (!p->isVisible()) return false;
  ExMenuItem* item = getItemForPoint(touch->getLocation());
  if (item && item != selectedItem_) {
    item->selected();
    playSound(selectSound_);
  }
  selectedItem_ = item;
  // Refusing a touch that hit no item leaves it to other listeners.
  if (!item) return false;
  state_ = State::TRACKING;
  stayedOnFirstItem_ = true;
  return true;
}

void ExMenu::onTouchMoved(Touch* touch, Event*) {
  if (state_ != State::TRACKING) return;
  ExMenuItem* item = getItemForPoint(touch->getLocation());
  if (item == selectedItem_) return;
  if (selectedItem_) {
    selectedItem_->unselected();
    playSound(unselectSound_);
  }
  selectedItem_ = item;
  if (selectedItem_) {
    selectedItem_->selected();
    playSound(selectSound_);
  }
  // Stays false for the rest of the touch: sliding back highlights the item again, but lifting
  // there activates nothing.
  stayedOnFirstItem_ = false;
}

void ExMenu::onTouchEnded(Touch*, Event*) {
  if (state_ != State::TRACKING) return;
  retain();  // a callback may remove this menu from the scene
  if (ExMenuItem* item = selectedItem_) {
    // The callback may also drop the item, which is still needed until release() below.
    item->retain();
    item->unselected();
    // A menu that was disabled or hidden while the finger was down (a panel
    // folding away, a screen switch) must not fire: late taps stay harmless.
    if (stayedOnFirstItem_ && enabled_ && isVisible()) {
      item->activate();
      playSound(activateSound_);
    }
    item->release();
    selectedItem_ = nullptr;
  }
  // Reset after the callback, so a touch that begins while it runs is refused.
  state_ = State::WAITING;
  stayedOnFirstItem_ = false;
  // Has to be last: it may destroy this menu, and no member may be used after it.
  release();
}

void ExMenu::onTouchCancelled(Touch*, Event*) {
  if (state_ != State::TRACKING) return;
  // Drops the highlight without a sound or an activation.
  if (selectedItem_) selectedItem_->unselected();
  state_ = State::WAITING;
  selectedItem_ = nullptr;
}

// The handler uses neither argument, so null will do; outside a press it returns at once.
void ExMenu::cancelTouch() { onTouchCancelled(nullptr, nullptr); }
