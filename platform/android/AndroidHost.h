// The Android host: every service is a static method of the host activity's
// Java class, found by name and JNI signature. A class or method that is not
// there makes the call do nothing (availability answers false). The
// activity's answers come back through the exported native methods in
// AndroidBridge.cpp, which queue them for the engine thread.
#pragma once

#include <jni.h>

#include <map>
#include <string>

#include "platform/Host.h"

namespace platform {

class AndroidHost : public Host {
 public:
  // The host activity class, as the exported native methods are named for it.
  static constexpr const char* kHostClass = "jp/nekomichi/game/AppActivity";

  // `vm` is the process's Java VM. The class is looked up once, here: call
  // this from a thread whose class loader sees the app's classes (the
  // library's load or the activity's start).
  explicit AndroidHost(JavaVM* vm, const char* className = kHostClass);
  ~AndroidHost() override;
  AndroidHost(const AndroidHost&) = delete;
  AndroidHost& operator=(const AndroidHost&) = delete;

  bool hasHostClass() const { return hostClass_ != nullptr; }
  // Whether the host class has this static method (looked up and cached).
  bool hasMethod(const char* name, const char* signature);

  void postTweet(const std::string& text, const std::string& imagePath) override;
  void unlockAchievement(const std::string& id) override;
  void saveGPG(const std::string& json) override;
  bool loadGPG() override;
  void initMaio() override;
  bool isAvailableMaio() override;
  void showMaio() override;
  void initVungle(const std::string& appId) override;
  bool isAvailableVungle() override;
  void showVungle(const std::string& placement) override;
  void initAnalytics(const std::string& trackingId) override;
  void logScreen(const std::string& name) override;
  void logEvent(const std::string& category, const std::string& action, const std::string& label,
                int value) override;
  void setCustomDimension(int index, const std::string& value) override;
  void startSession() override;
  void endSession() override;
  void dispatchHits() override;
  void openURL(const std::string& url) override;
  // The activity overlays its own web view on the frame (given as fractions
  // of the visible area, from its top-left corner); nothing to place.
  engine::Node* openWebView(const std::string& url, const WebViewFrame& frame) override;
  void closeWebView() override;

 private:
  JNIEnv* env();
  jmethodID method(JNIEnv* env, const char* name, const char* signature);
  // Calls a static void method with string arguments; false when missing.
  bool callVoidStrings(const char* name, const char* signature, std::initializer_list<std::string> args);
  bool callBool(const char* name, const char* signature, bool fallback);
  bool finishCall(JNIEnv* env, const char* name);

  JavaVM* vm_;
  jclass hostClass_ = nullptr;  // global reference
  std::map<std::string, jmethodID> methods_;  // name + signature -> id (null: missing)
};

}  // namespace platform
