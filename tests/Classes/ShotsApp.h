// The app of a picture program: the real game, which hands its root scene to
// `ready` once it stands (the frame after the launch frame), with the first
// start's privacy page cleared away; and a main() that points the game at
// this build's packaged tree unless --resources is given.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "MainScene.h"
#include "engine/backend/Run.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/scene/Node.h"
#include "platform/PrivacyPolicyPage.h"

struct ShotsApp : AppDelegate {
  explicit ShotsApp(std::function<void(MainScene*)> onReady) : ready(std::move(onReady)) {}

  bool applicationDidFinishLaunching() override {
    if (!AppDelegate::applicationDidFinishLaunching()) return false;
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    scheduler->schedule(
        [this, scheduler](float) {
          MainScene* root = MainScene::getInstance();
          if (!root) return;
          scheduler->unschedule("shots.ready", this);
          // A fresh data folder opens the privacy page over the title; the
          // pictures are of what stands behind it.
          for (const char* name : {platform::PrivacyPolicyPage::kDarkLayerName, platform::PrivacyPolicyPage::kPanelName})
            if (engine::Node* n = root->getChildByName(name)) n->removeFromParent();
          ready(root);
        },
        this, 0.0f, false, "shots.ready");
    return true;
  }

  std::function<void(MainScene*)> ready;
};

inline int runShots(ShotsApp& app, int argc, char** argv, const char* resources) {
  std::vector<const char*> args(argv, argv + argc);
  bool hasResources = false;
  for (const char* a : args) hasResources = hasResources || std::string(a) == "--resources";
  if (!hasResources) {
    args.push_back("--resources");
    args.push_back(resources);
  }
  return engine::runApplication(app, int(args.size()), args.data());
}
