/*
 * Supplies the panel, menu and outside-tap handling that a dialog builds on. A subclass calls
 * createPanel first, then finishDialog, which hangs the menu on that panel, starts listening for
 * touches and hides the dialog. After that, open and closeDialog switch the menu on and off
 * together with the panel.
 */
#include "DialogLayer.h"
#include "GameData.h"

#include "Extension/ExMenu.h"
#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {
constexpr const char* kButtonSound = game::sound::kButton;
}  // namespace

Sprite* DialogLayer::createPanel(const char* frame, const Vec2& position) {
  panel_ = Sprite::createWithSpriteFrameName(frame);
  panel_->setPosition(position);
  addChild(panel_);
  return panel_;
}

void DialogLayer::finishDialog(ExMenu* menu, int menuZ) {
  menu_ = menu;
  menu_->setActivateSoundFileName(kButtonSound);
  menu_->setPosition(0, 0);
  menu_->setEnabled(false);
  panel_->addChild(menu_, menuZ);

  EventListenerTouchOneByOne* touch = touchListener_.create();
  touch->onTouchBegan = [this](Touch* t, Event*) {
    // While the panel is not open the touch is not claimed, so the handlers below do not run for
    // it.
    if (!isPanelOpen(panel_)) return false;
    tap_.began(insidePanel(t->getLocation()));
    return true;
  };
  touch->onTouchMoved = [this](Touch* t, Event*) { tap_.moved(insidePanel(t->getLocation())); };
  touch->onTouchEnded = [this](Touch* t, Event*) {
    // tap_ is told of the end first, even when the menu is off; a disabled menu then blocks the
    // outside tap too.
    if (tap_.ended(insidePanel(t->getLocation())) && menu_->isEnabled()) onOutsideTap();
  };
  touch->onTouchCancelled = [this](Touch*, Event*) { tap_.cancelled(); };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);

  scheduleUpdate();
  hide();
}

bool DialogLayer::insidePanel(const Vec2& world) const {
  return panel_->getBoundingBox().containsPoint(convertToNodeSpace(world));
}

void DialogLayer::open() {
  stopAllActions();
  openPanel(panel_);
  menu_->setEnabled(true);
}

void DialogLayer::close() { closeDialog(); }

bool DialogLayer::closeDialog() {
  // When the panel does not close, the menu stays as it was.
  if (!closePanel(panel_)) return false;
  menu_->setEnabled(false);
  return true;
}
