// The player's stage store: what is saved reads back, damaged files are moved
// aside and skipped, a failed write leaves the stage that was there, and a
// folder that cannot be written answers "" instead of crashing.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ScratchFiles.h"
#include "UserStages.h"
#include "engine/asset/FileUtils.h"
#include "engine/base/Log.h"

namespace {

namespace fs = std::filesystem;
using puzzle::StageData;

// A 3 x 3 floor with the cat in one corner and the can in the other.
StageData smallStage(int trayBlocks = 1) {
  puzzle::Board b(2, 3, 3);
  for (int x = 0; x < 3; ++x)
    for (int z = 0; z < 3; ++z) b.setId(x, 0, z, 3);
  b.setId(0, 1, 0, puzzle::START);
  b.setId(2, 1, 0, puzzle::GOAL);
  StageData s;
  s.board = b;
  s.haveBlock.assign(static_cast<size_t>(trayBlocks), 3);
  s.starRank = {2, 3, 20};
  return s;
}

int64_t fakeNow = 1000;
int64_t fakeClock() { return fakeNow; }

class UserStagesTest : public ::testing::Test {
 protected:
  fs::path dir;
  std::vector<std::string> warnings;
  void SetUp() override {
    dir = testfiles::freshDir("userstages");
    testfiles::useFiles(dir, "k", false);
    fakeNow = 1000;
    UserStages::setClockForTests(&fakeClock);
    engine::setLogSink([this](engine::LogLevel l, const std::string& line) {
      if (l >= engine::LogLevel::Warn) warnings.push_back(line);
    });
  }
  void TearDown() override {
    engine::setLogSink({});
    UserStages::setClockForTests(nullptr);
    engine::FileUtils::destroyInstance();
    fs::remove_all(dir);
  }
  fs::path fileOf(const std::string& id) const { return dir / "stages" / (id + ".json"); }
  static void writeText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  std::vector<std::string> brokenFiles() const {
    std::vector<std::string> out;
    if (!fs::exists(dir / "stages")) return out;
    for (const auto& e : fs::directory_iterator(dir / "stages"))
      if (e.path().filename().string().find(".broken-") != std::string::npos) out.push_back(e.path().filename());
    return out;
  }
};

TEST_F(UserStagesTest, SavedStagesReadBackWholeNewestFirst) {
  StageData a = smallStage(1);
  a.hints.push_back({0, {1, 1, 1}});
  a.extra["seed"] = picojson::value(42.0);  // a member we do not know survives
  const std::string idA = UserStages::save(a, "", "Yuki's first");
  ASSERT_FALSE(idA.empty());
  fakeNow = 2000;
  const std::string idB = UserStages::save(smallStage(2), "", "ねこ");
  ASSERT_FALSE(idB.empty());
  EXPECT_NE(idA, idB);

  UserStages::Entry e;
  ASSERT_TRUE(UserStages::load(idA, e));
  EXPECT_EQ(e.id, idA);
  EXPECT_EQ(e.name, "Yuki's first");
  EXPECT_EQ(e.savedAt, 1000);
  EXPECT_EQ(e.stage.board, a.board);
  EXPECT_EQ(e.stage.haveBlock, a.haveBlock);
  EXPECT_EQ(e.stage.hints, a.hints);
  EXPECT_EQ(e.stage.starRank, a.starRank);
  // The store's own members never leak into the stage.
  EXPECT_EQ(e.stage.extra, a.extra);

  auto all = UserStages::list();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id, idB);
  EXPECT_EQ(all[0].name, "ねこ");
  EXPECT_EQ(all[1].id, idA);

  // Saving under an id replaces that stage, keeps its name when none is
  // given, and makes it the newest.
  fakeNow = 3000;
  EXPECT_EQ(UserStages::save(smallStage(3), idA), idA);
  all = UserStages::list();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id, idA);
  EXPECT_EQ(all[0].name, "Yuki's first");
  EXPECT_EQ(all[0].stage.haveBlock.size(), 3u);

  EXPECT_TRUE(UserStages::remove(idA));
  EXPECT_FALSE(UserStages::remove(idA));
  EXPECT_FALSE(UserStages::load(idA, e));
  EXPECT_EQ(UserStages::list().size(), 1u);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(UserStagesTest, TwoSavesInTheSameSecondGetTheirOwnIds) {
  const std::string a = UserStages::save(smallStage());
  const std::string b = UserStages::save(smallStage());
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b);
  EXPECT_EQ(UserStages::list().size(), 2u);
}

