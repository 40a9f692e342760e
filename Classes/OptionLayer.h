// The options screen. A layer created once by the root layer and then
// opened, closed and hidden; its content is built as the screen lands.
#pragma once

#include <functional>
#include <string>

#include "ScreenLayer.h"

class OptionLayer : public ScreenLayer {
 public:
  static OptionLayer* create();
};
