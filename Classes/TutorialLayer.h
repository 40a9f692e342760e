// The tutorial screen. A layer created once by the root layer and then
// opened, closed and hidden; its content is built as the screen lands.
#pragma once

#include <functional>
#include <string>

#include "ScreenLayer.h"

class TutorialLayer : public ScreenLayer {
 public:
  static TutorialLayer* create();
  // An empty file with -1, -1: the tutorial alone, no stage afterwards.
  void reset(const std::string& file, int level, int stage);

 private:
  std::string file_;
  int level_ = -1, stage_ = -1;
};
