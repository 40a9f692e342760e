// The result screen. A layer created once by the root layer and then
// opened, closed and hidden; its content is built as the screen lands.
#pragma once

#include <functional>
#include <string>

#include "ScreenLayer.h"

class ResultLayer : public ScreenLayer {
 public:
  static ResultLayer* create();
  void reset(int level, int stage, int points, int rank);

 private:
  int level_ = 0, stage_ = 0, points_ = 0, rank_ = 0;
};
