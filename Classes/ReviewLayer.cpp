#include "ReviewLayer.h"

#include "Extension/ExHSVAction.h"
#include "Extension/ExMenu.h"
#include "Extension/ExMenuItem.h"
#include "Helper.h"
#include "MainScene.h"
#include "SaveData.h"
#include "ScreenButton.h"
#include "ScreenGeometry.h"
#include "engine/action/Actions.h"
#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Sprite.h"
#include "neko_deployment.h"
#include "platform/Host.h"

using namespace engine;

namespace {
constexpr const char* kButtonSound = "sound/button35.ogg";

// Opens the game's page in the store app (the host applies its own checks to
// the address).
void openStorePage() { platform::getHost()->openURL(neko::deployment::kREVIEW_URL); }
}  // namespace

bool ReviewLayer::init() {
  if (!ScreenLayer::init()) return false;
  auto* d = Director::getInstance();
  const ScreenGeometry g;

  panel_ = Sprite::createWithSpriteFrameName("ui_review_bg.png");
  panel_->setPosition(g.cx, g.cy);
  addChild(panel_);

  reviewButton_ = screen::makeButton("ui_review_btn_do.png", 0, 114, panel_, [this] { answer(Answer::REVIEW); });
  laterButton_ = screen::makeButton("ui_review_btn_later.png", 0, -123, panel_, [this] { answer(Answer::LATER); });
  neverButton_ = screen::makeButton("ui_review_btn_hide.png", 0, -297, panel_, [this] { answer(Answer::NEVER); });
  // The cat is the button's child, so it zooms with the button when pressed.
  cat_ = Sprite::createWithSpriteFrameName("ui_hint_cat01.png");
  cat_->setPosition(Helper::createCenterPointWithParent(300, 80, reviewButton_));
  reviewButton_->addChild(cat_, 1);

  menu_ = ExMenu::createWithArray({reviewButton_, laterButton_, neverButton_});
  menu_->setActivateSoundFileName(kButtonSound);
  menu_->setPosition(0, 0);
  menu_->setEnabled(false);
  panel_->addChild(menu_, 1);

  EventListenerTouchOneByOne* touch = touchListener_.create();
  touch->onTouchBegan = [this](Touch* t, Event*) {
    if (!isPanelOpen(panel_)) return false;
    tap_.began(insidePanel(t->getLocation()));
    return true;
  };
  touch->onTouchMoved = [this](Touch* t, Event*) { tap_.moved(insidePanel(t->getLocation())); };
  touch->onTouchEnded = [this](Touch* t, Event*) {
    if (tap_.ended(insidePanel(t->getLocation())) && menu_->isEnabled()) answer(Answer::LATER);
  };
  touch->onTouchCancelled = [this](Touch*, Event*) { tap_.cancelled(); };
  d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);

  scheduleUpdate();
  hide();
  return true;
}

void ReviewLayer::update(float) {}

bool ReviewLayer::insidePanel(const Vec2& world) const {
  return panel_->getBoundingBox().containsPoint(convertToNodeSpace(world));
}

void ReviewLayer::open() {
  stopAllActions();
  openPanel(panel_);
  menu_->setEnabled(true);
  startCat();
}

void ReviewLayer::close() {
  if (!closePanel(panel_)) return;
  menu_->setEnabled(false);
  cat_->stopAllActions();
}

void ReviewLayer::hide() { setVisible(false); }

void ReviewLayer::answer(Answer a) {
  if (!isOpen() || !menu_->isEnabled()) return;
  // One answer per showing.
  menu_->setEnabled(false);
  if (a != Answer::LATER) SaveData::setReview(true);
  if (a == Answer::REVIEW) openStorePage();
  if (MainScene* root = MainScene::getInstance()) root->runStageSelect();
}

void ReviewLayer::startCat() {
  cat_->stopAllActions();
  const Vec2 topRight = Helper::createCenterPointWithParent(300, 80, reviewButton_);
  const Vec2 topLeft = Helper::createCenterPointWithParent(-300, 80, reviewButton_);
  const Vec2 bottomLeft = Helper::createCenterPointWithParent(-300, -80, reviewButton_);
  const Vec2 bottomRight = Helper::createCenterPointWithParent(300, -80, reviewButton_);
  cat_->setPosition(topRight);
  cat_->setScaleX(1.0f);
  cat_->runAction(RepeatForever::create(Sequence::create(
      DelayTime::create(0.2f), ExChangeSpriteFrame::createWithSpriteFrameName("ui_hint_cat01.png"),
      DelayTime::create(0.2f), ExChangeSpriteFrame::createWithSpriteFrameName("ui_hint_cat02.png"),
      DelayTime::create(0.2f), ExChangeSpriteFrame::createWithSpriteFrameName("ui_hint_cat03.png"), nullptr)));
  cat_->runAction(RepeatForever::create(Sequence::create(
      MoveTo::create(1.0f, topLeft), CallFunc::create([this] { cat_->setScaleX(-1.0f); }),
      MoveTo::create(0.26f, bottomLeft), MoveTo::create(1.0f, bottomRight),
      CallFunc::create([this] { cat_->setScaleX(1.0f); }), MoveTo::create(0.26f, topRight), nullptr)));
}
