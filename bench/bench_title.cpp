// Frame cost of the game's title screen against bare SDL drawing the same
// quads, in the same run, on the software renderer the headless backend uses.
//
// Each iteration is one pair, run back to back so that both halves see the
// same machine:
// game: the real root layer (MainScene) on the packaged resources, with the
//       title theme chosen through the save, stepped and drawn for 20 frames
//       (what `nekomichi --headless --render-every-frame` pays per frame);
//       the quads each frame hands to the renderer are recorded as it goes.
// bare: those same 20 frames drawn again from the recording with plain
//       SDL_RenderGeometry calls (one per run of quads sharing a texture and
//       blend mode), an opaque colour over the whole output with one fill,
//       with no scene graph, actions or layout.
// The figures are medians over the pairs of the time per frame, and the
// median (lowest, highest) of the pairs' ratios: twenty frames of moving
// decorations, not one frame that may catch a sparse or a busy moment.
// Both draw into a 540x960 ARGB8888 surface through SDL_CreateSoftwareRenderer.
// Themes measured: the busiest backgrounds (7, 12, 20, 22). Also the play
// screen of the largest board (level 27, stage 4: 144 cubes).
//
//   bench_title [--benchmark_min_time=S] [google benchmark flags]
// NEKO_BENCH_RESOURCES: the packaged resource folder (default: the build's).
// NEKO_BENCH_FULL_PAGES=1: full-size atlas pages (the baseline); by default
// the half-size ones the game picks for a 540-wide output.
// NEKO_BENCH_SHOT_DIR: also write each theme's picture there (title_NN.png).
// NEKO_BENCH_PAIRS: pairs per screen (default 15; --benchmark_min_time does
// not change it).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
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
constexpr int kPairFrames = 20;    // frames the game draws, and bare SDL draws again, per pair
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
    // Pages at the output's size, as the game picks them; NEKO_BENCH_FULL_PAGES=1 gives the full-size baseline.
    if (!std::getenv("NEKO_BENCH_FULL_PAGES")) frames->fitPagesTo(static_cast<float>(kW) / 1080.0f);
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

using Quads = std::vector<engine::Renderer::RecordedQuad>;

// An opaque plain colour over the whole output: a bare program fills it
// (so does the game's renderer on the software renderer).
bool isBackdrop(const engine::Renderer::RecordedQuad& q, int w, int h) {
  if (q.texture) return false;
  float x0 = q.v[0].position.x, x1 = x0, y0 = q.v[0].position.y, y1 = y0;
  for (const SDL_Vertex& v : q.v) {
    if (v.color.a != 255 || v.color.r != q.v[0].color.r || v.color.g != q.v[0].color.g || v.color.b != q.v[0].color.b)
      return false;
    x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
    y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
  }
  const bool upright = q.v[0].position.y == q.v[1].position.y && q.v[0].position.x == q.v[2].position.x;
  return upright && x0 <= 0 && y0 <= 0 && x1 >= static_cast<float>(w) && y1 >= static_cast<float>(h);
}

