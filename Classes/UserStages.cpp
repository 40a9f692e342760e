/*
 * Keeps the player's own stages on disk, one JSON file each in the writable path's "stages/"
 * folder, with the id as the file name before its extension. save() adds the name and the time to
 * a copy of the stage and writes it; readEntry(), which list() and load() rest on, takes those two
 * members out again, so callers get the bare stage. An id from a caller or a directory entry
 * passes isValidId() before a path is built from it. Reading can change the folder, since a file
 * that does not parse is renamed. Nothing is cached between calls; the only lasting state is the
 * clock override.
 */
#include "UserStages.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "Utf8Text.h"
#include "engine/asset/FileUtils.h"
#include "engine/base/Log.h"

namespace UserStages {

namespace {

constexpr const char* kExtension = ".json";
// Members of the file that belong to the store, not to the stage.
constexpr const char* kNameKey = "name";
constexpr const char* kSavedAtKey = "saved_at";

// Null means the system clock. When set, it drives new ids and "saved_at", but not the stamp
// moveAside() puts in a file name.
int64_t (*clockOverride)() = nullptr;

int64_t now() { return clockOverride ? clockOverride() : static_cast<int64_t>(std::time(nullptr)); }

std::string pathFor(const std::string& id) { return folder() + id + kExtension; }

// Only a regular file counts, so a directory of that name reads as absent, as does any path stat()
// fails on.
bool fileExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Cuts at a character boundary: never leaves half of a UTF-8 sequence.
std::string cutName(std::string name) {
  utf8::cutTo(name, kMaxNameBytes);
  return name;
}

// Moves a damaged file out of the way under a name not taken yet, so that a
// later save of the same id never overwrites what might be recovered by hand.
void moveAside(const std::string& path, const std::string& why) {
  const std::string base = path + ".broken-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  // A name like "17-1.json.broken-1700" neither ends in ".json" nor contains ".json.tmp", so
  // list() passes over it from then on.
  std::string target = base;
  for (int n = 1; fileExists(target) && n < 1000; ++n) target = base + "-" + std::to_string(n);
  if (::rename(path.c_str(), target.c_str()) == 0)
    NEKO_LOGW("user stage %s is damaged (%s); moved aside to %s", path.c_str(), why.c_str(), target.c_str());
  else
    NEKO_LOGW("user stage %s is damaged (%s) and could not be moved aside (%s); skipped", path.c_str(), why.c_str(),
              std::strerror(errno));
}

enum class Read { Missing, Good, Damaged };

// `out` is written only on Good; after Missing or Damaged the caller's entry is as it was.
Read readEntry(const std::string& id, Entry& out) {
  const std::string path = pathFor(id);
  if (!fileExists(path)) return Read::Missing;
  const std::vector<uint8_t> bytes = engine::FileUtils::getInstance()->getRawDataFromFile(path);
  std::string why;
  Entry e;
  e.id = id;
  if (bytes.size() > kMaxFileBytes) {
    why = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
  } else if (!puzzle::parseStage(std::string(bytes.begin(), bytes.end()), e.stage, &why)) {
    // parseStage said why
  } else if (e.stage.isEmpty()) {
    why = "the board is empty";
  }
  // An empty `why` is the mark of success, so every failing branch above has to leave a reason in
  // it.
  if (!why.empty()) {
    moveAside(path, why);
    return Read::Damaged;
  }
  // Both members are erased even when their type is wrong; the entry then keeps its default for
  // that field.
  auto& extra = e.stage.extra;
  if (auto it = extra.find(kNameKey); it != extra.end()) {
    if (it->second.is<std::string>()) e.name = cutName(it->second.get<std::string>());
    extra.erase(it);
  }
  if (auto it = extra.find(kSavedAtKey); it != extra.end()) {
    if (it->second.is<double>()) {
      const double t = it->second.get<double>();
      // Anything outside a sane range of dates sorts as "long ago".
      if (t >= 0 && t < 1e12) e.savedAt = static_cast<int64_t>(t);
    }
    extra.erase(it);
  }
  out = std::move(e);
  return Read::Good;
}

// Counts up within one second: with t = 1700000000 the first id is "1700000000-1", and the next
// "1700000000-2" once that file exists. Digits and '-' satisfy isValidId().
std::string newId(int64_t t) {
  const std::string base = std::to_string(static_cast<long long>(t));
  for (int n = 1;; ++n) {
    const std::string id = base + "-" + std::to_string(n);
    if (!fileExists(pathFor(id))) return id;
  }
}

}  // namespace

// The closing slash matters, because pathFor() appends the id directly.
std::string folder() { return engine::FileUtils::getInstance()->getWritablePath() + "stages/"; }

// Neither '.' nor '/' is allowed, so an id cannot name a path outside the folder.
bool isValidId(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

std::vector<Entry> list() {
  std::vector<Entry> out;
  const std::string dir = folder();
  DIR* d = ::opendir(dir.c_str());
  if (!d) return out;  // no stages yet
  // Names are gathered first and handled after the directory is closed, because reading an entry
  // may rename files and a scan in progress need not reflect such changes.
  std::vector<std::string> ids;
  std::vector<std::string> temporaries;
  const size_t extLen = std::strlen(kExtension);
  while (dirent* ent = ::readdir(d)) {
    const std::string name = ent->d_name;
    if (name.size() > extLen && name.compare(name.size() - extLen, extLen, kExtension) == 0) {
      const std::string id = name.substr(0, name.size() - extLen);
      if (isValidId(id)) ids.push_back(id);
    } else if (const size_t tmp = name.find(std::string(kExtension) + ".tmp"); tmp != std::string::npos) {
      // Cuts back to the final name: "17-1.json.tmp3" gives "17-1.json".
      temporaries.push_back(name.substr(0, tmp + extLen));
    }
  }
  ::closedir(d);
  // Left by a save that was killed mid-write; never a stage of its own.
  for (const std::string& file : temporaries) engine::FileUtils::removeStaleTemporaries(dir, file);
  for (const std::string& id : ids) {
    Entry e;
    if (readEntry(id, e) == Read::Good) out.push_back(std::move(e));
  }
  // Newest first. Equal times fall back to the id, compared as text, so the order does not depend
  // on how the directory was read.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
    if (a.savedAt != b.savedAt) return a.savedAt > b.savedAt;
    return a.id > b.id;
  });
  return out;
}

