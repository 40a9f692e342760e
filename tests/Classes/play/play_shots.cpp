// Pictures of the play screen: starts the game headless, opens the stage
// named by NEKO_PLAY_STAGE (an absolute path) straight away, and runs the
// script given with --script (drags, waits and shots) over it; NEKO_PLAY_THEME
// picks the board theme.
//   play_shots --headless --resources DIR --data-dir DIR --script FILE --shot-dir DIR
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "MainScene.h"
#include "PlayLayer.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "SaveData.h"
#include "engine/backend/Run.h"
#include "platform/PrivacyPolicyPage.h"

namespace {
struct ShotsApp : AppDelegate {
  bool applicationDidFinishLaunching() override {
    if (!AppDelegate::applicationDidFinishLaunching()) return false;
    // The root layer is built on the frame after the launch frame: wait for
    // it, then open the stage.
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    scheduler->schedule(
        [this, scheduler](float) {
          if (!MainScene::getInstance()) return;
          scheduler->unschedule("play_shots.open", this);
          openStage();
        },
        this, 0.0f, false, "play_shots.open");
    return true;
  }

  void openStage() {
    const char* stage = std::getenv("NEKO_PLAY_STAGE");
    if (const char* pts = std::getenv("NEKO_PLAY_POINTS")) SaveData::addPoint(std::atoi(pts));
    MainScene* root = MainScene::getInstance();
    // A fresh data folder opens the privacy page over the title; the
    // pictures are of the board behind it.
    for (const char* name : {platform::PrivacyPolicyPage::kDarkLayerName, platform::PrivacyPolicyPage::kPanelName})
      if (engine::Node* n = root->getChildByName(name)) n->removeFromParent();
    // NEKO_PLAY_THEME=N: the board stands on theme N's background.
    if (const char* theme = std::getenv("NEKO_PLAY_THEME")) {
      const int n = std::atoi(theme);
      SaveData::unlockTextureSet(n, false);
      SaveData::setTextureSet(n);
      root->resetTextureSet(false);
    }
    root->updateInfo();
    if (stage) root->runStagePlay(stage, 0, 0);
    // NEKO_PLAY_HOLD="x z": at 2.5 s a finger picks the first tray block and
    // holds it over column (x, z), so a shot shows the drop cursor.
    if (const char* hold = std::getenv("NEKO_PLAY_HOLD")) {
      int x = 0, z = 0;
      if (std::sscanf(hold, "%d %d", &x, &z) == 2)
        root->scheduleOnce(
            [x, z](float) {
              PlayLayer* play = MainScene::getInstance()->getPlayLayer();
              const auto& tray = play->getTrayNode()->getChildren();
              if (tray.empty()) return;
              auto* input = engine::Director::getInstance()->getEventDispatcher();
              const engine::Vec2 to = play->getStagePosition(x, 0, z) + play->getDropPlane()->getPosition();
              input->touchBegan(0, tray.front()->getPosition());
              input->touchMoved(0, to);
            },
            2.5f, "play_shots.hold");
    }
  }
};
}  // namespace

int main(int argc, char** argv) {
  std::vector<const char*> args(argv, argv + argc);
  bool hasResources = false;
  for (const char* a : args) hasResources = hasResources || std::string(a) == "--resources";
  if (!hasResources) {
    // The packaged tree of this build.
    args.push_back("--resources");
    args.push_back(NEKO_PLAY_RESOURCES);
  }
  ShotsApp app;
  return engine::runApplication(app, int(args.size()), args.data());
}
