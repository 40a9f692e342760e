// The stage tool's commands. Results go to `out` as JSON, problems to `err`.
// Exit codes: 0 fine, 1 a file failed (unreadable, unsolvable, a check
// failed, a refused drop), 2 bad usage.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "puzzle/StageFile.h"

namespace stagetool {

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Reads a plain ".json" or a scrambled ".dat" stage file.
bool loadStage(const std::string& path, puzzle::StageData& stage, std::string* error);

// Problems that keep a stage from shipping; empty when it is fine.
std::vector<std::string> checkStage(const puzzle::StageData& stage);

}  // namespace stagetool
