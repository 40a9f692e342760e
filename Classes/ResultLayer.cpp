/*
 * Fills, shows and takes down the panel that follows a played stage. reset() or resetFree() sets
 * the numbers, stars, file names and share text; open() then chooses an ordinary showing, a video
 * offer or an automatic hand-over. The home, next and retry handlers check isOpen(), pass control
 * to MainScene and call close(), which cancels the timed steps by their tags. A video reward runs
 * on two tracks: creditVideoReward() adds to the saved points, while grantVideoReward() only
 * changes this screen, with videoArmed_ and videoSerial_ deciding whether an answer still counts
 * here.
 */
#include "ResultLayer.h"
#include "GameData.h"

#include "Catalog.h"

#include <cstdio>
#include <vector>

#include "Ad.h"
#include "Extension/ExMenu.h"
#include "Extension/ExMenuItem.h"
#include "Extension/ExNumber.h"
#include "Extension/ExSound.h"
#include "Helper.h"
#include "MainScene.h"
#include "Native.h"
#include "SaveData.h"
#include "ScreenButton.h"
#include "ScreenGeometry.h"
#include "StageSelectLayer.h"
#include "VideoOfferButton.h"
#include "engine/action/Actions.h"
#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "neko_deployment.h"
#include "platform/Host.h"

using namespace engine;

namespace {
constexpr const char* kButtonSound = game::sound::kButton;
constexpr const char* kStarSound = game::sound::kStar;
constexpr int kLanguageJapanese = 9;
constexpr float kAreaBelow = 200;
// Timed steps of one showing; closing the screen stops them.
constexpr int kHandOverTag = 0x5c4e4d20;
constexpr int kVideoDelayTag = 0x5c4e4d21;
constexpr int kStarSoundTag = 0x5c4e4d22;

}  // namespace

ResultLayer::~ResultLayer() {
  disarmVideo();
}

// The remainder of the clear count sets a cycle of three. With a video available, clear 5 (5 % 3 =
// 2) offers it, clear 6 hands over and clear 7 is ordinary. Without one, clear 5 is ordinary and
// clear 6 hands over only when the points reach kDrawPrice.
ResultLayer::Opening ResultLayer::openingFor(int clearCount, bool videoAvailable, int points) {
  const int n = clearCount % 3;
  if (n == 0 && (videoAvailable || points >= kDrawPrice)) return Opening::HAND_OVER;
  if (n == 2 && videoAvailable) return Opening::VIDEO_OFFER;
  return Opening::ORDINARY;
}

// Level and stage come in 0-based and are printed 1-based: level 0, stage 4 reads "Lv 1 Stage 5".
// Both formats take the same four arguments in the same order, so a new wording must keep that
// order.
std::string ResultLayer::makeShareText(int language, int level, int stage) {
  const char* format = language == kLanguageJapanese
                           ? "%d-%dをクリアしたネコ！ \n#ネコのみちパズル_ネコミチ \niPhone：%s\nAndroid：%s"
                           : "Completed Lv %d Stage %d ! \n#nekomichi\niPhone:%s\nAndroid:%s";
  // This first pass writes nothing and only measures, because the length of the store addresses is
  // not fixed here. The count leaves out the closing zero, hence the extra byte in the buffer and
  // the explicit length of the returned string.
  const int n = std::snprintf(nullptr, 0, format, level + 1, stage + 1, neko::deployment::kSTORE_URL_IOS,
                              neko::deployment::kSTORE_URL_ANDROID);
  if (n <= 0) return {};
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::snprintf(buf.data(), buf.size(), format, level + 1, stage + 1, neko::deployment::kSTORE_URL_IOS,
                neko::deployment::kSTORE_URL_ANDROID);
  return std::string(buf.data(), static_cast<size_t>(n));
}

