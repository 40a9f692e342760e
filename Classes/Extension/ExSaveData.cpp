#include "Extension/ExSaveData.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <limits>
#include <vector>

#include "engine/asset/FileUtils.h"
#include "engine/base/Log.h"

ExSaveData* ExSaveData::_instance = nullptr;
const char* const ExSaveData::kFileName = "save.dat";
const char* const ExSaveData::kBackupName = "save.dat.bak";

namespace {

bool pathExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string writableDir() { return engine::FileUtils::getInstance()->getWritablePath(); }

// The file's bytes as they go to disk: scrambled when the bare file name
// carries the scramble extension, exactly as the file layer expects on read.
std::string scrambledForFile(const std::string& bareName, std::string text) {
  auto* fu = engine::FileUtils::getInstance();
  if (fu->isScrambledName(bareName))
    engine::scrambleBytes(reinterpret_cast<uint8_t*>(text.data()), text.size(), fu->getEncryptKey());
  return text;
}

// Moves an unreadable file out of the way under a name that is not taken yet,
// so a later save can never overwrite what might still be recovered by hand.
std::string quarantine(const std::string& path) {
  const std::string base = path + ".broken-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string target = base;
  for (int n = 1; pathExists(target) && n < 1000; ++n) target = base + "-" + std::to_string(n);
  if (::rename(path.c_str(), target.c_str()) != 0) return {};
  return target;
}

// A temporary file left by a write that was interrupted (power loss, kill)
// is never the real save; clear them so they do not pile up. Only those whose
// writer is gone: another process's may be in the middle of its write.
void removeStaleTemporaries(const std::string& dir) {
  engine::FileUtils::removeStaleTemporaries(dir, ExSaveData::kFileName);
  engine::FileUtils::removeStaleTemporaries(dir, ExSaveData::kBackupName);
}

enum class ReadResult { Missing, Good, Unreadable };

ReadResult readStoreFile(const std::string& path, picojson::object& out, std::string& text, std::string& why) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return ReadResult::Missing;
  // Parsing costs many times the text's size in memory: a file far larger
  // than any save the game writes is damage (or mischief), not progress.
  if (static_cast<unsigned long long>(st.st_size) > ExSaveData::kMaxFileBytes) {
    why = std::to_string(static_cast<long long>(st.st_size)) + " bytes, more than any save (" +
          std::to_string(ExSaveData::kMaxFileBytes) + ")";
    return ReadResult::Unreadable;
  }
  const std::vector<uint8_t> bytes = engine::FileUtils::getInstance()->getDataFromFile(path);
  text.assign(bytes.begin(), bytes.end());
  if (!ExSaveData::parseObject(text, out, &why)) return ReadResult::Unreadable;
  return ReadResult::Good;
}

const picojson::value* findMember(const picojson::object& members, const std::string& key) {
  auto it = members.find(key);
  return it == members.end() ? nullptr : &it->second;
}

}  // namespace

bool ExSaveData::parseObject(const std::string& text, picojson::object& out, std::string* error) {
  out.clear();
  if (text.empty()) {
    if (error) *error = "empty";
    return false;
  }
  picojson::value v;
  std::string err;
  std::string::const_iterator end;
  try {
    end = picojson::parse(v, text.begin(), text.end(), &err);
  } catch (const std::exception&) {
    // picojson refuses numbers that overflow a double by throwing.
    if (error) *error = "number out of range";
    return false;
  }
  if (!err.empty()) {
    if (error) *error = err;
    return false;
  }
  for (auto it = end; it != text.end(); ++it) {
    if (*it != ' ' && *it != '\t' && *it != '\n' && *it != '\r') {
      if (error) *error = "trailing bytes after the JSON value";
      return false;
    }
  }
  if (!v.is<picojson::object>()) {
    if (error) *error = "not a JSON object";
    return false;
  }
  out = std::move(v.get<picojson::object>());
  return true;
}

