// A test's own files: an empty scratch folder and a file layer over it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/asset/FileUtils.h"

namespace testfiles {

// neko_<kind>_<pid>_<test name> in the temp folder, emptied.
inline std::filesystem::path freshDir(const std::string& kind) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() /
                       ("neko_" + kind + "_" + std::to_string(::getpid()) + "_" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A new file layer that writes to `dir` and reads from it, then (with
// `packagedResources`) from the build's packaged tree, unscrambling ".dat"
// files with `key`.
inline engine::FileUtils* useFiles(const std::filesystem::path& dir, const char* key, bool packagedResources) {
  engine::FileUtils::destroyInstance();
  auto* fu = engine::FileUtils::getInstance();
  fu->setWritablePath(dir.string());
  std::vector<std::string> paths = {dir.string()};
  if (const char* build = std::getenv("NEKO_BUILD_DIR"); packagedResources && build)
    paths.push_back(std::string(build) + "/Resources");
  fu->setSearchPaths(paths);
  fu->setEncryptExtension(".dat");
  fu->setEncryptKey(key);
  return fu;
}

}  // namespace testfiles