bool ResultLayer::init() {
  if (!ScreenLayer::init()) return false;
  auto* d = Director::getInstance();
  const ScreenGeometry g;

  background_ = Sprite::createWithSpriteFrameName("ui_result_bg.png");
  background_->setPosition(g.cx, g.cy);
  addChild(background_);

  // Two copies of the number lie on top of each other, back and front. Whatever sets the value or
  // position of one must do the same to the other, or the digits come apart.
  pointsBack_ = ExNumber::createWithSpriteFrameName(4, "ui_result_num0", "_b", false, -22);
  pointsFront_ = ExNumber::createWithSpriteFrameName(4, "ui_result_num0", "_a", false, -22);
  for (ExNumber* n : {pointsBack_, pointsFront_}) {
    n->setAnchorPoint(Vec2(1.0f, 0.5f));
    n->setNum(0);
    background_->addChild(n, 2);
  }
  noteLabel_ = Label::createWithTTF("", "fonts/rounded-mplus-2p-bold.ttf", 40);
  noteLabel_->setTextColor(Color4B(90, 63, 46, 255));
  noteLabel_->setAlignment(TextHAlignment::CENTER);
  noteLabel_->setPosition(Helper::createCenterPointWithParent(0, 40, background_));
  noteLabel_->setVisible(false);
  background_->addChild(noteLabel_, 2);
  for (auto*& star : stars_) {
    star = Sprite::createWithSpriteFrameName("ui_result_star.png");
    star->setVisible(false);
    background_->addChild(star, 3);
  }

  homeButton_ = screen::makeButton("ui_result_btn_home.png", 350, 385, background_, [this] { onHome(); });
  nextButton_ = screen::makeButton("ui_result_btn_next.png", 200, -120, background_, [this] { onNext(); });
  retryButton_ = screen::makeButton("ui_result_btn_retry.png", -200, -120, background_, [this] { onRetry(); });
  videoButton_ = videoOffer_.create(0, -330, background_, [this] { onVideo(); });
  shareButton_ = screen::makeButton("ui_btn_tweet.png", 236, -554, background_, [this] { onShare(); });
  backButton_ = screen::makeButton("ui_btn_back.png", 200, -120, background_, [this] { onHome(); });
  nextButton_->setFocusDefault(true);  // one of the two shows: next, or back on the last stage
  backButton_->setFocusDefault(true);
  screen::showButton(videoButton_, false);
  screen::showButton(backButton_, false);

  menu_ = ExMenu::createWithArray({homeButton_, nextButton_, retryButton_, videoButton_, shareButton_, backButton_});
  menu_->setActivateSoundFileName(kButtonSound);
  menu_->setPosition(0, 0);
  // The buttons stay locked until open() decides what this showing does.
  menu_->setEnabled(false);
  background_->addChild(menu_, 5);

  EventListenerTouchOneByOne* touch = touchListener_.create();
  touch->onTouchBegan = [this](Touch* t, Event*) {
    // A hidden result screen leaves the touch to others; a visible one claims it wherever it
    // lands, so that the release can be judged too.
    if (!isVisible()) return false;
    tap_.began(getTouchArea().containsPoint(t->getLocation()));
    return true;
  };
  touch->onTouchMoved = [this](Touch* t, Event*) { tap_.moved(getTouchArea().containsPoint(t->getLocation())); };
  touch->onTouchEnded = [this](Touch* t, Event*) {
    // tap_.ended() stands first so that the tracker hears of each release, even one that is then
    // ignored. A locked menu blocks the way home as well, which covers the wait for a hand-over or
    // a video.
    if (tap_.ended(getTouchArea().containsPoint(t->getLocation())) && isOpen() && menu_->isEnabled()) onHome();
  };
  touch->onTouchCancelled = [this](Touch*, Event*) { tap_.cancelled(); };
  d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);

  scheduleUpdate();
  // open() reads visibility as "already showing", so the screen has to start hidden for its first
  // opening to take the full path.
  hide();
  return true;
}

// The numbers are anchored at their right edge, so the anchor moves right by 20 for each digit to
// keep them looking centred: 3 digits give 20 * 3 - 30 = 30, 4 digits give 50. It runs per frame
// because the digit count can change while the points count up.
void ResultLayer::update(float) {
  if (!isVisible()) return;
  const Vec2 p =
      Helper::createCenterPointWithParent(20.0f * static_cast<float>(pointsBack_->getVisibleDigits()) - 30, 172,
                                          background_);
  pointsBack_->setPosition(p);
  pointsFront_->setPosition(p);
}

