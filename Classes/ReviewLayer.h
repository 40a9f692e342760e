// The review prompt screen. A layer created once by the root layer and then
// opened, closed and hidden; its content is built as the screen lands.
#pragma once

#include <functional>
#include <string>

#include "ScreenLayer.h"

class ReviewLayer : public ScreenLayer {
 public:
  static ReviewLayer* create();
};
