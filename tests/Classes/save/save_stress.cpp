// Saves in a loop until killed: usage save_stress WRITABLE_DIR KEY.
// Each round books a clear, so every save differs from the one before.
#include <cstdio>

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
  for (unsigned round = 0;; ++round) {
    const int level = static_cast<int>(round % 20);
    const int stage = static_cast<int>((round / 20) % 16);
    SaveData::gameclear(level, stage, 1 + static_cast<int>(round % 3), 10);
  }
}
