/*
 * Turns a JSON level plan into finished puzzle stages and packs them for the game. A plan is
 * parsed and checked first, and its level and slot numbers then drive the making of stages. Worker
 * threads search for candidates slot by slot against a read-only set of boards already in use, and
 * a serial pass afterwards settles clashes between the new ones. Stage files on disk carry a
 * "generator" record, from which a single stage can later be made again in its old slot. Packing
 * reads those files back, so it has to run after the stages have been written. A separate drawing
 * routine renders boards to a PNG with cairo.
 */
#include "StageSet.h"

#include <cairo.h>
#include <picojson.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>

#include "engine/asset/FileUtils.h"
#include "neko_deployment.h"
#include "SetFigures.h"
#include "puzzle/Solver.h"
#include "puzzle/Strategy.h"
#include "puzzle/Visibility.h"

namespace stagetool {

using picojson::array;
using picojson::object;
using picojson::value;
using namespace puzzle;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes unchanged. When the file does not open, `out` is left as it was, and
// packContent relies on that: an empty text there means "cannot read" rather than a parse error.
bool readText(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::stringstream ss;
  ss << f.rdbuf();
  out = ss.str();
  return true;
}

// A failed open leaves the stream in a failed state, so the write does nothing and the result is
// false.
bool writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(f);
}

// Takes its own copy and scrambles it in place, so the caller's text stays readable. renderStrip
// hands the same key to FileUtils for reading.
std::string scrambled(std::string text) {
  engine::scrambleBytes(reinterpret_cast<uint8_t*>(text.data()), text.size(), neko::deployment::kSCRAMBLE_KEY);
  return text;
}

// Pads to at least two digits and cuts nothing: 7 gives "07", 100 gives "100".
std::string two(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

// Lenient on purpose of use: a value that is no array gives an empty list, and elements that are
// not strings are skipped without an error.
std::vector<std::string> strings(const value& v) {
  std::vector<std::string> out;
  if (v.is<array>())
    for (const auto& e : v.get<array>())
      if (e.is<std::string>()) out.push_back(e.get<std::string>());
  return out;
}

// Accepts exactly two numbers in rising or equal order and cuts fractions off. `a` and `b` are
// already overwritten when [5, 3] is refused, so they mean nothing after false.
bool pair(const value& v, int& a, int& b) {
  if (!v.is<array>() || v.get<array>().size() != 2) return false;
  const auto& x = v.get<array>();
  if (!x[0].is<double>() || !x[1].is<double>()) return false;
  a = int(x[0].get<double>());
  b = int(x[1].get<double>());
  return a <= b;
}

}  // namespace

// Levels are appended to `plan`, so the caller passes one that has none yet. Any error gives back
// an empty default plan, never a half-read one.
bool parsePlan(const std::string& text, SetPlan& plan, std::string* error) {
  // Returns false so that each check can report, reset the plan and leave in one statement.
  // `error` may be null.
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    plan = SetPlan{};
    return false;
  };
  value root;
  const std::string perr = picojson::parse(root, text);
  if (!perr.empty() || !root.is<object>()) return fail("not a JSON object");
  const auto& o = root.get<object>();
  // A missing member and one of the wrong type both fall back to the default, so "seed": "5" as a
  // string quietly gives seed 1.
  auto num = [&](const object& ob, const char* k, double def) {
    auto it = ob.find(k);
    return it != ob.end() && it->second.is<double>() ? it->second.get<double>() : def;
  };
  plan.seed = uint32_t(num(o, "seed", 1));
  plan.stagesPerLevel = int(num(o, "stages_per_level", 16));
  if (plan.stagesPerLevel < 1 || plan.stagesPerLevel > 64) return fail("stages_per_level out of range");
  auto lv = o.find("levels");
  if (lv == o.end() || !lv->second.is<array>() || lv->second.get<array>().empty()) return fail("no levels");
  for (const auto& e : lv->second.get<array>()) {
    if (!e.is<object>()) return fail("a level is not an object");
    const auto& l = e.get<object>();
    LevelPlan p;
    auto str = [&](const char* k) {
      auto it = l.find(k);
      return it != l.end() && it->second.is<std::string>() ? it->second.get<std::string>() : std::string();
    };
    p.name = str("name");
    p.nameJa = str("nameJa");
    p.nameSp = str("nameSp");
    // The number in this message counts from 0, since it is the count of levels accepted so far.
    if (p.name.empty()) return fail("level " + std::to_string(plan.levels.size()) + " has no name");
    p.unlock = int(num(l, "unlock", 0));
    p.mechanics = l.count("mechanics") ? strings(l.at("mechanics")) : std::vector<std::string>{};
    p.extras = l.count("extras") ? strings(l.at("extras")) : std::vector<std::string>{};
    // The order of the tests matters: at() throws on a missing key, so count() goes first, and the
    // bounds mean something only once pair() has filled them.
    if (!l.count("tray") || !pair(l.at("tray"), p.trayMin, p.trayMax) || p.trayMin < 1 || p.trayMax > 7)
      return fail("level " + p.name + ": tray needs [min, max] within 1..7");
    if (!l.count("size") || !pair(l.at("size"), p.sizeMin, p.sizeMax) || p.sizeMin < 3 || p.sizeMax > kMaxExtent)
      return fail("level " + p.name + ": size needs [min, max] within 3..9");
    p.height = int(num(l, "height", 4));
    if (p.height < 3 || p.height > 7) return fail("level " + p.name + ": height needs 3..7");
    p.minSteps = int(num(l, "min_steps", 0));
    if (p.minSteps < 0 || p.minSteps > 40) return fail("level " + p.name + ": min_steps needs 0..40");
    // Optional: without it the list stays empty and targetRung falls back to rung 3. When given,
    // it must hold exactly four counts, none negative.
    if (l.count("rungs")) {
      const value& rv = l.at("rungs");
      if (!rv.is<array>() || rv.get<array>().size() != 4) return fail("level " + p.name + ": rungs needs four counts");
      for (const auto& e2 : rv.get<array>()) {
        if (!e2.is<double>() || e2.get<double>() < 0) return fail("level " + p.name + ": rungs needs four counts");
        p.rungs.push_back(int(e2.get<double>()));
      }
    }
    plan.levels.push_back(std::move(p));
  }
  // front() exists here, because an empty level array was refused above and each element either
  // added a level or ended the parse.
  if (plan.levels.front().unlock != 0) return fail("the first level must be open from the start");
  // Equal neighbours pass; only a drop is refused.
  for (size_t i = 1; i < plan.levels.size(); ++i)
    if (plan.levels[i].unlock < plan.levels[i - 1].unlock) return fail("unlock stars must not fall");
  return true;
}

