#include "ResultLayer.h"

ResultLayer* ResultLayer::create() {
  auto* l = new ResultLayer();
  if (!l->init()) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}

void ResultLayer::reset(int level, int stage, int points, int rank) {
  level_ = level;
  stage_ = stage;
  points_ = points;
  rank_ = rank;
}
