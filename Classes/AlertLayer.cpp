#include "AlertLayer.h"

AlertLayer* AlertLayer::create() {
  auto* l = new AlertLayer();
  if (!l->init()) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}

void AlertLayer::resetForUnlock(int level) { level_ = level; }
