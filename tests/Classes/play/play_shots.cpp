// Pictures of the play screen: starts the game headless, opens the stage
// named by NEKO_PLAY_STAGE (an absolute path) straight away, and runs the
// script given with --script (drags, waits and shots) over it; NEKO_PLAY_THEME
// picks the board theme.
//   play_shots --headless --resources DIR --data-dir DIR --script FILE --shot-dir DIR
#include <cstdio>
#include <cstdlib>

#include "../ShotsApp.h"
#include "MainScene.h"
#include "PlayLayer.h"
#include "SaveData.h"
#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"

namespace {
void openStage(MainScene* root) {
  const char* stage = std::getenv("NEKO_PLAY_STAGE");
  if (const char* pts = std::getenv("NEKO_PLAY_POINTS")) SaveData::addPoint(std::atoi(pts));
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
}  // namespace

int main(int argc, char** argv) {
  ShotsApp app(openStage);
  return runShots(app, argc, argv, NEKO_PLAY_RESOURCES);  // the packaged tree of this build
}
