#include "Ad.h"

#include <cstdio>

#include "Extension/ExSound.h"
#include "Helper.h"
#include "Native.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "neko_deployment.h"
#include "platform/Host.h"
#include "platform/HostCallbacks.h"
#include "platform/PrivacyPolicyPage.h"

namespace {
constexpr int kLanguageJapanese = 9;
const char kWatchdogKey[] = "ad.video.watchdog";
}  // namespace

Ad* Ad::_instance = nullptr;

Ad* Ad::getInstance() {
  if (!_instance) {
    _instance = new Ad();
    _instance->init();
  }
  return _instance;
}

bool Ad::init() {
  // The plugin layer would be told here that this object is its Vungle
  // listener; our hosts answer through HostCallbacks instead.
  return true;
}

Ad::~Ad() {
  if (_instance == this) _instance = nullptr;
}

void Ad::preProcess() {
  Native::connectSaveData();
  platform::HostCallbacks::attach();
  Ad* ad = getInstance();
  platform::Host* host = platform::getHost();
  host->initVungle(neko::deployment::kAD_VUNGLE_APP_ID);
  if (Helper::getCurrentLanguage() == kLanguageJapanese) Native::initMaio();
  host->initAnalytics(neko::deployment::kANALYTICS_ID);
  ad->setCustomDimension(1, host->getPlatformName());
  ad->startSession();
}

const char* Ad::getScreenName(eScreen screen) {
  switch (screen) {
    case eScreen::TITLE: return "TITLE";
    case eScreen::STAGE_SELECT: return "STAGE_SELECT";
    case eScreen::PLAY: return "PLAY";
    case eScreen::HINT: return "HINT";
    case eScreen::RESULT: return "RESULT";
    case eScreen::SHOP: return "SHOP";
    case eScreen::OPTION: return "OPTION";
    case eScreen::TUTORIAL: return "TUTORIAL";
    case eScreen::ALERT: return "ALERT";
    case eScreen::MY_STAGES: return "MY_STAGES";
    case eScreen::EDITOR: return "EDITOR";
  }
  return "UNKNOWN";
}

const char* Ad::getVideoTypeName(eVideoType type) {
  switch (type) {
    case eVideoType::GACHA: return "GACHA";
    case eVideoType::RESULT: return "RESULT";
    case eVideoType::HINT: return "HINT";
  }
  return "UNKNOWN";
}

// ---- listeners ----

void Ad::onAdColonyChange(const AdColonyAdInfo&, bool available) { adColonyAvailable_ = available; }
void Ad::onAdColonyReward(const AdColonyAdInfo&, const std::string&, int, bool) {}
void Ad::onAdColonyStarted(const AdColonyAdInfo&) { videoStarted("AdColony"); }
void Ad::onAdColonyFinished(const AdColonyAdInfo&) { videoEnded(true, "AdColony"); }
void Ad::onVungleCacheAvailable() {}
void Ad::onVungleStarted() { videoStarted("Vungle"); }
void Ad::onVungleFinished() { videoEnded(true, "Vungle"); }
void Ad::onVungleAdViewed(bool) {}
void Ad::onVungleAdReward(const std::string&) {}

void Ad::onOpenAd() { videoStarted("host"); }
void Ad::onClosedAd(bool completed) { videoEnded(completed, "host"); }

// ---- videos ----

bool Ad::isAvailableVideo() {
  platform::Host* host = platform::getHost();
  // Answer for the network showVideo will pick: the host's own only serves
  // Japanese devices.
  bool available = host->isAvailableVungle();
  if (!available && Helper::getCurrentLanguage() == kLanguageJapanese) available = Native::isAvailableMaio();
  videoAvailable_ = available;
  return available;
}

void Ad::showVideo() { showVideo(eVideoType::RESULT); }

void Ad::showVideo(eVideoType type) { showVideo(type, nullptr); }

void Ad::showVideo(eVideoType type, std::function<void()> credit) {
  if (phase_ != Phase::NONE) {
    NEKO_LOGW("video: %s asked for a video while one is showing; ignored", getVideoTypeName(type));
    return;
  }
  platform::HostCallbacks::attach();
  platform::Host* host = platform::getHost();
  phase_ = Phase::REQUESTED;
  credit_ = std::move(credit);
  awaitingAfterForeground_ = false;
  const unsigned serial = ++serial_;
  armWatchdog(kOpenTimeout);
  if (Helper::getCurrentLanguage() == kLanguageJapanese && Native::isAvailableMaio()) {
    Native::showMaio();
  } else if (host->isAvailableVungle()) {
    host->showVungle(kVideoPlacement);
  } else {
    // Nothing to show: no answer would ever come, so decline on the next
    // frame (the caller has finished its own bookkeeping by then).
    platform::HostCallbacks::post([serial] { Ad::getInstance()->decline(serial, "no video available"); });
  }
}

