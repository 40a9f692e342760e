/*
 * Runs the capsule screen, where a locked texture set or character is drawn for points, or a video
 * is watched to earn them. reset() picks the prize and lays out the closed box, open() shows it,
 * drawCapsule() pays and starts the show, and reveal() uncovers the prize at the whitest moment of
 * the flash. drawing_, revealed_ and the enabled state of the menu decide which input counts.
 * Video answers arrive late, so they carry a serial number that must still match; points are
 * credited apart from the display.
 */
#include "GachaLayer.h"
#include "GameData.h"

#include "Catalog.h"

#include <cstdio>

#include "Ad.h"
#include "Extension/ExMenu.h"
#include "Extension/ExMenuItem.h"
#include "Extension/ExNumber.h"
#include "Extension/ExSound.h"
#include "Helper.h"
#include "MainScene.h"
#include "Native.h"
#include "ProductData.h"
#include "SaveData.h"
#include "ScreenButton.h"
#include "ScreenGeometry.h"
#include "ShopLayer.h"
#include "VideoOfferButton.h"
#include "engine/action/Actions.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "neko_deployment.h"

using namespace engine;

namespace {
constexpr const char* kButtonSound = game::sound::kButton;
constexpr const char* kBoxSound = game::sound::kStar;
constexpr const char* kPrizeSound = game::sound::kPrize;
constexpr const char* kFont = "fonts/rounded-mplus-2p-bold.ttf";
constexpr const char* kPointDigits = "ui_point_num0";
constexpr const char* kShortPointDigits = "ui_point_g_num0";
// This tag marks an action of the layer, the wait before a video. The next one marks the confetti
// sprites themselves.
constexpr int kVideoDelayTag = 0x5c4e4d40;
constexpr int kConfettiTag = 0x5c4e4d41;


// The layer can run without a main scene, in which case there is no header to update.
void refreshHeader() {
  if (MainScene* root = MainScene::getInstance()) root->updateInfo();
}
}  // namespace

// ---------------------------------------------------------------- rules

std::vector<GachaLayer::Prize> GachaLayer::candidates(const std::vector<int>& lockedTextureSets,
                                                       const std::vector<int>& lockedCharacters) {
  // One entry per locked item, so items are weighed and not kinds: with 3 sets and 1 character
  // locked, the character is 1 entry in 4.
  std::vector<Prize> out;
  out.reserve(lockedTextureSets.size() + lockedCharacters.size());
  for (int i : lockedTextureSets) out.push_back(Prize{TEXTURE_SET, i});
  for (int i : lockedCharacters) out.push_back(Prize{CHARACTER, i});
  return out;
}

std::string GachaLayer::shareTextFor(int language, const std::string& prizeName) {
  const char* format = language == ShopListReader::kLanguageJapanese
                           ? "%sをゲットしたネコ！ \n#ネコのみちパズル_ネコミチ \niPhone：%s\nAndroid：%s"
                           : "Got \"%s\" ! \n#nekomichi\niPhone:%s\nAndroid:%s";
  // The first call writes nothing and returns the length without the terminator. The buffer gets
  // one byte more for it, and the resize below removes that byte again.
  const int n = std::snprintf(nullptr, 0, format, prizeName.c_str(), neko::deployment::kSTORE_URL_IOS,
                              neko::deployment::kSTORE_URL_ANDROID);
  if (n <= 0) return {};
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, prizeName.c_str(), neko::deployment::kSTORE_URL_IOS,
                neko::deployment::kSTORE_URL_ANDROID);
  text.resize(static_cast<size_t>(n));
  return text;
}

// ---------------------------------------------------------------- set-up

