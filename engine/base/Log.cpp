/*
 * Formats log lines, filters them by a minimum level and sends each to the optional sink and then
 * to stderr. Timing marks take their own path to standard output, independent of the log level.
 */
#include "engine/base/Log.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine {
namespace {
LogLevel g_min = LogLevel::Info;
std::function<void(LogLevel, const std::string&)>& sink() {
  // Built on first use, so logging from another file's static initialiser still finds a
  // constructed sink.
  static std::function<void(LogLevel, const std::string&)> s;
  return s;
}
const char* tag(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "D";
    case LogLevel::Info: return "I";
    case LogLevel::Warn: return "W";
    case LogLevel::Error: return "E";
  }
  return "?";
}
}  // namespace

void setLogLevel(LogLevel minimum) { g_min = minimum; }
LogLevel getLogLevel() { return g_min; }
void setLogSink(std::function<void(LogLevel, const std::string&)> s) { sink() = std::move(s); }

void logMessage(LogLevel level, const char* fmt, ...) {
  if (level < g_min) return;
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  // The measuring pass uses up the first argument list, so the pass that writes needs its own
  // copy.
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string line(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(line.data(), line.size() + 1, fmt, ap2);
  va_end(ap2);
  if (sink()) sink()(level, line);
  std::fprintf(stderr, "[nekomichi %s] %s\n", tag(level), line.c_str());
}

void markMoment(const char* name) {
  // The environment is read once, at the first call; later changes to it have no effect.
  static const bool on = [] {
    const char* v = std::getenv("NEKO_MARKS");
    return v && std::strcmp(v, "1") == 0;
  }();
  if (!on || !name) return;
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  char line[128];
  // snprintf returns the full length even when it cuts the text, so the write below is capped at
  // 127 bytes. A clock of 5 s and 250000000 ns prints 5250000.
  const int n = std::snprintf(line, sizeof line, "mark %s %lld\n", name,
                              static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000);
  // One write, past stdio's buffer: the line is out before anything else runs.
  if (n > 0) (void)!::write(1, line, static_cast<size_t>(n < static_cast<int>(sizeof line) ? n : sizeof line - 1));
}

}  // namespace engine
