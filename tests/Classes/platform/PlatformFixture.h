// Shared by the platform tests: a private data directory, a fresh save
// model, a running scene on the engine without a backend, the host's answer
// queue hooked into the frame loop, a chosen device language and a capture
// of the log.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../RecordingHost.h"
#include "../ScratchFiles.h"
#include "Ad.h"
#include "Extension/ExSaveData.h"
#include "Native.h"
#include "SaveData.h"
#include "engine/asset/FileUtils.h"
#include "engine/base/Application.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "platform/Host.h"
#include "platform/HostCallbacks.h"

namespace platformtest {

namespace fs = std::filesystem;

struct TestApp : engine::Application {
  bool applicationDidFinishLaunching() override { return true; }
};

using RecordingHost = testsupport::RecordingHost;

class PlatformFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testfiles::freshDir("platform");
    testfiles::useFiles(dir, "Zq8Lm3Xv0Rt6Yb1Nc4Hs7Jd2Kf5Wg9Pa", false);
    ExSaveData::destroyInstanceForTests();
    SaveData::resetForTests();
    Native::resetForTests();
    Ad::resetForTests();
    platform::HostCallbacks::resetForTests();
    setLanguage("en");

    auto* d = engine::Director::getInstance();
    d->resetForTests();
    scene = engine::Scene::create();
    d->runWithScene(scene);
    d->stepFrame(1.0f / 60, false);
    platform::HostCallbacks::attach();

    engine::setLogLevel(engine::LogLevel::Debug);
    engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
      logs.push_back(line);
      if (level >= engine::LogLevel::Warn) warnings.push_back(line);
    });
  }
  void TearDown() override {
    engine::setLogSink({});
    engine::setLogLevel(engine::LogLevel::Info);
    platform::setHost(nullptr);
    platform::HostCallbacks::resetForTests();
    Ad::resetForTests();
    Native::resetForTests();
    engine::Director::getInstance()->resetForTests();
    ExSaveData::destroyInstanceForTests();
    SaveData::resetForTests();
    engine::FileUtils::destroyInstance();
    fs::remove_all(dir);
  }

  void setLanguage(const std::string& code) { app.setLanguageOverride(code); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine::Director::getInstance()->stepFrame(1.0f / 60, false);
  }
  void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }

  // A loaded save model over `stages` stages in level 0, with `stars` stars
  // (three per cleared stage, the rest on the last one).
  void loadSaveWithStars(int stars, int stages = 400) {
    SaveData::setStageCounts({stages});
    SaveData::load();
    int stage = 0;
    while (stars > 0) {
      const int rank = stars >= 3 ? 3 : stars;
      SaveData::gameclearTest(0, stage++, rank, 100);
      stars -= rank;
    }
  }
  bool logged(const std::string& part) const {
    for (const auto& l : logs)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::string readFile(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  TestApp app;
  fs::path dir;
  engine::Scene* scene = nullptr;
  std::vector<std::string> logs;
  std::vector<std::string> warnings;
};

}  // namespace platformtest
