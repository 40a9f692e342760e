// Stage text from anywhere (a player's edited file, a half-written download):
// parsing never crashes, a refusal leaves the stage empty, and what parses
// survives a rewrite unchanged.
#include "FuzzTarget.h"
#include "puzzle/StageFile.h"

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
