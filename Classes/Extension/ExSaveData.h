// A small JSON key-value store: one JSON object with typed getters and
// setters, arrays of nested objects, conversion to and from compact JSON text,
// and one process-wide instance kept in the scrambled file "save.dat" in the
// writable directory.
//
// Durability: the file is replaced whole through a temporary file and a
// rename, and the previous good content is kept as "save.dat.bak". A file that
// exists but cannot be read back is moved aside (never overwritten) and the
// backup is used instead; so is a file larger than kMaxFileBytes.
#pragma once

#include <picojson.h>

#include <string>

#include "engine/base/Ref.h"

class ExSaveData;
using ExSaveDataList = engine::RefVector<ExSaveData>;

class ExSaveData : public engine::Ref {
 public:
  // The process-wide store, created and loaded from "save.dat" on first call.
  static ExSaveData* getInstance();
  // A new detached store holding an empty object (autoreleased).
  static ExSaveData* create();

  // A getter returns `def` when the key is absent or holds another JSON kind.
  // Numbers are truncated toward zero and saturated to the int range.
  int getInteger(const std::string& key, int def) const;
  float getFloat(const std::string& key, float def) const;
  std::string getString(const std::string& key, const std::string& def) const;
  bool getBoolean(const std::string& key, bool def) const;

  void setInteger(const std::string& key, int value);
  // Non-finite numbers cannot be written as JSON: they are refused with a log line.
  void setFloat(const std::string& key, float value);
  void setString(const std::string& key, const std::string& value);
  void setBoolean(const std::string& key, bool value);

  // Stores a JSON array holding copies of the given stores' objects, in order.
  void setArray(const std::string& key, const ExSaveDataList& list);
  // One new detached store per element of the array under `key` (an element
  // that is not an object gives an empty store, so positions stay aligned).
  // Empty when the key is absent or does not hold an array.
  ExSaveDataList getArray(const std::string& key) const;
  // Grows `list` with empty stores until it has index + 1 elements and returns
  // element `index`. Indices beyond kMaxArrayIndex are refused with a log line
  // and answered with a detached empty store that belongs to no list.
  static ExSaveData* getSaveDataAtIndex(ExSaveDataList* list, unsigned index);
  static constexpr unsigned kMaxArrayIndex = 1u << 16;

  // The getters' rules, for a member of any JSON object (a save read
  // without copying it into stores).
  static int integerIn(const picojson::object& o, const std::string& key, int def);
  static bool booleanIn(const picojson::object& o, const std::string& key, bool def);

  bool hasKey(const std::string& key) const;
  void removeKey(const std::string& key);
  const picojson::object& getObject() const { return members_; }
  // For edits in place that the typed setters cannot make without copying
  // whole arrays (cutting a long array short).
  picojson::object& getMutableObject() { return members_; }

  // Compact JSON text (unscrambled).
  std::string getJson() const;
  // Replaces the whole content; text that does not parse as a JSON object
  // leaves an empty object. Returns whether the text was a valid object.
  bool setJson(const std::string& json);

  // Writes the process-wide store to "save.dat". Returns false (and leaves the
  // file as it was) when the write failed or this is not the process-wide store.
  bool flush();

  // Parses `text` as one JSON object with nothing but whitespace after it.
  // Never throws (numbers beyond the double range are a parse failure).
  static bool parseObject(const std::string& text, picojson::object& out, std::string* error = nullptr);

  // Names of the files next to the save, relative to the writable directory.
  static const char* const kFileName;    // "save.dat"
  static const char* const kBackupName;  // "save.dat.bak"
  // A save of every stage, cat and theme is some 40 KB; a file (or a cloud
  // snapshot) beyond this is treated as damaged without being parsed.
  static constexpr size_t kMaxFileBytes = size_t{1} << 20;

  // Test hook: forget the process-wide store so the next getInstance() loads
  // the file again.
  static void destroyInstanceForTests();

 protected:
  ExSaveData() = default;

 private:
  // A store with a reference count of one that is not in the autorelease
  // pool, for internal lists that own their elements.
  static ExSaveData* createOwned();
  void loadFromFile();

  picojson::object members_;
  // Plain text of the last content known to be on disk intact; becomes the
  // backup at the next flush.
  std::string lastGoodText_;
  bool hasLastGood_ = false;
  // Opened before the scramble settings: the file is neither read nor written.
  bool fileBlocked_ = false;

  static ExSaveData* _instance;
};
