/*
 * Shows pages of equal width side by side and lets the user drag or flick between them. The pages
 * are children of inner_, and turning moves only inner_, to minus current_ times the width. Calls
 * from code and released drags both end in turnTo(), which clamps the index, then jumps or starts
 * a scroll that update() plays, and reports a changed page. The touch listener lives from
 * onEnter() to onExit(), and visit() clips the pages to the content box.
 */
#include "engine/ui/PageView.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"

namespace engine::ui {

namespace {
constexpr float kScrollTime = 0.3f;
constexpr float kFlickSpeed = 900.0f;  // design units per second
}  // namespace

Layout* Layout::create() {
  auto* l = new Layout();
  l->init();
  l->autorelease();
  return l;
}

PageView* PageView::create() {
  auto* p = new PageView();
  p->init();
  p->autorelease();
  return p;
}

bool PageView::init() {
  inner_ = Node::create();
  Node::addChild(inner_);
  return true;
}

void PageView::setContentSize(const Size& s) {
  Node::setContentSize(s);
  if (inner_) {
    inner_->setContentSize(s);
    layoutPages();
    inner_->setPositionX(-static_cast<float>(current_) * s.width);
  }
}

void PageView::layoutPages() {
  // With a width of 300, page 2 sits at x 600.
  for (size_t i = 0; i < pages_.size(); ++i) pages_[i]->setPosition(static_cast<float>(i) * contentSize_.width, 0);
}

void PageView::addPage(Node* page) { insertPage(page, static_cast<int>(pages_.size())); }

void PageView::insertPage(Node* page, int index) {
  // A page that already has a parent is ignored, so remove it there first.
  if (!page || page->getParent()) return;
  index = std::clamp(index, 0, static_cast<int>(pages_.size()));
  pages_.insert(pages_.begin() + index, page);
  inner_->addChild(page);
  layoutPages();
}

void PageView::removePage(Node* page) {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it == pages_.end()) return;
  pages_.erase(it);
  inner_->removeChild(page);
  layoutPages();
  // Needed only when current_ now lies past the end: of 3 pages with current_ 2, removing one
  // leads to page 1. For an empty list size() - 1 wraps, turns into -1 as ssize_t, and max makes
  // it 0.
  if (current_ >= static_cast<ssize_t>(pages_.size())) setCurrentPageIndex(std::max<ssize_t>(0, pages_.size() - 1));
}

void PageView::removePageAtIndex(ssize_t index) {
  if (Node* p = getPage(index)) removePage(p);
}

void PageView::removeAllPages() {
  for (Node* p : pages_) inner_->removeChild(p);
  pages_.clear();
  // Runs the callback when current_ was not 0, at a time when the view has no pages.
  setCurrentPageIndex(0);
}

Node* PageView::getPage(ssize_t index) const {
  if (index < 0 || index >= static_cast<ssize_t>(pages_.size())) return nullptr;
  return pages_[static_cast<size_t>(index)];
}

void PageView::setCurrentPageIndex(ssize_t index) { turnTo(index, false); }

void PageView::scrollToPage(ssize_t index) { turnTo(index, true); }

void PageView::turnTo(ssize_t index, bool animate) {
  // Without pages this is 0, which keeps the clamp range valid.
  const ssize_t last = std::max<ssize_t>(0, static_cast<ssize_t>(pages_.size()) - 1);
  index = std::clamp<ssize_t>(index, 0, last);
  const bool changed = index != current_;
  current_ = index;
  const float target = -static_cast<float>(index) * contentSize_.width;
  if (animate) {
    startScroll(target);
  } else {
    // Stop a running scroll, or the next update() would pull inner_ away from the target again.
    scrolling_ = false;
    inner_->setPositionX(target);
  }
  if (changed && callback_) {
    // The callback may drop the last other reference to this view or replace callback_, so hold
    // the view and call a copy. With animation it runs as the scroll starts, not when it ends.
    retain();
    auto cb = callback_;
    cb(this, EventType::TURNING);
    release();
  }
}

void PageView::startScroll(float target) {
  scrollFrom_ = inner_->getPositionX();
  scrollTo_ = target;
  scrollT_ = 0;
  scrolling_ = scrollFrom_ != scrollTo_;
}

void PageView::update(float dt) {
  // A running clock that also counts while nothing scrolls; the touch handlers time their moves
  // with it.
  dragTime_ += dt;
  if (!scrolling_) return;
  scrollT_ += dt;
  const float f = std::min(1.0f, scrollT_ / kScrollTime);
  const float e = 1.0f - (1.0f - f) * (1.0f - f);  // ease out
  // Halfway in time, e is 0.75, so three quarters of the way is done. The last step sets scrollTo_
  // itself, free of rounding.
  inner_->setPositionX(f >= 1.0f ? scrollTo_ : scrollFrom_ + (scrollTo_ - scrollFrom_) * e);
  if (f >= 1.0f) scrolling_ = false;
}