bool GachaLayer::init() {
  if (!ScreenLayer::init()) return false;
  auto* d = Director::getInstance();
  const ScreenGeometry g;

  // The panel sits at depth 5, between the confetti at 1 and the flash at 10: pieces fall behind
  // it, and the white covers it.
  panel_ = Sprite::createWithSpriteFrameName("ui_gacha_bg1.png");
  panel_->setPosition(g.cx, g.cy);
  addChild(panel_, 5);

  rays_ = Sprite::createWithSpriteFrameName("ui_gacha_catbg.png");
  rays_->setPosition(Helper::createCenterPointWithParent(0, 140, panel_));
  rays_->setVisible(false);
  panel_->addChild(rays_);

  box_ = Sprite::createWithSpriteFrameName("ui_gacha_box_close.png");
  box_->setPosition(Helper::createCenterPointWithParent(0, 20, panel_));
  panel_->addChild(box_, 1);

  getBanner_ = Sprite::createWithSpriteFrameName("gacha_get.png");
  getBanner_->setPosition(Helper::createCenterPointWithParent(0, -170, panel_));
  getBanner_->setVisible(false);
  panel_->addChild(getBanner_, 3);

  prizeSprite_ = Sprite::create();
  prizeSprite_->setPosition(Helper::createCenterPointWithParent(0, 140, panel_));
  prizeSprite_->setVisible(false);
  panel_->addChild(prizeSprite_, 2);

  prizeName_ = Label::createWithTTF("name", kFont, 56);
  prizeName_->setTextColor(Color4B(92, 76, 54, 255));
  prizeName_->setPosition(Helper::createCenterPointWithParent(0, 400, panel_));
  prizeName_->setVisible(false);
  panel_->addChild(prizeName_, 3);

  // Price, balance and slash hang on one node, so reveal() can hide them together and reset() can
  // bring them back.
  costNode_ = Node::create();
  costNode_->setPosition(Helper::createCenterPointWithParent(0, -190, panel_));
  panel_->addChild(costNode_, 4);
  auto* slashBack = Sprite::createWithSpriteFrameName("ui_point_slash_b.png");
  auto* slashFront = Sprite::createWithSpriteFrameName("ui_point_slash_a.png");
  slashBack->setPosition(0, 0);
  slashFront->setPosition(0, 0);
  costNode_->addChild(slashBack);
  costNode_->addChild(slashFront);
  auto* pt = Sprite::createWithSpriteFrameName("ui_point.png");
  pt->setPosition(200, -10);
  costNode_->addChild(pt);
  // Both numbers are built twice, as a back and a front layer at the same spot. The two layers
  // must be given the same value, or they show different digits over each other.
  pointsBack_ = ExNumber::createWithSpriteFrameName(8, kPointDigits, "_b", false, -22);
  pointsFront_ = ExNumber::createWithSpriteFrameName(8, kPointDigits, "_a", false, -22);
  priceBack_ = ExNumber::createWithSpriteFrameName(3, kPointDigits, "_b", false, -22);
  priceFront_ = ExNumber::createWithSpriteFrameName(3, kPointDigits, "_a", false, -22);
  for (ExNumber* n : {pointsBack_, pointsFront_}) {
    // Anchored at the right edge, so a longer balance grows to the left from x = -50. The price
    // below is anchored at its left edge and grows to the right from -20, which keeps the slash
    // between them free.
    n->setAnchorPoint(Vec2(1.0f, 0.5f));
    n->setPosition(-50, 0);
    costNode_->addChild(n);
  }
  for (ExNumber* n : {priceBack_, priceFront_}) {
    n->setAnchorPoint(Vec2(0.0f, 0.5f));
    n->setPosition(-20, 0);
    n->setNum(kDrawPrice);
    costNode_->addChild(n);
  }

  closeButton_ = screen::makeButton("ui_btn_close.png", 430, 455, panel_, [this] { closeByButton(); });
  // The points, video and set buttons share the place (0, -350). showOffer(), reveal() and
  // grantVideoReward() therefore hide the others when they show one.
  pointsButton_ = screen::makeButton("ui_btn_get01.png", 0, -350, panel_, [this] { drawCapsule(); });
  videoButton_ = videoOffer_.create(0, -350, panel_, [this] { pushVideo(); });
  setButton_ = screen::makeButton("ui_btn_set.png", 0, -350, panel_, [this] { setPrize(); });
  // The keys start on the button in the middle: draw, or set the prize.
  pointsButton_->setFocusDefault(true);
  setButton_->setFocusDefault(true);
  shareButton_ = screen::makeButton("ui_btn_tweet.png", 236, -550, panel_, [this] { sharePrize(); });
  menu_ = ExMenu::createWithArray({closeButton_, pointsButton_, videoButton_, setButton_, shareButton_});
  menu_->setActivateSoundFileName(kButtonSound);
  menu_->setPosition(0, 0);
  panel_->addChild(menu_, 10);
  screen::showButton(setButton_, false);
  screen::showButton(shareButton_, false);
  screen::showButton(videoButton_, false);

  // The confetti starts above the top of the content area.
  confettiOrigin_ = Node::create();
  confettiOrigin_->setPosition(g.ox + g.SI, g.top + 320 - g.TI);
  addChild(confettiOrigin_, 1);

  flash_ = LayerColor::create(Color4B(255, 255, 255, 255), g.W, g.H);
  flash_->setPosition(0, 0);
  flash_->setVisible(false);
  addChild(flash_, 10);

  EventListenerTouchOneByOne* touch = touchListener_.create();
  // Takes touches while the layer is visible; whether one hits the box is decided on release, in
  // onTouchEnded().
  touch->onTouchBegan = [this](Touch*, Event*) { return isVisible(); };
  touch->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
  d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);

  scheduleUpdate();
  // Comes last because hide() uses menu_. The layer stays out of sight until it is opened.
  hide();
  return true;
}

