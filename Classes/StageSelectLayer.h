// The stage select screen. A layer created once by the root layer and then
// opened, closed and hidden; its content is built as the screen lands.
#pragma once

#include <functional>
#include <string>

#include "ScreenLayer.h"

class StageSelectLayer : public ScreenLayer {
 public:
  static StageSelectLayer* create();
  void setRunStagePlayFunc(const std::function<void(const std::string&, int, int)>& f) { runStagePlayFunc_ = f; }
  const std::function<void(const std::string&, int, int)>& getRunStagePlayFunc() const { return runStagePlayFunc_; }
  // Highest newly reachable level beyond the newest one recorded; records it. -1 when none.
  int getUnlockedLevel();

 private:
  std::function<void(const std::string&, int, int)> runStagePlayFunc_;
};
