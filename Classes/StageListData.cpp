/*
 * Turns the stage list's JSON text into level entries and answers lookups by zero-based level and
 * stage index. load fetches the bytes, hands them to parse and, only when that succeeds, passes
 * the stage counts on to SaveData; parse alone leaves the save model untouched. The single-level
 * lookups share getLevelData's range check, so an index outside the list gets an empty answer
 * instead of a bad access.
 */
#include "StageListData.h"

#include <cmath>

#include "Extension/ExSaveData.h"
#include "ListEntryReader.h"
#include "SaveData.h"
#include "engine/asset/FileUtils.h"
#include "engine/base/Log.h"

bool StageListReader::load(const std::string& file) {
  const std::vector<uint8_t> bytes = engine::FileUtils::getInstance()->getDataFromFile(file);
  if (bytes.empty()) {
    NEKO_LOGE("stage list %s is missing or empty", file.c_str());
    list_.clear();
    return false;
  }
  // No clear is needed on this path: parse empties the list before anything in it can fail.
  if (!parse(std::string(bytes.begin(), bytes.end()))) {
    NEKO_LOGE("stage list %s could not be read", file.c_str());
    return false;
  }
  SaveData::setStageCounts(getStageCounts());
  return true;
}

bool StageListReader::parse(const std::string& json) {
  list_.clear();
  picojson::object root;
  std::string error;
  if (!ExSaveData::parseObject(json, root, &error)) {
    NEKO_LOGE("stage list: %s", error.c_str());
    return false;
  }
  auto it = root.find("list");
  if (it == root.end() || !it->second.is<picojson::array>()) {
    NEKO_LOGE("stage list: no \"list\" array");
    return false;
  }
  int problems = 0;
  std::string first;
  const picojson::array& arr = it->second.get<picojson::array>();
  list_.reserve(arr.size());
  for (size_t i = 0; i < arr.size(); ++i) {
    StageListData d;
    const std::string where = "list[" + std::to_string(i) + "].";
    if (!arr[i].is<picojson::object>()) {
      if (problems++ == 0) first = where;
      // An entry that is no object still takes its slot, with the struct's defaults: no stages and
      // 0 stars to unlock. Dropping it would shift the later levels onto other levels' save
      // records.
      list_.push_back(std::move(d));
      continue;
    }
    const EntryReader r{arr[i].get<picojson::object>(), where, problems, first};
    // The fallback number counts from 1, so list[0] without a "level" becomes level 1.
    d.level = r.integer("level", static_cast<int>(i) + 1);
    d.name = r.text("name");
    d.unlock = r.integer("unlock", 0);
    if (const picojson::value* files = r.get("stage_file"); files && files->is<picojson::array>()) {
      for (const picojson::value& f : files->get<picojson::array>()) {
        if (f.is<std::string>()) {
          d.stage_file.push_back(f.get<std::string>());
        } else {
          // Keep the place: stage indices name save records.
          r.note("stage_file[]");
          d.stage_file.emplace_back();
        }
      }
    } else {
      r.note("stage_file");
    }
    list_.push_back(std::move(d));
  }
  if (problems > 0)
    NEKO_LOGW("stage list: %d members missing or of the wrong kind (first: %s); defaults used", problems,
              first.c_str());
  return true;
}

const StageListData* StageListReader::getLevelData(int level) const {
  // The pointer handed out below points into list_, so it must not be kept across another load or
  // parse.
  if (level < 0 || level >= getMaxLevel()) return nullptr;
  return &list_[static_cast<size_t>(level)];
}

std::string StageListReader::getLevelName(int level) const {
  const StageListData* d = getLevelData(level);
  return d ? d->name : std::string();
}

std::string StageListReader::getStageName(int level, int stage) const {
  const StageListData* d = getLevelData(level);
  if (!d || stage < 0 || stage >= static_cast<int>(d->stage_file.size())) return {};
  return d->stage_file[static_cast<size_t>(stage)];
}

std::vector<std::string> StageListReader::getStageNameArray(int level) const {
  const StageListData* d = getLevelData(level);
  return d ? d->stage_file : std::vector<std::string>();
}

int StageListReader::getUnlock(int level) const {
  const StageListData* d = getLevelData(level);
  // INT_MAX makes the callers' "stars >= unlock" test fail for a level outside the list, where 0
  // would open it.
  return d ? d->unlock : kUnreachable;
}

int StageListReader::getStageCount(int level) const {
  const StageListData* d = getLevelData(level);
  return d ? static_cast<int>(d->stage_file.size()) : 0;
}

std::vector<int> StageListReader::getStageCounts() const {
  std::vector<int> counts;
  counts.reserve(list_.size());
  for (const auto& d : list_) counts.push_back(static_cast<int>(d.stage_file.size()));
  return counts;
}
