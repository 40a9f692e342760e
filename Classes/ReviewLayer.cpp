#include "ReviewLayer.h"

ReviewLayer* ReviewLayer::create() {
  auto* l = new ReviewLayer();
  if (!l->init()) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}
