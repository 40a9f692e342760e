// Runs an application with the backend chosen by the options and returns
// the process exit code: 0 normal end (window closed, end(), script done,
// --frames reached), 1 a failed script expectation or a fatal start-up
// error (among them: another process already runs on the data folder),
// 2 a bad command line or a malformed script.
#pragma once

#include "engine/backend/RunOptions.h"

namespace engine {

class Application;

int runApplication(Application& app, const RunOptions& options);
// Parses argv first: --help prints usage (exit 0), bad flags print usage to
// stderr (exit 2).
int runApplication(Application& app, int argc, const char* const* argv);

// Writes the current picture of the running scene to a PNG (used by `shot`).
bool saveScreenshot(const std::string& path);

}  // namespace engine
