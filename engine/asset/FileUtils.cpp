#include "engine/asset/FileUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "engine/base/Log.h"

namespace engine {

void scrambleBytes(uint8_t* data, size_t size, const char* key) {
  if (!data || !key) return;
  const size_t n = std::strlen(key);
  if (n == 0) return;
  size_t j = 0;
  for (size_t i = 0; i < size; ++i) {
    data[i] ^= static_cast<uint8_t>(key[j]);
    if (++j == n) j = 0;
  }
}

namespace {
std::unique_ptr<FileUtils>& slot() {
  static std::unique_ptr<FileUtils> instance;
  return instance;
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  out.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  // Read into a buffer of the file's own size: grown by doubling, a page's
  // bytes kept a third again as much unused.
  struct stat st{};
  if (::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    out.resize(static_cast<size_t>(st.st_size));
    out.resize(std::fread(out.data(), 1, out.size(), f));
  }
  uint8_t buf[65536];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + got);  // grew meanwhile
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool isRegularFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

FileUtils* FileUtils::getInstance() {
  auto& s = slot();
  if (!s) s.reset(new FileUtils());
  return s.get();
}

void FileUtils::destroyInstance() { slot().reset(); }

static std::string withSlash(std::string p) {
  if (!p.empty() && p.back() != '/') p.push_back('/');
  return p;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
  searchPaths_.clear();
  for (const auto& p : paths) searchPaths_.push_back(withSlash(p));
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
  if (front)
    searchPaths_.insert(searchPaths_.begin(), withSlash(path));
  else
    searchPaths_.push_back(withSlash(path));
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
  if (name.empty()) return {};
  if (name[0] == '/') return isRegularFile(name) ? name : std::string{};
  for (const auto& dir : searchPaths_) {
    std::string p = dir + name;
    if (isRegularFile(p)) return p;
  }
  // Relative to the working directory as a last resort.
  if (isRegularFile(name)) return name;
  return {};
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

// Only the file's own name counts: a folder that happens to hold the
// extension ("~/games.data/", a scenario's "NAME.data/") must not turn a
// plain file under it into noise on read.
bool FileUtils::isScrambledName(const std::string& name) const {
  if (!encryptExtension_ || !*encryptExtension_) return false;
  const size_t slash = name.find_last_of("/\\");
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  return name.find(encryptExtension_, base) != std::string::npos;
}

std::vector<uint8_t> FileUtils::getRawDataFromFile(const std::string& name) const {
  std::vector<uint8_t> data;
  const std::string path = fullPathForFilename(name);
  if (!path.empty()) readWholeFile(path, data);
  return data;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
  std::vector<uint8_t> data = getRawDataFromFile(name);
  if (!data.empty() && isScrambledName(name)) scrambleBytes(data.data(), data.size(), encryptKey_);
  return data;
}

std::vector<uint8_t> FileUtils::getDataPrefix(const std::string& name, size_t n) const {
  std::vector<uint8_t> data;
  const std::string path = fullPathForFilename(name);
  FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (!f) return data;
  data.resize(n);
  data.resize(std::fread(data.data(), 1, n, f));
  std::fclose(f);
  if (!data.empty() && isScrambledName(name)) scrambleBytes(data.data(), data.size(), encryptKey_);
  return data;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
  std::vector<uint8_t> data = getDataFromFile(name);
  return std::string(data.begin(), data.end());
}

void FileUtils::setWritablePath(const std::string& dir) {
  writablePath_ = withSlash(dir);
  if (!writablePath_.empty()) createDirectories(writablePath_);
}

bool FileUtils::createDirectories(const std::string& dir) {
  if (dir.empty()) return false;
  std::string cur;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = dir.find('/', pos + 1);
    cur = dir.substr(0, pos);
    if (cur.empty()) continue;
    if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  struct stat st{};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::writeFileAtomically(const std::string& fullPath, const void* data, size_t size) {
  const size_t slash = fullPath.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string(".") : fullPath.substr(0, slash);
  const std::string tmp = temporaryPathFor(fullPath, static_cast<long>(::getpid()));
  // Every failure closes what it opened, drops the temporary and leaves errno
  // as the failed call set it, so the caller can say why.
  const auto fail = [&tmp](int fd) {
    const int err = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    errno = err;
    return false;
  };
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  size_t left = size;
  while (left > 0) {
    ssize_t w = ::write(fd, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      return fail(fd);
    }
    p += w;
    left -= static_cast<size_t>(w);
  }
  if (::fsync(fd) != 0) return fail(fd);
  // A failed close is not retried: on Linux the descriptor is gone either way.
  if (::close(fd) != 0) return fail(-1);
  if (::rename(tmp.c_str(), fullPath.c_str()) != 0) return fail(-1);
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::string FileUtils::temporaryPathFor(const std::string& fullPath, long pid) {
  return fullPath + ".tmp" + std::to_string(pid);
}

namespace {
// The pid of "<fileName>.tmp<pid>", exactly as temporaryPathFor spells it
// (decimal, no sign, no leading zero); 0 for any other name.
long temporaryOwner(const std::string& name, const std::string& fileName) {
  const std::string prefix = fileName + ".tmp";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
  const std::string digits = name.substr(prefix.size());
  if (digits.size() > 9 || digits[0] == '0') return 0;
  long pid = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

bool processAlive(long pid) {
  if (::kill(static_cast<pid_t>(pid), 0) == 0) return true;
  return errno != ESRCH;  // EPERM: alive, someone else's
}
}  // namespace

int FileUtils::removeStaleTemporaries(const std::string& dir, const std::string& fileName) {
  std::string folder = dir.empty() ? std::string("./") : dir;
  if (folder.back() != '/') folder += '/';
  DIR* d = ::opendir(folder.c_str());
  if (!d) return 0;
  std::vector<std::pair<std::string, long>> found;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (const long pid = temporaryOwner(name, fileName)) found.emplace_back(name, pid);
  }
  ::closedir(d);
  const long self = static_cast<long>(::getpid());
  int removed = 0;
  for (const auto& [name, pid] : found) {
    if (pid != self && processAlive(pid)) {
      // Its writer is still running; with the folder locked that is a process
      // that outlived its lock, and its file may be half written right now.
      NEKO_LOGW("kept %s%s: its writer (process %ld) is still running", folder.c_str(), name.c_str(), pid);
      continue;
    }
    if (::unlink((folder + name).c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace engine
