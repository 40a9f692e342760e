// Stage text from anywhere (a player's edited file, a half-written download):
// parsing never crashes, a refusal leaves the stage empty, what parses holds
// only numbers the game can use, exactly as written, and survives a rewrite
// unchanged.
#include "FuzzTarget.h"
#include "puzzle/StageFile.h"

namespace {

bool sameNumber(const picojson::value& v, int n) { return v.is<double>() && v.get<double>() == double(n); }

// Every id and limit the reader accepted reads as the number in the text:
// nothing was truncated or clamped into another block or limit.
bool readAsWritten(const std::string& text, const puzzle::StageData& s) {
  picojson::value root;
  try {
    if (!picojson::parse(root, text).empty()) return false;
  } catch (const std::exception&) {
    return false;
  }
  const auto& o = root.get<picojson::object>();
  const auto& levels = o.at("stage").get<picojson::array>();
  for (int y = 0; y < s.board.getLevels(); ++y)
    for (int x = 0; x < s.board.getRows(); ++x)
      for (int z = 0; z < s.board.getCols(); ++z)
        if (!sameNumber(levels[size_t(y)].get<picojson::array>()[size_t(x)].get<picojson::array>()[size_t(z)],
                        s.board.getId(x, y, z)))
          return false;
  const auto& tray = o.at("have_block").get<picojson::array>();
  for (size_t i = 0; i < s.haveBlock.size(); ++i)
    if (!sameNumber(tray[i], s.haveBlock[i])) return false;
  const auto& hints = o.at("hint").get<picojson::array>();
  for (const auto& h : s.hints) {
    const auto& cell = hints[size_t(h.trayIndex)].get<picojson::array>();
    if (!sameNumber(cell[0], h.cell.x) || !sameNumber(cell[1], h.cell.y) || !sameNumber(cell[2], h.cell.z))
      return false;
  }
  const auto& limits = o.at("star_rank").get<picojson::array>();
  for (size_t i = 0; i < s.starRank.size(); ++i)
    if (!sameNumber(limits[i], s.starRank[i])) return false;
  return true;
}

}  // namespace

NEKO_FUZZ_TARGET(stage_file) {
  const std::string text = nekofuzz::asText(data, size);
  puzzle::StageData stage;
  std::string error;
  const bool ok = puzzle::parseStage(text, stage, &error);
  if (!ok) {
    NEKO_FUZZ_CHECK(stage.isEmpty());
    NEKO_FUZZ_CHECK(stage.haveBlock.empty());
    NEKO_FUZZ_CHECK(stage.starRank.empty());
    NEKO_FUZZ_CHECK(!error.empty());
    return;
  }
  (void)stage.getStartCell();
  // Only blocks the game knows, one cat, limits a walk reaches.
  for (int id : stage.board.cells()) NEKO_FUZZ_CHECK(puzzle::isKnownBlockId(id));
  NEKO_FUZZ_CHECK(stage.board.find(puzzle::START).size() == 1);
  for (int id : stage.haveBlock)
    NEKO_FUZZ_CHECK(puzzle::isKnownBlockId(id) && id != puzzle::EMPTY && id != puzzle::START);
  for (const auto& h : stage.hints) NEKO_FUZZ_CHECK(stage.board.contains(h.cell.x, h.cell.y, h.cell.z));
  NEKO_FUZZ_CHECK(stage.starRank.size() == 3);
  for (int limit : stage.starRank) NEKO_FUZZ_CHECK(limit >= 0 && limit <= puzzle::kMaxStarLimit);
  NEKO_FUZZ_CHECK(readAsWritten(text, stage));
  // The canonical text reads back as the same stage, and is a fixed point.
  const std::string written = puzzle::writeStage(stage);
  puzzle::StageData again;
  NEKO_FUZZ_CHECK(puzzle::parseStage(written, again, &error));
  NEKO_FUZZ_CHECK(again.board == stage.board);
  NEKO_FUZZ_CHECK(again.haveBlock == stage.haveBlock);
  NEKO_FUZZ_CHECK(again.hints == stage.hints);
  NEKO_FUZZ_CHECK(again.starRank == stage.starRank);
  NEKO_FUZZ_CHECK(puzzle::writeStage(again) == written);
}
