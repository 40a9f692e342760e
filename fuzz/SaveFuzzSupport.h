// The save model's side of the fuzz targets: a scratch writable folder with
// the game's scramble settings, a "restart" that forgets the process-wide
// store and record, and a field-by-field comparison of two records.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Extension/ExSaveData.h"
#include "FuzzSupport.h"
#include "SaveData.h"
#include "engine/asset/FileUtils.h"
#include "engine/base/Ref.h"
#include "neko_deployment.h"

namespace nekofuzz {

// Sizes of the packaged content the save is repaired against: a few levels
// of different lengths, a handful of themes and cats.
inline const std::vector<int> kStageCounts = {16, 16, 12, 8};
inline constexpr int kTextureSets = 6;
inline constexpr int kCharacters = 9;

// The target's folder, set up as the game's writable folder with the game's
// scramble settings (every call: another target may have changed them).
inline const std::filesystem::path& saveDir(const char* target) {
  const std::filesystem::path& d = scratchDir(target);
  quietLogs();
  auto* fu = engine::FileUtils::getInstance();
  fu->setWritablePath(d.string());
  fu->setSearchPaths({d.string()});
  fu->setEncryptExtension(".dat");
  fu->setEncryptKey(neko::deployment::kSCRAMBLE_KEY);
  return d;
}

inline void clearFolder(const std::filesystem::path& dir) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(e.path(), ec);
}

inline void writeSaveFile(const std::filesystem::path& dir, std::string plain) {
  engine::scrambleBytes(reinterpret_cast<uint8_t*>(plain.data()), plain.size(), neko::deployment::kSCRAMBLE_KEY);
  writeWholeFile(dir / ExSaveData::kFileName, plain);
}

// A new process: the store and record are gone, the files stay. The save is
// read, then the content lists tell it their sizes, as at start-up.
inline void restartAndLoad() {
  engine::AutoreleasePool::getInstance()->clear();
  ExSaveData::destroyInstanceForTests();
  SaveData::resetForTests();
  SaveData::load();
  SaveData::setStageCounts(kStageCounts);
  SaveData::setShopCounts(kTextureSets, kCharacters);
}

inline bool sameStage(const SaveData::StageSaveData& a, const SaveData::StageSaveData& b) {
  return a.clear == b.clear && a.starRank == b.starRank && a.highScore == b.highScore && a.playNum == b.playNum &&
         a.hint == b.hint;
}

inline bool sameRecord(const SaveData::SaveData& a, const SaveData::SaveData& b) {
  if (a.leveldata.size() != b.leveldata.size()) return false;
  for (size_t l = 0; l < a.leveldata.size(); ++l) {
    if (a.leveldata[l].size() != b.leveldata[l].size()) return false;
    for (size_t s = 0; s < a.leveldata[l].size(); ++s)
      if (!sameStage(a.leveldata[l][s], b.leveldata[l][s])) return false;
  }
  return a.bgm == b.bgm && a.se == b.se && a.speed == b.speed && a.point == b.point && a.star == b.star &&
         a.textureset == b.textureset && a.character == b.character &&
         a.textureset_unlock == b.textureset_unlock && a.character_unlock == b.character_unlock &&
         a.lastPlayLevel == b.lastPlayLevel && a.newestLevel == b.newestLevel && a.clearCount == b.clearCount &&
         a.notification == b.notification && a.review == b.review && a.signin == b.signin &&
         a.signinDialog == b.signinDialog;
}

// What the game relies on after any load: values in range, selections owned
// (or the free default), the star total derived from the stage records.
inline void checkRecordUsable(const SaveData::SaveData& r) {
  long long sum = 0;
  for (const auto& level : r.leveldata)
    for (const auto& s : level) {
      NEKO_FUZZ_CHECK(s.starRank >= 0 && s.starRank <= 3);
      NEKO_FUZZ_CHECK(s.highScore >= 0 && s.playNum >= 0);
      sum += s.starRank;
    }
  NEKO_FUZZ_CHECK(r.star == sum);
  NEKO_FUZZ_CHECK(r.bgm >= 0 && r.bgm <= 100 && r.se >= 0 && r.se <= 100);
  NEKO_FUZZ_CHECK(r.point >= 0 && r.clearCount >= 0);
  NEKO_FUZZ_CHECK(r.textureset >= 0 && r.textureset < kTextureSets);
  NEKO_FUZZ_CHECK(r.character >= 0 && r.character < kCharacters);
  NEKO_FUZZ_CHECK(r.lastPlayLevel >= 0 && r.lastPlayLevel < static_cast<int>(kStageCounts.size()));
  NEKO_FUZZ_CHECK(r.newestLevel >= 0 && r.newestLevel < static_cast<int>(kStageCounts.size()));
}

}  // namespace nekofuzz
