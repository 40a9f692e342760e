// Frame cost of the engine against bare SDL on the same software renderer.
//
// engine: a scene of 2,000 sprites cut from one atlas texture, each running
//         move / rotate / fade actions forever, stepped and drawn like the
//         headless backend does with --render-every-frame.
// bare:   the same 2,000 rotated, tinted 108-unit quads computed by hand and
//         sent as one SDL_RenderGeometry call.
// Both draw into a 540x960 ARGB8888 surface through SDL_CreateSoftwareRenderer.
// The program prints both per-frame costs and the ratio (goal <= 1.3).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/action/ActionInterval.h"
#include "engine/asset/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr int kW = 540, kH = 960;
constexpr int kSprites = 2000;
constexpr int kCell = 32;  // atlas cell: 32 texels drawn at 108 design units (54 pixels)
// Comes to 3.375, so a cell of another size would still be drawn 108 units wide. The cell loops
// are tied to 32 all the same: they count 8 columns and 8 rows in a 256-texel atlas.
constexpr float kScale = 108.0f / kCell;

// Owns the surface and the software renderer that draws into it. A copy would free both twice, so
// keep it as one local per benchmark.
struct Target {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  Target() {
    surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl = SDL_CreateSoftwareRenderer(surface);
  }
  ~Target() {
    // The renderer draws into the surface's pixels, so it has to go first.
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
};

// A 256x256 atlas of 8x8 cells with a soft-edged cube-ish picture.
SDL_Surface* makeAtlas() {
  // RGBA32 names a byte order, so p[0] to p[3] are red, green, blue and alpha on machines of
  // either endianness.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      const int cx = x % kCell - kCell / 2, cy = y % kCell - kCell / 2;
      // A diamond around the cell's middle: texel (16, 16) gives 0 + 0 and is opaque, the corner
      // (0, 0) gives 16 + 16 and is transparent.
      const bool inside = std::abs(cx) + std::abs(cy) < kCell / 2;
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>(128 + (x ^ y) % 64);
      p[3] = inside ? 255 : 0;
    }
  return s;
}

// A linear congruential step that relies on unsigned wrap-around. The top 24 bits fit a float
// exactly, so the result is at least 0 and stays below 1.
float rnd(unsigned& state) {
  state = state * 1664525u + 1013904223u;
  return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
}

void BM_EngineFrameImpl(benchmark::State& state, bool draw) {
  Target target;
  auto* d = engine::Director::getInstance();
  d->resetForTests();
  // Declared after target, so it is destroyed before the SDL renderer it was given.
  engine::Renderer renderer(target.sdl);
  d->setRenderer(&renderer);
  d->setOpenGLView(engine::GLView::createWithRect("bench", engine::Rect(0, 0, kW, kH)));
  // The width fixes the scale at 540 / 1080 = 0.5, and 960 pixels then cover 1920 design units.
  // The sprite positions and the bare loop count on 1920, not on the 1620 passed here.
  d->getOpenGLView()->setDesignResolutionSize(1080, 1620, engine::ResolutionPolicy::FIXED_WIDTH);
  engine::Texture2D* atlas = engine::Texture2D::createWithSurface(makeAtlas(), "bench_atlas");
  // This reference is held across the whole run and given back by the release after the loop.
  atlas->retain();
  auto* cache = engine::SpriteFrameCache::getInstance();
  for (int i = 0; i < 64; ++i)
    cache->addSpriteFrame(engine::SpriteFrame::createWithTexture(
                              atlas, engine::Rect(static_cast<float>(i % 8 * kCell), static_cast<float>(i / 8 * kCell),
                                                  kCell, kCell)),
                          "cell_" + std::to_string(i) + ".png");
  engine::Scene* scene = engine::Scene::create();
  unsigned seed = 7;
  for (int i = 0; i < kSprites; ++i) {
    engine::Sprite* s = engine::Sprite::createWithSpriteFrameName("cell_" + std::to_string(i % 64) + ".png");
    s->setScale(kScale);
    s->setPosition(rnd(seed) * 1080, rnd(seed) * 1920);
    using namespace engine;
    // The second move undoes the first, so sprites swing around their start and never drift away
    // however many frames are run.
    s->runAction(RepeatForever::create(Sequence::create(MoveBy::create(1.0f, Vec2(40, 30)), MoveBy::create(1.0f, Vec2(-40, -30)))));
    s->runAction(RepeatForever::create(RotateBy::create(2.0f, 360)));
    s->runAction(RepeatForever::create(Sequence::create(FadeTo::create(0.5f, 128), FadeTo::create(0.5f, 255))));
    scene->addChild(s);
  }
  d->runWithScene(scene);
  // One drawn step before timing starts, for the logic-only run too, so that first-frame work
  // stays out of the figures.
  d->stepFrame(1.0f / 60, true);
  for (auto _ : state) {
    d->stepFrame(1.0f / 60, draw);
    benchmark::DoNotOptimize(target.surface->pixels);
  }
  state.counters["draw_calls"] = renderer.getDrawCalls();
  d->resetForTests();
  cache->removeSpriteFrames();
  atlas->release();
  // The director outlives this function, so it must not keep a pointer to the local renderer.
  d->setRenderer(nullptr);
}

void BM_EngineFrame(benchmark::State& state) { BM_EngineFrameImpl(state, true); }
// What a headless test run pays per frame: logic only, no drawing.
void BM_EngineLogicOnly(benchmark::State& state) { BM_EngineFrameImpl(state, false); }

