// The root layer with the play screen on the engine without a backend: a
// private data folder holding the test's stage files, the packaged pictures
// of the build (so buttons and blocks have their real sizes), a loaded save
// model, touches through the dispatcher and stepped frames.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScratchFiles.h"
#include "Ad.h"
#include "Block.h"
#include "Extension/ExMenuItem.h"
#include "Extension/ExSaveData.h"
#include "Gauge.h"
#include "MainScene.h"
#include "PlayLayer.h"
#include "PlayLayerLayout.h"
#include "Player.h"
#include "SaveData.h"
#include "ToolkitFixture.h"
#include "engine/asset/FileUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/asset/SpriteFrameCache.h"
#include "engine/asset/TextureCache.h"
#include "neko_deployment.h"
#include "platform/PrivacyPolicyPage.h"

namespace playtest {

namespace fs = std::filesystem;

class PlayFixture : public ToolkitFixture {
 protected:
  MainScene* root = nullptr;
  fs::path dir;

  void SetUp() override {
    ToolkitFixture::SetUp();
    dir = testfiles::freshDir("play");
    auto* fu = testfiles::useFiles(dir, neko::deployment::kSCRAMBLE_KEY, true);
    auto* cache = engine::SpriteFrameCache::getInstance();
    for (const char* atlas : {"texture/tp_main.dat", "texture/tp_en_main.dat", "texture/tp_game.dat",
                              "texture/tp_en_game.dat", "texture/tp_other.dat", "texture/tp_en_other.dat"})
      if (fu->isFileExist(atlas)) cache->addSpriteFramesWithFile(atlas);
    ExSaveData::destroyInstanceForTests();
    SaveData::resetForTests();
    Ad::resetForTests();
    SaveData::load();
    root = MainScene::create();
    ASSERT_NE(root, nullptr);
    scene->addChild(root);
    // A fresh save opens the privacy page over the title; these tests are
    // past it.
    for (const char* name : {platform::PrivacyPolicyPage::kDarkLayerName, platform::PrivacyPolicyPage::kPanelName})
      if (engine::Node* n = root->getChildByName(name)) n->removeFromParent();
    frames(1);
  }
  void TearDown() override {
    Ad::resetForTests();
    ToolkitFixture::TearDown();
    MainScene::resetInstanceForTests();
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::AudioEngine::stopAll();
    engine::AudioEngine::uncacheAll();
    engine::TextureCache::getInstance()->resetForTests();
    engine::TextureCache::getInstance()->removeAllTextures();
    ExSaveData::destroyInstanceForTests();
    SaveData::resetForTests();
    engine::FileUtils::destroyInstance();
    fs::remove_all(dir);
  }

  PlayLayer* play() const { return root->getPlayLayer(); }

  std::string writeStage(const std::string& json, const std::string& name = "stage.json") {
    const fs::path p = dir / name;
    std::ofstream(p) << json;
    return p.string();
  }
  // Opens a stage from stage select and waits for the screen to land.
  void start(const std::string& json, int level = 0, int stage = 0) {
    root->runStageSelect();
    root->runStagePlay(writeStage(json), level, stage);
    seconds(1.5f);
  }
  Block* trayBlock(size_t i) const {
    const auto& c = play()->getTrayNode()->getChildren();
    return i < c.size() ? dynamic_cast<Block*>(c[i]) : nullptr;
  }
  engine::Vec2 tileCentre(int x, int z) const {
    return play()->getStagePosition(x, 0, z) + play()->getDropPlane()->getPosition();
  }
  // Drags tray block i onto column (x, z) and lets it land.
  void drop(size_t i, int x, int z, float settle = 1.2f) {
    Block* b = trayBlock(i);
    ASSERT_NE(b, nullptr) << "no tray block " << i;
    dragTo(b, x, z, settle);
  }
  // Drags tray block `b` onto column (x, z) and lets it land.
  void dragTo(Block* b, int x, int z, float settle) {
    const engine::Vec2 from = b->getPosition();
    const engine::Vec2 to = tileCentre(x, z);
    input()->touchBegan(0, from);
    frames(1);
    for (int k = 1; k <= 4; ++k) {
      input()->touchMoved(0, from + (to - from) * (float(k) / 4));
      frames(1);
    }
    input()->touchEnded(0, to);
    frames(1);
    seconds(settle);
  }
  void tapItem(const engine::Node* item) {
    const engine::Vec2 p = item->getParent()->convertToWorldSpace(item->getPosition());
    tap(p.x, p.y);
  }
  // Steps frames until the phase leaves WALKING (or the time runs out).
  void walkToEnd(float maxSeconds = 30) {
    for (int i = 0; i < int(maxSeconds * 60) && play()->getPhase() == PlayLayer::WALKING; ++i) frames(1);
  }
};

// A 3 x 3 floor; the cat starts at (0, 1, 0) walking towards +x and the can
// is at (2, 1, 0). `hole` takes the floor under (1, 1, 0) away, so that the
// cat falls unless a block fills it.
inline std::string bridgeStage(bool hole, const std::string& tray = "[]", const std::string& starRank = "[3, 5, 8]",
                               const std::string& hint = "[]") {
  const std::string floor0 = hole ? "[[1,1,1],[0,1,1],[1,1,1]]" : "[[1,1,1],[1,1,1],[1,1,1]]";
  return "{\"stage\": [" + floor0 + ", [[7,0,0],[0,0,0],[6,0,0]]], \"have_block\": " + tray +
         ", \"hint\": " + hint + ", \"star_rank\": " + starRank + "}";
}

}  // namespace playtest
