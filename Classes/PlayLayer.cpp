#include "PlayLayer.h"

PlayLayer* PlayLayer::create() {
  auto* l = new PlayLayer();
  if (!l->init()) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}

void PlayLayer::reset(const std::string& file, int level, int stage) {
  file_ = file;
  level_ = level;
  stage_ = stage;
}
