/*
 * Builds the unlock dialog once in init, with its panel, digits and close button, and refills it
 * for each unlocked level through resetForUnlock. The close button and a tap outside the panel
 * both end in dismiss, which hands over to the main scene. Opening, closing and touch tracking
 * come from DialogLayer.
 */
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
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {
constexpr int kLanguageJapanese = 9;
}  // namespace

bool AlertLayer::init() {
  if (!DialogLayer::init()) return false;
  const ScreenGeometry g;
  const bool japanese = Helper::getCurrentLanguage() == kLanguageJapanese;

  // The panel gets its picture from resetForUnlock; it is sized now so that
  // everything on it has its place from the start.
  createPanel("ui_stage_unlock_bg.png", Vec2(g.cx, g.cy - 20));

  numberBack_ = ExNumber::createWithSpriteFrameName(2, "ui_stage_num0", "_b", true, -22);
  numberFront_ = ExNumber::createWithSpriteFrameName(2, "ui_stage_num0", "_a", true, -22);
  const Vec2 numberAt = japanese ? Vec2(-110, -206) : Vec2(-145, -306);
  for (ExNumber* n : {numberBack_, numberFront_}) {
    // Both numbers sit at the same point, so the _a digits, added last, cover the _b digits. They
    // stay hidden until resetForUnlock gives them a value.
    n->setPosition(Helper::createCenterPointWithParent(numberAt, panel_));
    n->setVisible(false);
    panel_->addChild(n, 1);
  }

  closeButton_ = screen::makeButton("ui_btn_close.png", 430, japanese ? -66 : -196, panel_, [this] { dismiss(); });
  closeButton_->setFocusDefault(true);
  finishDialog(ExMenu::createWithItem(closeButton_), 2);
  return true;
}

void AlertLayer::resetForUnlock(int level) {
  level_ = level;
  state_ = UNLOCK_LEVEL;
  Helper::changeSpriteFrameWithSpriteFrameName(panel_, "ui_stage_unlock_bg.png");
  closeButton_->setVisible(true);
  for (ExNumber* n : {numberBack_, numberFront_}) {
    n->setVisible(true);
    // Levels count from 0 in code and from 1 on screen: level 0 shows 1.
    n->setNum(level + 1);
  }
  menu_->setPosition(0, 0);
}

void AlertLayer::onOutsideTap() { dismiss(); }

void AlertLayer::dismiss() {
  // A panel that is not open gives no answer, so a late tap cannot switch screens.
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
