#include "StageSelectLayer.h"

StageSelectLayer* StageSelectLayer::create() {
  auto* l = new StageSelectLayer();
  if (!l->init()) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}

int StageSelectLayer::getUnlockedLevel() { return -1; }
