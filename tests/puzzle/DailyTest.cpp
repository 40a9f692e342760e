// The daily stage: calendar arithmetic, a shuffle every standard library
// repeats, and one stage per date that every run makes again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <vector>

#include "puzzle/Daily.h"
#include "puzzle/Generator.h"
#include "puzzle/Shuffle.h"
#include "puzzle/StageCode.h"
#include "puzzle/Strategy.h"

using namespace puzzle;

namespace {

std::vector<StageData> committedStages() {
  std::vector<StageData> out;
  namespace fs = std::filesystem;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(NEKO_TEST_SOURCE_DIR) / "content/stages")) {
    if (e.path().extension() != ".json" || e.path().parent_path().filename() == "fixtures") continue;
    std::ifstream f(e.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    StageData s;
    if (parseStage(text, s)) out.push_back(std::move(s));
  }
  return out;
}

}  // namespace

TEST(DailyDate, DaysAndDatesAgreeOverLeapYearsAndEras) {
  struct Case {
    int y, m, d;
    int64_t days;
  };
  const Case cases[] = {{1970, 1, 1, 0},      {1969, 12, 31, -1},   {2000, 2, 29, 11016}, {2000, 3, 1, 11017},
                        {1900, 3, 1, -25508}, {2026, 12, 26, 20813}, {2400, 2, 29, 157113}, {1, 1, 1, -719162}};
  for (const auto& c : cases) {
    EXPECT_TRUE(isValidDate(c.y, c.m, c.d));
    EXPECT_EQ(daysFromCivil(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(civilFromDays(c.days), (CivilDate{c.y, c.m, c.d}));
  }
  for (int64_t d = -719162; d <= 2932896; d += 997) {  // years 1 to 9999
    const CivilDate c = civilFromDays(d);
    ASSERT_TRUE(isValidDate(c.year, c.month, c.day)) << d;
    ASSERT_EQ(daysFromCivil(c.year, c.month, c.day), d);
  }
  EXPECT_EQ(utcDateOf(0), (CivilDate{1970, 1, 1}));
  EXPECT_EQ(utcDateOf(-1), (CivilDate{1969, 12, 31}));
  EXPECT_EQ(utcDateOf(1798329599), (CivilDate{2026, 12, 26}));  // 23:59:59 UTC
  EXPECT_EQ(utcDateOf(1798329600), (CivilDate{2026, 12, 27}));
}

TEST(DailyDate, ParsesOnlyDatesThatExist) {
  CivilDate d;
  EXPECT_TRUE(parseDate("2028-02-29", d));
  EXPECT_EQ(d, (CivilDate{2028, 2, 29}));
  EXPECT_EQ(formatDate(d), "2028-02-29");
  for (const char* bad : {"2027-02-29", "1900-02-29", "2027-13-01", "2027-00-10", "2027-04-31", "0000-01-01", "2027-1-01",
                          "2027/01/01", "2027-01-01x", "", "20a7-01-01"})
    EXPECT_FALSE(parseDate(bad, d)) << bad;
}

TEST(DailyShuffle, GivesFixedOrdersAndMatchesTheSetsToolchain) {
  // A fixed order: this must come out on every standard library (libc++'s
  // std::shuffle gives 4 7 5 6 8 3 0 1 9 2 here).
  std::mt19937 g(7);
  std::vector<int> v(10);
  std::iota(v.begin(), v.end(), 0);
  shuffleSeeded(v.begin(), v.end(), g);
  EXPECT_EQ(v, (std::vector<int>{2, 7, 6, 8, 1, 5, 3, 0, 4, 9}));
#if defined(__GLIBCXX__) && defined(_GLIBCXX_RELEASE) && _GLIBCXX_RELEASE == 12
  // The set's stages were made with this library's std::shuffle: the same
  // order from the same seed keeps them reproducible from their seeds.
  for (uint32_t seed : {1u, 42u, 20261225u})
    for (int n : {0, 1, 2, 3, 4, 7, 8, 33, 256}) {
      std::vector<int> a(static_cast<size_t>(n)), b;
      std::iota(a.begin(), a.end(), 0);
      b = a;
      std::mt19937 ga(seed), gb(seed);
      shuffleSeeded(a.begin(), a.end(), ga);
      std::shuffle(b.begin(), b.end(), gb);
      EXPECT_EQ(a, b) << "seed " << seed << " n " << n;
      EXPECT_EQ(ga(), gb()) << "the same number of draws";
    }
#endif
}

TEST(DailyStage, EachDateGivesOneStageEveryRunAndDaysDiffer) {
  const CivilDate dates[] = {{2026, 12, 26}, {2027, 1, 1}, {2027, 1, 2}, {2027, 2, 28}, {2028, 2, 29}, {2030, 7, 14}, {1999, 12, 31}};
  std::vector<std::string> codes;
  std::vector<int> themes;
  // Variety as the set has it: no day repeats a stage of the set or another
  // day's up to mirroring, nor is a column-height twin of one.
  const std::vector<StageData> set = committedStages();
  ASSERT_EQ(set.size(), 464u);
  std::vector<StageData> seen = set;
  for (const auto& d : dates) {
    DailyStats a, b;
    const StageData first = dailyStage(d, &a);
    const StageData second = dailyStage(d, &b);
    ASSERT_FALSE(first.isEmpty()) << formatDate(d);
    EXPECT_EQ(writeStage(first), writeStage(second)) << formatDate(d);
    EXPECT_EQ(a.attempts, b.attempts);
    EXPECT_GE(climbLadder(first).rung, RUNG_REACTIVE) << formatDate(d);
    EXPECT_LE(a.attempts, 1600) << "the budget";
    const auto& daily = first.extra.at("daily").get<picojson::object>();
    EXPECT_EQ(daily.at("date").get<std::string>(), formatDate(d));
    for (const auto& other : seen) {
      ASSERT_NE(symmetryKey(first), symmetryKey(other)) << formatDate(d);
      ASSERT_LT(heightSimilarity(first.board, other.board), kTwinSimilarity) << formatDate(d);
    }
    seen.push_back(first);
    codes.push_back(encodeStageCode(first));
    themes.push_back(a.theme);
  }
  std::vector<std::string> unique = codes;
  std::sort(unique.begin(), unique.end());
  EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end()) << "two dates gave one stage";
  // Two days in a row never share a theme.
  EXPECT_NE(themes[1], themes[2]);
  EXPECT_TRUE(dailyStage(2027, 2, 29).isEmpty());
  EXPECT_TRUE(dailyStage(2027, 13, 1).isEmpty());
}

TEST(DailyStage, AFixedDateKeepsItsStage) {
  // This date's stage as every build makes it. A change that gives another
  // stage here changes every player's day: raise kDailyVersion with it.
  EXPECT_EQ(kDailyVersion, 1);
  EXPECT_EQ(encodeStageCode(dailyStage(2027, 1, 5)), "AVXU_H_QHJj_f2D-wAADZibYSPMmMGDwG_DfgQffgGd4poKCClPsASWk");
}
