/*
 * Measures every stage of a set on its own, then compares the stages pairwise and condenses the
 * results into per-level rows, set-wide shares and a list of missed goals. Worker threads fill one
 * preallocated slot per stage; after they join, a single thread adds the likeness figures and does
 * the sums, so the thread count does not affect the result. The likeness pass has to finish before
 * the summing, which reads it to count twins. The goal check and the printed table work only from
 * the finished figures and measure nothing themselves.
 */
#include "SetFigures.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <ostream>
#include <thread>

namespace stagetool {

using namespace puzzle;

// Works on a copy, so `met` keeps the full list of mechanics. Snow is dropped unconditionally,
// while a wall or seat stays only if the role and seat counts back it up.
std::set<std::string> StageFigures::needs() const {
  std::set<std::string> n = met;
  if (roles.walls == 0) n.erase("wall");
  if (seats.usable == 0) n.erase("seat");
  n.erase("snow");
  return n;
}

// Leaves `twin` at 0, because likeness needs the other boards; measureSet fills it in later. Runs
// on several threads at once, so whatever it calls must not share unguarded mutable state.
StageFigures measureStage(const StageData& s) {
  StageFigures f;
  const LadderResult l = climbLadder(s);
  f.rung = l.rung;
  f.nodes = l.totalNodes();
  f.ladderComplete = l.complete;
  f.roles = blockRoles(s, hintPlacements(s));
  f.seats = seatUse(s);
  f.gimmicks = gimmickUse(s);
  f.stars = starSpread(s);
  f.met = mechanicsMet(s);
  return f;
}

// The order here is the order of the insight rows in the table and of the missed-goal lines. A
// name must match the spelling used in `met`, or its count stays 0.
const std::vector<std::string>& goalMechanics() {
  static const std::vector<std::string> m{"wall",       "ledge",       "stairs",    "arrow",     "jump_pad",
                                          "seat",       "red_switch",  "blue_switch", "red_arrow", "blue_arrow"};
  return m;
}

SetFigures measureSet(const std::vector<std::vector<StageData>>& levels, const std::vector<std::string>& names,
                      int threads) {
  SetFigures f;
  std::vector<std::pair<size_t, size_t>> jobs;
  // Both levels of the vector get their final size before a thread starts. Workers then write to
  // separate elements that never move, so no lock is needed.
  f.stages.resize(levels.size());
  for (size_t l = 0; l < levels.size(); ++l) {
    f.stages[l].resize(levels[l].size());
    for (size_t s = 0; s < levels[l].size(); ++s) jobs.push_back({l, s});
  }
  std::atomic<size_t> next{0};
  auto worker = [&] {
    // The atomic increment hands each index to one worker only. With 3 jobs and 2 workers the
    // counter ends at 5, since each worker draws one index past the end before it stops.
    for (size_t i; (i = next++) < jobs.size();) {
      const auto [l, s] = jobs[i];
      f.stages[l][s] = measureStage(levels[l][s]);
    }
  };
  std::vector<std::thread> pool;
  // A thread count of 0 or less still gives one worker; otherwise no stage would be measured.
  for (int t = 0; t < std::max(1, threads); ++t) pool.emplace_back(worker);
  for (auto& t : pool) t.join();
  // Likeness to every other stage of the set.
  for (size_t a = 0; a < jobs.size(); ++a)
    for (size_t b = a + 1; b < jobs.size(); ++b) {
      // Each pair is compared once and the result raises both stages' maximum, which takes the
      // similarity to be symmetric. The work grows with the square of the set: 100 stages make
      // 4950 comparisons.
      const auto [la, sa] = jobs[a];
      const auto [lb, sb] = jobs[b];
      const double sim = heightSimilarity(levels[la][sa].board, levels[lb][sb].board);
      f.stages[la][sa].twin = std::max(f.stages[la][sa].twin, sim);
      f.stages[lb][sb].twin = std::max(f.stages[lb][sb].twin, sim);
    }
  std::map<std::string, int> needs;
  int total = 0, twinsAll = 0, plug = 0, spread = 0, withG = 0;
  double untouched = 0;
  for (size_t l = 0; l < levels.size(); ++l) {
    LevelFigures lf;
    lf.name = l < names.size() ? names[l] : "level " + std::to_string(l + 1);
    double nodes = 0;
    for (const StageFigures& s : f.stages[l]) {
      ++lf.stages;
      ++total;
      // The clamp keeps the index inside the four-element array.
      ++lf.rungs[std::clamp(s.rung, 0, 3)];
      // These flags add as 0 or 1, so a stage with three dummy blocks still counts as one stage.
      const bool dummy = s.roles.dummyArrows + s.roles.dummyPads > 0;
      const bool idle = s.seats.usable < s.seats.seats;
      const bool spreads = s.stars.distinctStars >= 2;
      const bool twin = s.twin >= kTwinSimilarity;
      lf.dummy += dummy;
      lf.idleSeats += idle;
      lf.starSpread += spreads;
      lf.twins += twin;
      f.dummyAll += dummy;
      f.idleSeatsAll += idle;
      twinsAll += twin;
      nodes += double(s.nodes);
      if (s.gimmicks.cells > 0) {
        ++lf.withGimmicks;
        lf.untouched += s.gimmicks.untouchedShare();
      }
      // `fromLevel` is 0-based: at 4, the first four levels are left out of these shares.
      if (int(l) >= f.fromLevel) {
        ++f.counted;
        plug += s.rung == RUNG_PLUG;
        spread += spreads;
        if (s.gimmicks.cells > 0) {
          ++withG;
          untouched += s.gimmicks.untouchedShare();
        }
      }
      if (s.rung == RUNG_INSIGHT)
        for (const auto& m : s.needs()) ++needs[m];
    }
    // Turns the sum into a mean of per-stage shares, not weighted by cell count: stages at 0.5 and
    // 0.1 give 0.3 whatever their sizes.
    if (lf.withGimmicks) lf.untouched /= lf.withGimmicks;
    if (lf.stages) lf.meanNodes = nodes / lf.stages;
    f.levels.push_back(lf);
  }
  // With no counted stages the shares are 0, which passes the upper limits but misses a positive
  // minimum spread.
  f.plugShare = f.counted ? double(plug) / f.counted : 0;
  f.spreadShare = f.counted ? double(spread) / f.counted : 0;
  f.untouchedMean = withG ? untouched / withG : 0;
  f.twinShareAll = total ? double(twinsAll) / total : 0;
  // A mechanic that no insight stage needs still gets an entry with 0, so it shows up as a missed
  // goal.
  for (const auto& m : goalMechanics()) f.insightNeeds.push_back({m, needs.count(m) ? needs[m] : 0});
  return f;
}

// Limits are inclusive and compared before rounding: a plug share of 0.0504 misses a 0.05 goal
// although it prints as 5.0 %.
std::vector<std::string> missedGoals(const SetFigures& f, const SetGoals& g) {
  std::vector<std::string> out;
  char line[256];
  const int from = f.fromLevel + 1;
  if (f.plugShare > g.maxPlugShare) {
    std::snprintf(line, sizeof line, "the plug rule clears %.1f %% of stages from level %d on, at most %.0f %%",
                  100 * f.plugShare, from, 100 * g.maxPlugShare);
    out.push_back(line);
  }
  if (f.dummyAll > 0) out.push_back(std::to_string(f.dummyAll) + " stages hold a tray arrow or pad that does nothing");
  if (f.idleSeatsAll > 0)
    out.push_back(std::to_string(f.idleSeatsAll) + " stages hold a seat no placement makes the cat sit on");
  if (f.spreadShare < g.minSpreadShare) {
    std::snprintf(line, sizeof line, "%.1f %% of stages from level %d on have clears of different stars, at least %.0f %%",
                  100 * f.spreadShare, from, 100 * g.minSpreadShare);
    out.push_back(line);
  }
  if (f.twinShareAll > g.maxTwinShare) {
    std::snprintf(line, sizeof line, "%.1f %% of all stages have a column-height twin, at most %.0f %%",
                  100 * f.twinShareAll, 100 * g.maxTwinShare);
    out.push_back(line);
  }
  if (f.untouchedMean > g.maxUntouched) {
    std::snprintf(line, sizeof line, "%.1f %% of gimmick cells go untouched on average from level %d on, at most %.0f %%",
                  100 * f.untouchedMean, from, 100 * g.maxUntouched);
    out.push_back(line);
  }
  for (const auto& [m, n] : f.insightNeeds)
    if (n < g.minInsightPerMechanic)
      out.push_back(m + ": " + std::to_string(n) + " insight stages need it, at least " +
                    std::to_string(g.minInsightPerMechanic));
  return out;
}

void printFigures(std::ostream& out, const SetFigures& f, const SetGoals& g) {
  char line[512];
  std::snprintf(line, sizeof line, "%-3s %-22s %5s %5s %5s %5s %6s %6s %6s %6s %6s %9s\n", "lv", "name", "plug",
                "react", "back", "insig", "dummy", "idleSt", "stars2", "twins", "untch%", "nodes");
  out << line;
  for (size_t l = 0; l < f.levels.size(); ++l) {
    const LevelFigures& lf = f.levels[l];
    // The name is padded and cut to 22 characters to keep the columns aligned.
    std::snprintf(line, sizeof line, "%-3zu %-22.22s %5d %5d %5d %5d %6d %6d %6d %6d %6.0f %9.0f\n", l + 1,
                  lf.name.c_str(), lf.rungs[0], lf.rungs[1], lf.rungs[2], lf.rungs[3], lf.dummy, lf.idleSeats,
                  lf.starSpread, lf.twins, 100 * lf.untouched, lf.meanNodes);
    out << line;
  }
  out << "\nset figures (stages from level " << f.fromLevel + 1 << " on unless \"all\"):\n";
  // Each row's `ok` must stay the exact opposite of the matching test in missedGoals, or the table
  // and the list would disagree.
  auto row = [&](const char* what, const std::string& value, const std::string& goal, bool ok) {
    std::snprintf(line, sizeof line, "  %-52s %10s   %-12s %s\n", what, value.c_str(), goal.c_str(), ok ? "ok" : "MISSED");
    out << line;
  };
  auto pct = [](double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f %%", 100 * v);
    return std::string(b);
  };
  row("plug rule clears", pct(f.plugShare), "<= " + pct(g.maxPlugShare), f.plugShare <= g.maxPlugShare);
  row("stages with a dummy tray arrow or pad (all)", std::to_string(f.dummyAll), "0", f.dummyAll == 0);
  row("stages with a seat no placement uses (all)", std::to_string(f.idleSeatsAll), "0", f.idleSeatsAll == 0);
  row("clears of two or more lengths, different stars", pct(f.spreadShare), ">= " + pct(g.minSpreadShare),
      f.spreadShare >= g.minSpreadShare);
  row("stages with a >= 90 % column-height twin (all)", pct(f.twinShareAll), "<= " + pct(g.maxTwinShare),
      f.twinShareAll <= g.maxTwinShare);
  row("mean share of untouched gimmick cells", pct(f.untouchedMean), "<= " + pct(g.maxUntouched),
      f.untouchedMean <= g.maxUntouched);
  for (const auto& [m, n] : f.insightNeeds) {
    const std::string what = "insight stages that need " + m;
    row(what.c_str(), std::to_string(n), ">= " + std::to_string(g.minInsightPerMechanic), n >= g.minInsightPerMechanic);
  }
}

}  // namespace stagetool
