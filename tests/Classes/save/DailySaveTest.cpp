// The daily stage's results in the save: the "daily" member read, written,
// merged with the cloud copy, and the streak of consecutive UTC days.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SaveTestSupport.h"

namespace {

using SaveData::DailyRecord;
using SaveData::DailyResult;

// 2026-12-26 as a UTC day number.
constexpr int64_t kDec26 = 20813;

using DailySaveTest = savetest::LoadedSaveFixture;

// Folds the list through addDailyClear in the given order, so the streak fields are filled as in
// play. A record built by setting only the best list would carry no streak into the merge cases.
DailyRecord clears(const std::vector<DailyResult>& list) {
  DailyRecord r;
  for (const DailyResult& d : list) SaveData::addDailyClear(r, d);
  return r;
}

// ---- the streak across day boundaries ----

TEST(DailyStreak, CountsConsecutiveDaysAndLivesUntilADayGoesByWithoutAClear) {
  struct Case {
    const char* what;
    std::vector<int64_t> cleared;  // in the order played
    int64_t today;
    int streak;
  };
  const int64_t d = kDec26;
  // A run counts if it ends today or yesterday, since today's clear may still come. Clears on d -
  // 2 and d - 1 give 2 on day d, but with d - 3 and d - 2 the day d - 1 has gone by empty and the
  // answer is 0. The late clear of d - 2 must turn the run of 2 into 4, so counting up on each new
  // day is not enough: the runs on both sides have to be joined.
  const Case cases[] = {
      {"nothing yet", {}, d, 0},
      {"today only", {d}, d, 1},
      {"today twice", {d, d}, d, 1},
      {"three days in a row", {d - 2, d - 1, d}, d, 3},
      {"yesterday's run still stands today", {d - 2, d - 1}, d, 2},
      {"a whole day missed", {d - 3, d - 2}, d, 0},
      {"a gap restarts the run", {d - 4, d - 3, d - 1, d}, d, 2},
      {"a late clear of a missed day joins the runs", {d - 3, d - 1, d, d - 2}, d, 4},
      {"across a year's end", {20452, 20453, 20454}, 20454, 3},  // 2025-12-30 .. 2026-01-01
      {"across a leap day", {21242, 21243, 21244}, 21244, 3},    // 2028-02-28 .. 2028-03-01
  };
  for (const Case& c : cases) {
    DailyRecord r;
    for (int64_t day : c.cleared) SaveData::addDailyClear(r, DailyResult{day, 2, 10, 1});
    EXPECT_EQ(SaveData::currentStreak(r, c.today), c.streak) << c.what;
  }
}

TEST(DailyStreak, AStreakLongerThanTheKeptDaysStillCounts) {
  DailyRecord r;
  // The list is overfilled by 50 days, one clear a day, and i = days - 1 lands on kDec26. The
  // streak must therefore be a stored count, because counting the kept days would give 50 too few.
  const int days = static_cast<int>(SaveData::kMaxDailyDays) + 50;
  for (int i = 0; i < days; ++i) SaveData::addDailyClear(r, DailyResult{kDec26 - days + 1 + i, 1, 5, 1});
  EXPECT_EQ(r.best.size(), SaveData::kMaxDailyDays);
  EXPECT_EQ(SaveData::currentStreak(r, kDec26), days);
  // The oldest days are the ones dropped. A window of n days that ends on kDec26 starts on kDec26
  // - n + 1, both ends included.
  EXPECT_EQ(r.best.front().day, kDec26 - static_cast<int64_t>(SaveData::kMaxDailyDays) + 1);
}

// ---- the best result of a day ----

TEST(DailyBest, MoreStarsWinThenFewerSteps) {
  struct Case {
    DailyResult first, second;
    DailyResult kept;
  };
  const int64_t d = kDec26;
  const Case cases[] = {
      {{d, 2, 14, 1}, {d, 3, 16, 1}, {d, 3, 16, 1}},  // more stars, even in more steps
      {{d, 3, 12, 1}, {d, 2, 9, 1}, {d, 3, 12, 1}},   // fewer stars never replace
      {{d, 2, 14, 1}, {d, 2, 11, 1}, {d, 2, 11, 1}},  // as many stars, fewer steps
      {{d, 2, 11, 1}, {d, 2, 14, 1}, {d, 2, 11, 1}},
  };
  for (const Case& c : cases) {
    const DailyRecord r = clears({c.first, c.second});
    ASSERT_EQ(r.best.size(), 1u);
    EXPECT_EQ(r.best[0], c.kept) << c.first.stars << "/" << c.first.steps << " then " << c.second.stars << "/"
                                 << c.second.steps;
  }
}

// ---- the cloud merge ----

TEST(DailyMerge, KeepsTheBetterResultOfEachDayAndTheLongerStreak) {
  const int64_t d = kDec26;
  struct Case {
    const char* what;
    DailyRecord a, b;
    std::vector<DailyResult> best;
    int streak;
  };
  // The merged streak is not simply the larger of the two stored ones. In the two-device case the
  // sides hold 2 ending on d - 1 and 1 ending on d, and the joined days give 3. In the old-run
  // case they hold 3 ending on d - 7 and 1 ending on d, and only the run that reaches today
  // counts.
  const Case cases[] = {
      {"one copy empty", clears({{d - 1, 2, 9, 1}, {d, 3, 8, 1}}), {}, {{d - 1, 2, 9, 1}, {d, 3, 8, 1}}, 2},
      {"the better of a day from either side", clears({{d, 2, 9, 1}}), clears({{d, 3, 12, 1}}), {{d, 3, 12, 1}}, 1},
      {"two devices' days make one run", clears({{d - 2, 1, 5, 1}, {d - 1, 1, 5, 1}}), clears({{d, 1, 5, 1}}),
       {{d - 2, 1, 5, 1}, {d - 1, 1, 5, 1}, {d, 1, 5, 1}}, 3},
      {"an old long run does not beat today's", clears({{d - 9, 1, 5, 1}, {d - 8, 1, 5, 1}, {d - 7, 1, 5, 1}}),
       clears({{d, 1, 5, 1}}), {{d - 9, 1, 5, 1}, {d - 8, 1, 5, 1}, {d - 7, 1, 5, 1}, {d, 1, 5, 1}}, 1},
  };
  for (const Case& c : cases) {
    // Either copy can be the local one, so the merge has to give the same answer in both argument
    // orders.
    for (const bool swapped : {false, true}) {
      const DailyRecord m = swapped ? SaveData::mergeDaily(c.b, c.a) : SaveData::mergeDaily(c.a, c.b);
      EXPECT_EQ(m.best, c.best) << c.what << (swapped ? " (swapped)" : "");
      EXPECT_EQ(SaveData::currentStreak(m, d), c.streak) << c.what << (swapped ? " (swapped)" : "");
    }
  }
  // A streak older than the kept days, on one side only, survives the merge.
  DailyRecord longRun;
  // The best list stays empty; only the count and its last day are set. That day is directly
  // before d, so the other side's clear on d extends the run from 900 to 901.
  longRun.streak = 900;
  longRun.streakDay = d - 1;
  const DailyRecord m = SaveData::mergeDaily(longRun, clears({{d, 2, 7, 1}}));
  EXPECT_EQ(SaveData::currentStreak(m, d), 901);
}

// ---- the member in the save file ----

TEST_F(DailySaveTest, ARecordedClearIsSavedAndReadBackAfterARestart) {
  EXPECT_TRUE(SaveData::recordDaily(kDec26 - 1, 2, 14, 1));
  EXPECT_TRUE(SaveData::recordDaily(kDec26, 1, 20, 1));
  // The return value tells whether this was the day's first clear, not whether the result was
  // kept: the 3 stars still replace the 1 star, as the read after the restart shows.
  EXPECT_FALSE(SaveData::recordDaily(kDec26, 3, 11, 1));  // the day's second clear
  restart();
  SaveData::load();
  DailyResult best;
  ASSERT_TRUE(SaveData::getDailyBest(kDec26, best));
  EXPECT_EQ(best, (DailyResult{kDec26, 3, 11, 1}));
  EXPECT_FALSE(SaveData::getDailyBest(kDec26 - 2, best));
  EXPECT_EQ(SaveData::getDailyStreak(kDec26), 2);
  // By then kDec26 + 1 has passed without a clear, so the saved streak of 2 no longer counts.
  EXPECT_EQ(SaveData::getDailyStreak(kDec26 + 2), 0);
}

TEST_F(DailySaveTest, OldSavesAndDamagedMembersAreReadSafely) {
  struct Case {
    const char* what;
    const char* daily;  // the member's JSON, or null for none
    std::vector<DailyResult> best;
    int streak;
    bool warned;
  };
  // In the wrong-shape case four entries go: a day given as text, 9 stars, a bare number and a
  // fractional day. A missing "v" reads as 0 and is no damage. In the last case the stored streak
  // of 1 is raised to the 3 that the kept days prove, without a warning.
  const Case cases[] = {
      {"a save from before the daily stage", nullptr, {}, 0, false},
      {"a good member", R"({"best":[{"day":20812,"stars":2,"steps":9,"v":1},{"day":20813,"stars":3,"steps":7,"v":1}],
         "streak":2,"streakDay":20813})",
       {{20812, 2, 9, 1}, {20813, 3, 7, 1}}, 2, false},
      {"not an object", R"("yesterday")", {}, 0, true},
      {"entries of the wrong shape are skipped, the rest kept",
       R"({"best":[{"day":"20813","stars":3,"steps":7},{"day":20813,"stars":9,"steps":7},7,
         {"day":20812.5,"stars":1,"steps":3},{"day":20813,"stars":1,"steps":12,"v":1}],"streak":1,"streakDay":20813})",
       {{20813, 1, 12, 1}}, 1, true},
      {"a damaged streak is rebuilt from the days", R"({"best":[{"day":20812,"stars":2,"steps":9},
         {"day":20813,"stars":2,"steps":9}],"streak":-4,"streakDay":"x"})",
       {{20812, 2, 9, 0}, {20813, 2, 9, 0}}, 2, true},
      {"a streak shorter than the days in a row", R"({"best":[{"day":20811,"stars":1,"steps":1},
         {"day":20812,"stars":1,"steps":1},{"day":20813,"stars":1,"steps":1}],"streak":1,"streakDay":20813})",
       {{20811, 1, 1, 0}, {20812, 1, 1, 0}, {20813, 1, 1, 0}}, 3, false},
  };
  for (const Case& c : cases) {
    // The star total of 2 agrees with the one stage record, so nothing else here needs repair and
    // a warning can only come from the daily member.
    std::string json = R"({"point":120,"star":2,"leveldata":[{"stagedata":[{"clear":true,"starRank":2,"playNum":1}]}])";
    if (c.daily) json += std::string(R"(,"daily":)") + c.daily;
    json += "}";
    launchWith(json);
    EXPECT_EQ(SaveData::getRecord().daily.best, c.best) << c.what;
    EXPECT_EQ(SaveData::getDailyStreak(kDec26), c.streak) << c.what;
    EXPECT_EQ(!warnings.empty(), c.warned) << c.what;
    // The rest of the save is untouched by whatever the member held.
    EXPECT_EQ(SaveData::getPoint(), 120) << c.what;
    EXPECT_EQ(SaveData::getStarRank(0, 0), 2) << c.what;
  }
}

