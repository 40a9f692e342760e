// Rules core speed: steps per second of a long walk, and proving stages with
// trays of 5 and 7 blocks on a full 9 x 9 board.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "puzzle/Solver.h"

using namespace puzzle;

namespace {

// A 9 x 9 floor the cat crosses row by row (arrows at the row ends, walls
// between rows), with `gaps` holes in the floor and a tray of `tray` ids.
StageData serpentine(int gaps, std::vector<int> tray) {
  Board b(3, 9, 9);
  for (int x = 0; x < 9; ++x)
    for (int z = 0; z < 9; ++z) b.setId(x, 0, z, 1);
  b.setId(0, 1, 0, START);
  for (int z = 0; z < 9; z += 2) {
    const bool forward = (z / 2) % 2 == 0;
    const int end = forward ? 8 : 0;
    b.setId(end, 0, z, ARROW_FRONT_RIGHT);
    if (z + 1 < 9) b.setId(end, 0, z + 1, ARROW_FRONT_RIGHT);
    if (z + 2 < 9) b.setId(end, 0, z + 2, forward ? ARROW_BACK_RIGHT : ARROW_FRONT_LEFT);
  }
  for (int z = 1; z < 9; z += 2)
    for (int x = 1; x < 8; ++x) b.setId(x, 1, z, 1);
  b.setId(8, 1, 8, GOAL);
  std::vector<std::pair<int, int>> cells;
  for (int z = 0; z < 9; z += 2)
    for (int x = 1; x < 8; ++x) cells.push_back({x, z});
  std::mt19937 rng(1);
  std::shuffle(cells.begin(), cells.end(), rng);
  for (int i = 0; i < gaps; ++i) b.setId(cells[i].first, 0, cells[i].second, EMPTY);
  StageData s;
  s.board = b;
  s.haveBlock = std::move(tray);
  s.starRank = {60, 70, 90};
  return s;
}

void BM_WalkSteps(benchmark::State& state) {
  const StageData s = serpentine(0, {});
  int64_t steps = 0;
  for (auto _ : state) {
    const WalkOutcome w = runWalk(s.board, s.getStartCell(), s.starRank);
    benchmark::DoNotOptimize(w);
    steps += w.steps;
  }
  state.SetItemsProcessed(steps);  // items per second = steps per second
}
BENCHMARK(BM_WalkSteps);

void BM_Solve(benchmark::State& state, int gaps, std::vector<int> tray) {
  const StageData s = serpentine(gaps, tray);
  int64_t nodes = 0;
  for (auto _ : state) {
    const SolveResult r = solve(s);
    benchmark::DoNotOptimize(r);
    nodes = r.nodes;
  }
  state.counters["nodes"] = double(nodes);
}
BENCHMARK_CAPTURE(BM_Solve, tray5_plain, 5, std::vector<int>{1, 1, 1, 1, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Solve, tray5_mixed, 4, std::vector<int>{1, 1, 1, 1, 2})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Solve, tray7_arrows, 5, std::vector<int>{1, 1, 1, 1, 1, 17, 19})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
