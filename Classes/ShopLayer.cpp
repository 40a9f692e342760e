#include "ShopLayer.h"

#include "Helper.h"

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

bool ShopLayer::init() {
  if (!ScreenLayer::init()) return false;
  list_.setLanguageFunc([] { return Helper::getCurrentLanguage(); });
  list_.load();  // also grants the free starters on a first start
  return true;
}
