/*
 * Turns one tracked touch into a page drag, a page turn, a spring back or the back action. The
 * handlers run once listenForSwipes() has registered them: onTouchBegan() records where the touch
 * started, and the later ones work from that record. The subclass supplies the page count, the
 * turn itself and the back action.
 */
#include "PagedLayer.h"

#include "Extension/ExMenu.h"
#include "Extension/ExSound.h"
#include "engine/action/Actions.h"
#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Sprite.h"

using namespace engine;

int PagedLayer::wrapPage(int page, int count) {
  if (count <= 0) return 0;
  if (page < 0) return count - 1;
  if (page >= count) return 0;
  return page;
}

int PagedLayer::turnForSwipe(int distance) {
  // Moving left gives a negative distance and the next page: -301 returns 1, while exactly -300
  // returns 0.
  if (distance < -kSwipeTurnDistance) return 1;
  if (distance > kSwipeTurnDistance) return -1;
  return 0;
}

void PagedLayer::listenForSwipes() {
  EventListenerTouchOneByOne* touch = touchListener_.create();
  touch->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
  touch->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
  touch->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
  touch->onTouchCancelled = [this](Touch* t, Event*) { onTouchCancelled(t); };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(touch, -100);
}

bool PagedLayer::onTouchBegan(Touch* touch) {
  // A background not at full scale means the panel is still being animated, and touches are
  // refused until it is done.
  if (!isVisible() || !isOpen() || background_->getScaleY() != 1.0f) return false;
  touchTracked_ = true;
  touchStartX_ = touch->getLocation().x;
  touchStartedOutside_ = !getTouchArea().containsPoint(touch->getLocation());
  return true;
}

void PagedLayer::onTouchMoved(Touch* touch) {
  if (!touchTracked_) return;
  const Vec2 p = touch->getLocation();
  if (touchStartedOutside_) {
    if (!getTouchArea().containsPoint(p)) return;
    // Entering the area makes it a swipe from here on.
    touchStartedOutside_ = false;
    // The start is moved to the entry point, so the page does not jump by the distance covered
    // outside.
    touchStartX_ = p.x;
  }
  if (turning_ || !pageNode_ || swipePageCount() == 0) return;
  const int distance = static_cast<int>(p.x - touchStartX_);
  pageNode_->setPositionX(static_cast<float>(distance));
  ExMenu* press = swipePressMenu();
  if ((distance > kPressCancelDistance || distance < -kPressCancelDistance) && press) press->cancelTouch();
}

void PagedLayer::onTouchEnded(Touch* touch) {
  if (!touchTracked_) return;
  touchTracked_ = false;
  const Vec2 p = touch->getLocation();
  if (touchStartedOutside_) {
    // The flag is cleared on entering the area, so a touch that was seen inside no longer counts
    // as a back tap.
    if (!getTouchArea().containsPoint(p) && isBackEnabled()) back();
    return;
  }
  if (turning_) return;
  const int turn = turnForSwipe(static_cast<int>(p.x - touchStartX_));
  if (turn != 0 && swipePageCount() > 0) {
    ExSound::getInstance()->playEffect(kPageSound);
    turnPage(turn);
  } else {
    springBack();
  }
}

void PagedLayer::onTouchCancelled(Touch*) {
  if (!touchTracked_) return;
  touchTracked_ = false;
  if (!touchStartedOutside_ && !turning_) springBack();
}

void PagedLayer::springBack() {
  if (!pageNode_) return;
  // A slide still running would fight the move back to 0.
  pageNode_->stopAllActions();
  pageNode_->runAction(EaseBackOut::create(MoveTo::create(kTurnTime, Vec2(0, 0))));
}