TEST_F(UserStagesTest, DamagedFilesAreMovedAsideAndSkipped) {
  const std::string good = UserStages::save(smallStage(), "", "good");
  ASSERT_FALSE(good.empty());
  struct Case {
    const char* id;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"torn", puzzle::writeStage(smallStage()).substr(0, 40)},
      {"notjson", "\x01\x02garbage"},
      {"nocat", R"({"stage": [[[3, 3]]], "have_block": [], "hint": [], "star_rank": [1, 2, 3]})"},
      {"badid", R"({"stage": [[[7, 999]]], "have_block": [], "hint": [], "star_rank": [1, 2, 3]})"},
      {"huge", std::string(UserStages::kMaxFileBytes + 1, ' ')},
      {"empty", ""},
  };
  for (const auto& c : cases) writeText(fileOf(c.id), c.text);
  // Not ours at all: never read, never moved.
  writeText(dir / "stages" / "../x.json", "{}");
  writeText(dir / "stages" / "notes.txt", "hello");

  const auto all = UserStages::list();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].id, good);
  EXPECT_EQ(brokenFiles().size(), cases.size());
  EXPECT_EQ(warnings.size(), cases.size());  // one line each
  for (const auto& c : cases) EXPECT_FALSE(fs::exists(fileOf(c.id))) << c.id;
  EXPECT_TRUE(fs::exists(dir / "stages" / "notes.txt"));

  // Moved aside, so a second look is quiet and a new save of the same id
  // does not overwrite what was kept.
  warnings.clear();
  EXPECT_EQ(UserStages::list().size(), 1u);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(UserStages::save(smallStage(), "torn"), "torn");
  EXPECT_EQ(brokenFiles().size(), cases.size());
}

TEST_F(UserStagesTest, LoadRefusesDamagedAndForeignIds) {
  writeText(fileOf("torn"), "{\"stage\": [");
  UserStages::Entry e;
  e.name = "untouched";
  EXPECT_FALSE(UserStages::load("torn", e));
  EXPECT_EQ(e.name, "untouched");
  EXPECT_EQ(brokenFiles().size(), 1u);
  for (const char* id : {"", "../save", "a/b", "x.json", ".."}) {
    EXPECT_FALSE(UserStages::load(id, e)) << id;
    EXPECT_TRUE(UserStages::save(smallStage(), id).empty() || std::string(id).empty()) << id;
    EXPECT_FALSE(UserStages::remove(id)) << id;
  }
  EXPECT_FALSE(fs::exists(dir / "save.json"));
}

TEST_F(UserStagesTest, AFailedWriteLeavesTheStageThatWasThere) {
  const std::string id = UserStages::save(smallStage(1), "", "before");
  ASSERT_FALSE(id.empty());
  // The temporary cannot be created (its name is taken by a folder): the
  // write fails before the rename.
  fs::create_directories(engine::FileUtils::temporaryPathFor(fileOf(id).string(), ::getpid()));
  EXPECT_EQ(UserStages::save(smallStage(5), id, "after"), "");
  EXPECT_FALSE(warnings.empty());
  UserStages::Entry e;
  ASSERT_TRUE(UserStages::load(id, e));
  EXPECT_EQ(e.name, "before");
  EXPECT_EQ(e.stage.haveBlock.size(), 1u);
}

TEST_F(UserStagesTest, KilledWhileSavingTheFileIsOneWholeStage) {
  const std::string id = UserStages::save(smallStage(1));
  ASSERT_FALSE(id.empty());
  for (int attempt = 0; attempt < 12; ++attempt) {
    SCOPED_TRACE(attempt);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int i = 0;; ++i) UserStages::save(smallStage(1 + i % 7), id);
    }
    ::usleep(static_cast<useconds_t>(2000 + 1500 * attempt));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    UserStages::Entry e;
    ASSERT_TRUE(UserStages::load(id, e)) << "torn stage file";
    EXPECT_GE(e.stage.haveBlock.size(), 1u);
    // The killed writer's temporary is tidied by the next listing.
    EXPECT_EQ(UserStages::list().size(), 1u);
    for (const auto& f : fs::directory_iterator(dir / "stages"))
      EXPECT_EQ(f.path().filename().string().find(".tmp"), std::string::npos) << f.path();
  }
  EXPECT_TRUE(brokenFiles().empty());
}

TEST_F(UserStagesTest, AFolderThatCannotBeWrittenAnswersEmpty) {
  // "stages" is taken by a file: no folder can be made there.
  writeText(dir / "stages", "in the way");
  EXPECT_EQ(UserStages::save(smallStage()), "");
  EXPECT_FALSE(warnings.empty());
  EXPECT_TRUE(UserStages::list().empty());
  UserStages::Entry e;
  EXPECT_FALSE(UserStages::load("1-1", e));
}

TEST_F(UserStagesTest, AnEmptyBoardIsNotSaved) {
  EXPECT_EQ(UserStages::save(StageData{}), "");
  EXPECT_FALSE(fs::exists(dir / "stages") && !fs::is_empty(dir / "stages"));
}

}  // namespace
