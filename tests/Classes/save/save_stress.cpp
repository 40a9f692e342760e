// Saves in a loop until killed: usage save_stress WRITABLE_DIR KEY [merge].
// Each round books a clear on the next stage and counts itself in the save
// under "round", so every save differs from the one before and a restarted
// loop carries on where the last complete save left off. Prints "ready" once
// loaded and "saved" after every completed save.
// With "merge" every other round's clear arrives instead as a cloud
// snapshot: the last text handed to the cloud with one more stage cleared at
// three stars, adopted through the game's merge and then saved, as a sign-in
// does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <picojson.h>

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
  const bool merge = argc > 3 && std::strcmp(argv[3], "merge") == 0;
  std::string cloud;
  SaveData::setCloudSaveFunc([&cloud](const std::string& json) { cloud = json; });
  SaveData::load();
  SaveData::saveGPG();  // the text a snapshot starts from
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    ExSaveData* store = ExSaveData::getInstance();
    const int round = store->getInteger("round", 0) + 1;
    store->setInteger("round", round);
    const int level = round % 20;
    const int stage = (round / 20) % 16;
    picojson::value snapshot;
    if (merge && round % 2 == 0 && picojson::parse(snapshot, cloud).empty() && snapshot.is<picojson::object>() &&
        snapshot.get("leveldata").is<picojson::array>()) {
      // The snapshot's keys replace the store's, so it carries this round's
      // count, as a snapshot saved elsewhere after this round would.
      snapshot.get<picojson::object>()["round"] = picojson::value(static_cast<double>(round));
      // The record only lists levels and stages played so far; another
      // device's snapshot may list more.
      auto& levels = snapshot.get<picojson::object>()["leveldata"].get<picojson::array>();
      while (static_cast<int>(levels.size()) <= level) {
        picojson::object entry;
        entry["stagedata"] = picojson::value(picojson::array());
        levels.emplace_back(entry);
      }
      if (levels[level].get("stagedata").is<picojson::array>()) {
        auto& stages = levels[level].get<picojson::object>()["stagedata"].get<picojson::array>();
        while (static_cast<int>(stages.size()) <= stage) {
          picojson::object blank;
          blank["clear"] = picojson::value(false);
          blank["highScore"] = picojson::value(0.0);
          blank["hint"] = picojson::value(false);
          blank["playNum"] = picojson::value(0.0);
          blank["starRank"] = picojson::value(0.0);
          stages.emplace_back(blank);
        }
        if (stages[stage].is<picojson::object>()) {
          auto& record = stages[stage].get<picojson::object>();
          record["clear"] = picojson::value(true);
          record["starRank"] = picojson::value(3.0);
          record["playNum"] = picojson::value(record["playNum"].is<double>() ? record["playNum"].get<double>() + 1 : 1.0);
        }
      }
      // Only a snapshot with more stars is adopted: a stage already at three
      // stars gains nothing, and this round then saves on its own.
      if (SaveData::loadGPG(snapshot.serialize())) {
        if (std::getenv("NEKO_SAVE_STRESS_TRACE")) std::fprintf(stderr, "adopted\n");
        SaveData::save();
      } else {
        SaveData::gameclear(level, stage, 3, 10);
      }
    } else {
      SaveData::gameclear(level, stage, 1 + (round / 320) % 3, 10);
    }
    std::printf("saved\n");
    std::fflush(stdout);
  }
}
