// The stage select screen. A layer created once by the root layer and then
// opened, closed and hidden; its content is built as the screen lands.
#pragma once

#include <functional>
#include <string>

#include <vector>

#include "ScreenLayer.h"
#include "StageListData.h"

class StageSelectLayer : public ScreenLayer {
 public:
  static StageSelectLayer* create();
  bool init() override;

  // Stage list lookups.
  int getMaxLevel() const { return list_.getMaxLevel(); }
  std::string getLevelName(int level) const { return list_.getLevelName(level); }
  std::string getStageName(int level, int stage) const { return list_.getStageName(level, stage); }
  std::vector<std::string> getStageNameArray(int level) const { return list_.getStageNameArray(level); }
  const StageListReader& getStageList() const { return list_; }
  void setRunStagePlayFunc(const std::function<void(const std::string&, int, int)>& f) { runStagePlayFunc_ = f; }
  const std::function<void(const std::string&, int, int)>& getRunStagePlayFunc() const { return runStagePlayFunc_; }
  // Highest newly reachable level beyond the newest one recorded; records it. -1 when none.
  int getUnlockedLevel();

 private:
  StageListReader list_;
  std::function<void(const std::string&, int, int)> runStagePlayFunc_;
};
