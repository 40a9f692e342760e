// The level-unlock alert screen. A layer created once by the root layer and then
// opened, closed and hidden; its content is built as the screen lands.
#pragma once

#include <functional>
#include <string>

#include "ScreenLayer.h"

class AlertLayer : public ScreenLayer {
 public:
  static AlertLayer* create();
  void resetForUnlock(int level);
  int getUnlockLevel() const { return level_; }

 private:
  int level_ = -1;
};
