// A cloud snapshot arriving over a player's progress. Whatever it holds, the
// local progress is never lost: a refused snapshot changes nothing, an
// adopted one keeps every star, clear, hint and owned item of the local
// save, and the merged result survives a save and a restart.
#include "FuzzTarget.h"
#include "SaveFuzzSupport.h"

namespace {

// Some progress on this device: stars in two levels, a bought hint, a
// second theme owned and selected, a few coins.
const char* kLocalSave = R"({"bgm":40,"se":60,"speed":true,"point":120,"star":9,"textureset":1,"character":0,
"textureset_unlock":[{"unlock":true},{"unlock":true}],"character_unlock":[{"unlock":true}],
"leveldata":[{"stagedata":[{"clear":true,"starRank":3,"highScore":5,"playNum":2,"hint":false},
{"clear":true,"starRank":2,"highScore":7,"playNum":4,"hint":true},{"clear":false,"starRank":0,"highScore":0,"playNum":3,"hint":false}]},
{"stagedata":[{"clear":true,"starRank":1,"highScore":9,"playNum":1,"hint":false},{"clear":true,"starRank":3,"highScore":4,"playNum":1,"hint":false}]}],
"lastPlayLevel":1,"newestLevel":1,"clearCount":4,"notification":true,"review":false,"signin":true,"signinDialog":true})";

bool keepsLocalProgress(const SaveData::SaveData& before, const SaveData::SaveData& after) {
  if (after.leveldata.size() < before.leveldata.size()) return false;
  for (size_t l = 0; l < before.leveldata.size(); ++l) {
    if (after.leveldata[l].size() < before.leveldata[l].size()) return false;
    for (size_t s = 0; s < before.leveldata[l].size(); ++s) {
      const auto& b = before.leveldata[l][s];
      const auto& a = after.leveldata[l][s];
      if (a.starRank < b.starRank || (b.clear && !a.clear) || (b.hint && !a.hint)) return false;
    }
  }
  const auto keepsBits = [](const std::vector<bool>& b, const std::vector<bool>& a) {
    for (size_t i = 0; i < b.size(); ++i)
      if (b[i] && (i >= a.size() || !a[i])) return false;
    return true;
  };
  return keepsBits(before.textureset_unlock, after.textureset_unlock) &&
         keepsBits(before.character_unlock, after.character_unlock) && after.star >= before.star;
}

}  // namespace

NEKO_FUZZ_TARGET(cloud_snapshot) {
  const auto& dir = nekofuzz::saveDir("cloud_snapshot");
  nekofuzz::clearFolder(dir);
  nekofuzz::writeSaveFile(dir, kLocalSave);
  nekofuzz::restartAndLoad();
  const SaveData::SaveData before = SaveData::getRecord();

  const bool adopted = SaveData::loadGPG(nekofuzz::asText(data, size));
  const SaveData::SaveData after = SaveData::getRecord();
  nekofuzz::checkRecordUsable(after);
  if (!adopted) NEKO_FUZZ_CHECK(nekofuzz::sameRecord(after, before));
  NEKO_FUZZ_CHECK(keepsLocalProgress(before, after));

  SaveData::save();
  nekofuzz::restartAndLoad();
  NEKO_FUZZ_CHECK(nekofuzz::sameRecord(SaveData::getRecord(), after));
  engine::AutoreleasePool::getInstance()->clear();
}