// Scales the slot to the sum of the quotas and finds the quota it falls into. With rungs {1, 3, 2,
// 2} and n = 16, slot 5 gives at = 5 * 8 / 16 = 2; the running sums are 1 and 4, so the result is
// rung 1. Slot 15 gives at = 7 and rung 3. Without four counts, or when they add up to nothing,
// the answer is 3.
int LevelPlan::targetRung(int slot, int n) const {
  if (rungs.size() != 4) return 3;
  int total = 0;
  for (int c : rungs) total += c;
  if (total <= 0) return 3;
  // Spread the quotas over the slots in proportion, easiest first.
  const int at = slot * total / std::max(1, n);
  int run = 0;
  for (int r = 0; r < 4; ++r) {
    run += rungs[size_t(r)];
    if (at < run) return r;
  }
  return 3;
}

bool loadPlan(const std::string& path, SetPlan& plan, std::string* error) {
  std::string text;
  if (!readText(path, text)) {
    if (error) *error = path + ": cannot read";
    return false;
  }
  return parsePlan(text, plan, error);
}

// buildSet takes the parent folder of this name as the level's own folder and clears it before
// writing, so each level needs a folder to itself.
std::string stageSourceName(int level, int stage) {
  return "level_" + two(level + 1) + "/stage_" + two(level + 1) + "_" + two(stage + 1) + ".json";
}

// makeStageList records the full name while packContent writes just its file part, so both must
// keep using this function for the list to match the files.
std::string stagePackageName(int level, int stage) {
  return "stage/stage_" + two(level + 1) + "_" + two(stage + 1) + ".dat";
}

