// Checking the whole shipped stage set: solve, star limits, hint replay, as
// CI runs it. Goal: under a minute on 2 cores.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "StageTool.h"

namespace {

std::vector<puzzle::StageData> loadAll() {
  const char* src = std::getenv("NEKO_SOURCE_DIR");
  const std::filesystem::path dir = std::filesystem::path(src && *src ? src : NEKO_BENCH_SOURCE_DIR) / "content/stages";
  std::vector<puzzle::StageData> all;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    puzzle::StageData s;
    if (stagetool::loadStage(e.path().string(), s, nullptr)) all.push_back(std::move(s));
  }
  return all;
}

void BM_CheckAllStages(benchmark::State& state) {
  const auto stages = loadAll();
  size_t problems = 0;
  for (auto _ : state)
    for (const auto& s : stages) problems += stagetool::checkStage(s).size();
  state.counters["stages"] = double(stages.size());
  state.counters["problems"] = double(problems);
}
BENCHMARK(BM_CheckAllStages)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
