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

}  // namespace engine

#define NEKO_LOGD(...) ::engine::logMessage(::engine::LogLevel::Debug, __VA_ARGS__)
#define NEKO_LOGI(...) ::engine::logMessage(::engine::LogLevel::Info, __VA_ARGS__)
#define NEKO_LOGW(...) ::engine::logMessage(::engine::LogLevel::Warn, __VA_ARGS__)
#define NEKO_LOGE(...) ::engine::logMessage(::engine::LogLevel::Error, __VA_ARGS__)
