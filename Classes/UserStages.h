// The player's own stages: one stage file each in "<data folder>/stages/",
// named "<id>.json", holding the board, tray, hint and star limits as a
// shipped stage does, plus the stage's name and when it was saved.
//
// Files are replaced whole through the file layer's atomic write (temporary
// file, fsync, rename), so a crash mid-save leaves the old stage or the new
// one, never half of each. A file that cannot be read back as a stage is moved
// aside ("<id>.json.broken-<time>") with one log line and skipped; it is never
// overwritten, so it can still be recovered by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "puzzle/StageFile.h"

namespace UserStages {

using puzzle::StageData;

struct Entry {
  std::string id;
  std::string name;
  StageData stage;
  int64_t savedAt = 0;  // seconds since 1970 (UTC)
};

// Every readable stage, newest first (ties: the later id first).
std::vector<Entry> list();
// The stage `id`; false (and `out` untouched) when it is missing, damaged or
// the id is not one this store hands out.
bool load(const std::string& id, Entry& out);
// Writes `stage` under `id` (a new id when empty) and returns the id, or ""
// when the stage is empty, the id malformed or the folder cannot be written.
// An empty name keeps the name the stage already had, if any.
std::string save(const StageData& stage, const std::string& id = "", const std::string& name = "");
// Deletes the stage's file; false when there was none.
bool remove(const std::string& id);

// The folder the stages live in: "<writable path>stages/".
std::string folder();
// Ids are what save() hands out: 1 to 64 of [A-Za-z0-9_-]. Anything else
// (a path, "..") is refused before it reaches the file system.
bool isValidId(const std::string& id);
// A stage file larger than this is treated as damaged without being parsed;
// a full 9 x 9 board at the highest levels is some 3 KB.
inline constexpr size_t kMaxFileBytes = size_t{64} << 10;
// Names longer than this are cut (at a character boundary).
inline constexpr size_t kMaxNameBytes = 120;

// Test hook: the clock save() stamps entries with (seconds since 1970);
// null restores the real clock.
void setClockForTests(int64_t (*now)());

}  // namespace UserStages
