#include "engine/asset/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using engine::FileUtils;

namespace {
class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FileUtils::destroyInstance();
    root = fs::temp_directory_path() / ("neko_fu_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "a/stage");
    fs::create_directories(root / "b/stage");
  }
  void TearDown() override {
    fs::remove_all(root);
    FileUtils::destroyInstance();
  }
  void put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  fs::path root;
};
const char* kKey = "0123456789abcdefghijABCDEFGHIJxy";  // 32 letters and digits
const char* kExt = ".dat";
}  // namespace

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrderAndAbsoluteNamesBypassThem) {
  put(root / "a/stage/x.json", "from-a");
  put(root / "b/stage/x.json", "from-b");
  put(root / "b/stage/only-b.json", "only-b");
  auto* fu = FileUtils::getInstance();
  fu->setSearchPaths({(root / "a").string(), (root / "b").string()});
  EXPECT_EQ(fu->getStringFromFile("stage/x.json"), "from-a");
  EXPECT_EQ(fu->getStringFromFile("stage/only-b.json"), "only-b");
  EXPECT_EQ(fu->getStringFromFile((root / "b/stage/x.json").string()), "from-b");
  EXPECT_EQ(fu->fullPathForFilename("stage/missing.json"), "");
  EXPECT_TRUE(fu->getDataFromFile("stage/missing.json").empty());
}

TEST_F(FileUtilsTest, ScrambleHookAppliesToNamesContainingTheExtensionAnywhere) {
  std::string plain(70, '\0');
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>('A' + i % 26);
  std::string scrambled = plain;
  engine::scrambleBytes(reinterpret_cast<uint8_t*>(scrambled.data()), scrambled.size(), kKey);
  // Byte 32 is paired with key byte 0 again.
  EXPECT_EQ(static_cast<char>(scrambled[32] ^ kKey[0]), plain[32]);
  put(root / "a/stage/stage_list.dat", scrambled);
  put(root / "a/stage/list.dat.json", scrambled);   // substring, not suffix
  put(root / "a/stage/plain.json", scrambled);      // no extension: untouched
  auto* fu = FileUtils::getInstance();
  fu->setSearchPaths({(root / "a").string()});
  fu->setEncryptExtension(kExt);
  fu->setEncryptKey(kKey);
  EXPECT_EQ(fu->getStringFromFile("stage/stage_list.dat"), plain);
  EXPECT_EQ(fu->getStringFromFile("stage/list.dat.json"), plain);
  EXPECT_EQ(fu->getStringFromFile("stage/plain.json"), scrambled);
  auto raw = fu->getRawDataFromFile("stage/stage_list.dat");
  EXPECT_EQ(std::string(raw.begin(), raw.end()), scrambled);  // the raw read never descrambles
}

TEST_F(FileUtilsTest, KeyIndexRestartsForEveryFile) {
  std::string plain = "{\"a\":1}";
  std::string s = plain;
  engine::scrambleBytes(reinterpret_cast<uint8_t*>(s.data()), s.size(), kKey);
  put(root / "a/one.dat", s);
  put(root / "a/two.dat", s);
  auto* fu = FileUtils::getInstance();
  fu->setSearchPaths({(root / "a").string()});
  fu->setEncryptExtension(kExt);
  fu->setEncryptKey(kKey);
  EXPECT_EQ(fu->getStringFromFile("one.dat"), plain);
  EXPECT_EQ(fu->getStringFromFile("two.dat"), plain);
}

TEST_F(FileUtilsTest, AtomicWriteReplacesWholeAndLeavesNoTempFile) {
  auto target = root / "w/save.dat";
  ASSERT_TRUE(FileUtils::createDirectories((root / "w").string()));
  put(target, std::string(100, 'x'));
  ASSERT_TRUE(FileUtils::writeFileAtomically(target.string(), "abc", 3));
  std::ifstream in(target, std::ios::binary);
  std::string back((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(back, "abc");
  size_t files = 0;
  for (auto& e : fs::directory_iterator(root / "w")) { (void)e; ++files; }
  EXPECT_EQ(files, 1u);
  EXPECT_FALSE(FileUtils::writeFileAtomically((root / "nodir/save.dat").string(), "abc", 3));
}
