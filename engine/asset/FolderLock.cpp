#include "engine/asset/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace engine {

const char* const FolderLock::kFileName = ".lock";

FolderLock::~FolderLock() { release(); }

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void FolderLock::release() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor drops the lock
  fd_ = -1;
}

namespace {
// The holder's pid as it wrote it; 0 when the file holds nothing readable yet.
long readHolderPid(int fd) {
  char buf[32] = {};
  const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(buf, &end, 10);
  return end != buf && pid > 0 ? pid : 0;
}
}  // namespace

FolderLock::Result FolderLock::acquire(const std::string& dir, std::string* message, long* holderPid) {
  release();
  if (holderPid) *holderPid = 0;
  std::string path = dir.empty() ? std::string("./") : dir;
  if (path.back() != '/') path += '/';
  path += kFileName;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    if (message) *message = "cannot open " + path + ": " + std::strerror(errno);
    return Result::FAILED;
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    if (err == EWOULDBLOCK) {
      if (holderPid) *holderPid = readHolderPid(fd);
      if (message) *message = path + " is locked by another process";
      ::close(fd);
      return Result::BUSY;
    }
    if (message) *message = "cannot lock " + path + ": " + std::strerror(err);
    ::close(fd);
    return Result::FAILED;
  }
  // Who holds it, for the message a second start prints. Only a hint: the
  // lock itself is the flock, not the file's contents.
  const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    // A full disk must not stop the game: the lock holds without the hint.
  }
  fd_ = fd;
  return Result::LOCKED;
}

}  // namespace engine
