// The real game binary on one data folder, twice: the second start is
// refused while the first plays, and a start after a killed game tidies only
// what no live process is writing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

class SecondInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("neko_second_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    data = dir / "data";
    fs::create_directories(data / "cloud");
  }
  void TearDown() override {
    if (running > 0) {
      ::kill(running, SIGKILL);
      ::waitpid(running, nullptr, 0);
    }
    fs::remove_all(dir);
  }

  // Starts the game on the data folder; its output goes to `log`.
  pid_t start(const std::vector<std::string>& extra, const fs::path& log) {
    std::vector<std::string> args = {NEKO_GAME_EXE, "--headless", "--seed", "1", "--lang", "en",
                                     "--data-dir", data.string(), "--shot-dir", dir.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, STDOUT_FILENO);
      ::dup2(fd, STDERR_FILENO);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return pid;
  }
  // Starts a game that plays on until it is killed, and waits until it is
  // past its start-up (the save read, the folder tidied): it takes a shot then.
  pid_t startAndWaitUntilPlaying() {
    std::ofstream(dir / "play.txt") << "wait 0.5\nshot playing.png\nwait 1000000\n";
    const pid_t pid = start({"--script", (dir / "play.txt").string()}, dir / "first.log");
    for (int i = 0; i < 3000 && !fs::exists(dir / "playing.png"); ++i) {
      if (::waitpid(pid, nullptr, WNOHANG) == pid) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return fs::exists(dir / "playing.png") ? pid : -1;
  }
  // Runs the game to its end; its exit status, or -1 when it did not exit.
  int run(long long frames, std::string& output) {
    const fs::path log = dir / "run.log";
    const pid_t pid = start({"--frames", std::to_string(frames)}, log);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    output = read(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir, data;
  pid_t running = -1;
};

// A pid that belonged to a process a moment ago and now to none.
std::string deadPid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return std::to_string(pid);
}

TEST_F(SecondInstanceTest, ASecondGameOnTheSameFolderSaysSoAndExitsAndAKilledOneDoesNotBlockTheNext) {
  running = startAndWaitUntilPlaying();
  ASSERT_GT(running, 0) << read(dir / "first.log");
  const std::string first = std::to_string(running);
  // This test process is alive and not a game: a writer that outlived its
  // lock, its files possibly half written. And one writer that is gone.
  const std::string live = std::to_string(::getpid()), dead = deadPid();
  const std::vector<fs::path> liveFiles = {data / ("save.dat.tmp" + live),
                                           data / "cloud" / ("snapshot.json.tmp" + live)};
  std::vector<fs::path> staleFiles = {data / ("save.dat.tmp" + dead), data / ("save.dat.bak.tmp" + dead),
                                      data / "cloud" / ("snapshot.json.tmp" + dead)};
  for (const auto& f : liveFiles) std::ofstream(f) << "half";
  for (const auto& f : staleFiles) std::ofstream(f) << "half";

  std::string output;
  EXPECT_EQ(run(5, output), 1) << output;
  EXPECT_NE(output.find("already running (process " + first + ") with the data folder " + data.string()),
            std::string::npos)
      << output;
  for (const auto& f : liveFiles) EXPECT_TRUE(fs::exists(f)) << f;
  for (const auto& f : staleFiles) EXPECT_TRUE(fs::exists(f)) << "the refused start touched " << f;
  EXPECT_EQ(::waitpid(running, nullptr, WNOHANG), 0) << "the first game stopped";

  // Killed: its lock goes with it; what it was writing stays behind.
  ASSERT_EQ(::kill(running, SIGKILL), 0);
  ASSERT_EQ(::waitpid(running, nullptr, 0), running);
  running = -1;
  staleFiles.push_back(data / ("save.dat.tmp" + first));
  staleFiles.push_back(data / "cloud" / ("snapshot.json.tmp" + first));
  std::ofstream(staleFiles[staleFiles.size() - 2]) << "half";
  std::ofstream(staleFiles.back()) << "half";

  EXPECT_EQ(run(10, output), 0) << output;
  for (const auto& f : liveFiles) EXPECT_TRUE(fs::exists(f)) << f;
  for (const auto& f : staleFiles) EXPECT_FALSE(fs::exists(f)) << f;
}

}  // namespace
