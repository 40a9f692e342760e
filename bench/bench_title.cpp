// Frame cost of the game's title screen against bare SDL drawing the same
// quads, in the same run, on the software renderer the headless backend uses.
//
// game: the real root layer (MainScene) on the packaged resources, with the
//       title theme chosen through the save, stepped and drawn every frame
//       (what `nekomichi --headless --render-every-frame` pays per frame).
// bare: the quads that the game's last frame handed to the renderer,
//       recorded, then drawn again each iteration with plain
//       SDL_RenderGeometry calls (one per run of quads sharing a texture and
//       blend mode), with no scene graph, actions or layout.
// Both draw into a 540x960 ARGB8888 surface through SDL_CreateSoftwareRenderer.
// Themes measured: the busiest backgrounds (7, 12, 20, 22). Also the play
// screen of the largest board (level 27, stage 4: 144 cubes).
//
//   bench_title [--benchmark_min_time=S] [google benchmark flags]
// NEKO_BENCH_RESOURCES: the packaged resource folder (default: the build's).
// NEKO_BENCH_SHOT_DIR: also write each theme's picture there (title_NN.png).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "Ad.h"
#include "Helper.h"
#include "MainScene.h"
#include "Native.h"
#include "SaveData.h"
#include "engine/asset/FileUtils.h"
#include "engine/asset/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "neko_deployment.h"

namespace {

constexpr int kW = 540, kH = 960;
constexpr int kWarmUpFrames = 60;  // one second: every page decoded, decorations spread out
const int kThemes[] = {7, 12, 20, 22};

void sdlSavePng(SDL_Surface* s, const std::string& path) { IMG_SavePNG(s, path.c_str()); }

struct Target {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  Target() {
    surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl = SDL_CreateSoftwareRenderer(surface);
  }
  ~Target() {
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
};

// One process-wide game start: files, atlases and save, like the game's own
// launch, in a private data folder.
struct Game {
  Target target;
  engine::Renderer renderer{target.sdl};
  std::filesystem::path data;
  bool ok = false;

