// Shared fixture: a private writable directory, the scramble settings, a
// fresh store and save model, and a capture of the log lines.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Extension/ExSaveData.h"
#include "SaveData.h"
#include "engine/asset/FileUtils.h"
#include "engine/base/Log.h"

namespace savetest {

namespace fs = std::filesystem;

inline const char* kKey = "Zq8Lm3Xv0Rt6Yb1Nc4Hs7Jd2Kf5Wg9Pa";  // 32 letters and digits

inline std::string scramble(std::string s, const char* key = kKey) {
  engine::scrambleBytes(reinterpret_cast<uint8_t*>(s.data()), s.size(), key);
  return s;
}

class SaveFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("neko_save_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    configureFiles();
    ExSaveData::destroyInstanceForTests();
    SaveData::resetForTests();
    engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
      if (level >= engine::LogLevel::Warn) warnings.push_back(line);
    });
  }
  void TearDown() override {
    engine::setLogSink({});
    engine::AutoreleasePool::getInstance()->clear();  // what the frame loop does
    ExSaveData::destroyInstanceForTests();
    SaveData::resetForTests();
    engine::FileUtils::destroyInstance();
    fs::remove_all(dir);
  }
  void configureFiles() {
    engine::FileUtils::destroyInstance();
    auto* fu = engine::FileUtils::getInstance();
    fu->setWritablePath(dir.string());
    fu->setSearchPaths({dir.string()});
    fu->setEncryptExtension(".dat");
    fu->setEncryptKey(kKey);
  }
  // A restart: the process-wide store and record are gone, the files stay.
  void restart() {
    ExSaveData::destroyInstanceForTests();
    SaveData::resetForTests();
  }
  fs::path savePath() const { return dir / "save.dat"; }
  fs::path backupPath() const { return dir / "save.dat.bak"; }
  void writeRaw(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  void writeSave(const std::string& json) { writeRaw(savePath(), scramble(json)); }
  std::string readRaw(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The save file's text as the game reads it back.
  std::string readSaveText() const { return scramble(readRaw(savePath())); }
  std::vector<fs::path> filesStartingWith(const std::string& prefix) const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
  }

  fs::path dir;
  std::vector<std::string> warnings;
};

// The save model loaded from the fixture's folder, with the ways a test
// starts the game again.
class LoadedSaveFixture : public SaveFixture {
 protected:
  void SetUp() override {
    SaveFixture::SetUp();
    SaveData::load();
  }
  // Quit and start again: only the file survives.
  void relaunch() {
    restart();
    SaveData::load();
  }
  // Start with this save file on disk.
  void launchWith(const std::string& json) {
    restart();
    writeSave(json);
    warnings.clear();
    SaveData::load();
  }
  picojson::object savedObject() {
    picojson::object o;
    EXPECT_TRUE(ExSaveData::parseObject(readSaveText(), o));
    return o;
  }
};

}  // namespace savetest
