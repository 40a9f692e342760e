/*
 * Holds the player's progress, options, purchases and daily results in one record in memory, and
 * moves it between that record, the JSON store (ExSaveData) and cloud snapshots. load checks,
 * reads and repairs the store's content; game code then changes the record, and save copies it
 * back into the store, flushes it and passes the same JSON to the cloud callback. A snapshot takes
 * its own path through loadGPG: it is parsed, checked and repaired apart from the record, and is
 * merged in when it holds more stars. Limits on levels, stages and shop items come from
 * setStageCounts and setShopCounts, with fixed fallbacks until those are called. save refuses to
 * run before load, so that defaults do not replace a real save.
 */
#include "SaveData.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "Extension/ExSaveData.h"
#include "engine/base/Log.h"

namespace SaveData {
namespace {

// The live record behind the getters and setters below. Its lists grow on demand, so a reference
// into them must not be kept across a call that can resize them.
SaveData record;
// Set once the store has been read into the record. save checks it, since an unread record still
// holds defaults.
bool loaded = false;
std::function<void(const std::string&)> cloudSaveFunc;
std::function<void()> afterCloudLoadFunc;

// Content sizes; until the lists are read, growth stops at generous fixed
// sizes so a wild index (from a damaged save) cannot eat the memory.
bool stageCountsKnown = false;
// Stage count per level, with negative counts stored as 0. It has a meaning only while
// stageCountsKnown is true: an empty list is then a real answer (no levels), which is why the flag
// is separate.
std::vector<int> stageCounts;
// -1 means the shop list has not been read yet; 0 is a real count that allows no items. itemCap
// tells the two apart.
int textureSetCount = -1;
int characterCount = -1;
constexpr int kFallbackMaxLevels = 256;
constexpr int kFallbackMaxStages = 256;
constexpr int kFallbackMaxItems = 1024;

// Keys that checkKinds tests at the top level. A scalar added to readFromStore and writeToStore
// belongs here or in kBoolKeys too, or a value of the wrong kind goes unreported. "daily" is
// absent because readDaily does its own checks.
const char* const kNumberKeys[] = {"bgm",         "se",          "point",         "star",      "textureset",
                                   "character",   "lastPlayLevel", "newestLevel", "clearCount"};
const char* const kBoolKeys[] = {"speed", "notification", "review", "signin", "signinDialog"};

// Sums are made in long long and brought back through here, because int overflow is undefined.
// 2147483647 points plus 500 stay at 2147483647.
int saturate(long long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// Can be 0 once the list is known, so callers that need the last index guard levelCap() - 1 with a
// lower bound of 0.
int levelCap() { return stageCountsKnown ? static_cast<int>(stageCounts.size()) : kFallbackMaxLevels; }

// With counts {20, 15}, level 1 gives 15 and level 2 gives 0, so no stage fits in an unknown
// level. Before the counts arrive the level is not looked at.
int stageCap(int level) {
  if (!stageCountsKnown) return kFallbackMaxStages;
  return level >= 0 && level < static_cast<int>(stageCounts.size()) ? stageCounts[static_cast<size_t>(level)] : 0;
}

int itemCap(int known) { return known >= 0 ? known : kFallbackMaxItems; }

// A record exists already, or may be created within the content's size.
// Reads ask quietly (a screen may well look one stage past the end); writes
// beyond the content are worth a line.
bool canHoldStage(int level, int stage, bool quiet = false) {
  // Negative indices go first: cast to size_t, -1 would become a huge index.
  if (level < 0 || stage < 0) return false;
  const auto l = static_cast<size_t>(level);
  if (l < record.leveldata.size() && static_cast<size_t>(stage) < record.leveldata[l].size()) return true;
  if (level < levelCap() && stage < stageCap(level)) return true;
  if (!quiet) NEKO_LOGW("save: stage (%d, %d) is outside the stage list; ignored", level, stage);
  return false;
}

// Same rule as canHoldStage: a flag that already exists passes whatever the shop count, a new one
// must lie below the cap.
bool canHoldItem(const std::vector<bool>& list, int known, int index, const char* what) {
  if (index < 0) return false;
  if (static_cast<size_t>(index) < list.size() || index < itemCap(known)) return true;
  NEKO_LOGW("save: %s %d is outside the shop list; ignored", what, index);
  return false;
}

// Returns the stage's record, creating it and the places before it as needed: (2, 4) on an empty
// record makes three levels, the last with five stages and the first two with none. Both indices
// must have passed canHoldStage, as nothing here limits the growth. The reference lasts until the
// lists are resized again.
StageSaveData& stageRef(int level, int stage) {
  auto& levels = record.leveldata;
  if (levels.size() <= static_cast<size_t>(level)) levels.resize(static_cast<size_t>(level) + 1);
  auto& stages = levels[static_cast<size_t>(level)];
  if (stages.size() <= static_cast<size_t>(stage)) stages.resize(static_cast<size_t>(stage) + 1);
  return stages[static_cast<size_t>(stage)];
}

// Places skipped over are filled with false, that is, locked: setting index 5 in a list of 2 makes
// 6 entries with 2 to 4 locked. The index must not be negative.
void setBit(std::vector<bool>& list, int index, bool value) {
  if (list.size() <= static_cast<size_t>(index)) list.resize(static_cast<size_t>(index) + 1, false);
  list[static_cast<size_t>(index)] = value;
}

// An index outside the list reads as not owned, so callers may ask about one without checking it
// first.
bool owned(const std::vector<bool>& list, int index) {
  return index >= 0 && static_cast<size_t>(index) < list.size() && list[static_cast<size_t>(index)];
}

// Stars count on the stages of the stage list only: records beyond it (an
// edited file, a snapshot from elsewhere) unlock nothing.
int sumStars(const SaveData& r) {
  long long sum = 0;
  const size_t levels = std::min(r.leveldata.size(), static_cast<size_t>(levelCap()));
  for (size_t l = 0; l < levels; ++l) {
    const auto& level = r.leveldata[l];
    const size_t stages = std::min(level.size(), static_cast<size_t>(stageCap(static_cast<int>(l))));
    for (size_t s = 0; s < stages; ++s) sum += level[s].starRank;
  }
  return saturate(sum);
}

// Only as many records as the content has are read (and checked): a file
// with millions of elements costs no more than a real one.
size_t levelsToRead(size_t have) { return std::min(have, static_cast<size_t>(levelCap())); }
// The level must be below levelCap() for a useful answer; callers get it from a loop bounded by
// levelsToRead.
size_t stagesToRead(size_t have, size_t level) {
  return std::min(have, static_cast<size_t>(stageCap(static_cast<int>(level))));
}
size_t itemsToRead(size_t have, int known) { return std::min(have, static_cast<size_t>(itemCap(known))); }
// Compares as std::string because two const char pointers would compare addresses. A key other
// than "textureset_unlock" is taken for the character list, so a third list needs its own case
// here.
int knownItems(const char* listKey) {
  return std::string(listKey) == "textureset_unlock" ? textureSetCount : characterCount;
}

// The static object outlives the call, which lets objectAt return a reference to it.
const picojson::object& emptyObject() {
  static const picojson::object empty;
  return empty;
}

// Null stands for both a missing key and a value of another kind. The pointer leads into the
// object and is good only while that object is left unchanged.
const picojson::array* arrayIn(const picojson::object& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->second.is<picojson::array>() ? &it->second.get<picojson::array>() : nullptr;
}

// An element that is not an object reads as an empty one, so places stay.
const picojson::object& objectAt(const picojson::array& a, size_t i) {
  return a[i].is<picojson::object>() ? a[i].get<picojson::object>() : emptyObject();
}

// Returns 1 for a change and 0 otherwise, so repair can add the results up. The value is taken by
// copy because std::clamp and std::max may return a reference to the very field being written.
template <class T>
int fix(T& field, T value) {
  if (field == value) return 0;
  field = value;
  return 1;
}

// Brings every value into the range the game can use. Returns how many
// values had to change.
int repair(SaveData& r) {
  int fixes = 0;
  fixes += fix(r.bgm, std::clamp(r.bgm, 0, 100));
  fixes += fix(r.se, std::clamp(r.se, 0, 100));
  fixes += fix(r.point, std::max(r.point, 0));
  fixes += fix(r.clearCount, std::max(r.clearCount, 0));
  // Star ranks are clamped before the total is summed at the end; the other way round, a rank of
  // 99 would count as 99 stars.
  for (auto& level : r.leveldata) {
    for (auto& s : level) {
      fixes += fix(s.starRank, std::clamp(s.starRank, 0, 3));
      fixes += fix(s.highScore, std::max(s.highScore, 0));
      fixes += fix(s.playNum, std::max(s.playNum, 0));
    }
  }
  // A selection must be inside the shop list and unlocked, otherwise it falls back to 0. A
  // selection that is already 0 adds no fix even when its flag is missing.
  const auto validSelection = [](int sel, int known, const std::vector<bool>& list) {
    return sel >= 0 && sel < itemCap(known) && owned(list, sel);
  };
  if (!validSelection(r.textureset, textureSetCount, r.textureset_unlock)) fixes += fix(r.textureset, 0);
  if (!validSelection(r.character, characterCount, r.character_unlock)) fixes += fix(r.character, 0);
  // With no levels, levelCap() - 1 is -1, and std::clamp with an upper bound below its lower one
  // is undefined; hence the floor of 0.
  const int lastLevel = std::max(levelCap() - 1, 0);
  fixes += fix(r.lastPlayLevel, std::clamp(r.lastPlayLevel, 0, lastLevel));
  fixes += fix(r.newestLevel, std::clamp(r.newestLevel, 0, lastLevel));
  // The total is derived, never trusted (a stale or edited total would unlock
  // levels the player has not earned).
  fixes += fix(r.star, sumStars(r));
  return fixes;
}

// ---- checking the kinds of the known keys ----

struct KindCheck {
  int wrong = 0;
  std::string first;
  // Counts each wrong value but keeps the place of the first, which is enough for one log line
  // however damaged the data is.
  void note(const std::string& where) {
    if (wrong++ == 0) first = where;
  }
};

// A missing key is not an error, since an older save may lack it and the default applies. The
// prefix ends in a dot or is empty, so a report reads like leveldata[0].stagedata[3].starRank.
void checkMember(const picojson::object& o, const char* key, bool wantBool, const std::string& where, KindCheck& c) {
  auto it = o.find(key);
  if (it == o.end()) return;
  // A number the record cannot hold (beyond the int range) counts as wrong too.
  const bool ok = wantBool ? it->second.is<bool>()
                           : it->second.is<double>() && std::fabs(it->second.get<double>()) <= INT_MAX;
  if (!ok) c.note(where + key);
}

// Unlike arrayIn, this tells a missing array from one of the wrong kind: both give null, but the
// second is noted.
const picojson::array* arrayMember(const picojson::object& o, const char* key, const std::string& where,
                                   KindCheck& c) {
  auto it = o.find(key);
  if (it == o.end()) return nullptr;
  if (!it->second.is<picojson::array>()) {
    c.note(where + key);
    return nullptr;
  }
  return &it->second.get<picojson::array>();
}

// Looks at the data without changing it. load reports the result and carries on, while loadGPG
// turns a snapshot down for a single wrong value. It walks the same bounded ranges as
// readFromStore, so data that would not be read cannot cause a rejection.
KindCheck checkKinds(const picojson::object& o) {
  KindCheck c;
  for (const char* k : kNumberKeys) checkMember(o, k, false, "", c);
  for (const char* k : kBoolKeys) checkMember(o, k, true, "", c);
  for (const char* listKey : {"textureset_unlock", "character_unlock"}) {
    if (const picojson::array* arr = arrayMember(o, listKey, "", c)) {
      for (size_t i = 0; i < itemsToRead(arr->size(), knownItems(listKey)); ++i) {
        const std::string where = std::string(listKey) + "[" + std::to_string(i) + "].";
        if (!(*arr)[i].is<picojson::object>()) {
          // An element that is not an object counts as one wrong value, and its members are not
          // looked at.
          c.note(where);
          continue;
        }
        checkMember((*arr)[i].get<picojson::object>(), "unlock", true, where, c);
      }
    }
  }
  if (const picojson::array* levels = arrayMember(o, "leveldata", "", c)) {
    for (size_t l = 0; l < levelsToRead(levels->size()); ++l) {
      const std::string lw = "leveldata[" + std::to_string(l) + "].";
      if (!(*levels)[l].is<picojson::object>()) {
        c.note(lw);
        continue;
      }
      const picojson::array* stages = arrayMember((*levels)[l].get<picojson::object>(), "stagedata", lw, c);
      if (!stages) continue;
      for (size_t s = 0; s < stagesToRead(stages->size(), l); ++s) {
        const std::string sw = lw + "stagedata[" + std::to_string(s) + "].";
        if (!(*stages)[s].is<picojson::object>()) {
          c.note(sw);
          continue;
        }
        const auto& so = (*stages)[s].get<picojson::object>();
        checkMember(so, "clear", true, sw, c);
        checkMember(so, "hint", true, sw, c);
        checkMember(so, "starRank", false, sw, c);
        checkMember(so, "highScore", false, sw, c);
        checkMember(so, "playNum", false, sw, c);
      }
    }
  }
  return c;
}

// ---- store <-> record ----

void readFromStore(const picojson::object& o, SaveData& r) {
  // A fresh record supplies the fallback for scalars and stage fields, so an absent key gets the
  // default and not the value that r held before the call.
  const SaveData d;
  const auto integer = [&o](const char* key, int def) { return ExSaveData::integerIn(o, key, def); };
  const auto boolean = [&o](const char* key, bool def) { return ExSaveData::booleanIn(o, key, def); };
  r.bgm = integer("bgm", d.bgm);
  r.se = integer("se", d.se);
  r.speed = boolean("speed", d.speed);
  r.point = integer("point", d.point);
  r.star = integer("star", d.star);
  r.textureset = integer("textureset", d.textureset);
  r.character = integer("character", d.character);
  // Grows the list but does not shrink it: entries r already has past the stored ones stay, and a
  // missing list leaves r's flags untouched.
  const auto readBits = [&o](const char* key, std::vector<bool>& bits) {
    const picojson::array* list = arrayIn(o, key);
    if (!list) return;
    const size_t n = itemsToRead(list->size(), knownItems(key));
    if (bits.size() < n) bits.resize(n, false);
    for (size_t i = 0; i < n; ++i) bits[i] = ExSaveData::booleanIn(objectAt(*list, i), "unlock", false);
  };
  readBits("textureset_unlock", r.textureset_unlock);
  readBits("character_unlock", r.character_unlock);
  if (const picojson::array* levels = arrayIn(o, "leveldata")) {
    const size_t nl = levelsToRead(levels->size());
    if (r.leveldata.size() < nl) r.leveldata.resize(nl);
    for (size_t l = 0; l < nl; ++l) {
      const picojson::array* stages = arrayIn(objectAt(*levels, l), "stagedata");
      // A level without a stage array still takes its place in the list, so the levels after it
      // keep their numbers.
      if (!stages) continue;
      const size_t ns = stagesToRead(stages->size(), l);
      auto& out = r.leveldata[l];
      if (out.size() < ns) out.resize(ns);
      for (size_t s = 0; s < ns; ++s) {
        const picojson::object& e = objectAt(*stages, s);
        const StageSaveData sd;
        out[s].clear = ExSaveData::booleanIn(e, "clear", sd.clear);
        out[s].starRank = ExSaveData::integerIn(e, "starRank", sd.starRank);
        out[s].highScore = ExSaveData::integerIn(e, "highScore", sd.highScore);
        out[s].playNum = ExSaveData::integerIn(e, "playNum", sd.playNum);
        out[s].hint = ExSaveData::booleanIn(e, "hint", sd.hint);
      }
    }
  }
  r.lastPlayLevel = integer("lastPlayLevel", d.lastPlayLevel);
  r.newestLevel = integer("newestLevel", d.newestLevel);
  r.clearCount = integer("clearCount", d.clearCount);
  r.notification = boolean("notification", d.notification);
  r.review = boolean("review", d.review);
  r.signin = boolean("signin", d.signin);
  r.signinDialog = boolean("signinDialog", d.signinDialog);
  auto daily = o.find("daily");
  // A missing member is passed as null and gives an empty daily record. Damage is not counted
  // here; load calls readDaily again for that number.
  r.daily = readDaily(daily == o.end() ? nullptr : &daily->second);
}

// Members the game does not know are left as they are, and so are unlock
// flags beyond the record's lists; level and stage records beyond the
// record's (beyond the stage list) are not written back.
// Cuts the store's level and stage arrays to the record's sizes in place,
// before the copies the list setters make.
void trimStoreRecords(ExSaveData& store, const SaveData& r) {
  picojson::object& o = store.getMutableObject();
  auto it = o.find("leveldata");
  if (it == o.end() || !it->second.is<picojson::array>()) return;
  picojson::array& levels = it->second.get<picojson::array>();
  if (levels.size() > r.leveldata.size()) levels.resize(r.leveldata.size());
  for (size_t l = 0; l < levels.size(); ++l) {
    if (!levels[l].is<picojson::object>()) continue;
    picojson::object& level = levels[l].get<picojson::object>();
    auto st = level.find("stagedata");
    if (st == level.end() || !st->second.is<picojson::array>()) continue;
    picojson::array& stages = st->second.get<picojson::array>();
    // l is a valid index into r.leveldata because the level array was cut to that size above.
    if (stages.size() > r.leveldata[l].size()) stages.resize(r.leveldata[l].size());
  }
}

// Updates the store in place instead of building it anew, which is what keeps members the record
// does not know. Trimming comes first so that records cut from the record do not survive in the
// store.
void writeToStore(ExSaveData& store, const SaveData& r) {
  trimStoreRecords(store, r);
  store.setInteger("bgm", r.bgm);
  store.setInteger("se", r.se);
  store.setBoolean("speed", r.speed);
  store.setInteger("point", r.point);
  store.setInteger("star", r.star);
  store.setInteger("textureset", r.textureset);
  store.setInteger("character", r.character);
  const auto writeBits = [&store](const char* key, const std::vector<bool>& bits) {
    // Starts from the stored list, not an empty one, so other members of an element and flags past
    // the record's own are kept. The edited list has to be put back with setArray.
    ExSaveDataList list = store.getArray(key);
    for (size_t i = 0; i < bits.size(); ++i)
      ExSaveData::getSaveDataAtIndex(&list, static_cast<unsigned>(i))->setBoolean("unlock", bits[i]);
    store.setArray(key, list);
  };
  writeBits("textureset_unlock", r.textureset_unlock);
  writeBits("character_unlock", r.character_unlock);
  ExSaveDataList levels = store.getArray("leveldata");
  for (size_t l = 0; l < r.leveldata.size(); ++l) {
    ExSaveData* level = ExSaveData::getSaveDataAtIndex(&levels, static_cast<unsigned>(l));
    ExSaveDataList stages = level->getArray("stagedata");
    for (size_t s = 0; s < r.leveldata[l].size(); ++s) {
      const StageSaveData& sd = r.leveldata[l][s];
      ExSaveData* e = ExSaveData::getSaveDataAtIndex(&stages, static_cast<unsigned>(s));
      e->setBoolean("clear", sd.clear);
      e->setInteger("starRank", sd.starRank);
      e->setInteger("highScore", sd.highScore);
      e->setInteger("playNum", sd.playNum);
      e->setBoolean("hint", sd.hint);
    }
    // Inner lists go back before outer ones: the stages into their level here, then the levels
    // into the store after the loop. Without either step the edits would stay in the local lists.
    level->setArray("stagedata", stages);
  }
  store.setArray("leveldata", levels);
  store.setInteger("lastPlayLevel", r.lastPlayLevel);
  store.setInteger("newestLevel", r.newestLevel);
  store.setInteger("clearCount", r.clearCount);
  store.setBoolean("notification", r.notification);
  store.setBoolean("review", r.review);
  store.setBoolean("signin", r.signin);
  store.setBoolean("signinDialog", r.signinDialog);
  // Until the first daily clear the member is left as it is: an older save
  // has none, and a damaged one stays for a hand to recover.
  if (!r.daily.best.empty() || r.daily.streak > 0) store.getMutableObject()["daily"] = writeDaily(r.daily);
}

// The adopted snapshot wins its scalars; progress is merged so that neither
// copy loses what only it has.
SaveData merge(const SaveData& local, const SaveData& adopted) {
  // Starting from the adopted copy gives it the options, points, selections and clear count: with
  // 500 points here and 200 in the snapshot, the result has 200. The star total is not merged, so
  // the caller must run repair afterwards.
  SaveData m = adopted;
  // Whether the game service is signed in is this device's latest news from
  // the host, not something an older snapshot can know better.
  m.signin = local.signin;
  const auto mergeBits = [](std::vector<bool>& into, const std::vector<bool>& other) {
    // An item unlocked in either copy stays unlocked: {1, 0, 1} merged into {1, 1} gives {1, 1,
    // 1}.
    if (into.size() < other.size()) into.resize(other.size(), false);
    for (size_t i = 0; i < other.size(); ++i)
      if (other[i]) into[i] = true;
  };
  mergeBits(m.textureset_unlock, local.textureset_unlock);
  mergeBits(m.character_unlock, local.character_unlock);
  if (m.leveldata.size() < local.leveldata.size()) m.leveldata.resize(local.leveldata.size());
  for (size_t l = 0; l < local.leveldata.size(); ++l) {
    auto& into = m.leveldata[l];
    const auto& from = local.leveldata[l];
    if (into.size() < from.size()) into.resize(from.size());
    // Fields are merged one by one, so a stage may take its parts from both copies: 3 stars with
    // 800 points here and 2 stars with 1200 there become 3 stars with 1200. Play counts take the
    // larger, not the sum, as the two copies may share the same plays.
    for (size_t s = 0; s < from.size(); ++s) {
      into[s].clear = into[s].clear || from[s].clear;
      into[s].hint = into[s].hint || from[s].hint;
      into[s].starRank = std::max(into[s].starRank, from[s].starRank);
      into[s].highScore = std::max(into[s].highScore, from[s].highScore);
      into[s].playNum = std::max(into[s].playNum, from[s].playNum);
    }
  }
  m.newestLevel = std::max(m.newestLevel, local.newestLevel);
  m.daily = mergeDaily(local.daily, adopted.daily);
  return m;
}

void repairAndReport(const char* when) {
  const int fixes = repair(record);
  if (fixes > 0) NEKO_LOGI("save: %d values brought into range %s", fixes, when);
}

}  // namespace

// ---- loading, saving, cloud ----

void load() {
  ExSaveData* store = ExSaveData::getInstance();
  // Kinds are checked before reading, because readFromStore puts defaults in place of wrong values
  // and leaves no trace of them.
  const KindCheck kinds = checkKinds(store->getObject());
  readFromStore(store->getObject(), record);
  int dailyDamaged = 0;
  // A second read just for the damage count, which readFromStore does not ask for.
  if (auto it = store->getObject().find("daily"); it != store->getObject().end()) readDaily(&it->second, &dailyDamaged);
  if (dailyDamaged > 0)
    NEKO_LOGW("save file: %d daily results of the wrong shape skipped (the rest kept)", dailyDamaged);
  const int fixes = repair(record);
  if (kinds.wrong > 0 || fixes > 0)
    NEKO_LOGW("save file: %d values of the wrong kind or size (first: %s) and %d out-of-range values reset",
              kinds.wrong,
              kinds.wrong > 0 ? kinds.first.c_str() : "none", fixes);
  // Set even when values had to be reset. The repaired values are in the record alone until the
  // next save writes them to the store.
  loaded = true;
}

void save() {
  if (!loaded) {
    NEKO_LOGE("%s:%s:%d save before load refused (it would replace the save with defaults)", __FILE__, __func__,
              __LINE__);
    return;
  }
  ExSaveData* store = ExSaveData::getInstance();
  // The order matters: saveGPG sends the store's JSON and not the record, so the record has to be
  // written to the store first.
  writeToStore(*store, record);
  store->flush();
  saveGPG();
}

void saveGPG() {
  // The cloud callback is optional; without one, saving stays local.
  if (!cloudSaveFunc) return;
  cloudSaveFunc(ExSaveData::getInstance()->getJson());
}

bool loadGPG(const std::string& json) {
  // A snapshot that arrives before the local save was read must be compared
  // with (and merged into) that save, not with the defaults.
  if (!loaded) load();
  // The size is tested before parsing, so an oversized text costs no parsing work.
  if (json.size() > ExSaveData::kMaxFileBytes) {
    NEKO_LOGW("cloud snapshot ignored: %zu bytes, more than any save (%zu)", json.size(), ExSaveData::kMaxFileBytes);
    return false;
  }
  picojson::object obj;
  std::string error;
  if (!ExSaveData::parseObject(json, obj, &error)) {
    NEKO_LOGW("cloud snapshot ignored: %s", error.c_str());
    return false;
  }
  // Stricter than load: a local save with wrong values is still the best copy there is, but a
  // snapshot can simply be refused, leaving the record as it was.
  const KindCheck kinds = checkKinds(obj);
  if (kinds.wrong > 0) {
    NEKO_LOGW("cloud snapshot ignored: %d values of the wrong kind or size (first: %s)", kinds.wrong,
              kinds.first.c_str());
    return false;
  }
  // "More stars" means the stars its stage records hold (repair recomputes
  // the total): a snapshot that only claims a big number is not progress.
  SaveData adopted;
  // Read into a separate record and repaired there, so both totals are computed by the same rules
  // before they are compared.
  readFromStore(obj, adopted);
  repair(adopted);
  // A tie keeps the local copy: 12 stars against 12 adopts nothing but daily results. The return
  // value says whether the snapshot was adopted, so it is false even when those results changed
  // the record.
  if (record.star >= adopted.star) {
    // Daily results are not stars: the better of each day and the longer
    // streak are kept whichever copy wins.
    DailyRecord daily = mergeDaily(record.daily, adopted.daily);
    // The callback runs on a real difference only, which spares the listener a refresh when
    // nothing is new.
    if (!(daily == record.daily)) {
      record.daily = std::move(daily);
      if (afterCloudLoadFunc) afterCloudLoadFunc();
    }
    return false;
  }
  SaveData merged = merge(record, adopted);

  // The snapshot's content replaces the store's, keeping any key of the local
  // store that the snapshot does not have.
  ExSaveData* store = ExSaveData::getInstance();
  // obj is moved from here and must not be read below; its values already live in adopted and
  // merged.
  picojson::object content = std::move(obj);
  // Adds keys that are missing from the snapshot and leaves the others alone, so on a clash the
  // snapshot's value stays. writeToStore then puts the merged values over the ones the game knows.
  for (const auto& [key, value] : store->getObject())
    if (!content.count(key)) content.emplace(key, value);
  store->setJson(picojson::value(content).serialize());

  record = std::move(merged);
  // Recomputes the star total, which merge left at the snapshot's figure: 10 stars there plus 3 on
  // a stage cleared only here make 13.
  repair(record);
  // Brings the store in line with the record before the callback runs. This path does not call
  // save or saveGPG itself.
  writeToStore(*store, record);
  loaded = true;
  if (afterCloudLoadFunc) afterCloudLoadFunc();
  return true;
}

void setCloudSaveFunc(std::function<void(const std::string&)> func) { cloudSaveFunc = std::move(func); }
void setAfterCloudLoadFunc(std::function<void()> func) { afterCloudLoadFunc = std::move(func); }

void setStageCounts(const std::vector<int>& stagesPerLevel) {
  // Replaces the earlier list as a whole. A negative count is stored as 0, a level without stages.
  stageCounts.clear();
  for (int n : stagesPerLevel) stageCounts.push_back(std::max(n, 0));
  stageCountsKnown = true;
  // Records read before the list was known may lie beyond it: they are not
  // the game's progress and are not written back.
  if (record.leveldata.size() > stageCounts.size()) record.leveldata.resize(stageCounts.size());
  // Only shortens: with counts {20, 15}, a third level is dropped above and a first level of 25
  // stages is cut to 20 here, while shorter lists are left to grow on demand.
  for (size_t l = 0; l < record.leveldata.size(); ++l)
    if (record.leveldata[l].size() > static_cast<size_t>(stageCounts[l]))
      record.leveldata[l].resize(static_cast<size_t>(stageCounts[l]));
  // Runs after the cut and with the new counts in force, so the star total and the two level
  // numbers are brought into line with the list.
  repairAndReport("for the stage list");
}

void setShopCounts(int textureSets, int characters) {
  // Unlock flags past the new counts stay in the record; it is a selection past them that repair
  // puts back to 0.
  textureSetCount = std::max(textureSets, 0);
  characterCount = std::max(characters, 0);
  repairAndReport("for the shop list");
}

// ---- options ----

int getVolumeBGM() { return record.bgm; }
// Like the other option setters, this changes the record alone; nothing reaches the store until
// save is called.
void setVolumeBGM(int volume) { record.bgm = std::clamp(volume, 0, 100); }
int getVolumeSE() { return record.se; }
void setVolumeSE(int volume) { record.se = std::clamp(volume, 0, 100); }
bool isSpeedUp() { return record.speed; }
void setSpeed(bool speedUp) { record.speed = speedUp; }
bool isNotification() { return record.notification; }
void setNotificaton(bool on) { record.notification = on; }

// ---- points and stars ----

int getPoint() { return record.point; }

void addPoint(int delta) {
  // Widened before adding, so a large delta meets the int limit instead of overflowing.
  record.point = saturate(static_cast<long long>(record.point) + delta);
  save();
}

int getStar() { return record.star; }

// ---- purchases ----

bool buyHint(int level, int stage, int price) {
  // A negative price is refused because subtracting it would add points. The stage is checked
  // before stageRef, which creates records without a limit.
  if (price < 0 || !canHoldStage(level, stage)) return false;
  StageSaveData& rec = stageRef(level, stage);
  if (rec.hint) return true;  // already bought: never charged twice
  if (record.point < price) return false;
  // Flag and charge change together before the one save, so the file cannot hold one without the
  // other.
  rec.hint = true;
  record.point -= price;
  save();
  return true;
}

namespace {
// Shared by both shop lists. In contrast to buyHint, an item already owned gives false, so true
// means that points were taken. With 300 points a price of 300 succeeds and leaves 0.
bool buyItem(std::vector<bool>& list, int known, int index, int price, const char* what) {
  if (price < 0 || !canHoldItem(list, known, index, what)) return false;
  if (owned(list, index) || record.point < price) return false;
  setBit(list, index, true);
  record.point -= price;
  save();
  return true;
}
}  // namespace

bool buyTextureSet(int index, int price) {
  return buyItem(record.textureset_unlock, textureSetCount, index, price, "texture set");
}
bool buyCharacter(int index, int price) {
  return buyItem(record.character_unlock, characterCount, index, price, "character");
}

// ---- themes and cats ----

int getTextureSet() { return record.textureset; }

// Checks the range but not ownership; repair, for instance on the next load, puts a choice that is
// not unlocked back to 0.
void setTextureSet(int index) {
  if (index < 0 || index >= itemCap(textureSetCount)) {
    NEKO_LOGW("save: texture set %d is outside the shop list; ignored", index);
    return;
  }
  record.textureset = index;
  save();
}

int getCharacter() { return record.character; }

void setCharacter(int index) {
  if (index < 0 || index >= itemCap(characterCount)) {
    NEKO_LOGW("save: character %d is outside the shop list; ignored", index);
    return;
  }
  record.character = index;
  save();
}

// Locked is the opposite of owned, so a negative index or one past the list reads as locked.
bool isLockTextureSet(int index) { return !owned(record.textureset_unlock, index); }
bool isLockCharacter(int index) { return !owned(record.character_unlock, index); }

// Free of charge, unlike buyTextureSet. With doSave false several changes can be made and written
// by one later save.
void unlockTextureSet(int index, bool doSave) {
  if (!canHoldItem(record.textureset_unlock, textureSetCount, index, "texture set")) return;
  setBit(record.textureset_unlock, index, true);
  if (doSave) save();
}

void unlockCharacter(int index, bool doSave) {
  if (!canHoldItem(record.character_unlock, characterCount, index, "character")) return;
  setBit(record.character_unlock, index, true);
  if (doSave) save();
}

// Takes away the flag but leaves the current selection alone, even when it is this set; repair
// resets it later.
void lockTextureSet(int index, bool doSave) {
  if (!canHoldItem(record.textureset_unlock, textureSetCount, index, "texture set")) return;
  setBit(record.textureset_unlock, index, false);
  if (doSave) save();
}

void lockCharacter(int index, bool doSave) {
  if (!canHoldItem(record.character_unlock, characterCount, index, "character")) return;
  setBit(record.character_unlock, index, false);
  if (doSave) save();
}

// ---- levels and counters ----

int getLastPlayLevel() { return record.lastPlayLevel; }
// A negative level is ignored, one too high is lowered to the last: with 5 levels, 9 becomes 4.
// Not saved here.
void setLastPlayLevel(int level) {
  if (level < 0) return;
  record.lastPlayLevel = std::min(level, std::max(levelCap() - 1, 0));
}
int getNewestLevel() { return record.newestLevel; }
void setNewestLevel(int level) {
  if (level < 0) return;
  record.newestLevel = std::min(level, std::max(levelCap() - 1, 0));
}

int addClearCount(int n) {
  // n may be negative, but the count stops at 0: 2 with n = -5 gives 0. The new count is returned
  // and stays unsaved until the next save.
  record.clearCount = std::max(saturate(static_cast<long long>(record.clearCount) + n), 0);
  return record.clearCount;
}

bool isReview() { return record.review; }
void setReview(bool answered) { record.review = answered; }
bool isSignin() { return record.signin; }
void setSignin(bool signedIn) { record.signin = signedIn; }
bool isSigninDialog() { return record.signinDialog; }
void setSigninDialog(bool shown) { record.signinDialog = shown; }

// Looks at the first level alone. Both gameclear and gameover raise playNum, so a failed try ends
// the first play as well; wiping that level's records with deleteStageData brings it back.
bool isFirstPlay() {
  if (record.leveldata.empty()) return true;
  for (const auto& s : record.leveldata[0])
    if (s.playNum > 0) return false;
  return true;
}

// ---- stage records ----

StageSaveData getStageData(int level, int stage) {
  // Returns a copy, so changing it does not touch the record. Outside the content it holds default
  // values. Inside, a stage without a record gets an empty one through stageRef, so even a read
  // can grow the lists.
  if (!canHoldStage(level, stage, true)) return {};
  return stageRef(level, stage);
}

int getStarRank(int level, int stage) { return getStageData(level, stage).starRank; }
int getPlayNum(int level, int stage) { return getStageData(level, stage).playNum; }
bool isClear(int level, int stage) { return getStageData(level, stage).clear; }
bool isHint(int level, int stage) { return getStageData(level, stage).hint; }

// Gives the hint without a price or a look at the points, unlike buyHint.
void showHint(int level, int stage) {
  if (!canHoldStage(level, stage)) return;
  stageRef(level, stage).hint = true;
  save();
}

void gameclear(int level, int stage, int starRank, int score) {
  starRank = std::clamp(starRank, 0, 3);
  score = std::max(score, 0);
  // Points are added before score is raised to the best below: each clear earns what this run
  // scored, not the old high score again.
  record.point = saturate(static_cast<long long>(record.point) + score);
  if (!canHoldStage(level, stage)) return;
  StageSaveData& rec = stageRef(level, stage);
  const StageSaveData old = rec;
  // Best values are kept field by field once the stage was cleared: 2 stars and 900 before, 3
  // stars and 700 now give 3 stars and 900, with 700 points earned. On a first clear the run's own
  // values are stored.
  if (old.clear) {
    starRank = std::max(starRank, old.starRank);
    score = std::max(score, old.highScore);
  }
  rec.clear = true;
  rec.starRank = starRank;
  rec.highScore = score;
  rec.playNum = saturate(static_cast<long long>(old.playNum) + 1);
  // Summed anew rather than added to, so going from 2 to 3 stars on a replay raises the total by 1
  // and not by 3.
  record.star = sumStars(record);
  save();
}

// Counts the try and leaves clear state, stars and high score as they are.
void gameover(int level, int stage) {
  if (!canHoldStage(level, stage)) return;
  StageSaveData& rec = stageRef(level, stage);
  rec.playNum = saturate(static_cast<long long>(rec.playNum) + 1);
  save();
}

// Overwrites the stage even with a worse result and sets the play count to 1. Unlike gameclear it
// earns no points and does not save.
void gameclearTest(int level, int stage, int starRank, int score) {
  if (!canHoldStage(level, stage)) return;
  StageSaveData& rec = stageRef(level, stage);
  rec.clear = true;
  rec.starRank = std::clamp(starRank, 0, 3);
  rec.highScore = std::max(score, 0);
  rec.playNum = 1;
  record.star = sumStars(record);
}

// Empties the record but keeps its place, so later stages do not shift. A bought hint stays, and
// nothing is saved here.
void deleteStageData(int level, int stage) {
  if (!canHoldStage(level, stage)) return;
  StageSaveData& rec = stageRef(level, stage);
  rec.clear = false;
  rec.starRank = 0;
  rec.highScore = 0;
  rec.playNum = 0;
  record.star = sumStars(record);
}

// ---- the daily stage ----

bool isBetterDaily(const DailyResult& a, const DailyResult& b) {
  // Stars decide first, then fewer steps: 3 stars in 40 steps beat 2 stars in 10. Two equal
  // results are not better than each other, so the one already held stays.
  if (a.stars != b.stars) return a.stars > b.stars;
  return a.steps < b.steps;
}

namespace {
// The longest run of consecutive cleared days that ends on the latest day
// any of `days` or `runs` (streak, last day) covers.
std::pair<int, int64_t> latestRun(const std::vector<int64_t>& days, const std::vector<std::pair<int, int64_t>>& runs) {
  // Finds the end first, then walks back a day at a time. The kept runs are needed because the
  // result list is trimmed, so a long streak may reach past the days still listed. -1 stands for
  // no day at all.
  int64_t end = -1;
  for (int64_t d : days) end = std::max(end, d);
  for (const auto& [n, last] : runs)
    if (n > 0) end = std::max(end, last);
  if (end < 0) return {0, -1};
  long long count = 0;
  int64_t d = end;
  // With days {10, 11} and a run of 5 ending on day 9, days 11 and 10 count singly, then the run
  // covers 5 to 9 and adds 5; day 4 is in neither, so the result is 7 days ending on 11. The loop
  // ends because d drops on each pass.
  for (;;) {
    // A kept run that covers `d` jumps to the day before its first.
    int64_t first = d + 1;
    for (const auto& [n, last] : runs)
      if (n > 0 && last >= d && last - n + 1 <= d) first = std::min(first, last - n + 1);
    if (first <= d) {
      // Counts from d down, not the run's full length, so days already passed are not counted
      // twice. For overlapping runs the earliest first day wins, so runs of 3 and 5 ending on the
      // same day give 5.
      count += d - first + 1;
      d = first - 1;
      continue;
    }
    if (std::find(days.begin(), days.end(), d) == days.end()) break;
    ++count;
    --d;
  }
  return {saturate(count), end};
}

void keepNewest(std::vector<DailyResult>& best) {
  // The order by day is relied on twice: the erase below drops the oldest from the front, and
  // readDaily treats the end of a stored list as the newest part.
  std::sort(best.begin(), best.end(), [](const DailyResult& a, const DailyResult& b) { return a.day < b.day; });
  if (best.size() > kMaxDailyDays) best.erase(best.begin(), best.end() - static_cast<long>(kMaxDailyDays));
}

// Gives the days that count toward a streak; a result without stars does not.
std::vector<int64_t> daysOf(const DailyRecord& r) {
  std::vector<int64_t> out;
  for (const DailyResult& d : r.best)
    if (d.stars > 0) out.push_back(d.day);
  return out;
}
}  // namespace

void addDailyClear(DailyRecord& r, const DailyResult& clear) {
  // A day before 0 or a clear without stars changes neither the results nor the streak.
  if (clear.day < 0 || clear.stars <= 0) return;
  auto it = std::find_if(r.best.begin(), r.best.end(), [&](const DailyResult& d) { return d.day == clear.day; });
  if (it == r.best.end())
    r.best.push_back(clear);
  else if (isBetterDaily(clear, *it))
    *it = clear;
  std::vector<int64_t> days = daysOf(r);
  // The day may now be in the list twice, which is harmless: latestRun asks whether a day is
  // present and does not count entries.
  days.push_back(clear.day);
  // After a run of 3 ending on day 7, a clear on day 8 gives 4, while one on day 9 starts again at
  // 1. A late clear that fills a gap joins the listed days on both sides.
  const auto [n, last] = latestRun(days, {{r.streak, r.streakDay}});
  r.streak = n;
  r.streakDay = last;
  // Trimming comes after the streak is worked out, so days about to be dropped still count toward
  // it.
  keepNewest(r.best);
}

DailyRecord mergeDaily(const DailyRecord& a, const DailyRecord& b) {
  // Starts from a, so on equal results a's entry stays.
  DailyRecord m = a;
  for (const DailyResult& d : b.best) {
    auto it = std::find_if(m.best.begin(), m.best.end(), [&](const DailyResult& x) { return x.day == d.day; });
    if (it == m.best.end())
      m.best.push_back(d);
    else if (isBetterDaily(d, *it))
      *it = d;
  }
  // Both streaks go in, so they can join: 3 days ending on 12 and 4 ending on 9 cover days 6 to 12
  // and give 7.
  const auto [n, last] = latestRun(daysOf(m), {{a.streak, a.streakDay}, {b.streak, b.streakDay}});
  m.streak = n;
  m.streakDay = last;
  keepNewest(m.best);
  return m;
}

int currentStreak(const DailyRecord& r, int64_t today) {
  // A streak that ended yesterday still stands, since today's stage can yet be cleared: with a
  // last day of 99 it shows on day 100 and reads 0 on day 101. The stored streak is not changed.
  if (r.streak <= 0 || r.streakDay < today - 1) return 0;
  return r.streak;
}

// Reads what it can and skips the rest, so one bad entry does not cost the others. Null means no
// daily member and gives an empty record without counting as damage.
DailyRecord readDaily(const picojson::value* member, int* damaged) {
  DailyRecord r;
  int bad = 0;
  if (member && !member->is<picojson::object>()) ++bad;
  if (member && member->is<picojson::object>()) {
    const picojson::object& o = member->get<picojson::object>();
    const auto number = [](const picojson::object& e, const char* key, double lo, double hi, double& out) {
      auto it = e.find(key);
      if (it == e.end() || !it->second.is<double>()) return false;
      const double v = it->second.get<double>();
      // Written as a negated range test so that NaN fails too. Fractions are refused, and out
      // keeps its old value on failure.
      if (!(v >= lo && v <= hi) || v != std::floor(v)) return false;
      out = v;
      return true;
    };
    // Days up to the year 9999, steps as the stage file allows.
    constexpr double kLastDay = 2932896;
    if (const picojson::array* list = arrayIn(o, "best")) {
      // Only as many as are kept: a flood of entries costs no more than a real list.
      const size_t from = list->size() > kMaxDailyDays ? list->size() - kMaxDailyDays : 0;
      for (size_t i = from; i < list->size(); ++i) {
        double day = 0, stars = 0, steps = 0, version = 0;
        const picojson::object& e = objectAt(*list, i);
        if (!(*list)[i].is<picojson::object>() || !number(e, "day", 0, kLastDay, day) ||
            !number(e, "stars", 1, 3, stars) || !number(e, "steps", 0, 999, steps)) {
          ++bad;
          continue;
        }
        // The version is optional: missing or out of range it becomes 0, and the result is kept
        // and not counted as damaged.
        if (!number(e, "v", 0, 1000, version)) version = 0;
        DailyResult d{static_cast<int64_t>(day), static_cast<int>(stars), static_cast<int>(steps),
                      static_cast<int>(version)};
        // One entry is kept per day; if the stored list repeats a day, the better result stays.
        auto same = std::find_if(r.best.begin(), r.best.end(), [&](const DailyResult& x) { return x.day == d.day; });
        if (same == r.best.end())
          r.best.push_back(d);
        else if (isBetterDaily(d, *same))
          *same = d;
      }
    } else if (o.count("best")) {
      ++bad;
    }
    double streak = 0, streakDay = -1;
    const bool hasStreak = o.count("streak") || o.count("streakDay");
    // The two numbers make sense only as a pair: both absent is fine, but one missing or invalid
    // counts as damage and drops both.
    if (hasStreak && number(o, "streak", 0, kLastDay, streak) && number(o, "streakDay", 0, kLastDay, streakDay)) {
      r.streak = static_cast<int>(streak);
      // A streak of 0 gets day -1, the same empty pair that latestRun returns, whatever day was
      // stored with it.
      r.streakDay = streak > 0 ? static_cast<int64_t>(streakDay) : -1;
    } else if (hasStreak) {
      ++bad;
    }
    keepNewest(r.best);
    // A kept streak can never be shorter than the days the list shows in a row.
    const auto [n, last] = latestRun(daysOf(r), {{r.streak, r.streakDay}});
    // The listed days can raise the stored streak: results on days 20, 21 and 22 without a stored
    // streak give 3 ending on 22.
    if (n > 0 && (last > r.streakDay || n > r.streak)) {
      r.streak = n;
      r.streakDay = last;
    }
  }
  if (damaged) *damaged = bad;
  return r;
}

// The counterpart of readDaily. Numbers are cast to double because that is how picojson holds them
// here; the small whole numbers involved stay exact.
picojson::value writeDaily(const DailyRecord& r) {
  picojson::array best;
  for (const DailyResult& d : r.best) {
    picojson::object e;
    e["day"] = picojson::value(static_cast<double>(d.day));
    e["stars"] = picojson::value(static_cast<double>(d.stars));
    e["steps"] = picojson::value(static_cast<double>(d.steps));
    e["v"] = picojson::value(static_cast<double>(d.version));
    best.emplace_back(std::move(e));
  }
  picojson::object o;
  o["best"] = picojson::value(std::move(best));
  o["streak"] = picojson::value(static_cast<double>(r.streak));
  // -1 (no streak) is written as 0, because readDaily accepts days from 0 up and would count the
  // pair as damaged; reading a streak of 0 turns the day back into -1.
  o["streakDay"] = picojson::value(static_cast<double>(std::max<int64_t>(r.streakDay, 0)));
  return picojson::value(std::move(o));
}

bool recordDaily(int64_t day, int stars, int steps, int version) {
  DailyResult had;
  // Looked up before the clear is added, as afterwards the day would be found. The answer depends
  // on the days still kept in the list.
  const bool first = !getDailyBest(day, had);
  addDailyClear(record.daily, DailyResult{day, std::clamp(stars, 0, 3), std::max(steps, 0), version});
  save();
  return first;
}

// out is written only when the day is found, so look at the return value before using it.
bool getDailyBest(int64_t day, DailyResult& out) {
  for (const DailyResult& d : record.daily.best)
    if (d.day == day) {
      out = d;
      return true;
    }
  return false;
}

int getDailyStreak(int64_t today) { return currentStreak(record.daily, today); }

// ---- inspection and tests ----

const SaveData& getRecord() { return record; }

// Puts the variables of this namespace back to their starting state, callbacks and content counts
// included. The ExSaveData store is not touched, and save refuses again until the next load.
void resetForTests() {
  record = SaveData();
  loaded = false;
  cloudSaveFunc = nullptr;
  afterCloudLoadFunc = nullptr;
  stageCountsKnown = false;
  stageCounts.clear();
  textureSetCount = -1;
  characterCount = -1;
}

}  // namespace SaveData
