// The whole root layer with every screen, on the engine without a backend:
// a private data folder, a loaded save model, frames of the real sizes (no
// pictures needed), a recording platform host and a chosen device language.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RecordingHost.h"
#include "ScratchFiles.h"
#include "Ad.h"
#include "AlertLayer.h"
#include "Extension/ExMenu.h"
#include "Extension/ExMenuItem.h"
#include "Extension/ExNumber.h"
#include "Extension/ExSaveData.h"
#include "MainScene.h"
#include "PlayLayer.h"
#include "Native.h"
#include "ResultLayer.h"
#include "ReviewLayer.h"
#include "SaveData.h"
#include "StageSelectLayer.h"
#include "ToolkitFixture.h"
#include "engine/asset/FileUtils.h"
#include "engine/asset/SpriteFrame.h"
#include "engine/asset/SpriteFrameCache.h"
#include "engine/base/Application.h"
#include "platform/Host.h"
#include "platform/HostCallbacks.h"

namespace screentest {

namespace fs = std::filesystem;

struct TestApp : engine::Application {
  bool applicationDidFinishLaunching() override { return true; }
};

// The screens' host draws a rewarded clip in the game, as the desktop does.
struct RecordingHost : testsupport::RecordingHost {
  RecordingHost() { inGameVideo = true; }
};

// Sizes of the frames the screens are laid out with.
inline void registerFrames() {
  const auto add = ToolkitFixture::addBlankFrame;
  add("ui_stage_bg.png", 960, 1100);
  add("ui_stage_bg02.png", 920, 260);
  add("ui_stage_cat_select.png", 230, 120);
  add("ui_btn_stage_zukan.png", 360, 140);
  add("ui_stage_unlock.png", 820, 440);
  add("ui_stage_unlock_bg.png", 980, 900);
  add("ui_select_btn_left.png", 110, 150);
  add("ui_select_btn_right.png", 110, 150);
  add("ui_btn_back.png", 320, 124);
  add("ui_btn_close.png", 112, 112);
  add("ui_result_bg.png", 980, 1240);
  add("ui_result_btn_home.png", 130, 130);
  add("ui_result_btn_next.png", 340, 150);
  add("ui_result_btn_retry.png", 340, 150);
  add("ui_result_star.png", 150, 150);
  add("ui_btn_get02_01.png", 560, 150);
  add("ui_btn_get02_02.png", 80, 110);
  add("ui_btn_get02_03.png", 130, 104);
  add("ui_btn_tweet.png", 300, 116);
  add("ui_review_bg.png", 900, 900);
  add("ui_review_btn_do.png", 620, 150);
  add("ui_review_btn_later.png", 620, 130);
  add("ui_review_btn_hide.png", 620, 120);
  for (int i = 1; i <= 3; ++i) add("ui_hint_cat0" + std::to_string(i) + ".png", 110, 90);
  for (int i = 1; i <= 16; ++i) {
    char on[32], off[32];
    std::snprintf(on, sizeof on, "ui_stage_on%02d.png", i);
    std::snprintf(off, sizeof off, "ui_stage_off%02d.png", i);
    add(on, 150, 140);
    add(off, 150, 140);
  }
  for (int s = 1; s <= 3; ++s) add("ui_stage_star0" + std::to_string(s) + ".png", 120, 44);
  for (int d = 0; d <= 9; ++d) {
    const std::string n = std::to_string(d);
    for (const char* f : {"ui_stage_num0", "ui_result_num0", "ui_point_num0"}) {
      add(std::string(f) + n + "_a.png", 64, 80);
      add(std::string(f) + n + "_b.png", 64, 80);
    }
    add("ui_star_num0" + n + "_a01.png", 64, 80);
    add("ui_star_num0" + n + "_b01.png", 64, 80);
  }
}

// Stage list JSON: one entry per level with its unlock value and stage count.
inline std::string stageListJson(const std::vector<std::pair<int, int>>& levels) {
  std::string j = "{\"list\":[";
  for (size_t l = 0; l < levels.size(); ++l) {
    if (l) j += ",";
    j += "{\"level\":" + std::to_string(l + 1) + ",\"name\":\"L" + std::to_string(l + 1) +
         "\",\"unlock\":" + std::to_string(levels[l].first) + ",\"stage_file\":[";
    for (int s = 0; s < levels[l].second; ++s) {
      if (s) j += ",";
      j += "\"stage/" + std::to_string(l) + "_" + std::to_string(s) + ".dat\"";
    }
    j += "]}";
  }
  return j + "]}";
}

class ScreenFixture : public ToolkitFixture {
 protected:
  TestApp app;
  RecordingHost host;
  MainScene* root = nullptr;
  fs::path dir;

