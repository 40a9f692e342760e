// Stage codes from anywhere (a pasted message, a link, a half-copied code):
// decoding never crashes, a refusal leaves the stage empty with a reason,
// what decodes is a stage the reader accepts and has exactly this one code.
// Input that reads as a stage file goes the other way: its code decodes to
// the same stage.
#include "FuzzTarget.h"
#include "puzzle/StageCode.h"

namespace {

bool samePlay(const puzzle::StageData& a, const puzzle::StageData& b) {
  return a.board == b.board && a.haveBlock == b.haveBlock && a.hints == b.hints && a.starRank == b.starRank;
}

std::string trimmed(const std::string& s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  size_t b = 0, e = s.size();
  while (b < e && space(s[b])) ++b;
  while (e > b && space(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

NEKO_FUZZ_TARGET(stage_code) {
  const std::string text = nekofuzz::asText(data, size);
  if (!text.empty() && text[0] == '{') {
    puzzle::StageData stage;
    if (!puzzle::parseStage(text, stage)) return;
    std::string code, error;
    if (!puzzle::encodeStageCode(stage, code, &error)) {
      NEKO_FUZZ_CHECK(code.empty() && !error.empty());
      return;
    }
    puzzle::StageData back;
    NEKO_FUZZ_CHECK(puzzle::decodeStageCode(code, back, &error));
    NEKO_FUZZ_CHECK(samePlay(stage, back));
    NEKO_FUZZ_CHECK(puzzle::encodeStageCode(back) == code);
    return;
  }
  puzzle::StageData stage;
  std::string error;
  puzzle::eCodeRefusal kind = puzzle::eCodeRefusal::DAMAGED;
  if (!puzzle::decodeStageCode(text, stage, &error, &kind)) {
    NEKO_FUZZ_CHECK(kind != puzzle::eCodeRefusal::NONE);
    NEKO_FUZZ_CHECK(stage.isEmpty());
    NEKO_FUZZ_CHECK(stage.haveBlock.empty() && stage.hints.empty() && stage.starRank.empty());
    NEKO_FUZZ_CHECK(!error.empty());
    return;
  }
  NEKO_FUZZ_CHECK(kind == puzzle::eCodeRefusal::NONE);
  // What the reader promises of a stage file holds for a decoded code.
  for (int id : stage.board.cells()) NEKO_FUZZ_CHECK(puzzle::isKnownBlockId(id));
  NEKO_FUZZ_CHECK(stage.board.find(puzzle::START).size() == 1);
  NEKO_FUZZ_CHECK(stage.board.getRows() <= puzzle::kMaxExtent && stage.board.getCols() <= puzzle::kMaxExtent);
  for (int id : stage.haveBlock)
    NEKO_FUZZ_CHECK(puzzle::isKnownBlockId(id) && id != puzzle::EMPTY && id != puzzle::START);
  for (const auto& h : stage.hints) {
    NEKO_FUZZ_CHECK(stage.board.contains(h.cell.x, h.cell.y, h.cell.z));
    NEKO_FUZZ_CHECK(h.trayIndex >= 0 && h.trayIndex < int(stage.haveBlock.size()));
  }
  NEKO_FUZZ_CHECK(stage.starRank.size() == 3);
  for (int limit : stage.starRank) NEKO_FUZZ_CHECK(limit >= 0 && limit <= puzzle::kMaxStarLimit);
  // One code per stage: encoding again gives the text that was read.
  NEKO_FUZZ_CHECK(puzzle::encodeStageCode(stage) == trimmed(text));
  puzzle::StageData again;
  NEKO_FUZZ_CHECK(puzzle::parseStage(puzzle::writeStage(stage), again));
  NEKO_FUZZ_CHECK(samePlay(stage, again));
}
