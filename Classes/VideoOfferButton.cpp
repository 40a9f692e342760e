/*
 * Builds the offer button from three sprite frames and animates two of them as children of the
 * button. create() has to come first, since run(), push() and stop() return at once while there is
 * no button. run() and push() both begin with stop(), so the idle loops and the flight do not pull
 * at the same sprite together.
 */
#include "VideoOfferButton.h"

#include "Extension/ExMenuItem.h"
#include "Helper.h"
#include "ScreenButton.h"
#include "ScreenGeometry.h"
#include "engine/action/Actions.h"
#include "engine/scene/Sprite.h"

using namespace engine;

ExMenuItem* VideoOfferButton::create(float x, float y, Node* parent, const std::function<void()>& action) {
  button_ = screen::makeButton("ui_btn_get02_01.png", x, y, parent, action);
  swing_ = Sprite::createWithSpriteFrameName("ui_btn_get02_02.png");
  pulse_ = Sprite::createWithSpriteFrameName("ui_btn_get02_03.png");
  button_->addChild(swing_, 1);
  button_->addChild(pulse_, 1);
  return button_;
}

void VideoOfferButton::run() {
  if (!button_) return;
  stop();
  swing_->setAnchorPoint(Vec2(0.5f, 0.0f));
  const Vec2 rest = Helper::createCenterPointWithParent(-5, -20, button_);
  const Vec2 swung = Helper::createCenterPointWithParent(-30, -10, button_);
  swing_->setPosition(rest);
  swing_->setRotation(0);
  pulse_->setPosition(Helper::createCenterPointWithParent(0, 10, button_));
  pulse_->setScale(1.0f);
  // One round lasts 1.2 + 1.8 + 0.1 + 0.1 = 3.2 s and ends at the rest pose, so the repeat starts
  // without a jump. The pulse below takes 6 x 0.2 + 2.0 = 3.2 s too, which keeps both in step.
  swing_->runAction(RepeatForever::create(Sequence::create(
      DelayTime::create(1.2f),
      EaseSineOut::create(Spawn::create(RotateTo::create(1.8f, -45.0f), MoveTo::create(1.8f, swung), nullptr)),
      EaseSineIn::create(MoveTo::create(0.1f, rest)), RotateTo::create(0.1f, 0.0f), nullptr)));
  pulse_->runAction(RepeatForever::create(Sequence::create(
      ScaleTo::create(0.2f, 1.4f), ScaleTo::create(0.2f, 1.0f), ScaleTo::create(0.2f, 1.4f),
      ScaleTo::create(0.2f, 1.0f), ScaleTo::create(0.2f, 1.4f), ScaleTo::create(0.2f, 1.0f), DelayTime::create(2.0f),
      nullptr)));
}

void VideoOfferButton::push() {
  if (!button_) return;
  stop();
  const ScreenGeometry g;
  // Ten full turns in 2 s. Both moves are relative, so they start from wherever stop() froze the
  // sprite; run() restores the rest pose.
  swing_->runAction(EaseSineIn::create(
      Spawn::create(RotateBy::create(2.0f, 3600.0f), MoveBy::create(2.0f, Vec2(-g.W, g.H)), nullptr)));
}

void VideoOfferButton::stop() {
  if (!button_) return;
  swing_->stopAllActions();
  pulse_->stopAllActions();
}