// The band starts kAreaBelow under the panel's lower edge and still ends at its upper edge. A
// panel from 300 to 1100 gives 100 to 1100: the start drops by 200 and the height grows by the
// same 200.
Rect ResultLayer::getTouchArea() const {
  const Rect bg = background_->getBoundingBox();
  return ScreenGeometry().band(bg.getMinY() - kAreaBelow, bg.size.height + kAreaBelow);
}

// ---------------------------------------------------------------- reset

void ResultLayer::reset(int level, int stage, int points, int rank) {
  // These clear what an earlier free stage left behind. resetFree() calls this method first and
  // sets its own values afterwards; the other way round they would be lost.
  free_ = false;
  shareCode_.clear();
  noteLabel_->setVisible(false);
  level_ = level;
  stage_ = stage;
  points_ = points;
  // The rank picks a row of layouts and counts into stars_, so it is held to 0..3: a 5 becomes 3
  // and a negative rank shows no star.
  rank_ = rank < 0 ? 0 : (rank > 3 ? 3 : rank);

  for (ExNumber* n : {pointsBack_, pointsFront_}) {
    n->stop();
    n->setNum(points);
  }

  // One row for each rank, one entry for each star. With three stars the middle one is last, so it
  // pops in after the two at the sides, and 60 higher.
  static const Vec2 layouts[4][3] = {
      {},
      {Vec2(0, 300)},
      {Vec2(-80, 300), Vec2(80, 300)},
      {Vec2(-120, 300), Vec2(120, 300), Vec2(0, 360)},
  };
  for (int i = 0; i < 3; ++i) {
    Sprite* star = stars_[i];
    star->stopAllActions();
    const bool shown = i < rank_;
    star->setVisible(shown);
    if (!shown) continue;
    star->setPosition(Helper::createCenterPointWithParent(layouts[rank_][i], background_));
    star->setOpacity(0);
    star->setScale(0);
    // Star i waits 0.2 * (i + 1) seconds, so three stars start at 0.2, 0.4 and 0.6 and each takes
    // 0.3 to appear. The sounds below repeat at the same 0.2 step; change both together.
    star->runAction(Sequence::create(
        DelayTime::create(0.2f * static_cast<float>(i + 1)),
        Spawn::create(FadeIn::create(0.3f), EaseBackOut::create(ScaleTo::create(0.3f, 1.0f)), nullptr), nullptr));
  }
  // Sounds still due from an earlier result would mix with the new ones.
  stopActionByTag(kStarSoundTag);
  if (rank_ > 0) {
    auto* sounds = Repeat::create(Sequence::create(DelayTime::create(0.2f), CallFunc::create([] {
                                                     ExSound::getInstance()->playEffect(kStarSound);
                                                   }),
                                                   nullptr),
                                  static_cast<unsigned>(rank_));
    sounds->setTag(kStarSoundTag);
    runAction(sounds);
  }

  // An empty name for the following stage means that there is none. The back button then takes the
  // place of the next button, and onNext() does nothing.
  nextFile_ = catalog().stages.getStageName(level, stage + 1);
  retryFile_ = catalog().stages.getStageName(level, stage);
  screen::placeButton(retryButton_, -200, -120, background_);
  if (!nextFile_.empty()) {
    screen::placeButton(nextButton_, 200, -120, background_);
    screen::showButton(nextButton_, true);
    screen::showButton(backButton_, false);
  } else {
    screen::placeButton(backButton_, 200, -120, background_);
    screen::showButton(backButton_, true);
    screen::showButton(nextButton_, false);
  }
  shareText_ = makeShareText(Helper::getCurrentLanguage(), level, stage);
}

void ResultLayer::resetFree(int points, int rank, const std::string& shareText, const std::string& note,
                            const std::string& code) {
  // With -1 for level and stage the lookups in reset() belong to no listed stage, so the file
  // names are cleared below and the next button is shown whatever they found. The handlers test
  // free_ before they use a name.
  reset(-1, -1, points, rank);
  free_ = true;
  shareCode_ = code;
  noteLabel_->setString(note);
  noteLabel_->setLineSpacing(6);
  noteLabel_->setVisible(!note.empty());
  nextFile_.clear();
  retryFile_.clear();
  screen::placeButton(nextButton_, 200, -120, background_);
  screen::showButton(nextButton_, true);
  screen::showButton(backButton_, false);
  shareText_ = shareText;
}

// ---------------------------------------------------------------- open / close

