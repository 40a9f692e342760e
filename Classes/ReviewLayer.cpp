/*
 * Asks for a store review and turns each way out into one of three answers. The buttons and the
 * outside tap all end in answer(), which locks the menu, records the choice if it is final and
 * moves on to the stage select. open() and close() also start and stop the cat that circles the
 * review button.
 */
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
#include "engine/scene/Sprite.h"
#include "neko_deployment.h"
#include "platform/Host.h"

using namespace engine;

namespace {
// Opens the game's page in the store app (the host applies its own checks to
// the address).
void openStorePage() { platform::getHost()->openURL(neko::deployment::kREVIEW_URL); }
}  // namespace

bool ReviewLayer::init() {
  if (!DialogLayer::init()) return false;
  const ScreenGeometry g;

  createPanel("ui_review_bg.png", Vec2(g.cx, g.cy));

  reviewButton_ = screen::makeButton("ui_review_btn_do.png", 0, 114, panel_, [this] { answer(Answer::REVIEW); });
  laterButton_ = screen::makeButton("ui_review_btn_later.png", 0, -123, panel_, [this] { answer(Answer::LATER); });
  laterButton_->setFocusDefault(true);  // a habitual Enter must not open the store
  neverButton_ = screen::makeButton("ui_review_btn_hide.png", 0, -297, panel_, [this] { answer(Answer::NEVER); });
  // The cat is the button's child, so it zooms with the button when pressed.
  cat_ = Sprite::createWithSpriteFrameName("ui_hint_cat01.png");
  cat_->setPosition(Helper::createCenterPointWithParent(300, 80, reviewButton_));
  reviewButton_->addChild(cat_, 1);

  finishDialog(ExMenu::createWithArray({reviewButton_, laterButton_, neverButton_}), 1);
  return true;
}

void ReviewLayer::onOutsideTap() { answer(Answer::LATER); }

void ReviewLayer::open() {
  DialogLayer::open();
  startCat();
}

void ReviewLayer::close() {
  if (!closeDialog()) return;
  cat_->stopAllActions();
}

void ReviewLayer::answer(Answer a) {
  if (!isOpen() || !menu_->isEnabled()) return;
  // One answer per showing.
  menu_->setEnabled(false);
  // Reviewing and refusing both set the flag; "later" leaves it alone, so the question stays open.
  // The save comes before the store page opens, while the game is still in front.
  if (a != Answer::LATER) {
    SaveData::setReview(true);
    SaveData::save();  // "don't ask again" must outlive this run
  }
  if (a == Answer::REVIEW) openStorePage();
  if (MainScene* root = MainScene::getInstance()) root->runStageSelect();
}

// Position and facing are set afresh because close() can stop the cat anywhere on its way.
void ReviewLayer::startCat() {
  cat_->stopAllActions();
  const Vec2 topRight = Helper::createCenterPointWithParent(300, 80, reviewButton_);
  const Vec2 topLeft = Helper::createCenterPointWithParent(-300, 80, reviewButton_);
  const Vec2 bottomLeft = Helper::createCenterPointWithParent(-300, -80, reviewButton_);
  const Vec2 bottomRight = Helper::createCenterPointWithParent(300, -80, reviewButton_);
  cat_->setPosition(topRight);
  cat_->setScaleX(1.0f);
  // Walking frames and movement run as two separate loops, since their lengths differ: 0.6 seconds
  // for the three pictures, 2.52 for one lap.
  cat_->runAction(RepeatForever::create(Sequence::create(
      DelayTime::create(0.2f), ExChangeSpriteFrame::createWithSpriteFrameName("ui_hint_cat01.png"),
      DelayTime::create(0.2f), ExChangeSpriteFrame::createWithSpriteFrameName("ui_hint_cat02.png"),
      DelayTime::create(0.2f), ExChangeSpriteFrame::createWithSpriteFrameName("ui_hint_cat03.png"), nullptr)));
  // The lap ends at the corner where it began, so the repeat shows no jump. The sides take 1.0
  // second for 600 units and 0.26 for 160, which keeps the speed nearly even. The cat flips before
  // each long side's direction changes.
  cat_->runAction(RepeatForever::create(Sequence::create(
      MoveTo::create(1.0f, topLeft), CallFunc::create([this] { cat_->setScaleX(-1.0f); }),
      MoveTo::create(0.26f, bottomLeft), MoveTo::create(1.0f, bottomRight),
      CallFunc::create([this] { cat_->setScaleX(1.0f); }), MoveTo::create(0.26f, topRight), nullptr)));
}