namespace {

// A candidate with what was measured on it. `score` ranks candidates within one makeSlot call,
// while `difficulty` orders the finished level. For stages read back from disk only `stage` and
// `key` are filled in.
struct Made {
  StageData stage;
  Difficulty difficulty;
  std::string key;
  int slot = 0;
  int rung = 3;
  double score = 0;
};

// Boards already in the set: their keys (no repeat up to mirroring) and the
// boards themselves (no column-height twin).
struct Taken {
  std::set<std::string> keys;
  std::vector<Board> boards;
  // The key lookup is cheap and comes first; the similarity test has to walk through the boards
  // one by one.
  bool clashes(const Made& m) const {
    if (keys.count(m.key)) return true;
    for (const Board& b : boards)
      if (heightSimilarity(b, m.stage.board) >= kTwinSimilarity) return true;
    return false;
  }
  // Does no checking of its own: callers that place new stages ask clashes() first.
  void add(const Made& m) {
    keys.insert(m.key);
    boards.push_back(m.stage.board);
  }
};

// How well a proven candidate fits its slot: the strategy rung it aims at
// above all, then clears that earn different stars, gimmicks the walk uses,
// and a board unlike the others.
double scoreCandidate(const StageData& s, int target, const LevelPlan& lp, const Taken& taken, int& rung,
                      bool& spreads) {
  // `rung` and `spreads` are results too: the caller stores the rung reached and uses the spread
  // to decide how long to go on searching.
  const LadderResult l = climbLadder(s);
  rung = l.rung;
  // Each rung of distance costs 12, in either direction, so a candidate two rungs off starts at
  // -24. Missing an insight target costs 20 more, and ending at a plug when more was wanted
  // another 30, which the bonuses below cannot outweigh.
  double score = -12.0 * std::abs(rung - target);
  if (target == RUNG_INSIGHT && rung != RUNG_INSIGHT) score -= 20;
  if (target >= RUNG_REACTIVE && rung == RUNG_PLUG) score -= 30;
  const StarSpread sp = starSpread(s);
  spreads = sp.distinctStars >= 2;
  if (spreads) score += 14;
  const GimmickUse g = gimmickUse(s);
  // Up to a quarter of the gimmicks may go unused at no cost; a share of 0.5 costs 10 * 0.25 =
  // 2.5.
  score -= 10.0 * std::max(0.0, g.untouchedShare() - 0.25);
  // The last mechanic of the list counts double the first. With a single mechanic both tests hit
  // the same entry, so it earns 4 + 2 = 6. The list must not be empty for front() and back().
  if (rung == RUNG_INSIGHT && !lp.mechanics.empty()) {
    StageFigures f;
    f.met = mechanicsMet(s);
    f.roles = blockRoles(s, hintPlacements(s));
    f.seats = seatUse(s);
    const auto needs = f.needs();
    if (needs.count(lp.mechanics.back())) score += 4;
    if (needs.count(lp.mechanics.front())) score += 2;
  }
  // The closest board decides, not the average. Candidates get here after clashes() has passed
  // them, so the similarity is below kTwinSimilarity.
  double sim = 0;
  for (const Board& b : taken.boards) sim = std::max(sim, heightSimilarity(b, s.board));
  score -= 4.0 * sim;
  return score;
}

// One stage for slot `slot` of level `level`: the best of several proven
// candidates, unlike every board in `taken`. `round` moves to fresh seeds
// when an earlier stage took this one's board. `relaxLimit` stops before the
// later relaxations (3 and up take a block out of the tray).
bool makeSlot(const SetPlan& plan, int level, int slot, int round, const Taken& taken, Made& out,
              int relaxLimit = 6) {
  // Several threads run this at once over the same `plan` and `taken`, so both are only read here.
  // `out` is written only when a candidate is chosen, and keeps its old content when the result is
  // false.
  const LevelPlan& lp = plan.levels[size_t(level)];
  const int n = plan.stagesPerLevel;
  // Splits the slots evenly over the tray sizes. For 2 to 4 blocks and n = 16, slots 0 to 5 get 2,
  // slots 6 to 10 get 3 and slots 11 to 15 get 4; slot < n keeps it from passing the maximum.
  const int tray = lp.trayMin + (lp.trayMax - lp.trayMin + 1) * slot / n;
  const int target = lp.targetRung(slot, n);
  constexpr int kCandidates = 8;
  // When nothing passes, relax step by step: the naive-play rule, the walk
  // length, then one block less, then one mechanic less.
  for (int relax = 0; relax < relaxLimit; ++relax) {
    bool found = false;
    int accepted = 0;
    // A slot whose candidates all clear one way only looks a while longer
    // for one whose stars tell a clever clear from a plain one.
    bool spreadSeen = false;
    // Pass 0 tries up to 48 seeds, later ones 10. The search stops at 8 accepted candidates, or
    // goes on to 16 in pass 0 while none has shown a star spread.
    for (int k = 0; k < (relax == 0 ? 48 : 10) &&
                    (accepted < kCandidates || (!spreadSeen && accepted < 2 * kCandidates && relax == 0));
         ++k) {
      GenerateOptions o;
      // Depends on nothing but the plan and the arguments, so threads cannot change it. The step
      // of 60 exceeds the 48 tries, which keeps the passes apart: offsets 0 to 47 for pass 0, 60
      // to 69 for pass 1, up to 300 to 309 for pass 5. Unsigned overflow simply wraps.
      o.seed = plan.seed + uint32_t(level) * 1000003u + uint32_t(slot) * 10007u + uint32_t(round) * 211u +
               uint32_t(relax) * 60u + uint32_t(k);
      const int span = lp.sizeMax - lp.sizeMin + 1;
      // The slot picks the starting size and `k` cycles through the range. With sizes 4 to 6 and n
      // = 16, slot 8 starts at 4 + 24 / 16 = 5, then tries 6, 4 and 5 again.
      const int size = lp.sizeMin + (slot * span / n + k) % span;
      o.rows = size;
      // One seed bit makes the board square or one column narrower, never under 3, and the lowest
      // bit turns it. Seed 5 with size 6 gives 6 by 5, then swaps to 5 by 6.
      o.cols = std::max(3, size - int((o.seed >> 2) % 2));
      if (o.seed % 2) std::swap(o.rows, o.cols);
      o.levels = lp.height;
      o.tray = std::max(1, tray - (relax >= 3 ? 1 : 0));
      o.mechanics = lp.mechanics;
      o.extras = lp.extras;
      // Last resort: the walk need not meet the first mechanic of the list
      // (an older one); it may still be on the board.
      if (relax == 5 && o.mechanics.size() > 1) {
        // Copied before the erase, which would otherwise drop it. The size test leaves at least
        // one required mechanic, and the level plan itself is not changed.
        o.extras.push_back(o.mechanics.front());
        o.mechanics.erase(o.mechanics.begin());
      }
      o.nonTrivial = target > RUNG_PLUG && relax == 0;
      // For an insight target three tries in four ask for it, for a backtrack target one in three.
      // The others leave the generator free, so candidates of both kinds compete by score.
      o.insight = target == RUNG_INSIGHT ? (k % 4 != 3) : target == RUNG_BACKTRACK ? (k % 3 == 0) : false;
      // Looks at the level's own list, so a wall stays required even when the last pass has moved
      // "wall" to the extras.
      o.requireWallBlock = std::find(lp.mechanics.begin(), lp.mechanics.end(), "wall") != lp.mechanics.end();
      // Short walks are fine when the block that makes them is the idea: a
      // wall right in front of the cat is the three-star answer.
      o.minSteps = relax >= 2 && relax != 3 ? 2 : lp.minSteps > 0 ? lp.minSteps : 2 + level / 12;
      o.attempts = 400;
      StageData s = generateStage(o);
      // No stage came from this seed; it uses up a try but does not count as accepted.
      if (s.isEmpty()) continue;
      Made m;
      // Must come before the move below, which empties `s`.
      m.key = symmetryKey(s);
      m.stage = std::move(s);
      // Clashing boards are dropped before the ladder and star measurements are spent on them.
      if (taken.clashes(m)) continue;
      ++accepted;
      bool spreads = false;
      m.score = scoreCandidate(m.stage, target, lp, taken, m.rung, spreads) - 2.0 * relax;
      spreadSeen = spreadSeen || spreads;
      // `found` guards against an old score: settleLevel passes in a Made that still holds the
      // rejected stage. On equal scores the earlier candidate stays.
      if (found && m.score <= out.score) continue;
      m.slot = slot;
      m.difficulty = measureDifficulty(m.stage);
      // get<object>() needs "generator" to be an object already, as the generator is expected to
      // leave it. remakeStages reads "slot" back from here, so the name has to match.
      auto& gen = m.stage.extra["generator"].get<object>();
      gen["level"] = value(double(level));
      gen["slot"] = value(double(slot));
      gen["rung"] = value(double(m.rung));
      gen["target_rung"] = value(double(target));
      out = std::move(m);
      found = true;
    }
    if (found) return true;
  }
  return false;
}

// Puts a level together from its separately made slots: a slot whose board
// an earlier slot or level has (or is a column-height twin of) is made again,
// in slot order, so the result does not depend on the number of threads.
// Easiest first after that.
bool settleLevel(const SetPlan& plan, int level, std::vector<Made>& made, std::vector<char>& ok, Taken& taken,
                 std::string& why) {
  // The slots were made without knowledge of each other, so clashes inside the level show up here
  // for the first time.
  for (int slot = 0; slot < plan.stagesPerLevel; ++slot) {
    Made& m = made[size_t(slot)];
    // Tries rounds 1000 to 19000, away from round 0 that the workers used. Each new stage is
    // checked against `taken` again, which by now includes the earlier slots.
    for (int again = 1; ok[size_t(slot)] && taken.clashes(m) && again < 20; ++again)
      ok[size_t(slot)] = makeSlot(plan, level, slot, 1000 * again, taken, m);
    if (!ok[size_t(slot)] || taken.clashes(m)) {
      why = "level " + std::to_string(level + 1) + " stage slot " + std::to_string(slot + 1) + ": nothing passed";
      return false;
    }
    // Added before the next slot is looked at, so the lower slot keeps its board and the higher
    // one gives way.
    taken.add(m);
  }
  // The curve rises through the level.
  std::stable_sort(made.begin(), made.end(),
                   [](const Made& x, const Made& y) { return x.difficulty.score < y.difficulty.score; });
  return true;
}

}  // namespace

