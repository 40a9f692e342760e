// Each rewarded-video offer (result screen, hint dialog, capsule draw) with
// the in-game clip up, and each way the player can leave it: the back key,
// the home button (background, then foreground) and the screen under the clip
// going away. A watched clip pays exactly once whatever screen is up when it
// ends; a clip closed early pays nothing and the offer stands.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>

#include "Ad.h"
#include "AppDelegate.h"
#include "Extension/ExMenu.h"
#include "Extension/ExMenuItem.h"
#include "Extension/ExSaveData.h"
#include "Extension/ExSound.h"
#include "GachaLayer.h"
#include "MainScene.h"
#include "PlayLayer.h"
#include "ResultLayer.h"
#include "SaveData.h"
#include "ScratchFiles.h"
#include "ToolkitFixture.h"
#include "engine/asset/FileUtils.h"
#include "engine/asset/SpriteFrameCache.h"
#include "engine/asset/TextureCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/Event.h"
#include "neko_deployment.h"
#include "platform/Host.h"
#include "platform/HostCallbacks.h"
#include "platform/VideoClip.h"

namespace fs = std::filesystem;
using S = MainScene::eState;

namespace {

constexpr float kClipSeconds = 3.0f;

// Plays every video as the in-game clip, the way the desktop host does.
struct ClipHost : platform::Host {
  bool isAvailableVungle() override { return true; }
  void showVungle(const std::string&) override {
    platform::HostCallbacks::onOpenAd();
    platform::VideoClip::showOverRunningScene(kClipSeconds,
                                              [](bool completed) { platform::HostCallbacks::onClosedAd(completed); });
  }
  bool drawsVideoInGame() const override { return true; }
};

// A stage with a hint, so the hint dialog can sell it.
const char kHintStage[] = R"({"stage": [[[1,26,26],[1,1,48],[1,30,28]], [[7,0,0],[0,0,0],[0,0,0]]],
  "have_block": [2, 3], "hint": [[0,1,2],[0,1,1]], "star_rank": [3, 5, 8]})";

enum class Leave { BACK_KEY, HOME_BUTTON, SCREEN_GOES };

// The root layer with every screen on the packaged pictures of this build,
// a private data folder with the test's stage file and a host that plays
// every video as the in-game clip.
class RewardedVideoTest : public ToolkitFixture, public ::testing::WithParamInterface<std::tuple<int, Leave>> {
 public:
  void SetUp() override {
    app.setLanguageOverride("en");
    ToolkitFixture::SetUp();
    dir = testfiles::freshDir("video");
    auto* files = testfiles::useFiles(dir, neko::deployment::kSCRAMBLE_KEY, true);
    for (const char* const* atlas = AppDelegate::atlasesForLanguage(0); *atlas; ++atlas)
      if (files->isFileExist(*atlas)) engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(*atlas);
    ExSaveData::destroyInstanceForTests();
    SaveData::resetForTests();
    Ad::resetForTests();
    platform::HostCallbacks::resetForTests();
    platform::setHost(&host);
    SaveData::load();
    SaveData::addPoint(100);  // too few for a hint or a draw: only the video pays
    root = MainScene::create();
    ASSERT_NE(root, nullptr);
    scene->addChild(root);
    dismissPrivacyPage(root);
    frames(1);
  }
  void TearDown() override {
    platform::setHost(nullptr);
    platform::HostCallbacks::resetForTests();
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
  // Opens the hint stage from stage select and waits for the screen to land.
  void start() {
    const fs::path stage = dir / "stage.json";
    std::ofstream(stage) << kHintStage;
    root->runStageSelect();
    root->runStagePlay(stage.string(), 0, 0);
    seconds(1.5f);
  }
  void tapItem(const engine::Node* item) {
    const engine::Vec2 p = item->getParent()->convertToWorldSpace(item->getPosition());
    tap(p.x, p.y);
  }
  engine::Node* clip() const { return scene->getChildByName(platform::VideoClip::kName); }
  void backKey() {
    input()->keyPressed(engine::EventKeyboard::KeyCode::KEY_ESCAPE);
    input()->keyReleased(engine::EventKeyboard::KeyCode::KEY_ESCAPE);
    frames(2);
  }
  ResultLayer* result() const { return root->getResultLayer(); }
  GachaLayer* gacha() const { return root->getGachaLayer(); }

  // The second clear of a run offers the video on its result.
  void enterResult() {
    start();
    SaveData::addClearCount(2 - SaveData::getRecord().clearCount);
    SaveData::gameclearTest(0, 0, 2, 20);
    root->runResult(true, 20, 2, 0, 0);
    seconds(0.5f);
  }

  ClipHost host;
  AppDelegate app;
  MainScene* root = nullptr;
  fs::path dir;
};

struct Offer {
  const char* name;
  S state;                                        // the screen the offer is made on
  std::function<void(RewardedVideoTest&)> enter;  // up to the offer on screen
  std::function<void(RewardedVideoTest&)> take;   // presses the offer until the clip is up
  std::function<bool(RewardedVideoTest&)> stands; // the offer can be taken (again)
  std::function<int(RewardedVideoTest&)> paid;    // how many times the reward was credited
  std::function<void(RewardedVideoTest&)> away;   // the screen under the clip goes
};

const Offer kOffers[] = {
    {"result", S::RESULT, [](RewardedVideoTest& t) { t.enterResult(); },
     [](RewardedVideoTest& t) {
       t.tapItem(t.result()->getVideoButton());
       t.seconds(ResultLayer::kVideoDelay + 0.1f);
     },
     [](RewardedVideoTest& t) {
       return t.result()->getVideoButton()->isVisible() && t.result()->getVideoButton()->isEnabled() &&
              t.result()->getMenu()->isEnabled();
     },
     [](RewardedVideoTest&) { return (SaveData::getPoint() - 100) / ResultLayer::kVideoReward; },
     [](RewardedVideoTest& t) { t.root->runStageSelect(); }},
    {"hint", S::HINT,
     [](RewardedVideoTest& t) {
       t.start();
       t.tapItem(t.play()->getHintItem());
       t.seconds(0.3f);
     },
     [](RewardedVideoTest& t) {
       t.tapItem(t.play()->getHintVideoItem());
       t.frames(1);
     },
     [](RewardedVideoTest& t) {
       return t.play()->getHintPanel() != nullptr && t.play()->getHintVideoItem()->isEnabled();
     },
     [](RewardedVideoTest&) { return SaveData::isHint(0, 0) ? 1 : 0; },
     [](RewardedVideoTest& t) { t.root->runStageSelect(); }},
    {"capsule draw", S::GACHA,
     [](RewardedVideoTest& t) {
       t.enterResult();
       t.root->runGacha();
       t.seconds(0.3f);
     },
     [](RewardedVideoTest& t) {
       t.tapItem(t.gacha()->getVideoButton());
       t.seconds(GachaLayer::kVideoDelay + 0.1f);
     },
     [](RewardedVideoTest& t) {
       return t.gacha()->getVideoButton()->isVisible() && t.gacha()->getVideoButton()->isEnabled() &&
              t.gacha()->getMenu()->isEnabled();
     },
     [](RewardedVideoTest&) { return (SaveData::getPoint() - 100) / GachaLayer::kVideoReward; },
     [](RewardedVideoTest& t) { t.gacha()->closeByButton(); }},
};
}  // namespace