  Game() {
    const char* res = std::getenv("NEKO_BENCH_RESOURCES");
    const std::string resources = res ? res : NEKO_BENCH_RESOURCES;
    if (!std::filesystem::is_directory(resources)) {
      std::fprintf(stderr, "bench_title: no resources at %s (build the game first)\n", resources.c_str());
      return;
    }
    data = std::filesystem::temp_directory_path() / ("neko_bench_title_" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    auto* files = engine::FileUtils::getInstance();
    files->setSearchPaths({resources});
    files->setWritablePath(data.string() + "/");
    files->setEncryptExtension(".dat");
    files->setEncryptKey(neko::deployment::kSCRAMBLE_KEY);
    Ad::preProcess();
    Helper::initRand();
    auto* frames = engine::SpriteFrameCache::getInstance();
    for (const char* const* a = AppDelegate::atlasesForLanguage(Helper::getCurrentLanguage()); *a; ++a)
      frames->addSpriteFramesWithFile(*a);
    frames->addSpriteFramesWithFile("texture/tp_thumbnail.dat");
    Native::connectSaveData();
    SaveData::load();
    // A first start opens the privacy page over the title: build the root
    // once (it reads the stage list), play a stage, and the title is bare.
    auto* d = engine::Director::getInstance();
    d->setRenderer(&renderer);
    d->setOpenGLView(engine::GLView::createWithRect("bench", engine::Rect(0, 0, kW, kH)));
    d->getOpenGLView()->setDesignResolutionSize(1080, 1620, engine::ResolutionPolicy::FIXED_WIDTH);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(MainScene::create());
    d->runWithScene(scene);
    d->stepFrame(1.0f / 60, false);
    SaveData::gameover(0, 0);
    ok = !SaveData::isFirstPlay();
    if (!ok) std::fprintf(stderr, "bench_title: the save still reads as a first start\n");
  }
  ~Game() {
    engine::Director::getInstance()->resetForTests();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }

  // A fresh title screen showing `theme`, run past its first frames.
  void showTitle(int theme) {
    auto* d = engine::Director::getInstance();
    d->resetForTests();
    d->setRenderer(&renderer);
    d->setOpenGLView(engine::GLView::createWithRect("bench", engine::Rect(0, 0, kW, kH)));
    d->getOpenGLView()->setDesignResolutionSize(1080, 1620, engine::ResolutionPolicy::FIXED_WIDTH);
    SaveData::unlockTextureSet(theme, false);
    SaveData::setTextureSet(theme);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(MainScene::create());
    d->runWithScene(scene);
    for (int i = 0; i < kWarmUpFrames; ++i) d->stepFrame(1.0f / 60, true);
  }
};

// The largest board of the stage set, as the stage select opens it.
constexpr const char* kLargestBoardFile = "stage/stage_27_04.dat";
constexpr int kLargestBoardLevel = 26, kLargestBoardStage = 3;  // from 0
constexpr int kPlayKey = -1;  // recorded() key of the play screen

// The board as the player first sees it, two seconds in: tray full, the drop
// grid over the board, the cat idling, the theme's decorations moving.
void showPlay(Game& g) {
  g.showTitle(0);
  MainScene* root = MainScene::getInstance();
  root->runStagePlay(kLargestBoardFile, kLargestBoardLevel, kLargestBoardStage);
  auto* d = engine::Director::getInstance();
  for (int i = 0; i < 120; ++i) d->stepFrame(1.0f / 60, true);
}

Game& game() {
  static Game g;
  return g;
}

// The quads of the game's last frame of each theme, for the bare loop.
std::map<int, std::vector<engine::Renderer::RecordedQuad>>& recorded() {
  static std::map<int, std::vector<engine::Renderer::RecordedQuad>> r;
  return r;
}

// Steps and draws the screen on show once per iteration, then records one
// more frame's quads under `key` for the bare loop, and writes the picture
// as `shot` when NEKO_BENCH_SHOT_DIR is set.
void measureScreen(benchmark::State& state, Game& g, int key, const std::string& shot) {
  auto* d = engine::Director::getInstance();
  for (auto _ : state) {
    d->stepFrame(1.0f / 60, true);
    benchmark::DoNotOptimize(g.target.surface->pixels);
  }
  auto& quads = recorded()[key];
  quads.clear();
  g.renderer.setQuadRecorder(&quads);
  d->stepFrame(1.0f / 60, true);
  g.renderer.setQuadRecorder(nullptr);
  state.counters["quads"] = static_cast<double>(quads.size());
  state.counters["draw_calls"] = g.renderer.getDrawCalls();
  if (const char* dir = std::getenv("NEKO_BENCH_SHOT_DIR")) sdlSavePng(g.target.surface, std::string(dir) + "/" + shot);
}

void BM_TitleFrame(benchmark::State& state) {
  const int theme = static_cast<int>(state.range(0));
  Game& g = game();
  if (!g.ok) {
    state.SkipWithError("no resources");
    return;
  }
  g.showTitle(theme);
  char name[32];
  std::snprintf(name, sizeof name, "title_%02d.png", theme);
  measureScreen(state, g, theme, name);
}

void BM_PlayFrame(benchmark::State& state) {
  Game& g = game();
  if (!g.ok) {
    state.SkipWithError("no resources");
    return;
  }
  showPlay(g);
  measureScreen(state, g, kPlayKey, "play_largest.png");
}

// Draws the recorded quads of the theme's title, or of the play screen for
// kPlayKey (the game must stay as it was: the quads point at its textures).
void BM_BareSdlTitleFrame(benchmark::State& state) {
  const int theme = static_cast<int>(state.range(0));
  Game& g = game();
  auto it = recorded().find(theme);
  if (!g.ok || it == recorded().end() || it->second.empty()) {
    state.SkipWithError("run BM_TitleFrame of this theme first");
    return;
  }
  const auto& quads = it->second;
  std::vector<SDL_Vertex> verts;
  std::vector<int> idx;
  verts.reserve(quads.size() * 4);
  idx.reserve(quads.size() * 6);
  SDL_Renderer* sdl = g.target.sdl;
  for (auto _ : state) {
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    size_t i = 0;
    while (i < quads.size()) {
      SDL_Texture* tex = quads[i].texture;
      const SDL_BlendMode blend = quads[i].blend;
      verts.clear();
      idx.clear();
      for (; i < quads.size() && quads[i].texture == tex && quads[i].blend == blend; ++i) {
        const int b = static_cast<int>(verts.size());
        verts.insert(verts.end(), quads[i].v, quads[i].v + 4);
        const int k[6] = {b, b + 1, b + 2, b + 2, b + 1, b + 3};
        idx.insert(idx.end(), k, k + 6);
      }
      if (tex)
        SDL_SetTextureBlendMode(tex, blend);
      else
        SDL_SetRenderDrawBlendMode(sdl, blend);
      SDL_RenderGeometry(sdl, tex, verts.data(), static_cast<int>(verts.size()), idx.data(),
                         static_cast<int>(idx.size()));
    }
    benchmark::DoNotOptimize(g.target.surface->pixels);
  }
  state.counters["quads"] = static_cast<double>(quads.size());
}

// Game then bare, theme by theme, so each bare run draws what the game just drew.
void registerAll() {
  benchmark::RegisterBenchmark("BM_PlayFrame/largest", BM_PlayFrame)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_BareSdlPlayFrame/largest", BM_BareSdlTitleFrame)
      ->Arg(kPlayKey)
      ->Unit(benchmark::kMillisecond);
  for (int t : kThemes) {
    benchmark::RegisterBenchmark(("BM_TitleFrame/" + std::to_string(t)).c_str(), BM_TitleFrame)
        ->Arg(t)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_BareSdlTitleFrame/" + std::to_string(t)).c_str(), BM_BareSdlTitleFrame)
        ->Arg(t)
        ->Unit(benchmark::kMillisecond);
  }
}

// Console output plus one ratio line per theme.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (!r.error_occurred && (r.run_type == Run::RT_Iteration || r.aggregate_name == "mean"))
        times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    {
      double game = 0, bare = 0;
      for (const auto& [name, v] : times_) {
        if (name.rfind("BM_PlayFrame/", 0) == 0) game = v;
        if (name.rfind("BM_BareSdlPlayFrame/", 0) == 0) bare = v;
      }
      if (game > 0 && bare > 0)
        std::printf("play largest board: game %.3f ms, bare SDL %.3f ms, ratio %.2fx (goal <= 1.30x)\n", game, bare,
                    game / bare);
    }
    for (int t : kThemes) {
      double game = 0, bare = 0;
      for (const auto& [name, v] : times_) {
        if (name.rfind("BM_TitleFrame/" + std::to_string(t) + "/", 0) == 0) game = v;
        if (name.rfind("BM_BareSdlTitleFrame/" + std::to_string(t) + "/", 0) == 0) bare = v;
      }
      if (game > 0 && bare > 0)
        std::printf("title theme %d: game %.3f ms, bare SDL %.3f ms, ratio %.2fx (goal <= 1.30x)\n", t, game, bare,
                    game / bare);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  registerAll();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