bool ResultLayer::isHandOverPending() const { return getActionByTag(kHandOverTag) != nullptr; }

void ResultLayer::open() {
  if (isVisible()) {
    // Back from the capsule draw: the same result, its buttons now live.
    if (!isOpen()) openPanel(background_);
    // This path skips openingFor() on purpose: the clear count is unchanged, so a result that
    // handed over once would do so again and never let the player go on.
    menu_->setEnabled(true);
    stopVideoBtn();
    screen::showButton(videoButton_, false);
    shareButton_->stopAllActions();
    shareButton_->setScale(1.0f, 0.0f);
    shareButton_->runAction(ScaleTo::create(0.2f, 1.0f, 1.0f));
    return;
  }
  openPanel(background_);
  sharing_ = false;

  // The clear was counted (and saved) when the cat reached the can.
  const int count = SaveData::getRecord().clearCount;
  Ad* ad = Ad::getInstance();
  const bool video = ad && ad->isAvailableVideo();
  // Free stages count no clears: they never hand over to the capsule draw.
  const Opening opening = free_ ? Opening::ORDINARY : openingFor(count, video, SaveData::getPoint());
  stopVideoBtn();
  shareButton_->stopAllActions();
  shareButton_->setScale(1.0f, 0.0f);
  if (opening != Opening::HAND_OVER) {
    menu_->setEnabled(true);
    shareButton_->runAction(
        Sequence::create(DelayTime::create(0.2f), ScaleTo::create(0.2f, 1.0f, 1.0f), nullptr));
    if (opening == Opening::VIDEO_OFFER) {
      screen::showButton(videoButton_, true);
      runVideoBtn();
    } else {
      screen::showButton(videoButton_, false);
    }
  } else {
    // Locked so that no button can race the timer. The second open(), after the draw, unlocks it.
    menu_->setEnabled(false);
    screen::showButton(videoButton_, false);
    Action* handOver = Sequence::create(DelayTime::create(kHandOverDelay), CallFunc::create([this] {
                                          MainScene* root = MainScene::getInstance();
                                          if (root && isOpen() && root->getState() == MainScene::RESULT)
                                            root->runGacha();
                                        }),
                                        nullptr);
    handOver->setTag(kHandOverTag);
    runAction(handOver);
  }

}

void ResultLayer::close() {
  // When closePanel() reports false, nothing else is touched. Otherwise the timers are stopped
  // here, so that no delayed step acts on a closed screen.
  if (!closePanel(background_)) return;
  menu_->setEnabled(false);
  stopVideoBtn();
  stopActionByTag(kHandOverTag);
  stopActionByTag(kVideoDelayTag);
  stopActionByTag(kStarSoundTag);
  disarmVideo();
}

void ResultLayer::hide() { setVisible(false); }

// ---------------------------------------------------------------- buttons

void ResultLayer::logCancelledOffer() {
  // An enabled video button means an offer the player is leaving unused. onVideo() disables the
  // button, so an accepted offer is not logged as declined too.
  if (!videoButton_->isEnabled()) return;
  if (Ad* ad = Ad::getInstance()) ad->logShowMovie(Ad::eVideoType::RESULT, false);
}

void ResultLayer::onHome() {
  if (!isOpen()) return;
  logCancelledOffer();
  if (MainScene* root = MainScene::getInstance()) {
    if (free_)
      root->leavePlay();
    else
      root->runStageSelect();
  }
  close();
}

void ResultLayer::onNext() {
  if (!isOpen()) return;
  logCancelledOffer();
  if (free_) {
    if (MainScene* root = MainScene::getInstance()) root->leavePlay();
    close();
    return;
  }
  if (nextFile_.empty()) return;
  // nextFile_ was looked up for stage_ + 1, so the same number must go with it.
  if (MainScene* root = MainScene::getInstance()) root->retry(nextFile_, level_, stage_ + 1);
  close();
}

void ResultLayer::onRetry() {
  if (!isOpen()) return;
  logCancelledOffer();
  if (free_) {
    // The empty name with -1, -1 stands for the free stage, which has no entry in the stage list.
    if (MainScene* root = MainScene::getInstance()) root->retry("", -1, -1);
    close();
    return;
  }
  if (retryFile_.empty()) return;
  if (MainScene* root = MainScene::getInstance()) root->retry(retryFile_, level_, stage_);
  close();
}

