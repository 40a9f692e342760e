// The platform host every game test talks to: it records each call and
// answers availability as the test sets it. Tests that need a host doing
// something particular derive from it and override that one call.
#pragma once

#include <string>
#include <vector>

#include "platform/Host.h"

namespace testsupport {

struct RecordingHost : platform::Host {
  std::vector<std::string> calls;   // "name(args)", in order
  std::vector<std::string> tweets;  // "text|image"
  std::vector<std::string> urls;
  std::vector<std::string> achievements;
  std::vector<std::string> cloudSaves;  // the pushed save texts
  std::vector<std::string> events;      // "category/action/label"
  struct Hit {
    std::string kind, a, b, c;
    int value = 0;
  };
  std::vector<Hit> hits;  // analytics: screens, events, dimensions, sessions
  int loadRequests = 0;
  int dispatches = 0;
  int videosShown = 0;
  bool answersLoad = true;
  bool maioReady = false;
  bool vungleReady = false;
  bool inGameVideo = false;  // the clip is drawn by the game, not a native view

  void postTweet(const std::string& text, const std::string& image) override {
    calls.push_back("postTweet(" + text + "," + image + ")");
    tweets.push_back(text + "|" + image);
  }
  void openURL(const std::string& url) override { urls.push_back(url); }
  void unlockAchievement(const std::string& id) override { achievements.push_back(id); }
  void saveGPG(const std::string& json) override { cloudSaves.push_back(json); }
  bool loadGPG() override {
    ++loadRequests;
    calls.push_back("loadGPG()");
    return answersLoad;
  }
  void initMaio() override { calls.push_back("initMaio()"); }
  bool isAvailableMaio() override { return maioReady; }
  void showMaio() override { calls.push_back("showMaio()"); }
  void initVungle(const std::string& id) override { calls.push_back("initVungle(" + id + ")"); }
  bool isAvailableVungle() override { return vungleReady; }
  void showVungle(const std::string& placement) override {
    ++videosShown;
    calls.push_back("showVungle(" + placement + ")");
  }
  bool drawsVideoInGame() const override { return inGameVideo; }
  void initAnalytics(const std::string& id) override { calls.push_back("initAnalytics(" + id + ")"); }
  void logScreen(const std::string& name) override { hits.push_back({"screen", name, "", "", 0}); }
  void logEvent(const std::string& c, const std::string& a, const std::string& l, int v) override {
    events.push_back(c + "/" + a + "/" + l);
    hits.push_back({"event", c, a, l, v});
  }
  void setCustomDimension(int index, const std::string& value) override {
    hits.push_back({"dimension", std::to_string(index), value, "", 0});
  }
  void startSession() override { hits.push_back({"session", "start", "", "", 0}); }
  void dispatchHits() override { ++dispatches; }
};

}  // namespace testsupport
