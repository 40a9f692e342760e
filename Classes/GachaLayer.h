// The capsule draw screen. A layer created once by the root layer and then
// opened, closed and hidden; its content is built as the screen lands.
#pragma once

#include <functional>
#include <string>

#include "ScreenLayer.h"

class GachaLayer : public ScreenLayer {
 public:
  static GachaLayer* create();
  // False when no draw can be made (nothing left to win, or points short).
  bool reset();
};