bool buildSet(const SetPlan& plan, const std::string& stagesDir, int threads, std::ostream& log,
              const std::set<int>& only) {
  const int L = int(plan.levels.size()), n = plan.stagesPerLevel;
  // An empty set means the whole plan.
  auto wanted = [&](int l) { return only.empty() || only.count(l); };
  // Boards of the levels kept as they are on disk.
  Taken kept;
  for (int l = 0; l < L; ++l)
    if (!wanted(l))
      for (int st = 0; st < n; ++st) {
        std::string text, why;
        Made d;
        // A file that is missing or does not parse is passed over, so its board does not count as
        // taken.
        if (readText((fs::path(stagesDir) / stageSourceName(l, st)).string(), text) && parseStage(text, d.stage, &why)) {
          d.key = symmetryKey(d.stage);
          kept.add(d);
        }
      }
  // Every slot of every wanted level is one task; the late, heavy levels go first.
  std::vector<std::pair<int, int>> tasks;
  for (int l = L - 1; l >= 0; --l)
    if (wanted(l))
      for (int st = 0; st < n; ++st) tasks.push_back({l, st});
  // Sized in full before the threads start: each worker writes to its own element, and nothing may
  // reallocate meanwhile.
  std::vector<std::vector<Made>> made(static_cast<size_t>(L), std::vector<Made>(static_cast<size_t>(n)));
  // char and not bool, because vector<bool> packs neighbours into shared bytes, and threads
  // writing adjacent slots would race.
  std::vector<std::vector<char>> ok(static_cast<size_t>(L), std::vector<char>(static_cast<size_t>(n), 0));
  std::atomic<size_t> next{0};
  std::mutex logMutex;
  auto worker = [&] {
    // The atomic increment hands each index to one worker; a worker ends when it draws one past
    // the list.
    for (size_t i; (i = next++) < tasks.size();) {
      const auto [l, st] = tasks[i];
      // Compares with the kept boards alone, never with those other workers are making, so the
      // outcome does not depend on timing.
      ok[size_t(l)][size_t(st)] = makeSlot(plan, l, st, 0, kept, made[size_t(l)][size_t(st)]);
      // Taken after the search, so threads wait for each other just for the log line.
      std::lock_guard<std::mutex> g(logMutex);
      if (!ok[size_t(l)][size_t(st)]) {
        log << "level " << l + 1 << " slot " << st + 1 << ": nothing passed" << std::endl;
      } else {
        const Made& m = made[size_t(l)][size_t(st)];
        log << "level " << l + 1 << " slot " << st + 1 << ": rung " << m.rung << " (aimed at "
            << plan.levels[size_t(l)].targetRung(st, n) << "), tray " << m.stage.haveBlock.size() << std::endl;
      }
    }
  };
  std::vector<std::thread> pool;
  // At least one worker runs, even for a thread count of zero or less.
  for (int t = 0; t < std::max(1, threads); ++t) pool.emplace_back(worker);
  // From here on `made` and `ok` are read without a lock, which needs the workers to have ended.
  for (auto& t : pool) t.join();

  Taken all = kept;
  bool done = true;
  std::error_code ec;
  for (int l = 0; l < L; ++l) {
    if (!wanted(l)) continue;
    std::string why;
    // Works on a copy: when a level fails halfway, the boards it had added are dropped with the
    // copy and do not block later levels.
    Taken taken = all;
    if (!settleLevel(plan, l, made[size_t(l)], ok[size_t(l)], taken, why)) {
      log << why << std::endl;
      done = false;
      continue;
    }
    all = std::move(taken);
    const fs::path dir = fs::path(stagesDir) / fs::path(stageSourceName(l, 0)).parent_path();
    // Reached only once the level is settled, so a failed level keeps its old folder. The whole
    // folder goes, including files that are not stages. Errors are not looked at here; a folder
    // that cannot be made shows up as failed writes below.
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    for (int st = 0; st < n; ++st) {
      const std::string path = (fs::path(stagesDir) / stageSourceName(l, st)).string();
      if (!writeBytes(path, writeStage(made[size_t(l)][size_t(st)].stage))) {
        log << path << ": cannot write" << std::endl;
        done = false;
      }
    }
    log << "level " << l + 1 << " made" << std::endl;
  }
  return done;
}