void Ad::videoStarted(const char* source) {
  if (phase_ != Phase::REQUESTED) {
    NEKO_LOGW("video: %s reported a start with no video requested; ignored", source);
    return;
  }
  phase_ = Phase::OPEN;
  if (!soundPaused_) {
    ExSound::getInstance()->pause();
    soundPaused_ = true;
  }
  // An open video is watched for as long as it runs; only a return to the
  // foreground without an answer still ends it.
  if (!awaitingAfterForeground_) disarmWatchdog();
}

void Ad::videoEnded(bool completed, const char* source) {
  if (phase_ == Phase::NONE) {
    NEKO_LOGW("video: %s reported an end with no video showing; ignored", source);
    return;
  }
  phase_ = Phase::NONE;
  awaitingAfterForeground_ = false;
  disarmWatchdog();
  std::function<void()> credit = std::move(credit_);
  credit_ = nullptr;
  if (soundPaused_) {
    ExSound::getInstance()->resume();
    soundPaused_ = false;
  }
  // Copies: the function may install another one while it runs.
  if (completed) {
    if (credit) credit();
    if (auto finished = onVideoFinished_) finished();
  } else {
    if (auto closed = onVideoClosed_) closed();
  }
}

void Ad::decline(unsigned serial, const char* why) {
  if (phase_ == Phase::NONE || serial != serial_) return;
  NEKO_LOGI("video: declined (%s)", why);
  videoEnded(false, why);
}

void Ad::onEnterForeground() {
  if (phase_ == Phase::NONE) return;
  // Coming back resumed all sound; a video that is still up keeps it quiet.
  if (soundPaused_) ExSound::getInstance()->pause();
  // A video the host plays outside the game is over once we are back.
  // Answers that came in while the app was away are delivered on the next
  // frames; give them a moment, then treat the video as declined.
  if (!platform::getHost()->drawsVideoInGame()) {
    awaitingAfterForeground_ = true;
    armWatchdog(kForegroundGrace);
  }
}

void Ad::armWatchdog(float seconds) {
  engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
  const unsigned serial = serial_;
  scheduler->schedule([serial](float) { Ad::getInstance()->decline(serial, "the video never reported back"); }, this,
                      0.0f, 0, seconds, false, kWatchdogKey);
}

void Ad::disarmWatchdog() { engine::Director::getInstance()->getScheduler()->unschedule(kWatchdogKey, this); }

// ---- analytics ----

void Ad::logScreen(eScreen screen) {
  const char* name = getScreenName(screen);
  NEKO_LOGD("logScreen( %s )", name);
  platform::Host* host = platform::getHost();
  host->logScreen(name);
  host->dispatchHits();
}

void Ad::logProgress(int level, int stage, int playNum) {
  char label[32];
  std::snprintf(label, sizeof label, "%d-%d", level + 1, stage + 1);
  platform::Host* host = platform::getHost();
  host->logEvent("Play", "Stage clear", label, playNum);
  host->dispatchHits();
}

void Ad::logShowMovie(eVideoType type, bool taken) {
  platform::Host* host = platform::getHost();
  host->logEvent("Video", getVideoTypeName(type), taken ? "Show" : "Cancel", 0);
  host->dispatchHits();
}

void Ad::setCustomDimension(int index, const std::string& value) {
  platform::Host* host = platform::getHost();
  host->setCustomDimension(index, value);
  host->dispatchHits();
}

void Ad::startSession() {
  platform::Host* host = platform::getHost();
  host->startSession();
  host->dispatchHits();
}

void Ad::endSession() {
  platform::Host* host = platform::getHost();
  host->endSession();
  host->dispatchHits();
}

// ---- privacy policy ----

void Ad::showPrivacyPolicy(engine::Node* parent) {
  platform::PrivacyPolicyPage::show(parent, [this] {
    if (auto finished = onVideoFinished_) finished();
  });
}

void Ad::resetForTests() {
  Ad* ad = getInstance();
  ad->disarmWatchdog();
  ad->onVideoFinished_ = nullptr;
  ad->onVideoClosed_ = nullptr;
  ad->videoAvailable_ = false;
  ad->adColonyAvailable_ = false;
  ad->phase_ = Phase::NONE;
  ad->soundPaused_ = false;
  ad->credit_ = nullptr;
  ad->awaitingAfterForeground_ = false;
}
