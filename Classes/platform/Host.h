// The services the game reaches outside the engine: social posts, the game
// service (sign-in, achievements, cloud snapshot), the two rewarded-video
// networks, analytics, addresses and the web view. One implementation per
// platform (the desktop host, the Android JNI bridge); `Native` and `Ad` are
// the only callers.
//
// Every call comes from the engine thread. Answers (sign-in, snapshot, video
// opened/closed) go through HostCallbacks, which may be fed from any thread
// and delivers on the engine thread.
//
// Without an installed host, getHost() returns one that does nothing and
// has nothing available, so the game runs (and tests run) without platform.
#pragma once

#include <string>

namespace engine {
class Node;
}

namespace platform {

// Where the web view goes, in design units: the view's top-left corner in
// world space (y up) and its size. A host that overlays a native view maps
// this to its own pixels.
struct WebViewFrame {
  float left = 0, top = 0, width = 0, height = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // ---- social ----
  // Offers a post of `text` with the picture at `imagePath` to the player.
  virtual void postTweet(const std::string& text, const std::string& imagePath) {}

  // ---- clipboard ----
  // Puts `text` on the system clipboard (a shared stage's code, ready to
  // paste into a message).
  virtual void setClipboardText(const std::string& text) {}
  // The clipboard's text ("" when it holds none).
  virtual std::string getClipboardText() { return {}; }

  // ---- game service ----
  // The game never starts a sign-in itself; these are for a host-side menu
  // or tests. The result comes back as HostCallbacks::onSignin/onSignout.
  virtual void signIn() {}
  virtual void signOut() {}
  virtual void unlockAchievement(const std::string& id) {}
  // Stores the save file's JSON text as the cloud snapshot (when signed in).
  virtual void saveGPG(const std::string& json) {}
  // Asks for the cloud snapshot; the answer is HostCallbacks::onLoaded.
  // Returns false when the request could not be sent at all (no answer will
  // come), so the game does not wait for one.
  virtual bool loadGPG() { return false; }

  // ---- the host's own video network (maio) ----
  virtual void initMaio() {}
  virtual bool isAvailableMaio() { return false; }
  // Opens the video; answers with HostCallbacks::onOpenAd / onClosedAd.
  virtual void showMaio() {}

  // ---- the plugin layer's video network (Vungle) ----
  virtual void initVungle(const std::string& appId) {}
  virtual bool isAvailableVungle() { return false; }
  // Same answers as showMaio.
  virtual void showVungle(const std::string& placement) {}
  // True when the host draws its videos inside the game (the frame loop runs
  // while they play); false when they cover the app and send it to the
  // background.
  virtual bool drawsVideoInGame() const { return false; }
  // True when the back key on the title should ask before the game closes
  // (a desktop window); a phone's back key leaves at once.
  virtual bool confirmsQuit() const { return false; }

  // ---- analytics ----
  virtual void initAnalytics(const std::string& trackingId) {}
  virtual void logScreen(const std::string& name) {}
  virtual void logEvent(const std::string& category, const std::string& action, const std::string& label,
                        int value) {}
  virtual void setCustomDimension(int index, const std::string& value) {}
  virtual void startSession() {}
  virtual void endSession() {}
  // Sends the queued hits.
  virtual void dispatchHits() {}
  // What the analytics custom dimension 1 reports as the platform.
  virtual std::string getPlatformName() const { return "Android"; }

  // ---- addresses ----
  // Opens `url` in the system browser or store app. The host applies its own
  // checks (the desktop opens only the game's configured hosts).
  virtual void openURL(const std::string& url) {}

  // ---- web view ----
  // Opens a web view showing `url` in `frame`. A host that draws the view
  // with the engine returns the node to place (top-left anchored) inside the
  // page's panel; a host that overlays a native view returns nullptr. Links
  // followed inside the view must pass platform::classifyLink.
  virtual engine::Node* openWebView(const std::string& url, const WebViewFrame& frame) { return nullptr; }
  virtual void closeWebView() {}
};

// The process-wide host. setHost(nullptr) goes back to the silent one. The
// host is not owned: it must outlive its installation.
void setHost(Host* host);
Host* getHost();

}  // namespace platform