namespace {

bool readStage(const std::string& path, StageData& d) {
  std::string text, why;
  return readText(path, text) && parseStage(text, d, &why);
}

}  // namespace

// Files that cannot be read are skipped without a message, and the log names just the first hidden
// cell of a stage. The pairs have the form remakeStages takes.
std::vector<std::pair<int, int>> findHiddenStages(const SetPlan& plan, const std::string& stagesDir,
                                                  std::ostream& log) {
  std::vector<std::pair<int, int>> out;
  for (int l = 0; l < int(plan.levels.size()); ++l)
    for (int st = 0; st < plan.stagesPerLevel; ++st) {
      const std::string path = (fs::path(stagesDir) / stageSourceName(l, st)).string();
      StageData d;
      if (!readStage(path, d)) continue;
      const auto hidden = findHiddenCells(d);
      if (hidden.empty()) continue;
      log << path << ": " << describe(hidden.front()) << std::endl;
      out.push_back({l, st});
    }
  return out;
}

bool remakeStages(const SetPlan& plan, const std::string& stagesDir, const std::vector<std::pair<int, int>>& stages,
                  int threads, std::ostream& log) {
  const int L = int(plan.levels.size()), n = plan.stagesPerLevel;
  // The set removes duplicates and sorts by level, then stage, which fixes the order in which
  // clashes are settled below.
  std::set<std::pair<int, int>> redo(stages.begin(), stages.end());
  // Boards of every stage that stays.
  Taken kept;
  for (int l = 0; l < L; ++l)
    for (int st = 0; st < n; ++st) {
      Made d;
      if (!redo.count({l, st}) && readStage((fs::path(stagesDir) / stageSourceName(l, st)).string(), d.stage)) {
        d.key = symmetryKey(d.stage);
        kept.add(d);
      }
    }
  // One stage to replace. `stage` names the file to write, `slot` the generator slot behind it;
  // the two differ because a level is sorted by difficulty. -1 stands for no slot found.
  struct Job {
    int level = 0, stage = 0, slot = -1;
    bool ok = false, spread = false;  // spread: the old stage's clears earn different stars
    Made made;
  };
  std::vector<Job> jobs;
  bool done = true;
  for (const auto& [l, st] : redo) {
    Job j;
    j.level = l;
    j.stage = st;
    StageData d;
    const std::string path = (fs::path(stagesDir) / stageSourceName(l, st)).string();
    // The range tests come before the read, so a pair outside the plan is reported and skipped
    // without opening a file.
    if (l < 0 || l >= L || st < 0 || st >= n || !readStage(path, d)) {
      log << path << ": cannot read" << std::endl;
      done = false;
      continue;
    }
    auto gen = d.extra.find("generator");
    if (gen != d.extra.end() && gen->second.is<object>()) {
      const auto& g = gen->second.get<object>();
      auto slot = g.find("slot");
      if (slot != g.end() && slot->second.is<double>()) j.slot = int(slot->second.get<double>());
    }
    // A recorded slot can also be too high, for example when the plan now has fewer stages per
    // level than when the file was made.
    if (j.slot < 0 || j.slot >= n) {
      log << path << ": no generator slot recorded" << std::endl;
      done = false;
      continue;
    }
    // Measured now, while the old stage is still at hand; the job does not keep it.
    j.spread = starSpread(d).distinctStars >= 2;
    jobs.push_back(std::move(j));
  }
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t i; (i = next++) < jobs.size();) {
      // The reference stays valid because `jobs` no longer grows once the workers run.
      Job& j = jobs[i];
      // The new stage takes the old one's place in the level's curve, so it
      // keeps its tray size if fresh seeds can give one: the relaxations
      // that take a block away come only when a few rounds found nothing.
      for (int again = 0; !j.ok && again < 3; ++again)
        j.ok = makeSlot(plan, j.level, j.slot, 1000 * again, kept, j.made, 3);
      // Skipped when the gentler rounds succeeded; otherwise up to six rounds with the full range
      // of relaxations.
      for (int again = 0; !j.ok && again < 6; ++again)
        j.ok = makeSlot(plan, j.level, j.slot, 1000 * again, kept, j.made);
      // Nor should the set lose a stage whose stars tell a clever clear from
      // a plain one: when the old stage had such clears and the new one has
      // not, a few more rounds of fresh seeds look for one that does.
      for (int again = 3; j.ok && j.spread && starSpread(j.made.stage).distinctStars < 2 && again < 9; ++again) {
        // Kept apart from j.made, so the stage already found survives when these rounds bring
        // nothing better. Rounds 3 to 8 use seeds the first loop has not tried.
        Made other;
        if (makeSlot(plan, j.level, j.slot, 1000 * again, kept, other, 3) && starSpread(other.stage).distinctStars >= 2)
          j.made = std::move(other);
      }
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < std::max(1, threads); ++t) pool.emplace_back(worker);
  for (auto& t : pool) t.join();
  // Two remade stages must not share a board either: in set order, a later
  // one that repeats an earlier one is made again from fresh seeds.
  Taken taken = kept;
  for (Job& j : jobs) {
    for (int again = 1; j.ok && taken.clashes(j.made) && again < 20; ++again)
      j.ok = makeSlot(plan, j.level, j.slot, 1000 * again, taken, j.made);
    const std::string path = (fs::path(stagesDir) / stageSourceName(j.level, j.stage)).string();
    // Nothing has been written for this job yet, so the old file stays in place.
    if (!j.ok || taken.clashes(j.made)) {
      log << path << ": nothing passed" << std::endl;
      done = false;
      continue;
    }
    taken.add(j.made);
    if (!writeBytes(path, writeStage(j.made.stage))) {
      log << path << ": cannot write" << std::endl;
      done = false;
      continue;
    }
    log << path << ": made again" << std::endl;
  }
  return done;
}

