// One process per writable folder. Two games on one data folder would each
// write their whole save over the other's, and each would tidy away the
// other's half-written files, so the second start is refused instead.
//
// The lock is an exclusive flock on a small file in the folder, held through
// an open descriptor: the kernel drops it when the process ends, however it
// ends, so a crash or a kill never leaves the folder locked. The descriptor
// is close-on-exec, so a browser or helper the game starts never inherits it.
#pragma once

#include <string>

namespace engine {

class FolderLock {
 public:
  static const char* const kFileName;  // ".lock", inside the folder

  enum class Result {
    LOCKED,  // this object holds the folder now
    BUSY,    // another process (or another lock of this one) holds it
    FAILED,  // the lock file could not be opened or the folder cannot be locked
  };

  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;

  // Takes the lock on `dir` without waiting; releases any lock held before.
  // On BUSY and FAILED `message` says why; on BUSY `holderPid` is the
  // holder's process id as it wrote it in the lock file (0 when unknown).
  Result acquire(const std::string& dir, std::string* message = nullptr, long* holderPid = nullptr);
  void release();
  bool held() const { return fd_ >= 0; }
  // The descriptor that holds the lock (-1 when none), for tests.
  int descriptor() const { return fd_; }

 private:
  int fd_ = -1;
};

}  // namespace engine