void GachaLayer::update(float) {}

// ---------------------------------------------------------------- prize

bool GachaLayer::choosePrize() {
  const ShopListReader* list = &catalog().shop;
  const std::vector<Prize> all = list ? candidates(list->getLockedTexturesetArray(), list->getLockedCharacterArray())
                                      : std::vector<Prize>{};
  // With nothing locked, the previous prize and its share text are left as they were, and the
  // caller must handle the false.
  if (all.empty()) return false;
  // The upper bound is part of the range, hence the -1: with 4 candidates the index runs from 0 to
  // 3.
  prize_ = all[static_cast<size_t>(Helper::getRand(0, static_cast<int>(all.size()) - 1))];
  // Made after prize_ is set, because prizeName() reads it. The text changes together with the
  // prize and so cannot name an earlier one.
  shareText_ = shareTextFor(Helper::getCurrentLanguage(), prizeName());
  return true;
}

bool GachaLayer::isPrizeOwned() const {
  // With no prize chosen the answer is "owned", which makes drawCapsule() choose one before it
  // takes points.
  if (prize_.index < 0) return true;
  return prize_.kind == CHARACTER ? !SaveData::isLockCharacter(prize_.index)
                                  : !SaveData::isLockTextureSet(prize_.index);
}

std::string GachaLayer::prizeName() const {
  const ShopListReader* list = &catalog().shop;
  if (!list) return {};
  return prize_.kind == CHARACTER ? list->getCharacterName(prize_.index) : list->getTextureSetName(prize_.index);
}

// Puts the screen back to the closed box with a fresh prize. False means there is nothing left to
// win; the screen is untouched then and should not be opened.
bool GachaLayer::reset() {
  if (!choosePrize()) return false;
  drawing_ = false;
  revealed_ = false;
  sharing_ = false;
  // A video still under way from an earlier showing must not unlock or repaint this one. The delay
  // stopped on the next line is the part that has not reached the ads yet.
  disarmVideo();
  stopActionByTag(kVideoDelayTag);

  showOffer();

  prizeSprite_->stopAllActions();
  prizeSprite_->setPosition(Helper::createCenterPointWithParent(0, 140, panel_));
  prizeSprite_->setVisible(false);
  prizeName_->setVisible(false);
  stopConfetti();
  flash_->stopAllActions();
  flash_->setVisible(false);
  panel_->setSpriteFrame("ui_gacha_bg1.png");
  screen::showButton(setButton_, false);

  box_->setSpriteFrame("ui_gacha_box_close.png");
  box_->setPosition(Helper::createCenterPointWithParent(0, 20, panel_));
  box_->setScale(1.0f);
  box_->setRotation(0);
  // Started after the scale and rotation are set back, so the loop begins from an upright box even
  // if the last show was cut off halfway.
  wobbleBox();

  rays_->stopAllActions();
  rays_->setVisible(false);
  getBanner_->stopAllActions();
  getBanner_->setVisible(false);
  getBanner_->setPosition(Helper::createCenterPointWithParent(0, -170, panel_));
  costNode_->setVisible(true);
  pointsBack_->setNum(SaveData::getPoint());
  pointsFront_->setNum(SaveData::getPoint());

  screen::showButton(shareButton_, false);
  return true;
}

