#include "TutorialLayer.h"

TutorialLayer* TutorialLayer::create() {
  auto* l = new TutorialLayer();
  if (!l->init()) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}

void TutorialLayer::reset(const std::string& file, int level, int stage) {
  file_ = file;
  level_ = level;
  stage_ = stage;
}