void PageView::onEnter() {
  Node::onEnter();
  scheduleUpdate();
  if (listener_) return;
  listener_ = EventListenerTouchOneByOne::create();
  listener_->setSwallowTouches(true);
  listener_->onTouchBegan = [this](Touch* t, Event*) {
    if (!touchEnabled_ || !isVisible() || pages_.empty()) return false;
    // The view's own flag does not tell whether a parent is hidden, so walk up the tree.
    for (Node* n = getParent(); n; n = n->getParent())
      if (!n->isVisible()) return false;
    const Vec2 p = convertToNodeSpace(t->getLocation());
    if (!Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(p)) return false;
    dragging_ = true;
    // A touch catches a running scroll, and the drag goes on from where inner_ is now.
    scrolling_ = false;
    dragStartOffset_ = inner_->getPositionX();
    lastMoveDx_ = 0;
    lastMoveTime_ = dragTime_;
    return true;
  };
  listener_->onTouchMoved = [this](Touch* t, Event*) {
    if (!dragging_) return;
    // Points are compared in node space, so the pages follow the finger even when the view is
    // scaled.
    const Vec2 a = convertToNodeSpace(t->getStartLocation()), b = convertToNodeSpace(t->getLocation());
    const Vec2 prev = convertToNodeSpace(t->getPreviousLocation());
    float x = dragStartOffset_ + (b.x - a.x);
    // Resist past the first and last page.
    const float minX = -static_cast<float>(pages_.size() - 1) * contentSize_.width;
    // Past the ends the pages move at half the finger's pace. For 3 pages of width 300, minX is
    // -600: x 40 becomes 20, and -700 becomes -650.
    if (x > 0) x *= 0.5f;
    if (x < minX) x = minX + (x - minX) * 0.5f;
    inner_->setPositionX(x);
    const float now = dragTime_;
    // Holds a speed in units per second. Several moves can arrive within one update() step; they
    // share the same time, and the check avoids dividing by zero.
    if (now > lastMoveTime_) lastMoveDx_ = (b.x - prev.x) / (now - lastMoveTime_);
    lastMoveTime_ = now;
  };
  auto release = [this](bool cancelled) {
    if (!dragging_) return;
    dragging_ = false;
    const float moved = inner_->getPositionX() - dragStartOffset_;
    const float threshold = threshold_ > 0 ? threshold_ : contentSize_.width / 4;
    ssize_t target = current_;
    if (!cancelled) {
      // A short drag turns the page too if it is fast and its last speed points the same way. With
      // a threshold of 100, moving -120 goes to the next page, and so does -30 at speed -1000.
      if (moved <= -threshold || (lastMoveDx_ < -kFlickSpeed && moved < 0)) target = current_ + 1;
      if (moved >= threshold || (lastMoveDx_ > kFlickSpeed && moved > 0)) target = current_ - 1;
    }
    // May be one past either end; turnTo() clamps it.
    scrollToPage(target);  // the same page springs back
  };
  listener_->onTouchEnded = [release](Touch*, Event*) { release(false); };
  listener_->onTouchCancelled = [release](Touch*, Event*) { release(true); };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
}

void PageView::onExit() {
  // The handlers capture this, so they must not outlive the view's time in the scene; the next
  // onEnter() makes a new listener.
  if (listener_) {
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
    listener_ = nullptr;
  }
  dragging_ = false;
  Node::onExit();
}

void PageView::visit(Renderer* r, const Affine& parentTransform, bool parentDirty) {
  if (!visible_) return;
  const Affine t = parentTransform * getNodeToParentTransform();
  // Clip to the content box (axis-aligned in practice; rotation is not clipped).
  const Vec2 a = t.apply({0, 0}), b = t.apply({contentSize_.width, contentSize_.height});
  const bool axis = std::fabs(t.b) < 1e-4f && std::fabs(t.c) < 1e-4f;
  if (axis) {
    // An axis that points down on the target swaps the two corners, so sort them to keep the clip
    // size positive.
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    r->pushClipRect(SDL_Rect{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)),
                             static_cast<int>(std::lround(x1 - x0)), static_cast<int>(std::lround(y1 - y0))});
  }
  Node::visit(r, parentTransform, parentDirty);
  // Same condition as the push, to keep the clip stack balanced.
  if (axis) r->popClipRect();
}

}  // namespace engine::ui
