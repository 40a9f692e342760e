// The puzzle play screen. A layer created once by the root layer and then
// opened, closed and hidden; its content is built as the screen lands.
#pragma once

#include <functional>
#include <string>

#include "ScreenLayer.h"

class PlayLayer : public ScreenLayer {
 public:
  static PlayLayer* create();
  void reset(const std::string& file, int level, int stage);
  int getLevel() const { return level_; }
  int getStage() const { return stage_; }
  const std::string& getStageFile() const { return file_; }

 private:
  std::string file_;
  int level_ = -1;
  int stage_ = -1;
};
