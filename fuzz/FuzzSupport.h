// Small helpers shared by the fuzz targets: a private scratch folder, quiet
// logs (a reader that logs every bad input would spend the run printing) and
// whole-file writes.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "engine/base/Log.h"

namespace nekofuzz {

// A folder of our own per target under a temp directory, made on first use
// and removed at a normal exit (a crash leaves it for a look).
struct ScratchDirs {
  std::map<std::string, std::filesystem::path> dirs;
  ~ScratchDirs() {
    std::error_code ec;
    for (const auto& [name, d] : dirs) std::filesystem::remove_all(d, ec);
  }
};

inline const std::filesystem::path& scratchDir(const std::string& target) {
  static ScratchDirs scratch;
  auto& dirs = scratch.dirs;
  auto it = dirs.find(target);
  if (it == dirs.end()) {
    // Memory-backed when there is one: the save path syncs every write.
    std::error_code ec;
    const bool shm = std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0;
    const std::filesystem::path base = shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    std::filesystem::path d = base / ("neko_fuzz_" + target + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    it = dirs.emplace(target, d).first;
  }
  return it->second;
}

// Above every level the log knows: nothing is formatted or printed.
inline void quietLogs() {
  engine::setLogLevel(static_cast<engine::LogLevel>(static_cast<int>(engine::LogLevel::Error) + 1));
}

inline bool writeWholeFile(const std::filesystem::path& p, const std::string& bytes) {
  FILE* f = std::fopen(p.string().c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace nekofuzz
