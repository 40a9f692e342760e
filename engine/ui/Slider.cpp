/*
 * Keeps three child sprites in step with one integer percent. The loaders and the setters of size,
 * percent and scale 9 mode end in layout(), which places, scales and crops the sprites. A touch
 * goes through percentAt() to setPercent() and then emit(), so a listener reads the new value. The
 * touch listener exists between onEnter() and onExit(), and dragging_ decides whether its move and
 * end handlers act.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/asset/SpriteFrameCache.h"
#include "engine/asset/TextureCache.h"
#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"

namespace engine::ui {

Slider* Slider::create() {
  auto* s = new Slider();
  s->init();
  s->autorelease();
  return s;
}

Slider* Slider::create(const std::string& bar, const std::string& ball, Widget::TextureResType type) {
  Slider* s = create();
  s->loadBarTexture(bar, type);
  s->loadSlidBallTextures(ball, "", "", type);
  return s;
}

bool Slider::init() {
  anchor_ = Vec2(0.5f, 0.5f);
  bar_ = Sprite::create();
  progress_ = Sprite::create();
  ball_ = Sprite::create();
  // Anchored at the left edge, so scaling or cropping the fill keeps its start at x = 0 and moves
  // only its right end.
  progress_->setAnchorPoint(Vec2(0, 0.5f));
  Node::addChild(bar_, -2);
  Node::addChild(progress_, -1);
  Node::addChild(ball_, 1);
  return true;
}

Sprite* Slider::makeSprite(Sprite* target, const std::string& name, Widget::TextureResType type) {
  // An empty name keeps the sprite's present image.
  if (name.empty()) return target;
  if (type == Widget::TextureResType::PLIST) {
    target->setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
  } else {
    target->setTexture(name);
  }
  return target;
}

void Slider::loadBarTexture(const std::string& name, Widget::TextureResType type) {
  makeSprite(bar_, name, type);
  // The bar's image size replaces any earlier content size, so a custom width has to be set after
  // loading the bar.
  setContentSize(bar_->getContentSize());
  layout();
}

void Slider::loadProgressBarTexture(const std::string& name, Widget::TextureResType type) {
  makeSprite(progress_, name, type);
  // Remembered before layout() crops the sprite: each crop is cut from this full rect, not from
  // the previous crop.
  progressFull_ = progress_->getTextureRect();
  layout();
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string&,
                                  Widget::TextureResType type) {
  ballNormal_ = normal;
  ballPressed_ = pressed;
  ballType_ = type;
  makeSprite(ball_, normal, type);
  layout();
}

void Slider::loadSlidBallTextureNormal(const std::string& n, Widget::TextureResType type) {
  loadSlidBallTextures(n, ballPressed_, "", type);
}

void Slider::setScale9Enabled(bool enabled) {
  scale9_ = enabled;
  layout();
}

void Slider::setContentSize(const Size& s) {
  Node::setContentSize(s);
  layout();
}

void Slider::setPercent(int percent) {
  percent_ = std::clamp(percent, 0, maxPercent_);
  layout();
}

void Slider::changePercent(int percent) {
  const int before = percent_;
  setPercent(percent);
  // Compared after clamping: at 100 of 100, a request for 120 stays 100 and reports nothing.
  if (percent_ != before) emit(EventType::ON_PERCENTAGE_CHANGED);
}

void Slider::layout() {
  if (!bar_) return;  // before init()
  const Size cs = contentSize_;
  bar_->setPosition(cs.width / 2, cs.height / 2);
  // Percent 25 of 100 gives 0.25, so on a 200-wide slider the knob sits at x = 50. setMaxPercent()
  // keeps the divisor above zero.
  const float f = static_cast<float>(percent_) / static_cast<float>(maxPercent_);
  progress_->setPosition(0, cs.height / 2);
  if (scale9_) {
    const float barW = bar_->getContentSize().width;
    bar_->setScaleX(barW > 0 ? cs.width / barW : 1.0f);
    const float fillW = progressFull_.size.width;
    if (progress_->getTexture() && fillW > 0) {
      // Undo a crop left by the unstretched mode before scaling. A fill 10 wide on a 200-wide
      // slider at 0.25 gets scale 5, which covers 50.
      progress_->setTextureRect(progressFull_);
      progress_->setScaleX(cs.width * f / fillW);
      progress_->setVisible(f > 0);
    }
  } else if (progress_->getTexture()) {
    bar_->setScaleX(1.0f);
    progress_->setScaleX(1.0f);
    progress_->setVisible(true);
    // Show the left part of the progress image, up to the percent.
    Rect part = progressFull_;
    part.size.width = progressFull_.size.width * f;
    progress_->setTextureRect(part);
  }
  ball_->setPosition(cs.width * f, cs.height / 2);
}

int Slider::percentAt(const Vec2& world) const {
  const Vec2 p = convertToNodeSpace(world);
  // Without a width there is nothing to divide by, so the percent stays as it is.
  if (contentSize_.width <= 0) return percent_;
  const float f = std::clamp(p.x / contentSize_.width, 0.0f, 1.0f);
  // Rounds to the nearest step: x = 51 of 200 with a maximum of 10 is 2.55, giving 3.
  return static_cast<int>(std::lround(f * static_cast<float>(maxPercent_)));
}

void Slider::emit(EventType t) {
  if (callback_) {
    // The callback may drop the last reference to the slider or replace callback_, so both are
    // held until it returns.
    retain();
    auto cb = callback_;
    cb(this, t);
    release();
  }
}

void Slider::setEnabled(bool e) { enabled_ = e; }

void Slider::onEnter() {
  Node::onEnter();
  if (listener_) return;
  listener_ = EventListenerTouchOneByOne::create();
  listener_->setSwallowTouches(true);
  listener_->onTouchBegan = [this](Touch* touch, Event*) {
    if (!enabled_ || !touchEnabled_ || !isVisible()) return false;
    for (Node* n = getParent(); n; n = n->getParent())
      if (!n->isVisible()) return false;
    const Vec2 local = convertToNodeSpace(touch->getLocation());
    // Twice the slider's height, centred on it: height 20 accepts y from -10 to 30.
    const Rect barRect(0, -contentSize_.height * 0.5f, contentSize_.width, contentSize_.height * 2);
    const Rect ballBox = ball_->getBoundingBox();
    if (!barRect.containsPoint(local) && !ballBox.containsPoint(local)) return false;
    dragging_ = true;
    if (!ballPressed_.empty()) makeSprite(ball_, ballPressed_, ballType_);
    // Sent before the percent follows the touch, so this event still sees the old value.
    emit(EventType::ON_SLIDEBALL_DOWN);
    const int p = percentAt(touch->getLocation());
    if (p != percent_) {
      setPercent(p);
      emit(EventType::ON_PERCENTAGE_CHANGED);
    }
    return true;
  };
  listener_->onTouchMoved = [this](Touch* touch, Event*) {
    if (!dragging_) return;
    const int p = percentAt(touch->getLocation());
    if (p != percent_) {
      setPercent(p);
      emit(EventType::ON_PERCENTAGE_CHANGED);
    }
  };
  auto finish = [this](EventType t) {
    // onExit() clears dragging_, so a touch ending after that reports nothing.
    if (!dragging_) return;
    dragging_ = false;
    if (!ballPressed_.empty()) makeSprite(ball_, ballNormal_, ballType_);
    emit(t);
  };
  listener_->onTouchEnded = [finish](Touch*, Event*) { finish(EventType::ON_SLIDEBALL_UP); };
  listener_->onTouchCancelled = [finish](Touch*, Event*) { finish(EventType::ON_SLIDEBALL_CANCEL); };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
}

void Slider::onExit() {
  if (listener_) {
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
    // Cleared so that the next onEnter() registers a new listener.
    listener_ = nullptr;
  }
  dragging_ = false;
  Node::onExit();
}

}  // namespace engine::ui
