#include "GachaLayer.h"

GachaLayer* GachaLayer::create() {
  auto* l = new GachaLayer();
  if (!l->init()) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}

bool GachaLayer::reset() { return false; }
