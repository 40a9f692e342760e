#include "engine/asset/FileUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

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
  uint8_t buf[65536];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + got);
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

bool FileUtils::isScrambledName(const std::string& name) const {
  return encryptExtension_ && *encryptExtension_ && name.find(encryptExtension_) != std::string::npos;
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
  std::string tmp = fullPath + ".tmp" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  size_t left = size;
  while (left > 0) {
    ssize_t w = ::write(fd, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    p += w;
    left -= static_cast<size_t>(w);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), fullPath.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace engine
