// Pictures of the play screen: starts the game headless, opens the stage
// named by NEKO_PLAY_STAGE (an absolute path) straight away, and runs the
// script given with --script (drags, waits and shots) over it.
//   play_shots --headless --resources DIR --data-dir DIR --script FILE --shot-dir DIR
#include <cstdlib>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "MainScene.h"
#include "SaveData.h"
#include "engine/backend/Run.h"

namespace {
struct ShotsApp : AppDelegate {
  bool applicationDidFinishLaunching() override {
    if (!AppDelegate::applicationDidFinishLaunching()) return false;
    const char* stage = std::getenv("NEKO_PLAY_STAGE");
    if (const char* pts = std::getenv("NEKO_PLAY_POINTS")) SaveData::addPoint(std::atoi(pts));
    if (stage && MainScene::getInstance()) MainScene::getInstance()->runStagePlay(stage, 0, 0);
    return true;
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
