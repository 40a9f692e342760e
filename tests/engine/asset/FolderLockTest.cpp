/*
 * Checks that one holder at a time can lock a folder, both between processes and inside one. Other
 * processes are real ones, made with fork, that try the lock or hold it until killed. Along the
 * way the tests fix what callers rely on: a refusal names the holder's pid, a move carries the
 * lock along, the end of the holding process frees it, and a failure comes with a reason.
 */
#include "engine/asset/FolderLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;
using engine::FolderLock;

namespace {
class FolderLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pid and test name make the folder unique, so test runs going on side by side do not meet in
    // one lock.
    dir = fs::temp_directory_path() / ("neko_lock_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // What a fresh process gets when it tries the folder now (the child's exit
  // status carries the result).
  FolderLock::Result tryInAnotherProcess() {
    // The child leaves through _exit, so it never runs the parent's test teardown. Status 9 is
    // kept for a wrong holder, so no Result may have that value. A lock the child did get ends
    // with it.
    const pid_t pid = ::fork();
    if (pid == 0) {
      FolderLock lock;
      long holder = 0;
      const auto r = lock.acquire(dir.string(), nullptr, &holder);
      // Busy must name the holder: this test process.
      ::_exit(r == FolderLock::Result::BUSY && holder != static_cast<long>(::getppid()) ? 9 : static_cast<int>(r));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 9) << "the busy answer did not name the holder";
    return static_cast<FolderLock::Result>(WEXITSTATUS(status));
  }
  fs::path dir;
};
}  // namespace

TEST_F(FolderLockTest, WhileHeldAnotherProcessIsRefusedAndAfterReleaseItGetsIn) {
  FolderLock lock;
  ASSERT_EQ(lock.acquire(dir.string()), FolderLock::Result::LOCKED);
  EXPECT_TRUE(lock.held());
  EXPECT_EQ(tryInAnotherProcess(), FolderLock::Result::BUSY);
  // A second lock in this same process is refused too (a run in the same
  // process must give its lock back first).
  FolderLock again;
  std::string why;
  EXPECT_EQ(again.acquire(dir.string(), &why), FolderLock::Result::BUSY);
  EXPECT_NE(why.find(dir.string()), std::string::npos) << why;
  // The folder stays locked across the move; only the object that answers for it changes.
  FolderLock moved = std::move(lock);
  EXPECT_FALSE(lock.held());
  EXPECT_EQ(tryInAnotherProcess(), FolderLock::Result::BUSY);
  moved.release();
  EXPECT_EQ(tryInAnotherProcess(), FolderLock::Result::LOCKED);
  // An object that was refused can try again, and a trailing slash still names the same folder.
  EXPECT_EQ(again.acquire((dir / "").string()), FolderLock::Result::LOCKED);
}

TEST_F(FolderLockTest, ALockLeftByAKilledProcessDoesNotBlockTheNextStart) {
  // The pipe makes the parent wait until the child has tried the lock; without it the parent could
  // get there first.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    FolderLock lock;
    const char ok = lock.acquire(dir.string()) == FolderLock::Result::LOCKED ? 'y' : 'n';
    if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
    // Holds the lock without ever releasing it, so only the kill below can end it.
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(ok, 'y');
  FolderLock lock;
  long holder = 0;
  EXPECT_EQ(lock.acquire(dir.string(), nullptr, &holder), FolderLock::Result::BUSY);
  EXPECT_EQ(holder, static_cast<long>(pid));
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  int status = 0;
  // Waiting for the child ensures that it is gone, its descriptors closed, before the lock is
  // tried again.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(fs::exists(dir / FolderLock::kFileName));  // the file stays; the lock does not
  EXPECT_EQ(lock.acquire(dir.string()), FolderLock::Result::LOCKED);
}

TEST_F(FolderLockTest, TheLockIsNotHandedToProgramsTheGameStarts) {
  FolderLock lock;
  ASSERT_EQ(lock.acquire(dir.string()), FolderLock::Result::LOCKED);
  const int flags = ::fcntl(lock.descriptor(), F_GETFD);
  ASSERT_GE(flags, 0);
  // Close-on-exec: a started program would otherwise inherit the descriptor and could keep the
  // folder locked after the game ends.
  EXPECT_TRUE(flags & FD_CLOEXEC);
}

TEST_F(FolderLockTest, AFolderThatCannotHoldALockFailsWithAReason) {
  FolderLock lock;
  std::string why;
  EXPECT_EQ(lock.acquire((dir / "missing").string(), &why), FolderLock::Result::FAILED);
  EXPECT_FALSE(lock.held());
  EXPECT_NE(why.find("missing"), std::string::npos) << why;
}