TEST_F(DailySaveTest, AnOlderSaveIsWrittenBackWithoutAMemberUntilTheFirstDailyClear) {
  launchWith(R"({"point":5,"daily":"kept for a hand to look at"})");
  SaveData::addPoint(1);
  // A daily member that cannot be read is written back as it stood when something else is saved,
  // and a save without one gets no empty member added.
  EXPECT_EQ(savedObject().at("daily").get<std::string>(), "kept for a hand to look at");
  launchWith(R"({"point":5})");
  SaveData::addPoint(1);
  EXPECT_EQ(savedObject().count("daily"), 0u);
  SaveData::recordDaily(kDec26, 2, 8, 1);
  const picojson::object o = savedObject();
  ASSERT_TRUE(o.count("daily"));
  EXPECT_EQ(SaveData::readDaily(&o.at("daily")).best, (std::vector<DailyResult>{{kDec26, 2, 8, 1}}));
}

TEST_F(DailySaveTest, TheCloudMergeKeepsDailyResultsWhicheverCopyWins) {
  SaveData::gameclear(0, 0, 3, 30);
  SaveData::recordDaily(kDec26, 2, 10, 1);
  int refreshes = 0;
  SaveData::setAfterCloudLoadFunc([&] { ++refreshes; });
  // Fewer stars: the snapshot is not adopted, but its better day and older
  // days are kept all the same.
  EXPECT_FALSE(SaveData::loadGPG(R"({"leveldata":[{"stagedata":[{"clear":true,"starRank":1}]}],
      "daily":{"best":[{"day":20812,"stars":1,"steps":4,"v":1},{"day":20813,"stars":3,"steps":15,"v":1}],
      "streak":2,"streakDay":20813}})"));
  // The refresh runs although loadGPG() returned false, because the merged days changed the daily
  // record.
  EXPECT_EQ(refreshes, 1);
  DailyResult best;
  ASSERT_TRUE(SaveData::getDailyBest(kDec26, best));
  EXPECT_EQ(best.stars, 3);
  EXPECT_EQ(SaveData::getDailyStreak(kDec26), 2);
  // More stars: adopted, and the local days stay.
  SaveData::recordDaily(kDec26 + 1, 1, 9, 1);
  // The snapshot has 3 + 3 = 6 stars against 3 here. Its day 20810 joins the list but not the run,
  // as 20811 is missing; days 20812, 20813 and 20814 make the streak of 3.
  ASSERT_TRUE(SaveData::loadGPG(R"({"leveldata":[{"stagedata":[{"clear":true,"starRank":3},
      {"clear":true,"starRank":3}]}],"daily":{"best":[{"day":20810,"stars":2,"steps":4,"v":1}],
      "streak":1,"streakDay":20810}})"));
  EXPECT_TRUE(SaveData::getDailyBest(20810, best));
  ASSERT_TRUE(SaveData::getDailyBest(kDec26 + 1, best));
  EXPECT_EQ(best.steps, 9);
  EXPECT_EQ(SaveData::getDailyStreak(kDec26 + 1), 3);
  // A damaged daily member does not cost the snapshot its progress.
  ASSERT_TRUE(SaveData::loadGPG(R"({"leveldata":[{"stagedata":[{"clear":true,"starRank":3},
      {"clear":true,"starRank":3},{"clear":true,"starRank":3}]}],"daily":[1,2,3]})"));
  // Three stages of 3 stars beat the local 6, so the snapshot is adopted. Its array in place of a
  // daily object is ignored, and the local days keep their streak.
  EXPECT_EQ(SaveData::getStar(), 9);
  EXPECT_EQ(SaveData::getDailyStreak(kDec26 + 1), 3);
}

}  // namespace
