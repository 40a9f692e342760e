#include "StageSelectLayer.h"

#include "SaveData.h"

StageSelectLayer* StageSelectLayer::create() {
  auto* l = new StageSelectLayer();
  if (!l->init()) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}

int StageSelectLayer::getUnlockedLevel() {
  int result = -1;
  for (int level = SaveData::getNewestLevel() + 1; level < list_.getMaxLevel(); ++level) {
    if (SaveData::getStar() >= list_.getUnlock(level)) {
      SaveData::setNewestLevel(level);
      result = level;
    }
  }
  return result;
}

bool StageSelectLayer::init() {
  if (!ScreenLayer::init()) return false;
  list_.load();
  return true;
}