ExSaveData* ExSaveData::createOwned() { return new ExSaveData(); }

ExSaveData* ExSaveData::create() {
  ExSaveData* s = createOwned();
  s->autorelease();
  return s;
}

ExSaveData* ExSaveData::getInstance() {
  if (!_instance) {
    _instance = createOwned();
    _instance->loadFromFile();
  }
  return _instance;
}

void ExSaveData::destroyInstanceForTests() {
  if (_instance) _instance->release();
  _instance = nullptr;
}

void ExSaveData::loadFromFile() {
  auto* fu = engine::FileUtils::getInstance();
  const char* key = fu->getEncryptKey();
  if (fu->isScrambledName(kFileName) && (!key || !*key)) {
    // Without the key a good save would look damaged; leave the files alone
    // and never write over them from this store.
    NEKO_LOGE("%s:%s:%d save store opened before the scramble key was set; the save file is not used",
              __FILE__, __func__, __LINE__);
    fileBlocked_ = true;
    return;
  }
  const std::string dir = writableDir();
  const std::string path = dir + kFileName;
  const std::string backupPath = dir + kBackupName;
  removeStaleTemporaries(dir);

  std::string text;
  std::string why;
  picojson::object obj;
  const ReadResult main = readStoreFile(path, obj, text, why);
  if (main == ReadResult::Good) {
    members_ = std::move(obj);
    lastGoodText_ = text;
    hasLastGood_ = true;
    return;
  }
  // No usable save: the backup of the last good save, if there is one. A fresh
  // install has neither file and starts empty without a word.
  std::string problem;
  if (main == ReadResult::Unreadable) {
    const std::string kept = quarantine(path);
    problem = "save file " + path + " cannot be read back (" + why + "); kept as " +
              (kept.empty() ? std::string("(could not be moved)") : kept);
  } else {
    problem = "save file " + path + " is missing";
  }
  std::string backupWhy;
  const ReadResult backup = readStoreFile(backupPath, obj, text, backupWhy);
  if (backup == ReadResult::Good) {
    NEKO_LOGW("%s; restored the previous save from %s", problem.c_str(), backupPath.c_str());
    members_ = std::move(obj);
    lastGoodText_ = text;
    hasLastGood_ = true;
    return;
  }
  if (backup == ReadResult::Unreadable) {
    const std::string kept = quarantine(backupPath);
    NEKO_LOGW("%s; its backup cannot be read back either (%s; kept as %s); starting fresh", problem.c_str(),
              backupWhy.c_str(), kept.empty() ? "(could not be moved)" : kept.c_str());
  } else if (main == ReadResult::Unreadable) {
    NEKO_LOGW("%s; no backup, starting fresh", problem.c_str());
  }
  members_.clear();
}

bool ExSaveData::flush() {
  if (this != _instance) {
    NEKO_LOGE("%s:%s:%d flush called on a store that is not the process-wide one", __FILE__, __func__, __LINE__);
    return false;
  }
  if (fileBlocked_) {
    NEKO_LOGE("%s:%s:%d save not written: the store was opened without the scramble key", __FILE__, __func__,
              __LINE__);
    return false;
  }
  const std::string dir = writableDir();
  const std::string text = getJson();
  // Keep the previous good save as the backup before replacing the save, so
  // that a save damaged later on disk still leaves one good copy.
  if (hasLastGood_ && lastGoodText_ != text) {
    const std::string bytes = scrambledForFile(kBackupName, lastGoodText_);
    if (!engine::FileUtils::writeFileAtomically(dir + kBackupName, bytes.data(), bytes.size()))
      NEKO_LOGW("could not write the save backup %s%s", dir.c_str(), kBackupName);
  }
  const std::string bytes = scrambledForFile(kFileName, text);
  if (!engine::FileUtils::writeFileAtomically(dir + kFileName, bytes.data(), bytes.size())) {
    NEKO_LOGW("could not write the save file %s%s (%s); progress stays in memory", dir.c_str(), kFileName,
              std::strerror(errno));
    return false;
  }
  lastGoodText_ = text;
  hasLastGood_ = true;
  return true;
}

