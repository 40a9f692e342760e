#include "engine/asset/FileUtils.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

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

// A whole-file read holds the file's bytes and no more: atlas pages stay in
// memory as read until they decode, and a buffer grown by doubling kept up
// to as much again unused. Sizes around the read buffer's and a page's.
TEST_F(FileUtilsTest, WholeFileReadsHoldNoSlackBeyondTheFile) {
  auto* fu = FileUtils::getInstance();
  fu->setSearchPaths({(root / "a").string()});
  for (size_t size : {size_t{1}, size_t{65536}, size_t{65537}, size_t{300001}, size_t{933069}}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    put(root / "a/page.png", bytes);
    const std::vector<uint8_t> got = fu->getDataFromFile("page.png");
    ASSERT_EQ(got.size(), size);
    EXPECT_EQ(std::memcmp(got.data(), bytes.data(), size), 0);
    EXPECT_EQ(got.capacity(), size);
  }
}

TEST_F(FileUtilsTest, ScrambleHookAppliesToFileNamesContainingTheExtensionAnywhere) {
  std::string plain(70, '\0');
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>('A' + i % 26);
  std::string scrambled = plain;
  engine::scrambleBytes(reinterpret_cast<uint8_t*>(scrambled.data()), scrambled.size(), kKey);
  // Byte 32 is paired with key byte 0 again.
  EXPECT_EQ(static_cast<char>(scrambled[32] ^ kKey[0]), plain[32]);
  put(root / "a/stage/stage_list.dat", scrambled);
  put(root / "a/stage/list.dat.json", scrambled);   // substring, not suffix
  put(root / "a/stage/plain.json", scrambled);      // no extension: untouched
  fs::create_directories(root / "a/my.data");
  put(root / "a/my.data/plain.json", plain);        // the folder's name does not count
  auto* fu = FileUtils::getInstance();
  fu->setSearchPaths({(root / "a").string()});
  fu->setEncryptExtension(kExt);
  fu->setEncryptKey(kKey);
  EXPECT_EQ(fu->getStringFromFile("stage/stage_list.dat"), plain);
  EXPECT_EQ(fu->getStringFromFile("stage/list.dat.json"), plain);
  EXPECT_EQ(fu->getStringFromFile("stage/plain.json"), scrambled);
  EXPECT_EQ(fu->getStringFromFile("my.data/plain.json"), plain);
  EXPECT_EQ(fu->getStringFromFile((root / "a/my.data/plain.json").string()), plain);
  EXPECT_FALSE(fu->isScrambledName("x.dat\\plain.json"));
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

namespace {
size_t openDescriptors() {
  size_t n = 0;
  for (auto& e : fs::directory_iterator("/proc/self/fd")) {
    (void)e;
    ++n;
  }
  return n;
}

// A pid that belonged to a process a moment ago and now to none.
long deadPid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return static_cast<long>(pid);
}
}  // namespace

TEST_F(FileUtilsTest, AFailedSyncClosesTheFileReportsWhyAndLeavesNoTemporary) {
  // The temporary name points at /dev/null: the write goes through but the
  // device cannot be synced, the failure a full or failing disk gives.
  const fs::path target = root / "save.dat";
  const fs::path tmp = FileUtils::temporaryPathFor(target.string(), static_cast<long>(::getpid()));
  put(target, "old");
  const size_t before = openDescriptors();
  for (int i = 0; i < 3; ++i) {
    fs::create_symlink("/dev/null", tmp);
    errno = 0;
    EXPECT_FALSE(FileUtils::writeFileAtomically(target.string(), "new", 3));
    EXPECT_EQ(errno, EINVAL) << std::strerror(errno);
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp)));
  }
  EXPECT_EQ(openDescriptors(), before);
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "old");
}

TEST_F(FileUtilsTest, OnlyTemporariesWhoseWriterIsGoneAreRemoved) {
  const std::string dead = std::to_string(deadPid());
  const std::string self = std::to_string(::getpid());
  const std::string live = std::to_string(::getppid());  // running, and not us
  struct Case {
    std::string name;
    bool removed;
  };
  const std::vector<Case> cases = {
      {"save.dat.tmp" + dead, true},           // killed mid-write
      {"save.dat.tmp" + self, true},           // ours: nothing of ours is being written now
      {"save.dat.tmp" + live, false},          // may be in the middle of its write
      {"save.dat.tmp", false},                 // not a name the writer makes
      {"save.dat.tmp0" + dead, false},
      {"save.dat.tmp" + dead + "x", false},
      {"save.dat.tmp-" + dead, false},
      {"save.dat.bak.tmp" + dead, false},      // another file's temporary
      {"other.json.tmp" + dead, false},
      {"save.dat", false},
  };
  fs::create_directories(root / "d");
  for (const auto& c : cases) put(root / "d" / c.name, "x");
  EXPECT_EQ(FileUtils::removeStaleTemporaries((root / "d").string(), "save.dat"), 2);
  for (const auto& c : cases) EXPECT_EQ(fs::exists(root / "d" / c.name), !c.removed) << c.name;
  EXPECT_EQ(FileUtils::removeStaleTemporaries((root / "missing").string(), "save.dat"), 0);
}