void BM_BareSdlFrame(benchmark::State& state) {
  Target target;
  SDL_Surface* atlasSurface = makeAtlas();
  SDL_Texture* tex = SDL_CreateTextureFromSurface(target.sdl, atlasSurface);
  // Without blending, neither the transparent cell corners nor the per-vertex alpha of the fade
  // would show.
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  // SDL has copied the pixels into the texture, so the surface is no longer needed.
  SDL_FreeSurface(atlasSurface);
  struct Quad {
    float x, y, angle, u, v;
  };
  std::vector<Quad> quads;
  unsigned seed = 7;
  for (int i = 0; i < kSprites; ++i) {
    Quad q;
    q.x = rnd(seed) * 1080;
    q.y = rnd(seed) * 1920;
    q.angle = 0;
    // The cell's column, then its row below, as a fraction of the atlas: sprite 74 uses cell 10,
    // column 2 and row 1, so u = 0.25 and v = 0.125.
    q.u = static_cast<float>(i % 64 % 8 * kCell) / 256.0f;
    q.v = static_cast<float>(i % 64 / 8 * kCell) / 256.0f;
    quads.push_back(q);
  }
  std::vector<SDL_Vertex> verts(kSprites * 4);
  std::vector<int> idx(kSprites * 6);
  for (int i = 0; i < kSprites; ++i) {
    const int b = i * 4;
    // Two triangles sharing the edge b + 1, b + 2. The indices don't change between frames, so
    // they are built once and only the vertices are rewritten.
    const int k[6] = {b, b + 1, b + 2, b + 2, b + 1, b + 3};
    std::copy(k, k + 6, idx.begin() + i * 6);
  }
  int frame = 0;
  const float half = 54.0f / 2;  // pixels
  const float du = static_cast<float>(kCell) / 256.0f;
  for (auto _ : state) {
    ++frame;
    // Time comes from the frame count, not a clock, so a slow machine draws the same animation as
    // a fast one.
    const float t = frame / 60.0f;
    const float phase = std::fmod(t, 2.0f);
    // A triangle wave standing in for the two moves: 0.5 s and 1.5 s both give 0.5, an offset of
    // (20, 15) units.
    const float off = phase < 1 ? phase : 2 - phase;
    const float fade = std::fmod(t, 1.0f);
    // From 255 down to 128 and back within one second: at 0.25 s it is 191.5, cut to 191. It stays
    // within 128 to 255, so the cast can't wrap.
    const uint8_t alpha = static_cast<uint8_t>(fade < 0.5f ? 255 - 254 * fade : 128 + 254 * (fade - 0.5f));
    // Half a turn per second, matching 360 degrees in 2 seconds.
    const float ang = t * 3.14159265f;
    const float cs = std::cos(ang), sn = std::sin(ang);
    for (int i = 0; i < kSprites; ++i) {
      const Quad& q = quads[i];
      // Design units to pixels at 0.5. Design y grows upwards and SDL's downwards, hence the
      // subtraction from kH.
      const float cx = (q.x + 40 * off) * 0.5f, cy = kH - (q.y + 30 * off) * 0.5f;
      // Corner order is bottom left, bottom right, top left, top right. The texture coordinates on
      // the next line follow it, with the larger v at the bottom to keep the picture upright.
      const float ox[4] = {-half, half, -half, half}, oy[4] = {half, half, -half, -half};
      const float us[4] = {q.u, q.u + du, q.u, q.u + du}, vs[4] = {q.v + du, q.v + du, q.v, q.v};
      for (int k = 0; k < 4; ++k) {
        SDL_Vertex& v = verts[i * 4 + k];
        // With y pointing down, a growing angle turns the quad clockwise.
        v.position = {cx + ox[k] * cs - oy[k] * sn, cy + ox[k] * sn + oy[k] * cs};
        v.color = {255, 255, 255, alpha};
        v.tex_coord = {us[k], vs[k]};
      }
    }
    SDL_SetRenderDrawColor(target.sdl, 0, 0, 0, 255);
    SDL_RenderClear(target.sdl);
    SDL_RenderGeometry(target.sdl, tex, verts.data(), static_cast<int>(verts.size()), idx.data(),
                       static_cast<int>(idx.size()));
    benchmark::DoNotOptimize(target.surface->pixels);
  }
  // Must come before target goes out of scope, since the texture belongs to its renderer.
  SDL_DestroyTexture(tex);
}

BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSdlFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineLogicOnly)->Unit(benchmark::kMillisecond);

// Console output plus the ratio line.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration || r.aggregate_name == "mean") times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    double engine = 0, bare = 0, logic = 0;
    for (const auto& [name, t] : times_) {
      // A prefix test. The map is sorted, so a name with _mean comes after the plain one and its
      // time replaces it.
      if (name.rfind("BM_EngineFrame", 0) == 0) engine = t;
      if (name.rfind("BM_BareSdlFrame", 0) == 0) bare = t;
      if (name.rfind("BM_EngineLogicOnly", 0) == 0) logic = t;
    }
    // A benchmark filter may leave one side out. Its time is then still 0, and no ratio is
    // printed.
    if (engine > 0 && bare > 0)
      std::printf("frame cost: engine %.2f ms, bare SDL %.2f ms, ratio %.2fx (goal <= 1.30x)\n", engine, bare,
                  engine / bare);
    if (logic > 0) std::printf("logic only: engine %.3f ms per frame\n", logic);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so whatever is left is a mistake and stops the
  // program.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