int ExSaveData::getInteger(const std::string& key, int def) const { return integerIn(members_, key, def); }

bool ExSaveData::getBoolean(const std::string& key, bool def) const { return booleanIn(members_, key, def); }

int ExSaveData::integerIn(const picojson::object& o, const std::string& key, int def) {
  const picojson::value* v = findMember(o, key);
  if (!v || !v->is<double>()) return def;
  const double d = v->get<double>();
  if (std::isnan(d)) return def;
  if (d >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (d <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(d);  // truncation toward zero
}

float ExSaveData::getFloat(const std::string& key, float def) const {
  const picojson::value* v = findMember(members_, key);
  if (!v || !v->is<double>()) return def;
  const double d = v->get<double>();
  const double maxf = static_cast<double>(std::numeric_limits<float>::max());
  if (d > maxf) return std::numeric_limits<float>::max();
  if (d < -maxf) return -std::numeric_limits<float>::max();
  return static_cast<float>(d);
}

std::string ExSaveData::getString(const std::string& key, const std::string& def) const {
  const picojson::value* v = findMember(members_, key);
  if (!v || !v->is<std::string>()) return def;
  return v->get<std::string>();
}

bool ExSaveData::booleanIn(const picojson::object& o, const std::string& key, bool def) {
  const picojson::value* v = findMember(o, key);
  if (!v || !v->is<bool>()) return def;
  return v->get<bool>();
}

void ExSaveData::setInteger(const std::string& key, int value) {
  members_[key] = picojson::value(static_cast<double>(value));
}

void ExSaveData::setFloat(const std::string& key, float value) {
  if (!std::isfinite(value)) {
    NEKO_LOGW("store: refused a non-finite number for \"%s\"", key.c_str());
    return;
  }
  members_[key] = picojson::value(static_cast<double>(value));
}

void ExSaveData::setString(const std::string& key, const std::string& value) {
  members_[key] = picojson::value(value);
}

void ExSaveData::setBoolean(const std::string& key, bool value) { members_[key] = picojson::value(value); }

void ExSaveData::setArray(const std::string& key, const ExSaveDataList& list) {
  picojson::array arr;
  arr.reserve(list.size());
  for (ExSaveData* s : list) arr.emplace_back(s->members_);
  members_[key] = picojson::value(std::move(arr));
}

ExSaveDataList ExSaveData::getArray(const std::string& key) const {
  ExSaveDataList list;
  const picojson::value* v = findMember(members_, key);
  if (!v || !v->is<picojson::array>()) return list;
  for (const picojson::value& e : v->get<picojson::array>()) {
    ExSaveData* s = createOwned();
    if (e.is<picojson::object>()) s->members_ = e.get<picojson::object>();
    list.pushBack(s);
    s->release();  // the list is the only owner
  }
  return list;
}

ExSaveData* ExSaveData::getSaveDataAtIndex(ExSaveDataList* list, unsigned index) {
  if (!list || index > kMaxArrayIndex) {
    NEKO_LOGE("%s:%s:%d store list index %u refused", __FILE__, __func__, __LINE__, index);
    return create();
  }
  while (list->size() < static_cast<size_t>(index) + 1) {
    ExSaveData* s = createOwned();
    list->pushBack(s);
    s->release();
  }
  return list->at(index);
}

bool ExSaveData::hasKey(const std::string& key) const { return members_.count(key) != 0; }

void ExSaveData::removeKey(const std::string& key) { members_.erase(key); }

std::string ExSaveData::getJson() const { return picojson::value(members_).serialize(); }

bool ExSaveData::setJson(const std::string& json) {
  picojson::object obj;
  const bool ok = parseObject(json, obj);
  members_ = std::move(obj);
  return ok;
}
