// Command-line options shared by both backends.
#pragma once

#include <string>

namespace engine {

struct RunOptions {
  bool headless = false;
  std::string script;      // --script FILE
  std::string lang;        // --lang ja|es|en ("" = system)
  std::string dataDir;     // --data-dir DIR (writable directory)
  int width = 540, height = 960;  // --size WxH, each side kMinSide..kMaxSide
  bool sizeGiven = false;          // a window without --size fits the display and remembers itself
  static constexpr int kMinSide = 16, kMaxSide = 4096;
  bool seedGiven = false;
  unsigned long long seed = 0;  // --seed N
  long long frames = -1;   // --frames N (-1 = unlimited)
  bool renderEveryFrame = false;
  std::string resources;   // --resources DIR ("" = Resources beside the binary)
  std::string shotDir;     // --shot-dir DIR ("" = working directory)
  bool verbose = false;
  // --full-pages: atlas pages at full size whatever the output's size
  // (benchmark baselines, pixel-exact comparisons made at full size).
  bool fullPages = false;
};

enum class ParseResult { OK, HELP, ERROR };

// Parses argv[1..]. On ERROR `message` says what was wrong.
ParseResult parseRunOptions(int argc, const char* const* argv, RunOptions& out, std::string& message);
std::string runOptionsUsage(const std::string& program);

}  // namespace engine

namespace engine {
// The options of the current run (set by runApplication before the
// application launches; defaults otherwise). The game reads --seed here.
const RunOptions& currentRunOptions();
void setCurrentRunOptions(const RunOptions& o);
}  // namespace engine
