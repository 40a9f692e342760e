#include "puzzle/Daily.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "puzzle/Generator.h"
#include "puzzle/Strategy.h"

namespace puzzle {

bool isValidDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Days from civil and back (the proleptic Gregorian calendar in eras of 400
// years), in integers only.
int64_t daysFromCivil(int year, int month, int day) {
  const int64_t y = int64_t(year) - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CivilDate civilFromDays(int64_t days) {
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = int(doy - (153 * mp + 2) / 5 + 1);
  const int m = int(mp < 10 ? mp + 3 : mp - 9);
  return {int(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

CivilDate utcDateOf(int64_t unixSeconds) {
  const int64_t days = unixSeconds >= 0 ? unixSeconds / 86400 : -((-unixSeconds + 86399) / 86400);
  return civilFromDays(days);
}

bool parseDate(const std::string& text, CivilDate& out) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int v[3] = {0, 0, 0};
  const size_t from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
  for (int i = 0; i < 3; ++i)
    for (size_t k = 0; k < len[i]; ++k) {
      const char c = text[from[i] + k];
      if (c < '0' || c > '9') return false;
      v[i] = v[i] * 10 + (c - '0');
    }
  if (!isValidDate(v[0], v[1], v[2])) return false;
  out = {v[0], v[1], v[2]};
  return true;
}

std::string formatDate(const CivilDate& d) {
  char b[32];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", d.year, d.month, d.day);
  return b;
}

namespace {

// The daily set's own seed: changing it changes every day's stage (and then
// kDailyVersion must change too).
constexpr uint32_t kDailySeed = 0x6E656B6Fu;

struct Theme {
  const char* name;
  std::vector<std::string> mechanics, extras;
  int trayMin, trayMax;
  int sizeMin, sizeMax;
  int height;
};

// Mid-game themes: a mechanic or two a player of the set has met, with a
// tray of two or three, on boards that are quick to prove. Walls, ledges and
// stairs alone make walks too short for a stage of the day; they come as
// extras. The days go round the themes in a stride that never gives two days
// in a row one theme.
const std::vector<Theme>& themes() {
  static const std::vector<Theme> t = {
      {"seats", {"seat"}, {"arrow"}, 2, 2, 5, 6, 4},
      {"arrows", {"arrow"}, {"ledge"}, 2, 2, 5, 6, 4},
      {"winding_paths", {"arrow", "ledge"}, {"stairs", "wall"}, 2, 3, 5, 6, 5},
      {"pads_and_arrows", {"jump_pad", "arrow"}, {"ledge"}, 2, 3, 5, 6, 5},
      {"no_naps", {"seat", "arrow"}, {"jump_pad", "ledge"}, 2, 2, 5, 6, 5},
      {"red_switches", {"red_switch"}, {}, 2, 2, 5, 6, 4},
      {"red_gates", {"red_switch", "ledge"}, {"arrow"}, 2, 3, 5, 6, 5},
      {"blue_switches", {"blue_switch"}, {"ledge"}, 2, 2, 5, 6, 4},
      {"red_arrows", {"red_arrow"}, {"red_switch"}, 2, 2, 5, 6, 4},
      {"blue_arrows", {"blue_arrow"}, {"blue_switch"}, 2, 2, 5, 6, 4},
      {"snowfield", {"stairs", "arrow"}, {"snow", "ledge"}, 2, 3, 5, 6, 5},
      {"crossroads", {"arrow", "jump_pad"}, {"stairs", "ledge", "seat", "snow"}, 2, 3, 5, 6, 5},
  };
  return t;
}
constexpr int kThemeStride = 5;  // coprime with the 12 themes
// Themes that prove quickest, tried in turn when the day's theme gave
// nothing within its budget.
constexpr int kFallbackThemes[] = {1, 7};

// The budget, in generator attempts (one built candidate board each): the
// day's theme, then each fallback theme. The daily stage appears while the
// player waits, so the cap is in work, not time: the same on every machine.
constexpr int kThemeAttempts = 800;
constexpr int kFallbackAttempts = 400;
constexpr int kMaxCandidates = 24;          // generator runs per theme
constexpr int kAttemptsPerCandidate = 150;  // attempts per run
constexpr int kEnoughPassed = 2;            // stop comparing after this many good ones

uint32_t mix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

struct Pick {
  StageData stage;
  int score = 0;
  int rung = -1;
};

// Integer score of a candidate that passed the filters: clears that earn
// different stars, more than floor patches, gimmicks on the way, a walk
// worth watching.
int scoreOf(const StageData& s, int rung) {
  int score = 0;
  if (starSpread(s).distinctStars >= 2) score += 20;
  if (rung >= RUNG_BACKTRACK) score += 10;
  const GimmickUse g = gimmickUse(s);
  if (g.cells > 0) score -= 20 * g.untouched / g.cells;
  if (!s.starRank.empty() && s.starRank[0] >= 6) score += 5;
  return score;
}

bool passesFilters(const StageData& s, int& rung) {
  rung = climbLadder(s).rung;
  if (rung < RUNG_REACTIVE) return false;
  // Every tray block has its role: an arrow that turns the cat, a pad that
  // lifts it.
  const BlockRoles roles = blockRoles(s, hintPlacements(s));
  return roles.dummyArrows + roles.dummyPads == 0;
}

bool makeFromTheme(int64_t day, int themeIndex, uint32_t salt, int budget, DailyStats& st, Pick& best) {
  const Theme& t = themes()[size_t(themeIndex)];
  bool found = false;
  int passed = 0;
  const int limit = st.attempts + budget;
  // A second good one is looked for only while half the budget is left.
  for (int k = 0; k < kMaxCandidates && st.attempts < limit && passed < kEnoughPassed &&
                  !(passed > 0 && 2 * (limit - st.attempts) < budget);
       ++k) {
    GenerateOptions o;
    o.seed = mix(kDailySeed ^ mix(uint32_t(uint64_t(day)) + salt) ^ (uint32_t(k) * 0x9E3779B9u));
    const int span = t.sizeMax - t.sizeMin + 1;
    o.rows = t.sizeMin + int(o.seed % uint32_t(span));
    o.cols = t.sizeMin + int((o.seed >> 8) % uint32_t(span));
    o.levels = t.height;
    o.tray = t.trayMin + int((o.seed >> 16) % uint32_t(t.trayMax - t.trayMin + 1));
    o.mechanics = t.mechanics;
    o.extras = t.extras;
    o.nonTrivial = true;
    o.insight = k % 3 == 2;
    o.requireWallBlock = std::find(t.mechanics.begin(), t.mechanics.end(), "wall") != t.mechanics.end();
    o.minSteps = 4;
    o.attempts = std::min(kAttemptsPerCandidate, limit - st.attempts);
    GenerateStats gs;
    StageData s = generateStage(o, &gs);
    ++st.candidates;
    st.attempts += gs.attempts;
    if (s.isEmpty()) continue;
    ++st.proven;
    int rung = -1;
    if (!passesFilters(s, rung)) continue;
    ++st.passed;
    ++passed;
    const int score = scoreOf(s, rung);
    if (found && score <= best.score) continue;  // the first of equals stays
    best.stage = std::move(s);
    best.score = score;
    best.rung = rung;
    found = true;
  }
  return found;
}

}  // namespace

StageData dailyStage(int year, int month, int day, DailyStats* stats) {
  DailyStats local;
  DailyStats& st = stats ? *stats : local;
  st = DailyStats{};
  if (!isValidDate(year, month, day)) return {};
  const int64_t d = daysFromCivil(year, month, day);
  const int n = int(themes().size());
  const int64_t m = (d * kThemeStride) % n;
  st.theme = int(m < 0 ? m + n : m);
  Pick best;
  int made = st.theme;
  bool found = makeFromTheme(d, st.theme, 0, kThemeAttempts, st, best);
  for (int f : kFallbackThemes) {
    if (found) break;
    st.fallback = true;
    made = f;
    found = makeFromTheme(d, f, 0x5A17u + uint32_t(f), kFallbackAttempts, st, best);
  }
  if (!found) return {};
  st.rung = best.rung;
  StageData s = std::move(best.stage);
  picojson::object daily;
  daily["date"] = picojson::value(formatDate({year, month, day}));
  daily["theme"] = picojson::value(std::string(themes()[size_t(made)].name));
  daily["version"] = picojson::value(double(kDailyVersion));
  daily["rung"] = picojson::value(double(best.rung));
  s.extra["daily"] = picojson::value(daily);
  return s;
}

StageData dailyStage(const CivilDate& date, DailyStats* stats) {
  return dailyStage(date.year, date.month, date.day, stats);
}

}  // namespace puzzle
