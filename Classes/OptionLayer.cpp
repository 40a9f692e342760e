#include "OptionLayer.h"

OptionLayer* OptionLayer::create() {
  auto* l = new OptionLayer();
  if (!l->init()) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}
