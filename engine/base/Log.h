// Minimal logging: one line per call to stderr, with a level tag. Debug lines
// are shown only when enabled (--verbose, or tests that ask for them).
#pragma once

#include <cstdarg>
#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3 };

void logMessage(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void setLogLevel(LogLevel minimum);
LogLevel getLogLevel();
// Test hook: receive every emitted line (after level filtering). Pass {} to stop.
void setLogSink(std::function<void(LogLevel, const std::string&)> sink);

// For start-up benchmarks: when the environment has NEKO_MARKS=1, writes
// "mark NAME MICROSECONDS" to standard output, the microseconds read from the
// system's monotonic clock, so that whoever started the process can tell how
// long after the start a moment (the launch frame presented, the title
// presented) came. Nothing otherwise.
void markMoment(const char* name);

}  // namespace engine

#define NEKO_LOGD(...) ::engine::logMessage(::engine::LogLevel::Debug, __VA_ARGS__)
#define NEKO_LOGI(...) ::engine::logMessage(::engine::LogLevel::Info, __VA_ARGS__)
#define NEKO_LOGW(...) ::engine::logMessage(::engine::LogLevel::Warn, __VA_ARGS__)
#define NEKO_LOGE(...) ::engine::logMessage(::engine::LogLevel::Error, __VA_ARGS__)
