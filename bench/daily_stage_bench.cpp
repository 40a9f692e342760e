// The daily stage's generation time on one core: the stage appears while the
// player waits, so every date must come under a second (the work is capped in
// generator attempts, the same on every machine; this measures what that cap
// costs here).
//   DailyStage/N     one date, N days after 2027-01-01
//   DailyStageYear   every 7th day of a year: mean and worst date
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "puzzle/Daily.h"

using namespace puzzle;

namespace {

const int64_t kFirstDay = daysFromCivil(2027, 1, 1);

void DailyStage(benchmark::State& state) {
  const CivilDate date = civilFromDays(kFirstDay + state.range(0));
  DailyStats st;
  for (auto _ : state) benchmark::DoNotOptimize(dailyStage(date, &st));
  state.counters["attempts"] = st.attempts;
  state.counters["theme"] = st.theme;
  state.counters["fallback"] = st.fallback ? 1 : 0;
  state.SetLabel(formatDate(date));
}
BENCHMARK(DailyStage)->DenseRange(0, 13)->Unit(benchmark::kMillisecond)->Iterations(3);

void DailyStageYear(benchmark::State& state) {
  for (auto _ : state) {
    double total = 0, worst = 0;
    int fallbacks = 0, n = 0, maxAttempts = 0;
    for (int64_t day = 0; day < 365; day += 7, ++n) {
      DailyStats st;
      const auto t0 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(dailyStage(civilFromDays(kFirstDay + day), &st));
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      total += ms;
      worst = std::max(worst, ms);
      fallbacks += st.fallback;
      maxAttempts = std::max(maxAttempts, st.attempts);
    }
    state.counters["mean_ms"] = total / n;
    state.counters["worst_ms"] = worst;
    state.counters["fallbacks"] = fallbacks;
    state.counters["max_attempts"] = maxAttempts;
    state.counters["dates"] = n;
  }
}
BENCHMARK(DailyStageYear)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