// Numbers levels from 1 and lists the package names in stage order, which ties this text to the
// files packContent writes. `unlock` goes over unchanged.
std::string makeStageList(const SetPlan& plan) {
  array list;
  for (int l = 0; l < int(plan.levels.size()); ++l) {
    object o;
    o["level"] = value(double(l + 1));
    o["name"] = value(plan.levels[size_t(l)].name);
    o["unlock"] = value(double(plan.levels[size_t(l)].unlock));
    array files;
    for (int s = 0; s < plan.stagesPerLevel; ++s) files.push_back(value(stagePackageName(l, s)));
    o["stage_file"] = value(files);
    list.push_back(value(o));
  }
  object root;
  root["list"] = value(list);
  return value(root).serialize(true);
}

// Copies a fixed set of members per item and leaves out whatever else the catalogue holds. `out`
// is set only at the very end, so a refused catalogue leaves it untouched.
bool makeShopList(const std::string& catalogText, std::string& out, std::string* error) {
  value root;
  const std::string perr = picojson::parse(root, catalogText);
  if (!perr.empty() || !root.is<object>()) {
    if (error) *error = "catalogue is not a JSON object";
    return false;
  }
  object shop;
  for (const char* group : {"texture", "character"}) {
    const bool cat = std::strcmp(group, "character") == 0;
    auto it = root.get<object>().find(group);
    if (it == root.get<object>().end() || !it->second.is<array>()) {
      if (error) *error = std::string("catalogue has no \"") + group + "\" list";
      return false;
    }
    array items;
    for (const auto& e : it->second.get<array>()) {
      // The item's index from 0, for messages: each earlier item was added, or the function would
      // have returned.
      const std::string at = std::string(group) + " " + std::to_string(items.size());
      if (!e.is<object>()) {
        if (error) *error = at + " is not an object";
        return false;
      }
      const auto& src = e.get<object>();
      object item;
      // The number is the type a member must have: 0 a string that is not empty, 1 a number, 2 a
      // boolean. "character" items need two members more than "texture" items.
      std::vector<std::pair<const char*, int>> members = {{"name", 0},  {"nameEn", 0}, {"nameSp", 0},
                                                          {"index", 1}, {"file", 0},   {"thumb", 0},
                                                          {"price", 1}};
      if (cat) {
        members.push_back({"offset", 1});
        members.push_back({"anime", 2});
      }
      for (const auto& [k, kind] : members) {
        auto m = src.find(k);
        // The end() test has to come first, since the type tests read through the iterator.
        const bool fits = m != src.end() && (kind == 0   ? m->second.is<std::string>() && !m->second.get<std::string>().empty()
                                             : kind == 1 ? m->second.is<double>()
                                                         : m->second.is<bool>());
        if (!fits) {
          if (error) *error = at + ": \"" + k + "\" missing or of the wrong type";
          return false;
        }
        item[k] = m->second;
      }
      items.push_back(value(item));
    }
    shop[group] = value(items);
  }
  out = value(shop).serialize(true);
  return true;
}

