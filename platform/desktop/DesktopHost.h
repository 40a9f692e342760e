// The desktop host: every platform service done honestly on this machine.
//
// In the data directory (the engine's writable directory unless given):
//   shares/post-*.txt|png   each post's text and a copy of its picture
//   cloud/snapshot.json     the cloud slot (written only while signed in)
//   cloud/signed-out        present while the player is signed out
//   achievements.jsonl      one line per achievement, at its first unlock
//   analytics.jsonl         one line per hit, appended when hits are sent
// Rewarded videos are an in-game clip (platform::VideoClip); the web view
// is an in-game text view of the bundled privacy policy; addresses open in
// the system browser only on the game's own web and store hosts.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Host.h"

namespace platform {

class DesktopHost : public Host {
 public:
  struct Options {
    std::string dataDir;         // "" = the engine's writable directory
    float videoSeconds = 5.0f;   // length of the rewarded clip
    bool videoAvailable = true;  // whether the clip counts as "cached"
    // Opens an address outside the game; "" result = SDL_OpenURL. Tests and
    // headless runs replace it (a headless run never starts a browser).
    std::function<bool(const std::string& url)> openUrlFunc;
  };

  DesktopHost();
  explicit DesktopHost(Options options);

  // Installs a host for the rest of the process and signs in (unless the
  // player signed out last time) on the first frame.
  static DesktopHost* install();
  // Signs in on the next frame unless the player signed out earlier.
  void start();
  // Deletes the temporaries of cloud writes whose writer is gone (start()
  // does it on the first frame).
  void removeStaleTemporaries();

  void postTweet(const std::string& text, const std::string& imagePath) override;
  // The window system's clipboard when there is a window; a headless run
  // keeps the text for getClipboardText() alone.
  void setClipboardText(const std::string& text) override;
  void signIn() override;
  void signOut() override;
  void unlockAchievement(const std::string& id) override;
  void saveGPG(const std::string& json) override;
  bool loadGPG() override;
  void initMaio() override {}
  bool isAvailableMaio() override;
  void showMaio() override;
  void initVungle(const std::string& appId) override {}
  bool isAvailableVungle() override;
  void showVungle(const std::string& placement) override;
  bool drawsVideoInGame() const override { return true; }
  // In a window; a headless run (scripts, CI) keeps the back key's exit.
  bool confirmsQuit() const override;
  void initAnalytics(const std::string& trackingId) override;
  void logScreen(const std::string& name) override;
  void logEvent(const std::string& category, const std::string& action, const std::string& label,
                int value) override;
  void setCustomDimension(int index, const std::string& value) override;
  void startSession() override;
  void endSession() override;
  void dispatchHits() override;
  std::string getPlatformName() const override { return "Desktop"; }
  void openURL(const std::string& url) override;
  engine::Node* openWebView(const std::string& url, const WebViewFrame& frame) override;
  void closeWebView() override;

  // ---- inspection ----
  std::string getDataDir() const;  // ends with '/'
  bool isSignedIn() const;
  // The bundled privacy policy for a language code ("ja", "en", "es").
  static std::string loadPolicyText(const std::string& languageCode);
  // Where the privacy page's links go, as the text view follows them.
  void followLink(const std::string& url);
  const std::string& getLastPostPath() const { return lastPostPath_; }
  std::string getClipboardText() override;

 private:
  void playClip();
  void queueHit(const std::string& jsonLine);
  bool appendLines(const std::string& file, const std::vector<std::string>& lines);

  Options options_;
  std::vector<std::string> queuedHits_;
  std::optional<std::set<std::string>> unlocked_;  // read from the file on first use
  std::string lastPostPath_;
  int postCounter_ = 0;
  std::string clipboard_;
};

}  // namespace platform
