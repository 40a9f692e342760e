// Rewarded videos, analytics and the privacy-policy page.
//
// Videos: the plugin layer's network (Vungle) everywhere and the host's own
// (maio) on Japanese devices. A screen hands showVideo what a watched video
// pays (the credit: save-model work only, never the screen itself), and
// installs its display of the reward with setOnVideoFinishedFunc (and, to
// re-enable itself when no reward comes, setOnVideoClosedFunc). Each shown
// video ends exactly once: finished (its credit runs, then the finished
// function) or closed (declined: closed early, failed to open, or the host
// stopped answering). The credit belongs to the showing, so it is paid even
// when the screen that offered it is gone by then. Answers for a video that
// is not showing are ignored.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Ref.h"

namespace engine {
class Node;
}

// What the plugin layer's AdColony listener passes along.
struct AdColonyAdInfo {
  std::string zoneID;
  bool shown = false;
};

class Ad : public engine::Ref {
 public:
  enum class eScreen { TITLE = 0, STAGE_SELECT, PLAY, HINT, RESULT, SHOP, OPTION, TUTORIAL, ALERT, MY_STAGES, EDITOR };
  enum class eVideoType { GACHA = 0, RESULT, HINT };

  // The plugin placement every rewarded video is shown from.
  static constexpr const char* kVideoPlacement = "video";
  // A video that has not opened after this many seconds of running frames is
  // declined. Once the host reports it open it may run as long as it likes.
  static constexpr float kOpenTimeout = 15.0f;
  // A video playing outside the game is over once the game is back in the
  // foreground: its answers then have this long to arrive.
  static constexpr float kForegroundGrace = 5.0f;

  static Ad* getInstance();
  // Start-up work, once, before the root scene exists: the video networks,
  // analytics (custom dimension 1 = the platform, a new session), the cloud
  // hook of the save model and the host's answer queue.
  static void preProcess();

  static const char* getScreenName(eScreen screen);
  static const char* getVideoTypeName(eVideoType type);

  virtual ~Ad();

  // ---- AdColony listener (no AdColony network is started) ----
  virtual void onAdColonyChange(const AdColonyAdInfo& info, bool available);
  virtual void onAdColonyReward(const AdColonyAdInfo& info, const std::string& currencyName, int amount,
                                bool success);
  virtual void onAdColonyStarted(const AdColonyAdInfo& info);
  virtual void onAdColonyFinished(const AdColonyAdInfo& info);
  // ---- Vungle listener ----
  virtual void onVungleCacheAvailable();
  virtual void onVungleStarted();
  virtual void onVungleFinished();
  virtual void onVungleAdViewed(bool isComplete);
  virtual void onVungleAdReward(const std::string& name);
  // ---- the finished function ----
  virtual std::function<void()> getOnVideoFinishedFunc() const { return onVideoFinished_; }
  virtual void setOnVideoFinishedFunc(const std::function<void()>& func) { onVideoFinished_ = func; }

  bool init();

  // ---- videos ----
  bool isAvailableVideo();
  bool getVideoAvailable() const { return videoAvailable_; }
  void showVideo();
  void showVideo(eVideoType type);
  // `credit` runs once if this video is watched to the end, before the
  // finished function, whatever screen is up by then; a declined video drops
  // it.
  void showVideo(eVideoType type, std::function<void()> credit);
  bool isShowingVideo() const { return phase_ != Phase::NONE; }
  // Runs when a shown video ends without a reward.
  std::function<void()> getOnVideoClosedFunc() const { return onVideoClosed_; }
  void setOnVideoClosedFunc(const std::function<void()>& func) { onVideoClosed_ = func; }
  // The host's answers (engine thread; HostCallbacks delivers them).
  void onOpenAd();
  void onClosedAd(bool completed = true);
  // The app came back from the background (AppDelegate).
  void onEnterForeground();

  // ---- analytics ----
  void logScreen(eScreen screen);
  void logProgress(int level, int stage, int playNum);
  void logShowMovie(eVideoType type, bool taken);
  void setCustomDimension(int index, const std::string& value);
  void startSession();
  void endSession();

  // ---- privacy policy ----
  void showPrivacyPolicy(engine::Node* parent);

  // Test hook: no video showing, no functions installed, no timers.
  static void resetForTests();

 private:
  enum class Phase { NONE, REQUESTED, OPEN };
  Ad() = default;
  void videoStarted(const char* source);
  void videoEnded(bool completed, const char* source);
  void decline(unsigned serial, const char* why);
  void armWatchdog(float seconds);
  void disarmWatchdog();

  static Ad* _instance;
  std::function<void()> onVideoFinished_;
  std::function<void()> onVideoClosed_;
  bool videoAvailable_ = false;
  bool adColonyAvailable_ = false;
  Phase phase_ = Phase::NONE;
  unsigned serial_ = 0;
  bool soundPaused_ = false;
  // What the showing video pays when watched to the end.
  std::function<void()> credit_;
  // Back in the foreground with the video unanswered: the grace runs out
  // even if the host's open report arrives only now.
  bool awaitingAfterForeground_ = false;
};