// A bad plan or catalogue ends the run, as nothing useful can follow. A bad stage is only noted
// and the loop goes on, so one run reports all stages that fail, and the result is still false.
bool packContent(const std::string& contentDir, const std::string& outDir, std::ostream& err) {
  SetPlan plan;
  std::string why;
  const fs::path content(contentDir);
  if (!loadPlan((content / "lists/levels.json").string(), plan, &why)) {
    err << "levels: " << why << "\n";
    return false;
  }
  std::error_code ec;
  fs::create_directories(outDir, ec);
  bool ok = true;
  for (int l = 0; l < int(plan.levels.size()); ++l)
    for (int s = 0; s < plan.stagesPerLevel; ++s) {
      const fs::path src = content / "stages" / stageSourceName(l, s);
      std::string text;
      StageData stage;
      if (!readText(src.string(), text) || !parseStage(text, stage, &why)) {
        err << src.string() << ": " << (text.empty() ? "cannot read" : why) << "\n";
        ok = false;
        continue;
      }
      // Must precede writeStage, or the generator's notes would go into the package.
      stage.extra.clear();  // the game reads only the four members
      // Only the file part is used: `outDir` already stands for the "stage" folder in the package
      // name.
      const fs::path dst = fs::path(outDir) / fs::path(stagePackageName(l, s)).filename();
      if (!writeBytes(dst.string(), scrambled(writeStage(stage)))) {
        err << dst.string() << ": cannot write\n";
        ok = false;
      }
    }
  if (!writeBytes((fs::path(outDir) / "stage_list.dat").string(), scrambled(makeStageList(plan)))) {
    err << "stage_list.dat: cannot write\n";
    ok = false;
  }
  std::string catalog, shop;
  if (!readText((content / "catalog.json").string(), catalog) || !makeShopList(catalog, shop, &why)) {
    err << "catalog.json: " << (catalog.empty() ? "cannot read" : why) << "\n";
    return false;
  }
  if (!writeBytes((fs::path(outDir) / "shop_list.dat").string(), scrambled(shop))) {
    err << "shop_list.dat: cannot write\n";
    ok = false;
  }
  return ok;
}

