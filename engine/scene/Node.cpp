/*
 * Keeps the scene tree: a parent retains its children, and a child points back at its parent
 * without retaining it. insertChild() and detachChild() pair the retain with the release and drive
 * enter and exit while the parent is running. Drawing walks down from the root, composing local
 * transforms and sorting a child list only after it was marked. Opacity and colour are instead
 * pushed down when they change and stored as displayed values. Actions and timers live in the
 * Director's managers under the node as target, held paused until onEnter() and dropped by
 * cleanup() or the destructor.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/action/ActionManager.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
// Engine-wide arrival counter: equal z keeps arrival order.
unsigned g_arrival = 0;
constexpr float kPi = 3.14159265358979323846f;
}  // namespace

// ---------------------------------------------------------------- Affine

Affine Affine::operator*(const Affine& r) const {
  // The right operand acts first, so a parent's transform goes on the left. With a scale of 2 and
  // tx 10 here and a move by 3 in r, tx becomes 2 * 3 + 10 = 16; the reverse order would give 13.
  Affine o;
  o.a = a * r.a + c * r.b;
  o.b = b * r.a + d * r.b;
  o.c = a * r.c + c * r.d;
  o.d = b * r.c + d * r.d;
  o.tx = a * r.tx + c * r.ty + tx;
  o.ty = b * r.tx + d * r.ty + ty;
  return o;
}

Affine Affine::inverse() const {
  const float det = a * d - b * c;
  // A zero scale flattens the node and has no inverse. The identity is returned instead of
  // dividing by zero, so convertToNodeSpace() then hands the world point back unchanged.
  if (det == 0) return Affine{};
  const float id = 1.0f / det;
  Affine o;
  o.a = d * id;
  o.b = -b * id;
  o.c = -c * id;
  o.d = a * id;
  // The move is undone in the inverted axes: scale 2 with tx 10 gives det 4 and tx (0 - 2 * 10) /
  // 4 = -5, so 16 maps back to 16 * 0.5 - 5 = 3.
  o.tx = (c * ty - d * tx) * id;
  o.ty = (b * tx - a * ty) * id;
  return o;
}

// ---------------------------------------------------------------- Node

Node::Node() {
  // Both managers are kept as plain pointers and used unchecked up to the destructor, so they must
  // exist before the first node and outlive the last one.
  Director* d = Director::getInstance();
  actionManager_ = d->getActionManager();
  scheduler_ = d->getScheduler();
}

Node::~Node() {
  // Children are released without cleanup callbacks: the tree is going away.
  for (Node* child : children_) {
    // A child that someone else also retains outlives this node and must not keep a pointer to it.
    child->parent_ = nullptr;
    child->release();
  }
  children_.clear();
  // cleanup() may not have run before the last release, so everything registered with this node as
  // target is dropped here, before the address becomes invalid.
  actionManager_->removeAllActionsFromTarget(this);
  scheduler_->unscheduleAllForTarget(this);
  Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
}

Node* Node::create() {
  auto* n = new Node();
  if (n->init()) {
    n->autorelease();
    return n;
  }
  // Not autoreleased yet, so nothing else will free the node.
  delete n;
  return nullptr;
}

bool Node::init() { return true; }

// --- tree ---

void Node::addChild(Node* child) { addChild(child, child ? child->localZ_ : 0, child ? child->tag_ : -1); }

// The null test is needed here because the tag is read before the next overload gets to reject a
// null child.
void Node::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child ? child->tag_ : -1); }

void Node::addChild(Node* child, int localZOrder, int tag) {
  if (!child) return;
  if (child->parent_) {
    NEKO_LOGW("addChild: node already has a parent; ignored");
    return;
  }
  if (child == this) return;
  child->tag_ = tag;
  insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
  if (!child) return;
  if (child->parent_) {
    NEKO_LOGW("addChild: node '%s' already has a parent; ignored", name.c_str());
    return;
  }
  // Only the name is set; the child keeps the tag it had.
  child->name_ = name;
  insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int z) {
  child->retain();
  children_.push_back(child);
  reorderDirty_ = true;
  child->localZ_ = z;
  // A fresh number on each insertion puts the child after siblings of equal z, even when it was in
  // this list before.
  child->orderOfArrival_ = ++g_arrival;
  child->parent_ = this;
  child->dirty_ = true;
  // The parent link is already set, so onEnter() can walk up to the scene. A child joining a
  // running parent gets both callbacks at once, since the parent's own round may be long over.
  if (running_) {
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
  if (cascadeColor_) child->updateDisplayedColor(displayedColor_);
  if (cascadeOpacity_) child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child || children_.empty()) return;
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  detachChild(child, static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::detachChild(Node* child, size_t index, bool cleanup) {
  // Exit first (it may still touch its parent), then unlink, then release.
  if (running_ && child->running_) child->onExit();
  // Without cleanup the actions and timers stay registered but paused, which lets a node be taken
  // out and added again later.
  if (cleanup) child->cleanup();
  // onExit/cleanup may have changed the list; find the child again.
  if (index >= children_.size() || children_[index] != child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    // A callback has already removed the child, and that removal released it. Going on would give
    // up a reference this node no longer holds.
    if (it == children_.end()) return;
    index = static_cast<size_t>(it - children_.begin());
  }
  child->parent_ = nullptr;
  children_.erase(children_.begin() + static_cast<long>(index));
  child->release();
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  // The list is emptied before any callback runs, so a callback that removes a sibling finds no
  // entry and cannot release it a second time. A child added meanwhile lands in the new list and
  // stays.
  std::vector<Node*> old;
  old.swap(children_);
  for (Node* child : old) {
    if (running_ && child->running_) child->onExit();
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    child->release();
  }
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
  if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

Node* Node::getChildByTag(int tag) const {
  for (Node* c : children_)
    if (c->tag_ == tag) return c;
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (Node* c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

void Node::reorderChild(Node* child, int localZOrder) {
  if (!child || child->parent_ != this) return;
  reorderDirty_ = true;
  // The new number moves the child behind its equals in the order, so it is drawn over them, even
  // if z is the same as before.
  child->orderOfArrival_ = ++g_arrival;
  child->localZ_ = localZOrder;
}

void Node::setLocalZOrder(int z) {
  // Leaving early keeps the arrival number, so setting the same z again does not move the node
  // past its siblings.
  if (z == localZ_) return;
  if (parent_)
    parent_->reorderChild(this, z);
  else
    localZ_ = z;
}

void Node::sortAllChildren() {
  if (!reorderDirty_) return;
  // Children with (z, arrival) of (1, 5), (0, 7) and (0, 6) end up as (0, 6), (0, 7), (1, 5).
  std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
    return a->localZ_ < b->localZ_ || (a->localZ_ == b->localZ_ && a->orderOfArrival_ < b->orderOfArrival_);
  });
  reorderDirty_ = false;
}

Scene* Node::getScene() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  // A detached subtree ends at a root that is not a Scene, and the cast then yields nullptr.
  return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// --- properties ---

void Node::setPosition(const Vec2& p) {
  position_ = p;
  dirty_ = true;
}

void Node::setAnchorPoint(const Vec2& a) {
  anchor_ = a;
  dirty_ = true;
}

void Node::setContentSize(const Size& s) {
  contentSize_ = s;
  dirty_ = true;
}

void Node::setOpacity(uint8_t o) {
  opacity_ = o;
  // 255 is the neutral factor, used when there is no parent or it does not cascade.
  const uint8_t parentOpacity =
      (parent_ && parent_->isCascadeOpacityEnabled()) ? parent_->getDisplayedOpacity() : 255;
  updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
  // The product is computed as int, so it cannot overflow, and the division rounds down: 128 under
  // a parent at 128 gives 16384 / 255 = 64.
  displayedOpacity_ = static_cast<uint8_t>(opacity_ * parentOpacity / 255);
  if (cascadeOpacity_)
    for (Node* c : children_) c->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setColor(const Color3B& c) {
  color_ = c;
  const Color3B parentColor =
      (parent_ && parent_->isCascadeColorEnabled()) ? parent_->getDisplayedColor() : Color3B::WHITE;
  updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& p) {
  displayedColor_.r = static_cast<uint8_t>(color_.r * p.r / 255);
  displayedColor_.g = static_cast<uint8_t>(color_.g * p.g / 255);
  displayedColor_.b = static_cast<uint8_t>(color_.b * p.b / 255);
  if (cascadeColor_)
    for (Node* c : children_) c->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeOpacityEnabled(bool e) {
  if (cascadeOpacity_ == e) return;
  cascadeOpacity_ = e;
  if (e) {
    const uint8_t parentOpacity =
        (parent_ && parent_->isCascadeOpacityEnabled()) ? parent_->getDisplayedOpacity() : 255;
    // This node's own value comes out as before; the call is made for its recursion, which now
    // reaches the children.
    updateDisplayedOpacity(parentOpacity);
  } else {
    // Children go back to their own opacity.
    for (Node* c : children_) c->updateDisplayedOpacity(255);
  }
}

void Node::setCascadeColorEnabled(bool e) {
  if (cascadeColor_ == e) return;
  cascadeColor_ = e;
  if (e) {
    const Color3B parentColor =
        (parent_ && parent_->isCascadeColorEnabled()) ? parent_->getDisplayedColor() : Color3B::WHITE;
    updateDisplayedColor(parentColor);
  } else {
    // White is the neutral factor, so each child shows its own colour again.
    for (Node* c : children_) c->updateDisplayedColor(Color3B::WHITE);
  }
}

// --- transforms ---

Affine Node::getNodeToParentTransform() const {
  // The angle is clockwise with y up, hence the minus on b: at 90 degrees the point (1, 0) maps to
  // (0, -1).
  const float rad = rotation_ * kPi / 180.0f;
  const float cs = std::cos(rad), sn = std::sin(rad);
  const Vec2 ap = getAnchorPointInPoints();
  // p_parent = R(-deg) * S * (p - ap) + position (+ S*ap when the anchor is ignored)
  Affine t;
  t.a = cs * scaleX_;
  t.b = -sn * scaleX_;
  t.c = sn * scaleY_;
  t.d = cs * scaleY_;
  float x = position_.x, y = position_.y;
  // Adding the scaled anchor offset cancels the subtraction below when there is no rotation, so
  // the position gives the lower-left corner at any scale. Rotation still turns about the anchor.
  if (ignoreAnchor_) {
    x += ap.x * scaleX_;
    y += ap.y * scaleY_;
  }
  // Chosen so that the anchor lands on the position. A 100 x 50 node with anchor (0.5, 0.5), scale
  // 2 and position (200, 100) gets tx = 200 - 2 * 50 = 100 and ty = 100 - 2 * 25 = 50.
  t.tx = x - (t.a * ap.x + t.c * ap.y);
  t.ty = y - (t.b * ap.x + t.d * ap.y);
  return t;
}

Affine Node::getNodeToWorldTransform() const {
  Affine t = getNodeToParentTransform();
  // Recomputed from the current properties up to the root on each call, so the result does not
  // depend on a visit() having run.
  for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
  return t;
}

Affine Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
  // Measures from the anchor instead of the lower-left corner, also for nodes that ignore their
  // anchor for positioning.
  return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
  return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Rect Node::getBoundingBox() const {
  const Affine t = getNodeToParentTransform();
  // Rotation or a negative scale can make any corner the extreme one, so all four are compared.
  // Only the node's own content box counts, not its children.
  const Vec2 p[4] = {t.apply({0, 0}), t.apply({contentSize_.width, 0}), t.apply({0, contentSize_.height}),
                     t.apply({contentSize_.width, contentSize_.height})};
  float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (const Vec2& q : p) {
    minX = std::min(minX, q.x);
    maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y);
    maxY = std::max(maxY, q.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

// --- lifecycle ---

void Node::onEnter() {
  // Running before the children enter: a child's onEnter that adds a sibling
  // gets that sibling entered by addChild, exactly once.
  running_ = true;
  // Undoes the pause() from an earlier onExit(), and equally one made by hand before entering.
  resume();
  // Iterates over a copy because a child's handler may add to children_, and a growing vector
  // would invalidate the loop's iterators.
  const std::vector<Node*> kids = children_;
  for (Node* c : kids) {
    if (c->parent_ == this && !c->running_) c->onEnter();
  }
}

void Node::onEnterTransitionDidFinish() {
  const std::vector<Node*> kids = children_;
  for (Node* c : kids)
    if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExit() {
  // Pausing keeps actions and timers registered, so the next onEnter() picks them up where they
  // stood.
  pause();
  running_ = false;
  const std::vector<Node*> kids = children_;
  for (Node* c : kids)
    if (c->parent_ == this && c->running_) c->onExit();
}

void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  unscheduleUpdate();
  const std::vector<Node*> kids = children_;
  for (Node* c : kids)
    if (c->parent_ == this) c->cleanup();
}

// --- actions ---

Action* Node::runAction(Action* action) {
  if (!action) return nullptr;
  // Outside a running scene the action is added paused, and resume() in onEnter() starts it.
  actionManager_->addAction(action, this, !running_ || paused_);
  return action;
}

void Node::stopAllActions() { actionManager_->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { actionManager_->removeAction(action); }
void Node::stopActionByTag(int tag) { actionManager_->removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return actionManager_->getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const { return actionManager_->getNumberOfRunningActionsInTarget(this); }

void Node::pause() {
  paused_ = true;
  scheduler_->pauseTarget(this);
  actionManager_->pauseTarget(this);
}

void Node::resume() {
  paused_ = false;
  scheduler_->resumeTarget(this);
  actionManager_->resumeTarget(this);
}

// --- scheduling ---

void Node::scheduleUpdate() {
  scheduler_->scheduleUpdate(this, 0, !running_ || paused_);
  updateScheduled_ = true;
}

void Node::unscheduleUpdate() {
  scheduler_->unscheduleUpdate(this);
  updateScheduled_ = false;
}

void Node::schedule(const std::function<void(float)>& fn, float interval, const std::string& key) {
  scheduler_->schedule(fn, this, interval, Scheduler::REPEAT_FOREVER, 0.0f, !running_ || paused_, key);
}

void Node::scheduleOnce(const std::function<void(float)>& fn, float delay, const std::string& key) {
  // Interval 0 with no repeats leaves the delay as the only wait before the single call.
  scheduler_->schedule(fn, this, 0.0f, 0, delay, !running_ || paused_, key);
}

void Node::unschedule(const std::string& key) { scheduler_->unschedule(key, this); }

void Node::unscheduleAllCallbacks() {
  // Keeps a scheduled update(): that one is stopped by unscheduleUpdate().
  scheduler_->unscheduleAllTimersForTarget(this);
}

bool Node::isScheduled(const std::string& key) const { return scheduler_->isScheduled(key, this); }

// --- drawing ---

void Node::visit(Renderer* renderer, const Affine& parentTransform, bool parentDirty) {
  // Hides the whole subtree, since the children are reached only from here.
  if (!visible_) return;
  const Affine transform = parentTransform * getNodeToParentTransform();
  dirty_ = false;
  sortAllChildren();
  size_t i = 0;
  // The index carries over to the second loop: with z of -1, 0 and 2, the first child is drawn
  // beneath this node and the other two on top.
  for (; i < children_.size() && children_[i]->localZ_ < 0; ++i) children_[i]->visit(renderer, transform, true);
  draw(renderer, transform);
  for (; i < children_.size(); ++i) children_[i]->visit(renderer, transform, true);
}

}  // namespace engine

namespace engine {
void Node::visit() {
  Renderer* r = Director::getInstance()->getRenderer();
  // Without a renderer the call does nothing.
  if (!r) return;
  visit(r, r->getRootTransform(), true);
  r->flush();
}
}  // namespace engine
