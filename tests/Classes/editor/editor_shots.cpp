// Pictures of the stage editor: starts the game headless, opens the editor
// straight away, as the list of the player's stages does (a new stage, or the stage file named by
// NEKO_EDITOR_STAGE, an absolute path, saved as the player's own first),
// and runs the script given with --script (taps, keys, waits and shots).
// NEKO_EDITOR_CHOOSE=N picks palette block N before the script starts.
//   editor_shots --headless --resources DIR --data-dir DIR --script FILE --shot-dir DIR
#include <cstdlib>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "LayoutLook.h"
#include "EditorLayer.h"
#include "MainScene.h"
#include "UserStages.h"
#include "engine/asset/FileUtils.h"
#include "engine/backend/Run.h"
#include "engine/backend/ScriptDriver.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/scene/Node.h"
#include "platform/PrivacyPolicyPage.h"
#include "puzzle/StageFile.h"

namespace {
struct ShotsApp : AppDelegate {
  bool applicationDidFinishLaunching() override {
    if (!AppDelegate::applicationDidFinishLaunching()) return false;
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    scheduler->schedule(
        [this, scheduler](float) {
          if (!MainScene::getInstance()) return;
          scheduler->unschedule("editor_shots.open", this);
          openEditor();
        },
        this, 0.0f, false, "editor_shots.open");
    return true;
  }

  void openEditor() {
    MainScene* root = MainScene::getInstance();
    for (const char* name : {platform::PrivacyPolicyPage::kDarkLayerName, platform::PrivacyPolicyPage::kPanelName})
      if (engine::Node* n = root->getChildByName(name)) n->removeFromParent();
    std::string id;
    if (const char* file = std::getenv("NEKO_EDITOR_STAGE"); file && *file) {
      puzzle::StageData s;
      std::string why;
      if (puzzle::parseStage(engine::FileUtils::getInstance()->getStringFromFile(file), s, &why))
        id = UserStages::save(s);
      else
        std::fprintf(stderr, "editor_shots: %s: %s\n", file, why.c_str());
    }
    root->runEditor(id);
    if (const char* n = std::getenv("NEKO_EDITOR_CHOOSE")) root->getEditorLayer()->choose(std::atoi(n));
  }
};
}  // namespace

int main(int argc, char** argv) {
  std::vector<const char*> args(argv, argv + argc);
  bool hasResources = false;
  for (const char* a : args) hasResources = hasResources || std::string(a) == "--resources";
  if (!hasResources) {
    args.push_back("--resources");
    args.push_back(NEKO_EDITOR_RESOURCES);
  }
  // `tap @FRAME` and `dump` see the screen as the game's own binary does.
  engine::ScriptDriver::setLayoutProvider(layout::currentScreen);
  ShotsApp app;
  return engine::runApplication(app, int(args.size()), args.data());
}