void GachaLayer::showOffer() {
  // A balance equal to the price is enough. Exactly one of the two buttons in the middle is shown,
  // and the front digits change their sprite set when the points fall short.
  const bool canPay = SaveData::getPoint() >= kDrawPrice;
  // Stopped in either case and started again below only when the video button is shown, so its
  // animation does not run on a hidden button or twice.
  stopVideoBtn();
  screen::showButton(videoButton_, !canPay);
  screen::showButton(pointsButton_, canPay);
  pointsFront_->setPrefix(canPay ? kPointDigits : kShortPointDigits);
  pointsBack_->setNum(SaveData::getPoint());
  pointsFront_->setNum(SaveData::getPoint());
  if (!canPay) runVideoBtn();
}

void GachaLayer::wobbleBox() {
  // The knocking loop does not end by itself; a second one on top would turn the box against the
  // first.
  box_->stopAllActions();
  auto knock = [] { ExSound::getInstance()->playEffect(kBoxSound); };
  // One round takes 2.3 seconds: 2.0 of rest, then 0.05 + 0.1 + 0.1 + 0.05 of shaking through 5,
  // -5, 5 and 0 degrees. The angles are absolute, so the box ends upright and does not drift over
  // many rounds.
  box_->runAction(RepeatForever::create(Sequence::create(
      DelayTime::create(2.0f), CallFunc::create(knock), RotateTo::create(0.05f, 5.0f), RotateTo::create(0.1f, -5.0f),
      CallFunc::create(knock), RotateTo::create(0.1f, 5.0f), RotateTo::create(0.05f, 0.0f), nullptr)));
}

// ---------------------------------------------------------------- screen

void GachaLayer::open() {
  openPanel(panel_);
  menu_->setEnabled(true);
}

void GachaLayer::close() {
  // When closePanel() answers false, there is nothing to wind down and no second hide is
  // scheduled.
  if (!closePanel(panel_)) return;
  // The panel is folded at once; the layer itself goes a while later.
  stopActionByTag(kHideActionTag);
  // Runs on the layer itself, so stopping the actions of the box, rays and banner below does not
  // cancel it. The tag lets a newer close replace a hide still waiting.
  Action* hideLater =
      Sequence::create(DelayTime::create(kCloseHideDelay), CallFunc::create([this] { hide(); }), nullptr);
  hideLater->setTag(kHideActionTag);
  runAction(hideLater);
  box_->stopAllActions();
  rays_->stopAllActions();
  getBanner_->stopAllActions();
  stopConfetti();
  menu_->setEnabled(false);
  stopVideoBtn();
  stopActionByTag(kVideoDelayTag);
  disarmVideo();
  // A flash still running would stay white over the next screen.
  flash_->stopAllActions();
  flash_->setVisible(false);
  // Stopping the flash also drops the reveal() it was about to call, which would have cleared
  // this. A prize paid for by then stays owned, because the save was changed first.
  drawing_ = false;
}

void GachaLayer::hide() {
  setVisible(false);
  menu_->setEnabled(false);
}

// ---------------------------------------------------------------- draw

