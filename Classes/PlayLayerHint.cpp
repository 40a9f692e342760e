// The hint dialog of the play screen: sells where each tray block belongs
// for points or a rewarded video, and switches the hint markers.
#include "Ad.h"
#include "GameData.h"
#include "Block.h"
#include "Extension/ExHSVAction.h"
#include "Extension/ExMenu.h"
#include "Extension/ExMenuItem.h"
#include "Extension/ExNumber.h"
#include "Helper.h"
#include "MainScene.h"
#include "PlayLayer.h"
#include "PlayLayerLayout.h"
#include "SaveData.h"
#include "engine/action/Actions.h"
#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {
constexpr int kJapanese = 9;
constexpr const char* kButtonSound = game::sound::kButton;

// A null `disabledFrame` gives a button without a picture of its own for the disabled state. The
// action is copied into the callback, and an empty one makes a button that does nothing.
ExMenuItem* dialogButton(const char* frame, const char* disabledFrame, const std::function<void()>& action) {
  Node* disabled = disabledFrame ? Sprite::createWithSpriteFrameName(disabledFrame) : nullptr;
  auto* item = ExMenuItem::create(Sprite::createWithSpriteFrameName(frame), nullptr, disabled, [action](Ref*) {
    if (action) action();
  });
  item->setZoomScale(0.9f);
  return item;
}

void showItem(ExMenuItem* item, bool enabled, bool visible) {
  item->setEnabled(enabled);
  item->setVisible(visible);
}
}  // namespace

// Locks or unlocks the menu and the tray blocks together. Children of the tray that are not a
// Block are passed over, and the tray may not exist yet. showHintDialog() locks; closeHintDialog()
// unlocks.
void PlayLayer::setPlayInputEnabled(bool on) {
  menu_->setEnabled(on);
  if (trayNode_)
    for (Node* n : trayNode_->getChildren())
      if (auto* b = dynamic_cast<Block*>(n)) b->setEnable(on);
}

void PlayLayer::showHeader() {
  // The hiding sequence ends in Hide. Left running, it would make the header disappear again after
  // it has been brought back.
  header_->stopAllActions();
  header_->setVisible(true);
  header_->runAction(MoveTo::create(0.2f, Vec2(0, 0)));
}

