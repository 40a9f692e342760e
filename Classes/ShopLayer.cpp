#include "ShopLayer.h"

ShopLayer* ShopLayer::create() {
  auto* l = new ShopLayer();
  if (!l->init()) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}

void ShopLayer::open(bool fromStageSelect) {
  fromStageSelect_ = fromStageSelect;
  ScreenLayer::open();
}
