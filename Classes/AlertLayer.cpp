#include "AlertLayer.h"

#include "Extension/ExMenu.h"
#include "Extension/ExMenuItem.h"
#include "Extension/ExNumber.h"
#include "Helper.h"
#include "MainScene.h"
#include "SaveData.h"
#include "ScreenButton.h"
#include "ScreenGeometry.h"
#include "engine/asset/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {
constexpr const char* kButtonSound = "sound/button35.ogg";
constexpr int kLanguageJapanese = 9;
}  // namespace

bool AlertLayer::init() {
  if (!ScreenLayer::init()) return false;
  auto* d = Director::getInstance();
  const ScreenGeometry g;
  const bool japanese = Helper::getCurrentLanguage() == kLanguageJapanese;

  // The panel gets its picture from resetForUnlock; it is sized now so that
  // everything on it has its place from the start.
  panel_ = Sprite::createWithSpriteFrameName("ui_stage_unlock_bg.png");
  panel_->setPosition(g.cx, g.cy - 20);
  addChild(panel_);

  numberBack_ = ExNumber::createWithSpriteFrameName(2, "ui_stage_num0", "_b", true, -22);
  numberFront_ = ExNumber::createWithSpriteFrameName(2, "ui_stage_num0", "_a", true, -22);
  const Vec2 numberAt = japanese ? Vec2(-110, -206) : Vec2(-145, -306);
  for (ExNumber* n : {numberBack_, numberFront_}) {
    n->setPosition(Helper::createCenterPointWithParent(numberAt, panel_));
    n->setVisible(false);
    panel_->addChild(n, 1);
  }

  closeButton_ = screen::makeButton("ui_btn_close.png", 430, japanese ? -66 : -196, panel_, [this] { dismiss(); });
  menu_ = ExMenu::createWithItem(closeButton_);
  menu_->setActivateSoundFileName(kButtonSound);
  menu_->setPosition(0, 0);
  menu_->setEnabled(false);
  panel_->addChild(menu_, 2);

  EventListenerTouchOneByOne* touch = touchListener_.create();
  touch->onTouchBegan = [this](Touch* t, Event*) {
    if (!isPanelOpen(panel_)) return false;
    tap_.began(insidePanel(t->getLocation()));
    return true;
  };
  touch->onTouchMoved = [this](Touch* t, Event*) { tap_.moved(insidePanel(t->getLocation())); };
  touch->onTouchEnded = [this](Touch* t, Event*) {
    if (tap_.ended(insidePanel(t->getLocation())) && menu_->isEnabled()) dismiss();
  };
  touch->onTouchCancelled = [this](Touch*, Event*) { tap_.cancelled(); };
  d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);

  scheduleUpdate();
  hide();
  return true;
}

void AlertLayer::update(float) {}

bool AlertLayer::insidePanel(const Vec2& world) const {
  return panel_->getBoundingBox().containsPoint(convertToNodeSpace(world));
}

void AlertLayer::resetForUnlock(int level) {
  level_ = level;
  state_ = UNLOCK_LEVEL;
  Helper::changeSpriteFrameWithSpriteFrameName(panel_, "ui_stage_unlock_bg.png");
  closeButton_->setVisible(true);
  for (ExNumber* n : {numberBack_, numberFront_}) {
    n->setVisible(true);
    n->setNum(level + 1);
  }
  menu_->setPosition(0, 0);
}

void AlertLayer::open() {
  stopAllActions();
  openPanel(panel_);
  menu_->setEnabled(true);
}

void AlertLayer::close() {
  if (!closePanel(panel_)) return;
  menu_->setEnabled(false);
}

void AlertLayer::hide() { setVisible(false); }

void AlertLayer::dismiss() {
  if (!isOpen()) return;
  // One answer per showing: the menu stays off until the next opening.
  menu_->setEnabled(false);
  MainScene* root = MainScene::getInstance();
  if (!root) return;
  if (SaveData::isReview())
    root->runStageSelect();
  else
    root->runReview();
}
