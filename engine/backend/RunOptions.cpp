/*
 * Turns the command line into a RunOptions and keeps one copy of the options in force for the
 * whole process. Parsing walks the arguments left to right and writes straight into the caller's
 * struct, so after an error the options read before it are already set and the struct should not
 * be used. Parsing does not touch the shared copy: that changes only through setCurrentRunOptions,
 * and code that reads it earlier sees the defaults.
 */
#include "engine/backend/RunOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {
// Takes the whole string as one base 10 number or refuses it: "54a" stops at the 'a' and fails.
// errno is cleared first because strtoll sets it on overflow but does not reset it on success. On
// failure `v` keeps its old value.
bool parseInt(const std::string& s, long long lo, long long hi, long long& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long x = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || x < lo || x > hi) return false;
  v = x;
  return true;
}
}  // namespace

// Flags, defaults and limits are plain text here, so a change in parseRunOptions or RunOptions has
// to be repeated by hand.
std::string runOptionsUsage(const std::string& program) {
  return "usage: " + program +
         " [options]\n"
         "  --headless             no window: software rendering, dummy audio, virtual clock\n"
         "  --script FILE          run the commands of FILE (wait, tap, drag, key back, shot, expect, quit)\n"
         "  --lang ja|es|en        language instead of the system's\n"
         "  --data-dir DIR         writable directory (save file, screenshots)\n"
         "  --size WxH             window or offscreen size in pixels, 16 to 4096 a side (default 540x960)\n"
         "  --seed N               fixed seed for the random generator\n"
         "  --frames N             stop after N frames\n"
         "  --render-every-frame   headless: draw every frame (benchmarks)\n"
         "  --resources DIR        packaged resource folder (default: Resources beside the binary)\n"
         "  --shot-dir DIR         where relative 'shot' files go (default: working directory)\n"
         "  --full-pages           atlas pages at full size even when the output is smaller\n"
         "  --verbose              debug logging\n"
         "  --help                 this text\n";
}

ParseResult parseRunOptions(int argc, const char* const* argv, RunOptions& o, std::string& message) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves `i` on to the value, so the loop does not read it again as an option. The next
    // argument is taken whatever it looks like: "--script --headless" names a script called
    // "--headless". An empty argument counts as missing.
    auto value = [&](std::string& v) -> bool {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        message = a + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      // Returns at once: arguments after it are not looked at, but a bad one before it has already
      // ended the parse.
      return ParseResult::HELP;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--render-every-frame") {
      o.renderEveryFrame = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--full-pages") {
      o.fullPages = true;
    } else if (a == "--script") {
      if (!value(o.script)) return ParseResult::ERROR;
    } else if (a == "--lang") {
      if (!value(v)) return ParseResult::ERROR;
      if (v != "ja" && v != "es" && v != "en") {
        message = "--lang must be ja, es or en (got '" + v + "')";
        return ParseResult::ERROR;
      }
      o.lang = v;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return ParseResult::ERROR;
    } else if (a == "--resources") {
      if (!value(o.resources)) return ParseResult::ERROR;
    } else if (a == "--shot-dir") {
      if (!value(o.shotDir)) return ParseResult::ERROR;
    } else if (a == "--size") {
      if (!value(v)) return ParseResult::ERROR;
      const size_t x = v.find('x');
      long long w = 0, h = 0;
      // Far wider than the real limit, so that 5000x100 parses and then gets the message about the
      // allowed range, not the one about the format.
      const long long most = 1LL << 40;
      if (x == std::string::npos || !parseInt(v.substr(0, x), 0, most, w) || !parseInt(v.substr(x + 1), 0, most, h)) {
        message = "--size wants WxH, e.g. 540x960 (got '" + v + "')";
        return ParseResult::ERROR;
      }
      // The frame buffer is allocated whole before the first frame: 4096
      // squared is 64 MiB, 16384 squared a gigabyte.
      const long long lo = RunOptions::kMinSide, hi = RunOptions::kMaxSide;
      if (w < lo || h < lo || w > hi || h > hi) {
        message = "--size wants each side from " + std::to_string(lo) + " to " + std::to_string(hi) + " pixels (got '" +
                  v + "')";
        return ParseResult::ERROR;
      }
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
      o.sizeGiven = true;
    } else if (a == "--seed") {
      if (!value(v)) return ParseResult::ERROR;
      char* end = nullptr;
      errno = 0;
      const unsigned long long s = std::strtoull(v.c_str(), &end, 10);
      // strtoull accepts a minus sign and wraps, which would turn -1 into the largest seed, hence
      // the look at the first character. There is one to look at because value() refuses an empty
      // argument.
      if (v[0] == '-' || errno != 0 || *end != '\0') {
        message = "--seed wants a non-negative integer (got '" + v + "')";
        return ParseResult::ERROR;
      }
      o.seed = s;
      o.seedGiven = true;
    } else if (a == "--frames") {
      if (!value(v)) return ParseResult::ERROR;
      long long n = 0;
      // 0 is a real limit, unlike the default -1: the run then ends before its first logic step.
      if (!parseInt(v, 0, 1LL << 40, n)) {
        message = "--frames wants a non-negative integer (got '" + v + "')";
        return ParseResult::ERROR;
      }
      o.frames = n;
    } else {
      message = "unknown option '" + a + "'";
      return ParseResult::ERROR;
    }
  }
  return ParseResult::OK;
}

}  // namespace engine

namespace engine {
namespace {
// Built on first use, so it can be read at any time. Callers get a reference to this one object,
// and a later set shows through references they already hold.
RunOptions& current() {
  static RunOptions o;
  return o;
}
}  // namespace
const RunOptions& currentRunOptions() { return current(); }
void setCurrentRunOptions(const RunOptions& o) { current() = o; }
}  // namespace engine