TEST_P(RewardedVideoTest, AWatchedClipPaysOnceAndABackKeyDeclinesIt) {
  const Offer& o = kOffers[std::get<0>(GetParam())];
  o.enter(*this);
  ASSERT_EQ(root->getState(), o.state);
  ASSERT_TRUE(o.stands(*this));
  o.take(*this);
  ASSERT_NE(clip(), nullptr);
  ASSERT_TRUE(Ad::getInstance()->isShowingVideo());
  seconds(1);
  switch (std::get<1>(GetParam())) {
    case Leave::BACK_KEY:
      // The clip takes the key: closed early, nothing paid, the screen
      // under it stays and offers the video again.
      backKey();
      EXPECT_EQ(clip(), nullptr);
      EXPECT_FALSE(Ad::getInstance()->isShowingVideo());
      EXPECT_EQ(root->getState(), o.state);
      seconds(kClipSeconds + 1);
      EXPECT_EQ(o.paid(*this), 0);
      ASSERT_TRUE(o.stands(*this));
      // Taken again and watched to the end, it pays once.
      o.take(*this);
      ASSERT_NE(clip(), nullptr);
      seconds(kClipSeconds + 1);
      break;
    case Leave::HOME_BUTTON: {
      app.applicationDidEnterBackground();
      seconds(10);  // away: no frame runs
      app.applicationWillEnterForeground();
      // The clip is still up and still quiet.
      EXPECT_EQ(engine::AudioEngine::getState(ExSound::getInstance()->getMusicId()),
                engine::AudioEngine::AudioState::PAUSED);
      EXPECT_NE(clip(), nullptr);
      EXPECT_EQ(root->getState(), o.state);
      EXPECT_EQ(o.paid(*this), 0);
      seconds(kClipSeconds + Ad::kForegroundGrace);
      break;
    }
    case Leave::SCREEN_GOES:
      o.away(*this);
      seconds(kClipSeconds + 1);
      break;
  }
  EXPECT_EQ(clip(), nullptr);
  EXPECT_FALSE(Ad::getInstance()->isShowingVideo());
  EXPECT_EQ(o.paid(*this), 1);
  // A late second report changes nothing.
  platform::HostCallbacks::onClosedAd(true);
  frames(2);
  EXPECT_EQ(o.paid(*this), 1);
}

namespace {
std::string caseName(const ::testing::TestParamInfo<std::tuple<int, Leave>>& info) {
  static const char* const kOfferNames[] = {"Result", "Hint", "CapsuleDraw"};
  static const char* const kWayNames[] = {"BackKey", "HomeButton", "ScreenGoes"};
  return std::string(kOfferNames[std::get<0>(info.param)]) + kWayNames[static_cast<int>(std::get<1>(info.param))];
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(OffersAndWaysOfLeaving, RewardedVideoTest,
                         ::testing::Combine(::testing::Values(0, 1, 2),
                                            ::testing::Values(Leave::BACK_KEY, Leave::HOME_BUTTON,
                                                              Leave::SCREEN_GOES)),
                         caseName);