// Opens the dialog, or goes straight to the markers where the hint costs nothing more. The answer
// arrives later through the button callbacks or the touch listener, and all of them end in
// closeHintDialog().
void PlayLayer::showHintDialog() {
  if (phase_ != PLACING) return;
  // A free stage's hint is its proven solution, given away.
  if (!isCampaign() || SaveData::isHint(level_, stage_)) {
    markersOn();
    return;
  }
  if (hintPanel_) return;  // already open
  MainScene* root = MainScene::getInstance();
  if (root) root->setState(MainScene::HINT);
  Ad::getInstance()->logScreen(Ad::eScreen::HINT);
  setPlayInputEnabled(false);
  header_->stopAllActions();
  header_->runAction(Sequence::create(MoveTo::create(0.2f, Vec2(0, 220)), Hide::create(), nullptr));

  const PlayLayout g;
  // Numbers this dialog so that late video callbacks can be told apart. If opening makes it 5, a
  // video started here remembers 5; closing makes it 6, and a callback still holding 5 does
  // nothing.
  ++hintSerial_;
  hintAnswered_ = false;
  hintPanel_ = Sprite::createWithSpriteFrameName("ui_hint_bg.png");
  hintPanel_->setPosition(g.cx, g.cy);
  hintPanel_->setCascadeOpacityEnabled(true);
  addChild(hintPanel_, 100);

  hintPointsItem_ = dialogButton("ui_btn_hint_get01.png", "ui_btn_hint_get01_black.png", [this] { hintBuyWithPoints(); });
  hintPointsItem_->setPosition(Helper::createCenterPointWithParent(-236, 30, hintPanel_));
  ExNumber* priceA = nullptr;
  // The price is drawn twice at the same place, "_b" first and "_a" over it. After the loop
  // `priceA` points to the upper one, whose digits are swapped below when the points do not
  // suffice.
  for (const char* suffix : {"_b", "_a"}) {
    auto* n = ExNumber::createWithSpriteFrameName(4, "ui_point_num0", suffix, false, -22);
    n->setNum(kHintPrice);
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(Helper::createCenterPointWithParent(-80, 10, hintPointsItem_));
    hintPointsItem_->addChild(n, 1);
    priceA = n;
  }
  if (SaveData::getPoint() < kHintPrice) {
    hintPointsItem_->setEnabled(false);
    priceA->setPrefix("ui_point_g_num0");
  }

  hintVideoItem_ = dialogButton("ui_btn_hint_get02.png", nullptr, [this] { hintWatchVideo(); });
  hintVideoItem_->setPosition(Helper::createCenterPointWithParent(236, 30, hintPanel_));
  auto* cat = Sprite::createWithSpriteFrameName("ui_hint_cat01.png");
  cat->setPosition(Helper::createCenterPointWithParent(-40, 10, hintVideoItem_));
  cat->setScaleX(1.0f);
  hintVideoItem_->addChild(cat, 1);
  // Two loops run side by side on the cat: this one changes the picture each 0.2 s, the next moves
  // it 20 to the left and back in 2 s.
  cat->runAction(RepeatForever::create(Sequence::create(
      DelayTime::create(0.2f), ExChangeSpriteFrame::createWithSpriteFrameName("ui_hint_cat01.png"), DelayTime::create(0.2f),
      ExChangeSpriteFrame::createWithSpriteFrameName("ui_hint_cat02.png"), DelayTime::create(0.2f),
      ExChangeSpriteFrame::createWithSpriteFrameName("ui_hint_cat03.png"), nullptr)));
  // The ScaleTo of zero length mirrors the cat at each turning point, so it faces the way it
  // walks.
  cat->runAction(RepeatForever::create(Sequence::create(MoveBy::create(1.0f, Vec2(-20, 0)), ScaleTo::create(0.0f, -1.0f, 1.0f),
                                                        MoveBy::create(1.0f, Vec2(20, 0)), ScaleTo::create(0.0f, 1.0f, 1.0f),
                                                        nullptr)));

  hintBackItem_ = dialogButton("ui_btn_back.png", nullptr, [this] { closeHintDialog(false); });
  // The keys start on buying with points, or on back when that cannot be paid.
  hintPointsItem_->setFocusDefault(true);
  hintBackItem_->setFocusDefault(true);
  hintBackItem_->setPosition(Helper::createCenterPointWithParent(0, -210, hintPanel_));

  std::vector<ExMenuItem*> items = {hintPointsItem_};
  // Without a video the points button moves to the middle. The null hintVideoItem_ is also the
  // sign by which hintWatchVideo() and closeHintDialog() know that no video was offered.
  if (Ad::getInstance()->isAvailableVideo()) {
    items.push_back(hintVideoItem_);
  } else {
    hintPointsItem_->setPosition(Helper::createCenterPointWithParent(0, 30, hintPanel_));
    hintVideoItem_ = nullptr;  // not offered; never added to the panel
  }
  items.push_back(hintBackItem_);
  hintMenu_ = ExMenu::createWithArray(items);
  hintMenu_->setPosition(0, Helper::getCurrentLanguage() == kJapanese ? 0 : -10);
  hintMenu_->setActivateSoundFileName(kButtonSound);
  hintMenu_->setCascadeOpacityEnabled(true);
  hintPanel_->addChild(hintMenu_);

  // Unfolds from zero height. The touch listener waits until the vertical scale is exactly 1, so a
  // tap during the opening does not close the dialog.
  hintPanel_->setScale(1.0f, 0.0f);
  hintPanel_->runAction(ScaleTo::create(kPanelOpenTime, 1.0f, 1.0f));
  if (root) root->showInfo(0, false);

  // A tap that begins and ends outside the fully opened panel answers "back".
  auto* listener = EventListenerTouchOneByOne::create();
  // Touches are passed on, so the dialog's own buttons still receive them.
  listener->setSwallowTouches(false);
  // The listener keeps its own pointer and compares it with hintPanel_. They differ as soon as the
  // dialog is closed, even while the panel is still folding up.
  Sprite* panel = hintPanel_;
  // The bounding box is in the parent's coordinates, so the touch is converted to that space. A
  // panel already removed has no parent and counts as not hit.
  auto inside = [panel](Touch* t) {
    return panel->getParent() && panel->getBoundingBox().containsPoint(panel->getParent()->convertToNodeSpace(t->getLocation()));
  };
  listener->onTouchBegan = [this, panel, inside](Touch* t, Event*) {
    // Returning false drops the whole touch: its move and end are not reported here.
    if (panel != hintPanel_ || !panel->isVisible() || panel->getScaleY() != 1.0f) return false;
    hintTouchOutside_ = !inside(t);
    return true;
  };
  listener->onTouchMoved = [this, inside](Touch* t, Event*) {
    // Once the finger has crossed the panel, the touch no longer counts as a tap outside, even if
    // it ends outside.
    if (inside(t)) hintTouchOutside_ = false;
  };
  listener->onTouchEnded = [this, panel, inside](Touch* t, Event*) {
    const bool tap = hintTouchOutside_ && !inside(t);
    hintTouchOutside_ = false;
    if (tap && panel == hintPanel_ && !hintAnswered_) closeHintDialog(false);
  };
  listener->onTouchCancelled = [this](Touch*, Event*) { hintTouchOutside_ = false; };
  // Tied to the panel, which lets closeHintDialog() remove the listener by naming the panel as its
  // target.
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, hintPanel_);
}

