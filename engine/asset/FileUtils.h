// File layer: resolves names through search paths, reads whole files and
// knows the writable directory. Files whose name contains the configured
// extension (".dat" for this game) are stored XOR-scrambled with a repeating
// key; the whole-file reads undo that transparently.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// XOR every byte with the key, byte i paired with key[i % strlen(key)].
// Applying it twice gives the original back. A null or empty key is a no-op.
void scrambleBytes(uint8_t* data, size_t size, const char* key);

class FileUtils {
 public:
  static FileUtils* getInstance();
  // Test hook: forget every setting (search paths, writable dir, scramble).
  static void destroyInstance();

  // Search paths are tried in order; each is a directory (a trailing '/' is
  // added when missing). An absolute name is used as it is.
  void setSearchPaths(const std::vector<std::string>& paths);
  void addSearchPath(const std::string& path, bool front = false);
  const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

  // Full path of the first existing match, or "" when there is none.
  std::string fullPathForFilename(const std::string& name) const;
  bool isFileExist(const std::string& name) const;

  // Whole-file byte read. Empty when missing or empty. Descrambled when the
  // name as given contains the scramble extension (substring, not suffix).
  std::vector<uint8_t> getDataFromFile(const std::string& name) const;
  // The first `n` bytes (fewer when the file is shorter), same rule: enough
  // for a header without reading, or keeping, the rest.
  std::vector<uint8_t> getDataPrefix(const std::string& name, size_t n) const;
  // Whole-file text read, same rule.
  std::string getStringFromFile(const std::string& name) const;
  // The old raw read: never descrambles.
  std::vector<uint8_t> getRawDataFromFile(const std::string& name) const;

  // Writable directory; always ends with '/'. Created on demand.
  void setWritablePath(const std::string& dir);
  const std::string& getWritablePath() const { return writablePath_; }

  // Replace `fullPath` whole and durably: temp file in the same directory,
  // flush + fsync, rename over the target, fsync the directory.
  // Returns false (and leaves the old file untouched) on any failure, with
  // errno saying why; nothing stays open and no temporary is left behind.
  static bool writeFileAtomically(const std::string& fullPath, const void* data, size_t size);
  // The temporary writeFileAtomically writes first: "<fullPath>.tmp<pid>".
  static std::string temporaryPathFor(const std::string& fullPath, long pid);
  // Deletes the temporaries of `fileName` in `dir` that a killed writer left
  // behind: those whose process is gone, and this process's own (nothing of
  // ours is being written while we tidy up). A temporary of a live process is
  // kept: it may be mid-write. Names that are not "<fileName>.tmp<pid>" are
  // never touched. Returns how many were deleted.
  static int removeStaleTemporaries(const std::string& dir, const std::string& fileName);
  static bool createDirectories(const std::string& dir);

  // The file layer keeps the pointers it is given; the texts must outlive it.
  void setEncryptKey(const char* key) { encryptKey_ = key; }
  const char* getEncryptKey() const { return encryptKey_; }
  void setEncryptExtension(const char* ext) { encryptExtension_ = ext; }
  const char* getEncryptExtension() const { return encryptExtension_; }
  // Whether a name is subject to scrambling under the current settings.
  bool isScrambledName(const std::string& name) const;

 private:
  FileUtils() = default;
  std::vector<std::string> searchPaths_;
  std::string writablePath_;
  const char* encryptKey_ = nullptr;
  const char* encryptExtension_ = nullptr;
};

}  // namespace engine