void GachaLayer::drawCapsule() {
  // Reached from the button and from a tap on the box. These checks keep a second tap from paying
  // twice during the show or after the prize is out.
  if (!isOpen() || drawing_ || revealed_ || !menu_->isEnabled() || !pointsButton_->isEnabled()) return;
  // The save may have changed since reset() (a cloud snapshot adopted in
  // between): the prize must still be unowned and the balance still enough.
  if (isPrizeOwned() && !choosePrize()) {
    // Reached only if the prize was owned and no other could be chosen. If another was found, the
    // draw goes on with that one and its new share text.
    NEKO_LOGW("capsule draw: nothing left to draw; closing");
    closeByButton();
    return;
  }
  // One call both takes the price and unlocks the item, and its result decides whether the show
  // starts. No points are subtracted here.
  const bool paid = prize_.kind == CHARACTER ? SaveData::buyCharacter(prize_.index, kDrawPrice)
                                             : SaveData::buyTextureSet(prize_.index, kDrawPrice);
  if (!paid) {
    // The save gives one false for both reasons, so the balance tells them apart: enough points
    // means the item was refused, too few means the price could not be paid.
    if (SaveData::getPoint() >= kDrawPrice) {
      // Enough points but the save refused the item: nothing can be drawn.
      NEKO_LOGW("capsule draw: prize %d/%d refused by the save; no draw", prize_.kind, prize_.index);
      screen::showButton(pointsButton_, false);
      return;
    }
    // The balance fell short meanwhile: offer the video instead.
    showOffer();
    return;
  }
  // Paid and unlocked in one save: leaving the app during the show keeps it.
  drawing_ = true;
  // The whole menu is locked until reveal() enables it again, so the screen cannot be closed by
  // its button in the middle of the show.
  pointsButton_->setEnabled(false);
  menu_->setEnabled(false);
  refreshHeader();

  box_->stopAllActions();
  auto knock = [] { ExSound::getInstance()->playEffect(kBoxSound); };
  // The wobble may have been stopped at a tilt, so the box is first turned upright. The squeezing
  // then alternates 0.9 by 1.1 with 1.1 by 0.9 and ends after 1.2 seconds, 0.3 before the reveal.
  box_->runAction(Sequence::create(RotateTo::create(0.05f, 0.0f), CallFunc::create(knock),
                                   ScaleTo::create(0.1f, 0.9f, 1.1f), ScaleTo::create(0.1f, 1.1f, 0.9f),
                                   CallFunc::create(knock), ScaleTo::create(0.1f, 0.9f, 1.1f),
                                   ScaleTo::create(0.15f, 1.1f, 0.9f), CallFunc::create(knock),
                                   ScaleTo::create(0.2f, 0.9f, 1.1f), ScaleTo::create(0.5f, 1.1f, 0.9f), nullptr));

  flash_->stopAllActions();
  // FadeIn needs a transparent start; after an earlier show the opacity could be anything.
  flash_->setOpacity(0);
  flash_->setVisible(true);
  // White is full after 0.3 + 1.2 = 1.5 seconds, and reveal() runs at that point, so the swap of
  // box, panel and buttons is covered. The white then fades for 1 second and the layer is hidden.
  flash_->runAction(Sequence::create(DelayTime::create(0.3f), EaseSineIn::create(FadeIn::create(1.2f)),
                                     CallFunc::create([this] { reveal(); }),
                                     EaseSineOut::create(FadeOut::create(1.0f)), Hide::create(), nullptr));
}

void GachaLayer::reveal() {
  drawing_ = false;
  revealed_ = true;
  runConfetti();
  prizeSprite_->setVisible(true);
  const ShopListReader* list = &catalog().shop;
  if (prize_.kind == CHARACTER) {
    if (list) Helper::changeSpriteFrameWithSpriteFrameName(prizeSprite_, list->getCharacterThumbnailName(prize_.index));
    // Character thumbnails are shown at twice their size, texture sets at their own. The scale is
    // set in both branches because the sprite is reused from prize to prize.
    prizeSprite_->setScale(2.0f);
  } else {
    if (list) Helper::changeSpriteFrameWithSpriteFrameName(prizeSprite_, list->getTextureSetThumbnailName(prize_.index));
    prizeSprite_->setScale(1.0f);
  }
  prizeName_->setString(prizeName());

  getBanner_->stopAllActions();
  // Down 20 and up 20 in one second. The moves are relative and cancel out, so the banner keeps
  // the place reset() gave it; stopped halfway, it stays off until the next reset().
  getBanner_->runAction(RepeatForever::create(Sequence::create(EaseSineInOut::create(MoveBy::create(0.5f, Vec2(0, -20))),
                                                               EaseSineInOut::create(MoveBy::create(0.5f, Vec2(0, 20))),
                                                               nullptr)));
  prizeName_->setVisible(true);

  box_->setPosition(Helper::createCenterPointWithParent(0, -80, panel_));
  box_->stopAllActions();
  box_->setScale(1.0f);
  box_->setRotation(0);
  box_->setSpriteFrame("ui_gacha_box_open.png");
  panel_->setSpriteFrame("ui_gacha_bg.png");

  rays_->setVisible(true);
  rays_->stopAllActions();
  // 45 degrees a second, a full turn in 8 seconds.
  rays_->runAction(RepeatForever::create(RotateBy::create(1.0f, 45.0f)));
  getBanner_->setVisible(true);

  // The video animation ends before its button is hidden. The set button then takes the free place
  // in the middle.
  stopVideoBtn();
  screen::showButton(videoButton_, false);
  screen::showButton(pointsButton_, false);
  screen::showButton(setButton_, true);
  screen::showButton(shareButton_, true);
  costNode_->setVisible(false);

  // Lifts the lock from drawCapsule(), after the buttons have been exchanged, so the first tap
  // meets the new ones.
  menu_->setEnabled(true);
  ExSound::getInstance()->playEffect(kPrizeSound);
  Native::unlockAchievementsOfCollection();
}