namespace {

// Feeds cairo a PNG from memory. It borrows the bytes, so the vector has to outlive the reading;
// `at` is the position of the next byte.
struct PngReader {
  const std::vector<uint8_t>* data;
  size_t at = 0;
  static cairo_status_t read(void* closure, unsigned char* buf, unsigned int len) {
    auto* r = static_cast<PngReader*>(closure);
    // cairo wants exactly `len` bytes or an error, so a short rest counts as a failed read instead
    // of being handed over in part.
    if (r->at + len > r->data->size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(buf, r->data->data() + r->at, len);
    r->at += len;
    return CAIRO_STATUS_SUCCESS;
  }
};

// Texel projection of the board (the game draws it 3.375 times larger).
constexpr double kAcross = 16, kDown = 8, kLevel = 17, kCell = 36;
// Tile size in texels, before zooming: four tiles of 340 at zoom 2 make an image 2720 pixels wide.
constexpr int kTileW = 340, kTileH = 330;

}  // namespace

bool renderStrip(const std::vector<StageData>& stages, const std::vector<std::string>& captions,
                 const std::string& resourcesDir, const std::string& pngPath, std::string* error) {
  auto* fu = engine::FileUtils::getInstance();
  // Key and extension have to be set before the sheet is loaded. They go to the shared FileUtils
  // instance and stay set after this function returns.
  fu->setEncryptKey(neko::deployment::kSCRAMBLE_KEY);
  fu->setEncryptExtension(".dat");
  const std::string sheetPath = (fs::path(resourcesDir) / "texture/block.dat").string();
  std::error_code ec;
  if (!fs::is_regular_file(sheetPath, ec)) {
    if (error) *error = sheetPath + ": missing (build the resources first)";
    return false;
  }
  const std::vector<uint8_t> png = fu->getDataFromFile(fs::absolute(sheetPath, ec).string());
  PngReader reader{&png};
  cairo_surface_t* sheet = cairo_image_surface_create_from_png_stream(&PngReader::read, &reader);
  // cairo reports failure through an error surface rather than a null pointer, and that one is
  // destroyed like any other.
  if (cairo_surface_status(sheet) != CAIRO_STATUS_SUCCESS) {
    if (error) *error = sheetPath + ": not a PNG";
    cairo_surface_destroy(sheet);
    return false;
  }
  const int perRow = 4;
  // Rounds up: 5 stages take (5 + 3) / 4 = 2 rows. With no stages one empty row remains, so the
  // image has a height.
  const int rows = std::max(1, (int(stages.size()) + perRow - 1) / perRow);
  // Twice the texel size, the pixels kept sharp, so a reviewer sees the art.
  const int zoom = 2;
  cairo_surface_t* out =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, zoom * perRow * kTileW, zoom * rows * kTileH);
  cairo_t* cr = cairo_create(out);
  // From here on all coordinates are in texels.
  cairo_scale(cr, zoom, zoom);
  cairo_set_source_rgb(cr, 0.93, 0.91, 0.86);
  cairo_paint(cr);
  for (size_t i = 0; i < stages.size(); ++i) {
    const StageData& s = stages[i];
    const Board& b = s.board;
    const double ox = double(i % perRow) * kTileW, oy = double(i / perRow) * kTileH;
    cairo_save(cr);
    cairo_rectangle(cr, ox + 2, oy + 2, kTileW - 4, kTileH - 4);
    cairo_set_source_rgb(cr, 0.98, 0.97, 0.94);
    cairo_fill(cr);
    // Centre the box: x + z runs along the screen's height.
    const double cx = ox + kTileW / 2.0 + kAcross * (b.getRows() - b.getCols()) / 2.0;
    // Leaves room for the tray. With 4 levels the origin is 40 + 68 = 108 below the tile's top;
    // the top level then lies at 108 - 51 = 57 and its art starts at 39, just under the tray
    // icons, which end at 35. The height cancels out, so this holds for any board.
    const double cy = oy + 40 + kLevel * b.getLevels();
    // Hints are filled into a copy, while `b` keeps telling which cells belong to the board.
    Board shown = b;
    std::set<size_t> hinted;
    for (const auto& h : s.hints) {
      // A hint that points outside the tray names no block to draw.
      if (h.trayIndex < 0 || h.trayIndex >= int(s.haveBlock.size())) continue;
      shown.setId(h.cell, s.haveBlock[size_t(h.trayIndex)]);
      if (b.contains(h.cell.x, h.cell.y, h.cell.z)) hinted.insert(b.index(h.cell.x, h.cell.y, h.cell.z));
    }
    // Painter's order of the placing phase: by column, then level.
    std::vector<std::pair<int, size_t>> order;
    for (size_t c = 0; c < shown.cells().size(); ++c) {
      const Cell cell = shown.cellAt(c);
      // Sorts back to front, then bottom to top. The factor 9 keeps a level below 9 from spilling
      // into the next column: x + z = 1 at level 6 gives 15, still before x + z = 2 at level 0
      // with 18.
      order.push_back({(cell.x + cell.z) * 9 + cell.y, c});
    }
    std::stable_sort(order.begin(), order.end());
    for (const auto& [z, c] : order) {
      (void)z;
      const Cell cell = shown.cellAt(c);
      const int id = shown.cells()[c];
      // One step in x goes 16 left and 8 down, one in z 16 right and 8 down, and one level lifts
      // by 17.
      const double px = cx + kAcross * (cell.z - cell.x), py = cy + kDown * (cell.x + cell.z) - kLevel * cell.y;
      if (id == START) {
        cairo_arc(cr, px, py + 4, 7, 0, 6.2832);
        cairo_set_source_rgb(cr, 0.85, 0.35, 0.2);
        cairo_fill(cr);
        continue;
      }
      if (id < 1) continue;
      const Rect r = getBlockRect(id);
      cairo_save(cr);
      // The sheet is shifted so that the block's corner lands on the cell's corner, and this clip
      // hides the rest of it.
      cairo_rectangle(cr, px - kCell / 2, py - kCell / 2, kCell, kCell);
      cairo_clip(cr);
      cairo_set_source_surface(cr, sheet, px - kCell / 2 - r.x, py - kCell / 2 - r.y);
      // The filter belongs to the current source pattern, so it has to be set again after each
      // cairo_set_source_surface.
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      cairo_paint_with_alpha(cr, hinted.count(c) ? 0.45 : 1.0);
      cairo_restore(cr);
    }
    // Caption and tray.
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.25);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 13);
    cairo_move_to(cr, ox + 10, oy + kTileH - 14);
    cairo_show_text(cr, i < captions.size() ? captions[i].c_str() : "");
    for (size_t t = 0; t < s.haveBlock.size(); ++t) {
      const Rect r = getBlockRect(s.haveBlock[t]);
      // Icons are 36 * 0.75 = 27 wide at a spacing of 30, so seven of them end at 217, well inside
      // the tile.
      const double tx = ox + 10 + double(t) * 30, ty = oy + 8;
      cairo_save(cr);
      // Moves before scaling, so that the icon's position is not shrunk along with its size.
      cairo_translate(cr, tx, ty);
      cairo_scale(cr, 0.75, 0.75);
      cairo_rectangle(cr, 0, 0, kCell, kCell);
      cairo_clip(cr);
      cairo_set_source_surface(cr, sheet, -r.x, -r.y);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  // The status is kept until both surfaces are released, so the error return leaks nothing.
  const cairo_status_t st = cairo_surface_write_to_png(out, pngPath.c_str());
  cairo_surface_destroy(out);
  cairo_surface_destroy(sheet);
  if (st != CAIRO_STATUS_SUCCESS) {
    if (error) *error = pngPath + ": cannot write";
    return false;
  }
  return true;
}

}  // namespace stagetool
