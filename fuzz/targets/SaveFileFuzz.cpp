// "save.dat" as found on disk (the input is the plain text; it is scrambled
// the way the game writes it). Whatever it holds, the game starts with a
// usable record, and saving that record and starting again gives it back.
#include "FuzzTarget.h"
#include "SaveFuzzSupport.h"

NEKO_FUZZ_TARGET(save_file) {
  const auto& dir = nekofuzz::saveDir("save_file");
  nekofuzz::clearFolder(dir);
  nekofuzz::writeSaveFile(dir, nekofuzz::asText(data, size));
  nekofuzz::restartAndLoad();
  const SaveData::SaveData first = SaveData::getRecord();
  nekofuzz::checkRecordUsable(first);

  SaveData::save();
  nekofuzz::restartAndLoad();
  NEKO_FUZZ_CHECK(nekofuzz::sameRecord(SaveData::getRecord(), first));
  engine::AutoreleasePool::getInstance()->clear();
}