void GachaLayer::onTouchEnded(Touch* touch) {
  // A tap on the capsule box is the points button, with its click.
  if (!isOpen() || !menu_->isEnabled() || !pointsButton_->isEnabled() || !pointsButton_->isVisible()) return;
  // The bounding box is given in the coordinates of the box's parent, the panel, so the touch is
  // converted to those before the test.
  const Vec2 p = panel_->convertToNodeSpace(touch->getLocation());
  if (!box_->getBoundingBox().containsPoint(p)) return;
  // The box is not a menu item, so the click the menu would play is played here.
  ExSound::getInstance()->playEffect(kButtonSound);
  drawCapsule();
}

// ---------------------------------------------------------------- prize buttons

void GachaLayer::setPrize() {
  if (!isOpen() || !revealed_) return;
  if (prize_.kind == CHARACTER) {
    SaveData::setCharacter(prize_.index);
  } else {
    SaveData::setTextureSet(prize_.index);
    // A new texture set changes how the main scene looks, so it is reloaded at once. A character
    // needs no such step here.
    if (MainScene* root = MainScene::getInstance()) root->resetTextureSet(true);
  }
  // The main scene ends the screen when there is one; without it the layer closes itself.
  if (MainScene* root = MainScene::getInstance())
    root->endGacha();
  else
    close();
}

void GachaLayer::sharePrize() {
  if (!isOpen() || !revealed_ || sharing_) return;  // one picture per tap
  sharing_ = true;
  // Copied into the callback, so the post carries the text of the moment of the tap even if
  // another prize is chosen before the picture is ready.
  const std::string text = shareText_;
  Helper::takeScreenShot(Vec2(0, 0), Size(500, 500), 0.5f, [this, text](const std::string& path) {
    sharing_ = false;
    Native::postTweet(text, path);
  });
  // Without a renderer no picture comes back; the button must not stay dead.
  if (!Director::getInstance()->getRenderer()) sharing_ = false;
}

void GachaLayer::closeByButton() {
  if (!isOpen()) return;
  // Leaving while the video is on offer is logged as not watched. pushVideo() logs the other
  // answer.
  if (videoButton_->isEnabled() && videoButton_->isVisible()) {
    if (Ad* ad = Ad::getInstance()) ad->logShowMovie(Ad::eVideoType::GACHA, false);
  }
  if (MainScene* root = MainScene::getInstance()) root->endGacha();
  close();
}

// ---------------------------------------------------------------- video

void GachaLayer::pushVideo() {
  if (!isOpen() || drawing_ || !menu_->isEnabled() || !videoButton_->isEnabled()) return;
  Ad* ad = Ad::getInstance();
  // The callbacks below keep this number and act only while it is still the current one. If this
  // tap takes 7 and disarmVideo() then moves on to 8, a late answer carrying 7 is ignored.
  const unsigned serial = ++videoSerial_;
  // Marks a reward still to be shown. The first answer to arrive, a grant or a refusal, clears it.
  videoArmed_ = true;
  if (ad) {
    ad->setOnVideoFinishedFunc([this, serial] {
      if (serial == videoSerial_) grantVideoReward();
    });
    // Closed early, failed to open, or never reported back (the ads layer
    // gives up after a timeout or soon after the app returns): the screen
    // must not stay locked.
    ad->setOnVideoClosedFunc([this, serial] {
      if (serial == videoSerial_) onVideoDeclined();
    });
  }
  stopActionByTag(kVideoDelayTag);
  Action* later = Sequence::create(DelayTime::create(kVideoDelay), CallFunc::create([this, serial] {
                                     if (serial != videoSerial_) return;
                                     Ad* ad = Ad::getInstance();
                                     // Asked after the delay and not at the tap, so the answer is
                                     // fresh when the video is about to start.
                                     if (ad && ad->isAvailableVideo()) {
                                       // The points go with the video, not with this screen.
                                       ad->showVideo(Ad::eVideoType::GACHA, &GachaLayer::creditVideoReward);
                                     } else if (videoArmed_) {
                                       // No video to watch: granted all the same.
                                       creditVideoReward();
                                       // Follows the credit, because it reads the balance to
                                       // display from the save.
                                       grantVideoReward();
                                     }
                                   }),
                                   nullptr);
  later->setTag(kVideoDelayTag);
  runAction(later);
  pushVideoBtn();
  videoButton_->setEnabled(false);
  // Locks the screen while the video is awaited. grantVideoReward() and onVideoDeclined() are the
  // two ways out, so a new path through the video must end in one of them.
  menu_->setEnabled(false);
  if (ad) ad->logShowMovie(Ad::eVideoType::GACHA, true);
}

