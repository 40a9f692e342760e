// Pictures of the stage editor: starts the game headless, opens the editor
// straight away, as the list of the player's stages does (a new stage, or the stage file named by
// NEKO_EDITOR_STAGE, an absolute path, saved as the player's own first),
// and runs the script given with --script (taps, keys, waits and shots).
// NEKO_EDITOR_CHOOSE=N picks palette block N before the script starts.
//   editor_shots --headless --resources DIR --data-dir DIR --script FILE --shot-dir DIR
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../ShotsApp.h"
#include "EditorLayer.h"
#include "LayoutLook.h"
#include "MainScene.h"
#include "UserStages.h"
#include "engine/asset/FileUtils.h"
#include "engine/backend/ScriptDriver.h"
#include "puzzle/StageFile.h"

namespace {
void openEditor(MainScene* root) {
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
}  // namespace

int main(int argc, char** argv) {
  // `tap @FRAME` and `dump` see the screen as the game's own binary does.
  engine::ScriptDriver::setLayoutProvider(layout::currentScreen);
  ShotsApp app(openEditor);
  return runShots(app, argc, argv, NEKO_EDITOR_RESOURCES);
}
