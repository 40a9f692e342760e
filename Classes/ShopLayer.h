// The shop and collection screen. A layer created once by the root layer and then
// opened, closed and hidden; its content is built as the screen lands.
#pragma once

#include <functional>
#include <string>

#include "ScreenLayer.h"

class ShopLayer : public ScreenLayer {
 public:
  static ShopLayer* create();
  using ScreenLayer::open;
  void open(bool fromStageSelect);
  bool isFromStageSelect() const { return fromStageSelect_; }

 private:
  bool fromStageSelect_ = false;
};