// Uses nothing of the layer, so it can be handed to the ads as a plain function and still works
// after the screen has closed.
void GachaLayer::creditVideoReward() {
  SaveData::addPoint(kVideoReward);
  refreshHeader();
}

void GachaLayer::grantVideoReward() {
  // The points are credited already; this shows them, once per showing and
  // only while the screen is up.
  if (!videoArmed_) return;
  videoArmed_ = false;
  pointsFront_->setPrefix(kPointDigits);
  const int balance = SaveData::getPoint();
  // Both digit layers count up with the same target and step, so they stay aligned on the way.
  pointsBack_->setNumGradually(balance, 0.0025f, false);
  pointsFront_->setNumGradually(balance, 0.0025f, false);
  stopVideoBtn();
  screen::showButton(videoButton_, false);
  screen::showButton(pointsButton_, true);
  menu_->setEnabled(true);
}

void GachaLayer::onVideoDeclined() {
  videoArmed_ = false;
  // With the panel closed the points stay as credited, and the menu must not be enabled behind
  // another screen.
  if (!isOpen()) return;
  // Offer it again; the close button works as before.
  showOffer();
  menu_->setEnabled(true);
}

void GachaLayer::disarmVideo() {
  videoArmed_ = false;
  ++videoSerial_;  // answers of an earlier showing no longer reach this screen
}

void GachaLayer::runVideoBtn() { videoOffer_.run(); }

void GachaLayer::pushVideoBtn() { videoOffer_.push(); }

void GachaLayer::stopVideoBtn() { videoOffer_.stop(); }

// ---------------------------------------------------------------- confetti

void GachaLayer::runConfetti() {
  // Clears an earlier shower first, so that two do not fall together.
  stopConfetti();
  const ScreenGeometry g;
  for (int i = 0; i < kConfettiPieces; ++i) {
    char frame[32];
    // Cycles through ten pictures: i = 0 gives gacha_bk01.png, 9 gives gacha_bk10.png and 10
    // starts over with 01.
    std::snprintf(frame, sizeof frame, "gacha_bk%02d.png", i % 10 + 1);
    auto* piece = Sprite::createWithSpriteFrameName(frame);
    piece->setTag(kConfettiTag);
    confettiOrigin_->addChild(piece);
    // The pieces set off 0.1 seconds apart, number 25 after 2.5 seconds. The endless fall starts
    // from a callback because a sequence needs steps that finish. g is captured by value, as the
    // local is gone by then.
    piece->runAction(Sequence::create(
        DelayTime::create(static_cast<float>(i) * 0.1f), CallFunc::create([piece, g] {
          // The sideways drift is chosen once and kept by the piece, while its starting x is drawn
          // anew for each fall.
          const float dx = static_cast<float>(Helper::getRand(-320, 320));
          piece->runAction(RepeatForever::create(Sequence::create(
              CallFunc::create([piece, g] {
                // Starts up to 320 beyond either side, matching the largest drift, so the edges
                // get pieces too: one from -320 drifting 320 ends at 0. With g.H at 1136 it falls
                // 1776 in 4 seconds.
                piece->setPosition(static_cast<float>(Helper::getRand(-320.0, g.W + 320.0)), 0);
              }),
              MoveBy::create(4.0f, Vec2(dx, -(g.H + 640))), nullptr)));
        }),
        nullptr));
  }
}

void GachaLayer::stopConfetti() {
  for (Node* piece : confettiOrigin_->getChildren()) {
    if (piece->getTag() != kConfettiTag) continue;
    piece->setTag(0);  // on its way out; a new shower does not count it
    // Also cancels pieces still waiting for their turn. Removal comes 0.2 seconds later through an
    // action, so the list of children does not change while it is being walked.
    piece->stopAllActions();
    piece->runAction(Sequence::create(FadeOut::create(0.2f), RemoveSelf::create(), nullptr));
  }
}