// One recorded frame drawn with plain SDL calls, as a bare program would.
void drawBare(SDL_Renderer* sdl, const Quads& quads, std::vector<SDL_Vertex>& verts, std::vector<int>& idx) {
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
  SDL_RenderClear(sdl);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl, &w, &h);
  size_t i = 0;
  while (i < quads.size()) {
    if (isBackdrop(quads[i], w, h)) {
      const SDL_Color c = quads[i].v[0].color;
      SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, 255);
      SDL_RenderFillRect(sdl, nullptr);
      ++i;
      continue;
    }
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
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Pairs on the screen on show: the game's kPairFrames frames, recorded, then
// the same frames drawn bare (the game must stay as it is meanwhile: the
// quads point at its textures). Writes the picture as `shot` when
// NEKO_BENCH_SHOT_DIR is set.
void measurePairs(benchmark::State& state, Game& g, const std::string& shot) {
  using Clock = std::chrono::steady_clock;
  auto* d = engine::Director::getInstance();
  std::vector<Quads> frames(kPairFrames);
  std::vector<SDL_Vertex> verts;
  std::vector<int> idx;
  std::vector<double> game, bare, ratio;
  double quads = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (auto& f : frames) {
      f.clear();
      g.renderer.setQuadRecorder(&f);
      d->stepFrame(1.0f / 60, true);
    }
    g.renderer.setQuadRecorder(nullptr);
    benchmark::DoNotOptimize(g.target.surface->pixels);
    const auto t1 = Clock::now();
    for (const auto& f : frames) drawBare(g.target.sdl, f, verts, idx);
    benchmark::DoNotOptimize(g.target.surface->pixels);
    const auto t2 = Clock::now();
    const double gm = std::chrono::duration<double, std::milli>(t1 - t0).count() / kPairFrames;
    const double bm = std::chrono::duration<double, std::milli>(t2 - t1).count() / kPairFrames;
    game.push_back(gm);
    bare.push_back(bm);
    ratio.push_back(gm / bm);
    quads = 0;
    for (const auto& f : frames) quads += static_cast<double>(f.size());
  }
  state.counters["game_ms"] = median(game);
  state.counters["bare_ms"] = median(bare);
  state.counters["ratio"] = median(ratio);
  state.counters["ratio_lo"] = ratio.empty() ? 0 : *std::min_element(ratio.begin(), ratio.end());
  state.counters["ratio_hi"] = ratio.empty() ? 0 : *std::max_element(ratio.begin(), ratio.end());
  state.counters["pairs"] = static_cast<double>(ratio.size());
  state.counters["quads"] = quads / kPairFrames;
  state.counters["draw_calls"] = g.renderer.getDrawCalls();
  if (const char* dir = std::getenv("NEKO_BENCH_SHOT_DIR")) {
    d->stepFrame(1.0f / 60, true);
    sdlSavePng(g.target.surface, std::string(dir) + "/" + shot);
  }
}

void BM_TitlePairs(benchmark::State& state) {
  const int theme = static_cast<int>(state.range(0));
  Game& g = game();
  if (!g.ok) {
    state.SkipWithError("no resources");
    return;
  }
  g.showTitle(theme);
  char name[32];
  std::snprintf(name, sizeof name, "title_%02d.png", theme);
  measurePairs(state, g, name);
}

void BM_PlayPairs(benchmark::State& state) {
  Game& g = game();
  if (!g.ok) {
    state.SkipWithError("no resources");
    return;
  }
  showPlay(g);
  measurePairs(state, g, "play_largest.png");
}

// Each benchmark runs its own pairs: game frames, then the same frames bare.
void registerAll() {
  const char* env = std::getenv("NEKO_BENCH_PAIRS");
  const int pairs = env && std::atoi(env) > 0 ? std::atoi(env) : 15;
  benchmark::RegisterBenchmark("BM_PlayPairs/largest", BM_PlayPairs)->Unit(benchmark::kMillisecond)->Iterations(pairs);
  for (int t : kThemes)
    benchmark::RegisterBenchmark(("BM_TitlePairs/" + std::to_string(t)).c_str(), BM_TitlePairs)
        ->Arg(t)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(pairs);
}

// Console output plus one ratio line per screen, from the pairs' counters.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration) {
        Figures f;
        for (const char* k : {"game_ms", "bare_ms", "ratio", "ratio_lo", "ratio_hi", "pairs"}) {
          auto it = r.counters.find(k);
          f[k] = it == r.counters.end() ? 0.0 : static_cast<double>(it->second);
        }
        figures_.emplace_back(r.benchmark_name(), f);
      }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, f] : figures_) {
      std::string what;
      if (name.rfind("BM_PlayPairs/", 0) == 0) what = "play largest board";
      if (name.rfind("BM_TitlePairs/", 0) == 0) {
        const size_t a = name.find('/') + 1;
        what = "title theme " + name.substr(a, name.find('/', a) - a);
      }
      if (what.empty() || f.at("pairs") <= 0) continue;
      std::printf("%s: game %.3f ms, bare SDL %.3f ms, ratio %.2fx (goal <= 1.30x; pairs %.2f-%.2f, %d pairs of %d frames)\n",
                  what.c_str(), f.at("game_ms"), f.at("bare_ms"), f.at("ratio"), f.at("ratio_lo"), f.at("ratio_hi"),
                  static_cast<int>(f.at("pairs")), kPairFrames);
    }
  }

 private:
  using Figures = std::map<std::string, double>;
  std::vector<std::pair<std::string, Figures>> figures_;  // in the order they ran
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
