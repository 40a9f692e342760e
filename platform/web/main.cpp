// Browser entry point. main() only hands over to the page's start-up
// (shell/nekomichi.pre.js): it takes the one-tab lock, reads the save folder
// back from IndexedDB, and then calls neko_web_start. The other exported
// functions let the page (and the browser test) ask the game what it shows.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>

#include "AppDelegate.h"
#include "LayoutLook.h"
#include "MainScene.h"
#include "SaveData.h"
#include "WebHost.h"
#include "engine/asset/FileUtils.h"
#include "engine/asset/SpriteFrameCache.h"
#include "engine/backend/RunOptions.h"
#include "engine/backend/ScriptDriver.h"
#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/backend/web/WebRun.h"

extern "C" {

// `lang` is "ja", "es", "en" or "" (the game's own choice). 0 when the game
// runs, 1 when it could not start.
EMSCRIPTEN_KEEPALIVE int neko_web_start(const char* lang, int verbose) {
  static bool started = false;
  if (started) return 0;
  started = true;
  engine::RunOptions options;
  options.resources = "/res";
  options.dataDir = "/save";
  options.lang = lang ? lang : "";
  options.verbose = verbose != 0;
  platform::WebHost::install();
  // The full-size pages are fetched by the page only when wanted (a canvas
  // past the half pages' size); the half ones are drawn until they come.
  engine::SpriteFrameCache::getInstance()->setFullPagesWantedFunc(
      [] { EM_ASM({ if (Module.nekoFetchFullPages) Module.nekoFetchFullPages(); }); });
  // What neko_web_button looks in: the same picture of the screen the
  // desktop's scripts tap by name.
  engine::ScriptDriver::setLayoutProvider(layout::currentScreen);
  static AppDelegate app;
  return engine::runInBrowser(app, options);
}

EMSCRIPTEN_KEEPALIVE void neko_web_back() { engine::queueBrowserBack(); }

// The root scene's state name ("TITLE", "PLAY", "RESULT", ...), "" before
// the root layer exists.
EMSCRIPTEN_KEEPALIVE const char* neko_web_state() {
  MainScene* root = MainScene::getInstance();
  return root ? MainScene::stateName(root->getState()) : "";
}

EMSCRIPTEN_KEEPALIVE int neko_web_point() { return SaveData::getPoint(); }

// Text the player pasted into the page (its paste event, or the clipboard
// read for the code field's PASTE button): to the text field that listens.
EMSCRIPTEN_KEEPALIVE void neko_web_paste(const char* text) {
  if (text && *text) engine::Director::getInstance()->getEventDispatcher()->paste(text);
}

// The centre of the first enabled button of that name (frame or node name)
// on the current screen, in design units (y up): `axis` 0 its x, 1 its y;
// -1 when there is none. The browser test taps there with real pointer
// events.
EMSCRIPTEN_KEEPALIVE int neko_web_button(const char* name, int axis) {
  const auto box = engine::ScriptDriver::findButton(name ? name : "");
  if (!box) return -1;
  return static_cast<int>(axis == 0 ? box->getMidX() : box->getMidY());
}

// The page has put the full-size pages into the file system.
EMSCRIPTEN_KEEPALIVE void neko_web_pages_arrived() { engine::SpriteFrameCache::getInstance()->fullPagesArrived(); }

// The size the atlas pages are drawn at now, in percent of the full pages
// (50: the half pages a phone-sized canvas draws texel for texel, and what a
// larger one draws while the full ones are on their way).
EMSCRIPTEN_KEEPALIVE int neko_web_page_scale() {
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  if (frames->isWaitingForFullPages()) return 50;
  return static_cast<int>(frames->pageScale() * 100.0f + 0.5f);
}

// Level and stage count from 1, as the player counts them.
EMSCRIPTEN_KEEPALIVE int neko_web_cleared(int level, int stage) {
  if (level < 1 || stage < 1) return 0;
  return SaveData::isClear(level - 1, stage - 1) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int neko_web_rank(int level, int stage) {
  if (level < 1 || stage < 1) return 0;
  return SaveData::getStarRank(level - 1, stage - 1);
}

// Opens a stage's play screen at once, as the stage select does (level and
// stage from 1); for the benchmarks, which time the largest board. 0 when
// there is no such stage or no root layer yet.
EMSCRIPTEN_KEEPALIVE int neko_web_open_stage(int level, int stage) {
  MainScene* root = MainScene::getInstance();
  if (!root || level < 1 || stage < 1 || level > 99 || stage > 99) return 0;
  char file[40];
  std::snprintf(file, sizeof file, "stage/stage_%02d_%02d.dat", level, stage);
  if (!engine::FileUtils::getInstance()->isFileExist(file)) return 0;
  root->runStagePlay(file, level - 1, stage - 1);
  return 1;
}

}  // extern "C"

int main() {
  EM_ASM(Module.nekoBoot());
  return 0;
}
