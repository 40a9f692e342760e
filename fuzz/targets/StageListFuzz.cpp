// The stage list: any text parses or is refused, and every lookup the screens
// make answers safely, inside and outside the list.
#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "StageListData.h"

NEKO_FUZZ_TARGET(stage_list) {
  static const bool quiet = (nekofuzz::quietLogs(), true);
  (void)quiet;
  StageListReader r;
  const bool ok = r.parse(nekofuzz::asText(data, size));
  if (!ok) NEKO_FUZZ_CHECK(r.getMaxLevel() == 0);
  const int levels = r.getMaxLevel();
  const std::vector<int> counts = r.getStageCounts();
  NEKO_FUZZ_CHECK(static_cast<int>(counts.size()) == levels);
  for (int level = -1; level <= levels + 1; ++level) {
    (void)r.getLevelName(level);
    (void)r.getUnlock(level);
    const int n = r.getStageCount(level);
    NEKO_FUZZ_CHECK(n >= 0);
    const std::vector<std::string> names = r.getStageNameArray(level);
    NEKO_FUZZ_CHECK(static_cast<int>(names.size()) == n);
    for (int stage = -1; stage <= n + 1; ++stage) (void)r.getStageName(level, stage);
    const StageListData* d = r.getLevelData(level);
    if (level < 0 || level >= levels) NEKO_FUZZ_CHECK(d == nullptr);
  }
}
