// The stage list "stage/stage_list.dat": the levels, the stars each needs and
// the stage files of its stages. The root's catalogue (Catalog.h) holds the
// one reader every screen asks.
#pragma once

#include <climits>
#include <string>
#include <vector>

struct StageListData {
  int level = 0;         // the level's number as the file gives it (not shown)
  std::string name;      // kept, returned by getLevelName
  int unlock = 0;        // stars needed to play the level
  std::vector<std::string> stage_file;  // one stage file path per stage
};

class StageListReader {
 public:
  static constexpr const char* kFileName = "stage/stage_list.dat";
  // Answer of getUnlock for a level outside the list: never reachable.
  static constexpr int kUnreachable = INT_MAX;

  // Reads the file through the file layer, parses it and tells the save model
  // how many levels and stages exist. False (with a log line) when the file is
  // missing or is not a stage list; the reader is then empty.
  bool load(const std::string& file = kFileName);
  // Parses the JSON text only. An entry that lacks a member keeps its place
  // (level indices name save records) with a default for that member.
  bool parse(const std::string& json);

  int getMaxLevel() const { return static_cast<int>(list_.size()); }
  std::string getLevelName(int level) const;
  std::string getStageName(int level, int stage) const;
  std::vector<std::string> getStageNameArray(int level) const;
  int getUnlock(int level) const;
  int getStageCount(int level) const;
  // Null for a level outside the list.
  const StageListData* getLevelData(int level) const;
  const std::vector<StageListData>& getList() const { return list_; }
  std::vector<int> getStageCounts() const;

 private:
  std::vector<StageListData> list_;
};