// The common way out for back, a tap outside, a purchase and a video reward. `bought` decides
// whether the markers come on. A second call finds hintPanel_ null and returns.
void PlayLayer::closeHintDialog(bool bought) {
  if (!hintPanel_) return;
  // Decline a video that was offered and not taken.
  if (!bought && !hintAnswered_ && hintVideoItem_ && hintVideoItem_->isEnabled())
    Ad::getInstance()->logShowMovie(Ad::eVideoType::HINT, false);
  hintAnswered_ = true;
  ++hintSerial_;  // a late video reward no longer belongs to any dialog
  if (hintMenu_) hintMenu_->setEnabled(false);
  // The members are cleared before the closing animation starts, so other methods treat the dialog
  // as gone while the panel still folds up and then removes itself.
  Sprite* panel = hintPanel_;
  hintPanel_ = nullptr;
  hintMenu_ = nullptr;
  hintPointsItem_ = hintVideoItem_ = hintBackItem_ = nullptr;
  Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(panel);
  // Stops an opening that is still under way, which would otherwise scale against the closing.
  panel->stopAllActions();
  panel->runAction(Sequence::create(ScaleTo::create(kPanelCloseTime, 1.0f, 0.0f), RemoveSelf::create(), nullptr));
  // Header and input come back only while this screen is open; otherwise they stay as they are.
  if (isOpen()) {
    showHeader();
    setPlayInputEnabled(true);
  }
  MainScene* root = MainScene::getInstance();
  if (root) {
    root->hideInfo();
    // The state is put back only if it is still HINT, so a state set by something else in the
    // meantime is kept.
    if (root->getState() == MainScene::HINT) root->setState(MainScene::PLAY);
  }
  if (bought) markersOn();
}

void PlayLayer::hintBuyWithPoints() {
  if (!hintPanel_ || hintAnswered_) return;
  // The balance is checked again at the moment of paying; the charge and the
  // bought mark are saved together.
  if (!SaveData::buyHint(level_, stage_, kHintPrice)) {
    hintPointsItem_->setEnabled(false);
    return;
  }
  if (MainScene* root = MainScene::getInstance()) root->updateInfo();
  closeHintDialog(true);
}

void PlayLayer::hintWatchVideo() {
  if (!hintPanel_ || hintAnswered_ || !hintVideoItem_) return;
  // While the video runs only the dialog's back button answers; the board
  // stays locked until the reward or the back button.
  hintPointsItem_->setEnabled(false);
  hintVideoItem_->setEnabled(false);
  // Copied into the callbacks by value. Reading the member there would give the current number,
  // not the one this video was started under.
  const unsigned serial = hintSerial_;
  Ad* ad = Ad::getInstance();
  // If this reports first, the reward closes the dialog and raises hintSerial_, so the closed
  // callback that follows finds a different number and does not bring the offer back.
  ad->setOnVideoFinishedFunc([this, serial] {
    if (serial == hintSerial_ && hintPanel_ && !hintAnswered_) hintVideoReward();
  });
  ad->setOnVideoClosedFunc([this, serial] {
    // Declined or failed: the offer stands again.
    if (serial != hintSerial_ || !hintPanel_ || hintAnswered_) return;
    hintVideoItem_->setEnabled(true);
    // The points are compared with the price again, since the button may have been disabled for
    // lack of them before the video.
    hintPointsItem_->setEnabled(SaveData::getPoint() >= kHintPrice);
  });
  // The hint goes with the video, whatever screen is up when it ends.
  ad->showVideo(Ad::eVideoType::HINT, [lv = level_, st = stage_] { SaveData::showHint(lv, st); });
  ad->logShowMovie(Ad::eVideoType::HINT, true);
}

void PlayLayer::hintVideoReward() {
  // The hint is bought already (the video's credit); the dialog closes on it.
  closeHintDialog(true);
}

// Shows the markers whose cell is still empty; one under a block already placed keeps its present
// visibility. Then the hint button gives way to the one that switches the markers off.
void PlayLayer::markersOn() {
  for (const PutedBlock& h : hintBlocks_) {
    const int x = int(h.pos.x), y = int(h.pos.y), z = int(h.pos.z);
    if (session_.getBoard().getId(x, y, z) == puzzle::EMPTY) h.sprite->setVisible(true);
  }
  showItem(hintItem_, false, false);
  showItem(hintOnItem_, true, true);
  hintShown_ = true;
}

void PlayLayer::markersOff() {
  for (const PutedBlock& h : hintBlocks_) h.sprite->setVisible(false);
  hintShown_ = false;
  hintItem_->stopAllActions();
  // The returning button starts at the size the other one has now and eases to 1, so the swap does
  // not jump. Its old actions are stopped first, as they could change the scale too.
  hintItem_->setScale(hintOnItem_->getScale());
  hintItem_->runAction(ScaleTo::create(0.1f, 1.0f));
  showItem(hintItem_, true, true);
  showItem(hintOnItem_, false, false);
}
