/*
 * Keeps the registered listeners and turns touches and keys from the backend into calls on them. A
 * dispatch takes a sorted snapshot from orderedListeners and asks callable about a listener just
 * before its turn, so callbacks may add, remove or pause listeners while the loop runs.
 * dispatching_ counts nested dispatches: while it is above zero a removal only unmarks the
 * listener, and purgeUnregistered drops it once the outermost dispatch ends. A touch lives in
 * touch_ from touchBegan to touchEnded or touchCancelled, with its claims in the listeners'
 * claimed_ ids; keys keep no such state.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

// ---------------------------------------------------------------- listeners

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
  auto* l = new EventListenerTouchOneByOne();
  // Autoreleased: the caller has to register or retain it before the pool drains.
  l->autorelease();
  return l;
}

// Copies the callbacks and the swallow flag only. The copy starts unregistered, enabled, unpaused
// and without claimed touches, whatever the state of the source.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() const {
  auto* l = create();
  l->onTouchBegan = onTouchBegan;
  l->onTouchMoved = onTouchMoved;
  l->onTouchEnded = onTouchEnded;
  l->onTouchCancelled = onTouchCancelled;
  l->swallow_ = swallow_;
  return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
  auto* l = new EventListenerKeyboard();
  l->autorelease();
  return l;
}

EventListenerKeyboard* EventListenerKeyboard::clone() const {
  auto* l = create();
  l->onKeyPressed = onKeyPressed;
  l->onKeyReleased = onKeyReleased;
  return l;
}

// ---------------------------------------------------------------- dispatcher

namespace {
// Draw order of every node of the tree (invisible ones included).
void visitOrder(Node* n, std::unordered_map<const Node*, int>& order, int& next) {
  // The sort has to come first: the loops below split the children at the first z that is not
  // negative. With children at z -1 and 0, the first child gets 0, the node itself 1 and the
  // second child 2.
  n->sortAllChildren();
  const auto& kids = n->getChildren();
  size_t i = 0;
  for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) visitOrder(kids[i], order, next);
  order[n] = next++;
  for (; i < kids.size(); ++i) visitOrder(kids[i], order, next);
}

// A node counts as its own descendant, so a listener attached to the scene itself passes callable.
bool isDescendant(const Node* n, const Node* root) {
  for (; n; n = n->getParent())
    if (n == root) return true;
  return false;
}
}  // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
  removeAllEventListeners();
  // A touch still down is dropped without a cancelled event; the listeners are gone by now.
  if (touch_) touch_->release();
}

void EventDispatcher::add(EventListener* l) {
  l->retain();
  l->registered_ = true;
  // Grows with each registration, so listeners of equal priority can be kept in their adding
  // order.
  l->addOrder_ = ++addCounter_;
  listeners_.push_back(l);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
  if (!listener || !node) return;
  if (listener->registered_) {
    NEKO_LOGW("event listener is already registered; use clone() for a second node");
    return;
  }
  if (!listener->checkAvailable()) {
    NEKO_LOGW("event listener has no callback; not added");
    return;
  }
  listener->node_ = node;
  // Zero marks a scene-graph listener for orderedListeners and callable, which is why the
  // fixed-priority call turns a 0 into 1.
  listener->fixedPriority_ = 0;
  add(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
  if (!listener) return;
  if (fixedPriority == 0) {
    NEKO_LOGW("fixed priority 0 is reserved for scene-graph listeners; using 1");
    fixedPriority = 1;
  }
  if (listener->registered_) {
    NEKO_LOGW("event listener is already registered; use clone() to add it twice");
    return;
  }
  if (!listener->checkAvailable()) {
    NEKO_LOGW("event listener has no callback; not added");
    return;
  }
  listener->node_ = nullptr;
  listener->fixedPriority_ = fixedPriority;
  add(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
  if (!listener) return;
  auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it == listeners_.end()) return;
  // Cleared even when the entry has to stay in the list, so that a running dispatch skips the
  // listener and no pointer to its node is left behind.
  listener->registered_ = false;
  listener->node_ = nullptr;
  // During a dispatch the entry and its reference stay until purgeUnregistered. Otherwise the
  // release comes last, since it may destroy the listener.
  if (dispatching_ == 0) {
    listeners_.erase(it);
    listener->release();
  }
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
  if (!target) return;
  // Collected first, because removeEventListener may erase from listeners_ and invalidate the
  // loop's iterators.
  std::vector<EventListener*> doomed;
  for (EventListener* l : listeners_)
    if (l->registered_ && l->node_ == target) doomed.push_back(l);
  for (EventListener* l : doomed) removeEventListener(l);
  if (recursive)
    for (Node* c : target->getChildren()) removeEventListenersForTarget(c, true);
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
  std::vector<EventListener*> doomed;
  for (EventListener* l : listeners_)
    if (l->registered_ && l->getType() == type) doomed.push_back(l);
  for (EventListener* l : doomed) removeEventListener(l);
}

void EventDispatcher::removeAllEventListeners() {
  std::vector<EventListener*> doomed = listeners_;
  for (EventListener* l : doomed) removeEventListener(l);
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
  if (!target) return;
  // Fixed-priority listeners have a null node_ and never match. The flag is set on the listeners
  // attached now; one attached to the target later is not paused by this call.
  for (EventListener* l : listeners_)
    if (l->node_ == target) l->paused_ = true;
  if (recursive)
    for (Node* c : target->getChildren()) pauseEventListenersForTarget(c, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
  if (!target) return;
  for (EventListener* l : listeners_)
    if (l->node_ == target) l->paused_ = false;
  if (recursive)
    for (Node* c : target->getChildren()) resumeEventListenersForTarget(c, true);
}

size_t EventDispatcher::getListenerCount() const {
  size_t n = 0;
  // Listeners removed during a dispatch are still in the list until the purge and must not count.
  for (const EventListener* l : listeners_) n += l->registered_ ? 1 : 0;
  return n;
}

bool EventDispatcher::callable(const EventListener* l) const {
  if (!l->registered_ || !l->enabled_ || l->paused_) return false;
  // Without a node to test, a fixed-priority listener depends on its own flags alone and is heard
  // whichever scene runs.
  if (l->fixedPriority_ != 0) return true;
  const Node* n = l->node_;
  if (!n || !n->isRunning() || n->isPaused()) return false;
  Scene* running = Director::getInstance()->getRunningScene();
  return running && isDescendant(n, running);
}

std::vector<EventListener*> EventDispatcher::orderedListeners(EventListener::Type type) const {
  std::vector<EventListener*> neg, graph, pos;
  for (EventListener* l : listeners_) {
    if (!l->registered_ || l->getType() != type) continue;
    if (l->fixedPriority_ < 0)
      neg.push_back(l);
    else if (l->fixedPriority_ > 0)
      pos.push_back(l);
    else
      graph.push_back(l);
  }
  auto byPriority = [](const EventListener* a, const EventListener* b) {
    return a->fixedPriority_ < b->fixedPriority_ ||
           (a->fixedPriority_ == b->fixedPriority_ && a->addOrder_ < b->addOrder_);
  };
  std::sort(neg.begin(), neg.end(), byPriority);
  std::sort(pos.begin(), pos.end(), byPriority);
  if (!graph.empty()) {
    std::unordered_map<const Node*, int> order;
    int next = 0;
    // The tree is walked afresh for each dispatch that has scene-graph listeners, so a changed z
    // order or parent counts from the next event.
    if (Scene* s = Director::getInstance()->getRunningScene()) visitOrder(s, order, next);
    auto rank = [&order](const EventListener* l) {
      auto it = order.find(l->node_);
      // A node outside the running scene ranks -1, behind every drawn one; callable then turns its
      // listener down.
      return it == order.end() ? -1 : it->second;
    };
    // What is drawn last lies on top and is asked first: ranks 2, 5 and -1 come out as 5, 2, -1.
    std::stable_sort(graph.begin(), graph.end(), [&](const EventListener* a, const EventListener* b) {
      const int ra = rank(a), rb = rank(b);
      return ra > rb || (ra == rb && a->addOrder_ < b->addOrder_);
    });
  }
  std::vector<EventListener*> all;
  all.reserve(neg.size() + graph.size() + pos.size());
  all.insert(all.end(), neg.begin(), neg.end());
  all.insert(all.end(), graph.begin(), graph.end());
  all.insert(all.end(), pos.begin(), pos.end());
  return all;
}

void EventDispatcher::purgeUnregistered() {
  if (dispatching_ != 0) return;
  std::vector<EventListener*> keep;
  std::vector<EventListener*> gone;
  for (EventListener* l : listeners_) (l->registered_ ? keep : gone).push_back(l);
  // The list is whole again before the first release, which may destroy a listener and whatever
  // its callbacks hold.
  listeners_.swap(keep);
  for (EventListener* l : gone) l->release();
}

void EventDispatcher::dispatchTouch(EventTouch::EventCode code) {
  if (!touch_) return;
  Touch* touch = touch_;
  // A callback may end or cancel this touch, which releases touch_ and nulls it; this reference
  // keeps the object alive until the loop is done.
  touch->retain();
  ++dispatching_;
  std::vector<EventListener*> order = orderedListeners(EventListener::Type::TOUCH_ONE_BY_ONE);
  for (EventListener* l : order) l->retain();
  EventTouch event(code);
  const int id = touch->getID();
  for (EventListener* base : order) {
    auto* l = static_cast<EventListenerTouchOneByOne*>(base);
    if (code == EventTouch::EventCode::BEGAN) {
      if (!enabled_ || !callable(l) || !l->onTouchBegan) continue;
      event.setCurrentTarget(l->node_);
      const bool claimed = l->onTouchBegan(touch, &event);
      // A listener that removed itself in onTouchBegan gets no claim and swallows nothing, even if
      // it returned true: the touch goes on to the next one.
      if (claimed && l->registered_) {
        l->claimed_.push_back(id);
        if (l->swallow_) break;
      }
    } else {
      auto it = std::find(l->claimed_.begin(), l->claimed_.end(), id);
      if (it == l->claimed_.end()) continue;
      const bool finishing = code != EventTouch::EventCode::MOVED;
      // Erased before the check and the callback, so a listener that is paused or disabled by now
      // does not keep the id, and the iterator is not used after foreign code has run.
      if (finishing) l->claimed_.erase(it);
      // A listener paused or taken out of the scene since it claimed the touch
      // hears no more of it (its screen is gone); the claim is dropped at the end.
      if (!enabled_ || !callable(l)) continue;
      event.setCurrentTarget(l->node_);
      if (code == EventTouch::EventCode::MOVED && l->onTouchMoved)
        l->onTouchMoved(touch, &event);
      else if (code == EventTouch::EventCode::ENDED && l->onTouchEnded)
        l->onTouchEnded(touch, &event);
      else if (code == EventTouch::EventCode::CANCELLED && l->onTouchCancelled)
        l->onTouchCancelled(touch, &event);
      if (l->swallow_) break;
    }
    if (event.isStopped()) break;
  }
  for (EventListener* l : order) l->release();
  --dispatching_;
  // Has to follow the decrement, or it would return at once. In a nested dispatch the count is
  // still above zero and the outer one purges.
  purgeUnregistered();
  touch->release();
}

void EventDispatcher::touchBegan(int id, const Vec2& world) {
  lastInput_ = InputDevice::POINTER;
  // Cancelled under its own id and last position before touch_ is replaced, so its claimants can
  // let go of it.
  if (touch_) touchCancelled(touch_->getID(), touch_->getLocation());
  touch_ = new Touch();
  touch_->setTouchInfo(id, world, true);
  dispatchTouch(EventTouch::EventCode::BEGAN);
}

void EventDispatcher::touchMoved(int id, const Vec2& world) {
  // Only the tracked id counts: if touch 2 began while 1 was down, later events of 1 are ignored.
  if (!touch_ || touch_->getID() != id) return;
  touch_->setTouchInfo(id, world, false);
  dispatchTouch(EventTouch::EventCode::MOVED);
}

void EventDispatcher::touchEnded(int id, const Vec2& world) {
  if (!touch_ || touch_->getID() != id) return;
  touch_->setTouchInfo(id, world, false);
  dispatchTouch(EventTouch::EventCode::ENDED);
  // Checked again, since a callback may have cancelled the touch itself and left touch_ null.
  if (touch_) touch_->release();
  touch_ = nullptr;
}

void EventDispatcher::touchCancelled(int id, const Vec2& world) {
  if (!touch_ || touch_->getID() != id) return;
  touch_->setTouchInfo(id, world, false);
  dispatchTouch(EventTouch::EventCode::CANCELLED);
  if (touch_) touch_->release();
  touch_ = nullptr;
}

void EventDispatcher::dispatchKey(EventKeyboard::KeyCode key, bool pressed) {
  // Tested once for the whole key, while dispatchTouch tests it for each listener: a callback that
  // disables the dispatcher does not stop this key.
  if (!enabled_) return;
  ++dispatching_;
  std::vector<EventListener*> order = orderedListeners(EventListener::Type::KEYBOARD);
  for (EventListener* l : order) l->retain();
  EventKeyboard event(key, pressed);
  for (EventListener* base : order) {
    auto* l = static_cast<EventListenerKeyboard*>(base);
    if (!callable(l)) continue;
    event.setCurrentTarget(l->node_);
    if (pressed && l->onKeyPressed) l->onKeyPressed(key, &event);
    // There are no claims for keys: a listener can hear a release without having heard the press.
    if (!pressed && l->onKeyReleased) l->onKeyReleased(key, &event);
    if (event.isStopped()) break;
  }
  for (EventListener* l : order) l->release();
  --dispatching_;
  purgeUnregistered();
}

void EventDispatcher::keyPressed(EventKeyboard::KeyCode key, InputDevice from) {
  // Set before the dispatch, so callbacks already see the new device, and set even while the
  // dispatcher is disabled. A release leaves it alone.
  lastInput_ = from;
  dispatchKey(key, true);
}
void EventDispatcher::keyReleased(EventKeyboard::KeyCode key) { dispatchKey(key, false); }

}  // namespace engine
