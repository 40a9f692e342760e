// Kills a process that saves in a loop at random moments and checks that the
// save file always reads back as one complete save: with plain saves, and
// with cloud snapshots merged and saved in between.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <cstdio>
#include <thread>

#include "SaveTestSupport.h"

namespace {

class SaveDurabilityTest : public savetest::SaveFixture {
 protected:
  // Starts the saving loop; `out` reads its progress lines.
  pid_t startSaver(FILE*& out, bool merge) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      ::execl(NEKO_SAVE_STRESS_EXE, NEKO_SAVE_STRESS_EXE, dir.c_str(), savetest::kKey, merge ? "merge" : "plain",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    out = ::fdopen(fds[0], "r");
    return pid;
  }
  static bool readLine(FILE* f, const char* expected) {
    char line[64];
    return std::fgets(line, sizeof line, f) && std::string(line) == std::string(expected) + "\n";
  }
};

class SaveDurabilityKillTest : public SaveDurabilityTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SaveDurabilityKillTest, KilledWhileSavingTheFileIsAlwaysOneCompleteSave) {
  const bool merge = GetParam();
  std::mt19937 rng(merge ? 20261223u : 20261222u);
  std::uniform_int_distribution<int> completedSaves(1, 4);
  std::uniform_int_distribution<int> delayUs(0, 3000);
  int lastRound = 0;
  for (int attempt = 0; attempt < 60; ++attempt) {
    SCOPED_TRACE(attempt);
    FILE* out = nullptr;
    const pid_t pid = startSaver(out, merge);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(readLine(out, "ready"));
    // Let a few saves complete, then kill at a random moment of a later one.
    const int saves = completedSaves(rng);
    for (int i = 0; i < saves; ++i) ASSERT_TRUE(readLine(out, "saved"));
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    std::fclose(out);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped on its own";

    picojson::object o;
    ASSERT_TRUE(ExSaveData::parseObject(readSaveText(), o)) << "torn save";
    ASSERT_TRUE(o.count("leveldata") && o.at("leveldata").is<picojson::array>());
    ASSERT_TRUE(o.count("star") && o.at("star").is<double>());
    ASSERT_TRUE(o.count("round") && o.at("round").is<double>());
    // The saved total matches the saved records: one consistent save.
    int sum = 0;
    for (const auto& level : o.at("leveldata").get<picojson::array>())
      for (const auto& s : level.get<picojson::object>().at("stagedata").get<picojson::array>())
        sum += static_cast<int>(s.get<picojson::object>().at("starRank").get<double>());
    EXPECT_EQ(static_cast<int>(o.at("star").get<double>()), sum);
    // Every save reported complete is on disk, and none is lost later.
    const int round = static_cast<int>(o.at("round").get<double>());
    EXPECT_GE(round, lastRound + saves);
    lastRound = round;
    EXPECT_TRUE(filesStartingWith("save.dat.broken-").empty());
  }
}

INSTANTIATE_TEST_SUITE_P(PlainAndCloudMerge, SaveDurabilityKillTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "WithSnapshotMerges" : "Plain"; });

}  // namespace
