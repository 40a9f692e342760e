// The game's persistent state: options, points and stars, owned and selected
// board themes (texture sets) and cats (characters), one record per stage,
// level progress and a few flags. One process-wide record; every screen reads
// and changes it directly. load() fills it from the JSON store at start-up,
// save() writes it back, rewrites "save.dat" and hands the JSON text to the
// cloud save.
//
// Nothing read from disk or from the cloud is trusted: values are repaired on
// load (ranges, selections, list sizes) and the star total is always the sum
// of the stage records' best ranks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <picojson.h>

namespace SaveData {

struct StageSaveData {
  bool clear = false;
  int starRank = 0;
  int highScore = 0;
  int playNum = 0;
  bool hint = false;
};

// The daily stage's results. Days are UTC day numbers (days since
// 1970-01-01). `best` holds the best clear of each day played (most stars,
// then fewest steps), oldest first and at most kMaxDailyDays of them; the
// streak is kept apart so that a run longer than that window still counts:
// `streak` consecutive days were cleared, the last of them `streakDay`.
struct DailyResult {
  int64_t day = 0;
  int stars = 0;
  int steps = 0;
  int version = 0;  // the daily generator's version that made the day's stage
  bool operator==(const DailyResult&) const = default;
};
struct DailyRecord {
  std::vector<DailyResult> best;
  int streak = 0;
  int64_t streakDay = -1;
  bool operator==(const DailyRecord&) const = default;
};
inline constexpr size_t kMaxDailyDays = 400;

struct SaveData {
  int bgm = 50;
  int se = 50;
  bool speed = false;
  int point = 0;
  int star = 0;
  int textureset = 0;
  int character = 0;
  std::vector<bool> textureset_unlock;
  std::vector<bool> character_unlock;
  std::vector<std::vector<StageSaveData>> leveldata;
  int lastPlayLevel = 0;
  int newestLevel = 0;
  int clearCount = 0;
  bool notification = true;
  bool review = false;
  bool signin = false;
  bool signinDialog = false;
  DailyRecord daily;
};

// ---- loading, saving, cloud ----
void load();
// Writes the record to the store, flushes "save.dat", then saveGPG(). Refused
// (with a log line) before the first load(), so a record of defaults can never
// replace a player's save.
void save();
// Hands the store's JSON text (unscrambled) to the cloud save hook.
void saveGPG();
// Merges a cloud snapshot. It is adopted only when it holds more stars than
// the local save; adopting merges stage by stage, so nothing the local copy
// has and the snapshot lacks is lost. A snapshot that does not parse or holds
// values of the wrong kind is ignored with a log line. Returns whether the
// snapshot was adopted. The file is written by the next save().
bool loadGPG(const std::string& json);

// Hooks the game shell connects: the host's cloud save (given the JSON text)
// and what to refresh after a snapshot was adopted (the header bar).
void setCloudSaveFunc(std::function<void(const std::string&)> func);
void setAfterCloudLoadFunc(std::function<void()> func);

// Sizes of the packaged content, set by the stage and shop list readers.
// Until they are known, list growth is capped at generous fixed sizes.
// Setting them repairs the record at once (selections, levels).
void setStageCounts(const std::vector<int>& stagesPerLevel);
void setShopCounts(int textureSets, int characters);

// ---- options ----
int getVolumeBGM();
void setVolumeBGM(int volume);  // clamped to 0..100; no save
int getVolumeSE();
void setVolumeSE(int volume);   // clamped to 0..100; no save
bool isSpeedUp();
void setSpeed(bool speedUp);
bool isNotification();
void setNotificaton(bool on);

// ---- points and stars ----
int getPoint();
// point += delta (negative to spend), saturating; saves. No floor: callers
// check the balance first (or use the buy functions below).
void addPoint(int delta);
int getStar();

// ---- purchases: the charge and what it buys go into one save ----
// Each returns false and changes nothing when the balance is below `price`
// or the index is refused.
bool buyHint(int level, int stage, int price);
bool buyTextureSet(int index, int price);
bool buyCharacter(int index, int price);

// ---- themes and cats ----
int getTextureSet();
void setTextureSet(int index);  // saves
int getCharacter();
void setCharacter(int index);   // saves
bool isLockTextureSet(int index);
bool isLockCharacter(int index);
void unlockTextureSet(int index, bool save);
void unlockCharacter(int index, bool save);
void lockTextureSet(int index, bool save);
void lockCharacter(int index, bool save);

// ---- levels and counters ----
int getLastPlayLevel();
void setLastPlayLevel(int level);
int getNewestLevel();
void setNewestLevel(int level);
int addClearCount(int n);  // returns the new count; no save
bool isReview();
void setReview(bool answered);
bool isSignin();
void setSignin(bool signedIn);
bool isSigninDialog();
void setSigninDialog(bool shown);
bool isFirstPlay();

// ---- stage records ----
StageSaveData getStageData(int level, int stage);
int getStarRank(int level, int stage);
int getPlayNum(int level, int stage);
bool isClear(int level, int stage);
bool isHint(int level, int stage);
// Marks the hint bought and saves (so a hint granted by a video reward is
// kept too).
void showHint(int level, int stage);
void gameclear(int level, int stage, int starRank, int score);
void gameover(int level, int stage);
void gameclearTest(int level, int stage, int starRank, int score);
void deleteStageData(int level, int stage);

// ---- the daily stage ----
// Keeps a clear of `day`'s stage if it beats that day's best, moves the
// streak on and saves. True when it was the day's first clear.
bool recordDaily(int64_t day, int stars, int steps, int version);
// The day's best clear; false when the day was not cleared.
bool getDailyBest(int64_t day, DailyResult& out);
// Consecutive days cleared up to `today` or the day before (a streak lives
// on until a whole day goes by without a clear); 0 otherwise.
int getDailyStreak(int64_t today);

// The rules behind them, on values.
// A clear beats another with more stars, or as many in fewer steps.
bool isBetterDaily(const DailyResult& a, const DailyResult& b);
void addDailyClear(DailyRecord& r, const DailyResult& clear);
// Both copies' days (the better result of each) and the longest run of
// cleared days either of them, or the two together, makes up to the latest.
DailyRecord mergeDaily(const DailyRecord& a, const DailyRecord& b);
int currentStreak(const DailyRecord& r, int64_t today);
// The "daily" member of a save as read and written. Reading is lenient: a
// member or an entry of the wrong shape is skipped (and counted in
// `damaged`), never the whole save.
DailyRecord readDaily(const picojson::value* member, int* damaged = nullptr);
picojson::value writeDaily(const DailyRecord& r);

// ---- inspection and tests ----
const SaveData& getRecord();
// Test hook: the record back to its defaults, hooks and content sizes
// forgotten, "not loaded yet". Does not touch the store or the file.
void resetForTests();

}  // namespace SaveData
