// Saves in a loop until killed: usage save_stress WRITABLE_DIR KEY.
// Each round books a clear on the next stage and counts itself in the save
// under "round", so every save differs from the one before and a restarted
// loop carries on where the last complete save left off. Prints "ready" once
// loaded and "saved" after every completed save.
#include <cstdio>

#include "Extension/ExSaveData.h"
#include "SaveData.h"
#include "engine/asset/FileUtils.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s WRITABLE_DIR KEY\n", argv[0]);
    return 2;
  }
  auto* fu = engine::FileUtils::getInstance();
  fu->setWritablePath(argv[1]);
  fu->setEncryptExtension(".dat");
  fu->setEncryptKey(argv[2]);
  SaveData::load();
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    ExSaveData* store = ExSaveData::getInstance();
    const int round = store->getInteger("round", 0) + 1;
    store->setInteger("round", round);
    const int level = round % 20;
    const int stage = (round / 20) % 16;
    SaveData::gameclear(level, stage, 1 + (round / 320) % 3, 10);
    std::printf("saved\n");
    std::fflush(stdout);
  }
}
