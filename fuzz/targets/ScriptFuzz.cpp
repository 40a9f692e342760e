// Headless input scripts: any text either parses into well-formed commands
// or is refused with a line number, never a crash.
#include "FuzzTarget.h"
#include "engine/backend/ScriptDriver.h"

#include <cmath>

NEKO_FUZZ_TARGET(script) {
  using Kind = engine::ScriptCommand::Kind;
  std::vector<engine::ScriptCommand> commands;
  std::string error;
  if (!engine::ScriptDriver::parse(nekofuzz::asText(data, size), commands, error)) {
    NEKO_FUZZ_CHECK(error.rfind("script:", 0) == 0);
    return;
  }
  for (const auto& c : commands) {
    size_t want = 0;
    switch (c.kind) {
      case Kind::WAIT: want = 1; break;
      case Kind::TAP: want = 2; break;
      case Kind::DRAG: want = 5; break;
      default: break;
    }
    if (want) NEKO_FUZZ_CHECK(c.numbers.size() == want);
    // A number beyond float range is a malformed line, not an infinite tap or wait.
    for (float n : c.numbers) NEKO_FUZZ_CHECK(std::isfinite(n));
    NEKO_FUZZ_CHECK(c.line >= 1);
  }
}