void ResultLayer::onShare() {
  if (sharing_) return;  // one picture per tap, not one per frame of a double tap
  sharing_ = true;
  if (!shareCode_.empty())
    if (platform::Host* host = platform::getHost()) host->setClipboardText(shareCode_);
  // A copy, because the picture arrives through a callback and a reset() in between may replace
  // shareText_.
  const std::string text = shareText_;
  Helper::takeScreenShot(
      Vec2(0, -64), Size(540, 540), 0.5f,
      [this, text](const std::string& path) {
        sharing_ = false;
        Native::postTweet(text, path);
      },
      [] {
        if (MainScene* root = MainScene::getInstance()) root->visitPlayLayer();
      });
  // Without a renderer no picture comes back; the button must not stay dead.
  if (!Director::getInstance()->getRenderer()) sharing_ = false;
}

void ResultLayer::onVideo() {
  if (!isOpen() || !videoButton_->isEnabled()) return;
  pushVideoBtn();
  videoButton_->setEnabled(false);
  menu_->setEnabled(false);
  Ad* ad = Ad::getInstance();
  if (ad) ad->logShowMovie(Ad::eVideoType::RESULT, true);
  Action* later = Sequence::create(DelayTime::create(kVideoDelay), CallFunc::create([this] {
                                     Ad* ad = Ad::getInstance();
                                     // Asked again after the delay, since the video that was ready
                                     // when the offer appeared may be gone by now.
                                     if (!ad || !ad->isAvailableVideo()) {
                                       // No video to watch: the offer is granted all the same.
                                       videoArmed_ = true;
                                       creditVideoReward();
                                       grantVideoReward();
                                       return;
                                     }
                                     const unsigned serial = ++videoSerial_;
                                     // The serial ties both answers to this request. If it takes 4
                                     // and close() raises the counter to 5, an answer carrying 4
                                     // is dropped here, while the credit passed to showVideo()
                                     // does not depend on it.
                                     videoArmed_ = true;
                                     ad->setOnVideoFinishedFunc([this, serial] {
                                       if (serial == videoSerial_) grantVideoReward();
                                     });
                                     ad->setOnVideoClosedFunc([this, serial] {
                                       if (serial == videoSerial_) onVideoDeclined();
                                     });
                                     // The points go with the video, not with this screen.
                                     ad->showVideo(Ad::eVideoType::RESULT, &ResultLayer::creditVideoReward);
                                   }),
                                   nullptr);
  later->setTag(kVideoDelayTag);
  runAction(later);
}

void ResultLayer::creditVideoReward() {
  SaveData::addPoint(kVideoReward);
  if (MainScene* root = MainScene::getInstance()) root->updateInfo();
}

void ResultLayer::grantVideoReward() {
  // The points are credited already; this shows them, once per showing and
  // only while the screen is up.
  if (!videoArmed_) return;
  videoArmed_ = false;
  // Counts on from the number shown: 120 becomes 420 with a reward of 300. points_ keeps the
  // points of the clear itself.
  const int target = static_cast<int>(pointsBack_->getNum()) + kVideoReward;
  pointsBack_->setNumGradually(target, 0.0025f, false);
  pointsFront_->setNumGradually(target, 0.0025f, false);
  stopVideoBtn();
  screen::showButton(videoButton_, false);
  menu_->setEnabled(true);
}

void ResultLayer::onVideoDeclined() {
  // No reward came (closed early, failed to open, never reported back): the
  // screen must not stay locked, and the offer stands.
  videoArmed_ = false;
  if (!isOpen()) return;
  // Enabled again, the button can start a new request, which takes a fresh serial.
  screen::showButton(videoButton_, true);
  runVideoBtn();
  menu_->setEnabled(true);
}

void ResultLayer::disarmVideo() {
  videoArmed_ = false;
  ++videoSerial_;  // answers of an earlier showing no longer reach this screen
}

// ---------------------------------------------------------------- video button

void ResultLayer::runVideoBtn() { videoOffer_.run(); }

void ResultLayer::pushVideoBtn() { videoOffer_.push(); }

void ResultLayer::stopVideoBtn() { videoOffer_.stop(); }