  void SetUp() override {
    ToolkitFixture::SetUp();
    dir = testfiles::freshDir("screens");
    testfiles::useFiles(dir, "Zq8Lm3Xv0Rt6Yb1Nc4Hs7Jd2Kf5Wg9Pa", false);
    ExSaveData::destroyInstanceForTests();
    SaveData::resetForTests();
    Native::resetForTests();
    Ad::resetForTests();
    platform::HostCallbacks::resetForTests();
    platform::setHost(&host);
    registerFrames();
  }
  void TearDown() override {
    platform::setHost(nullptr);
    platform::HostCallbacks::resetForTests();
    Ad::resetForTests();
    Native::resetForTests();
    ToolkitFixture::TearDown();
    MainScene::resetInstanceForTests();
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    ExSaveData::destroyInstanceForTests();
    SaveData::resetForTests();
    engine::FileUtils::destroyInstance();
    fs::remove_all(dir);
  }

  // Builds the root layer in `language` over a stage list of
  // (unlock value, stage count) per level.
  void boot(const std::vector<std::pair<int, int>>& levels, const std::string& language = "en") {
    app.setLanguageOverride(language);
    SaveData::load();
    root = MainScene::create();
    ASSERT_NE(root, nullptr);
    scene->addChild(root);
    // A fresh save opens the privacy page over the title; these tests are
    // about the screens behind it.
    std::vector<engine::Node*> privacy;
    for (engine::Node* n : root->getChildren())
      if (n->getName().rfind("privacy.", 0) == 0) privacy.push_back(n);
    for (engine::Node* n : privacy) n->removeFromParent();
    select()->resetStageList(stageListJson(levels));
    // Levels open from the start are no news.
    for (size_t l = 0; l < levels.size(); ++l)
      if (levels[l].first <= 0) SaveData::setNewestLevel(static_cast<int>(l));
    frames(1);
  }
  StageSelectLayer* select() const { return root->getStageSelectLayer(); }
  ResultLayer* result() const { return root->getResultLayer(); }
  AlertLayer* alert() const { return root->getAlertLayer(); }
  ReviewLayer* review() const { return root->getReviewLayer(); }

  // Three stars on each of the first n stages of level 0.
  void earnStars(int stars) {
    for (int s = 0; stars > 0; ++s, stars -= 3) SaveData::gameclearTest(0, s, stars >= 3 ? 3 : stars, 30);
  }
  static engine::Vec2 worldCentre(const engine::Node* n) {
    const engine::Size c = n->getContentSize();
    return n->convertToWorldSpace(engine::Vec2(c.width / 2, c.height / 2));
  }
  void tapAt(const engine::Vec2& p) { tap(p.x, p.y); }
  void dragBy(const engine::Vec2& from, float dx, int steps = 5) {
    input()->touchBegan(0, from);
    frames(1);
    for (int i = 1; i <= steps; ++i) {
      input()->touchMoved(0, from + engine::Vec2(dx * static_cast<float>(i) / static_cast<float>(steps), 0));
      frames(1);
    }
    input()->touchEnded(0, from + engine::Vec2(dx, 0));
    frames(1);
  }
  // The save file as a restart would read it (unscrambled JSON members).
  picojson::object savedOnDisk() const {
    const std::vector<uint8_t> bytes = engine::FileUtils::getInstance()->getDataFromFile((dir / "save.dat").string());
    picojson::object o;
    EXPECT_TRUE(ExSaveData::parseObject(std::string(bytes.begin(), bytes.end()), o)) << "no readable save.dat";
    return o;
  }
  static int savedInteger(const picojson::object& o, const char* key) { return ExSaveData::integerIn(o, key, -1); }
  static bool savedBoolean(const picojson::object& o, const char* key) { return ExSaveData::booleanIn(o, key, false); }
  // Enters the result of (level, stage) the way a clear does.
  void clearStage(int level, int stage, int rank) {
    root->runStagePlay(select()->getStageName(level, stage), level, stage);
    PlayLayer::accountClear(level, stage, rank);
    root->runResult(true, rank * 10, rank, level, stage);
  }
};

}  // namespace screentest