bool load(const std::string& id, Entry& out) {
  if (!isValidId(id)) {
    NEKO_LOGW("user stage id \"%s\" is not one of ours; not loaded", id.c_str());
    return false;
  }
  return readEntry(id, out) == Read::Good;
}

// Returns the id the stage was stored under, or an empty string when nothing was saved. An empty
// `id` asks for a new one; a given id need not exist yet.
std::string save(const StageData& stage, const std::string& id, const std::string& name) {
  if (stage.isEmpty()) {
    NEKO_LOGW("an empty board is not saved as a user stage");
    return {};
  }
  if (!id.empty() && !isValidId(id)) {
    NEKO_LOGW("user stage id \"%s\" is not one of ours; not saved", id.c_str());
    return {};
  }
  const std::string dir = folder();
  if (!engine::FileUtils::createDirectories(dir)) {
    NEKO_LOGW("could not create the user stage folder %s (%s); the stage is not saved", dir.c_str(),
              std::strerror(errno));
    return {};
  }
  std::string keepName = cutName(name);
  // An empty name on an existing id means "keep the old one". If the old file is damaged, this
  // read tries to move it aside and the save goes on without a name.
  if (keepName.empty() && !id.empty()) {
    Entry old;
    if (readEntry(id, old) == Read::Good) keepName = old.name;
  }
  // Read once, so that a new id and its "saved_at" carry the same second.
  const int64_t t = now();
  const std::string useId = id.empty() ? newId(t) : id;
  StageData s = stage;
  s.extra[kNameKey] = picojson::value(keepName);
  s.extra[kSavedAtKey] = picojson::value(static_cast<double>(t));
  const std::string text = puzzle::writeStage(s);
  // What we write must read back as the same stage: refuse it now rather
  // than leave a file the list would move aside.
  StageData check;
  std::string why;
  if (!puzzle::parseStage(text, check, &why)) {
    NEKO_LOGW("user stage not saved: it would not read back (%s)", why.c_str());
    return {};
  }
  const std::string path = pathFor(useId);
  if (!engine::FileUtils::writeFileAtomically(path, text.data(), text.size())) {
    NEKO_LOGW("could not write the user stage %s (%s); the edit stays on screen", path.c_str(), std::strerror(errno));
    return {};
  }
  return useId;
}

bool remove(const std::string& id) {
  if (!isValidId(id)) return false;
  const std::string path = pathFor(id);
  if (::unlink(path.c_str()) != 0) {
    // A file already gone returns false too, but is not worth a warning.
    if (errno != ENOENT) NEKO_LOGW("could not delete the user stage %s (%s)", path.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

void setClockForTests(int64_t (*clock)()) { clockOverride = clock; }

}  // namespace UserStages
