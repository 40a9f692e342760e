// Desktop entry point: parses the command line, fixes the random seed when
// asked, registers the game's script checks and hands over to the engine.
#include <cstdio>
#include <string>

#include "AppDelegate.h"
#include "Helper.h"
#include "MainScene.h"
#include "SaveData.h"
#include "engine/backend/Run.h"
#include "engine/backend/RunOptions.h"
#include "engine/backend/ScriptDriver.h"
#include "engine/base/Log.h"
#include "platform/Host.h"
#include "DesktopHost.h"

namespace {
void registerScriptChecks() {
  using engine::ScriptDriver;
  ScriptDriver::registerExpectation("state", [](const std::vector<std::string>& args) -> std::optional<std::string> {
    MainScene* root = MainScene::getInstance();
    const std::string got = root ? MainScene::stateName(root->getState()) : "no root layer";
    MainScene::eState want;
    if (args.size() != 1 || !MainScene::stateFromName(args[0], want)) return "a state name, got '" + got + "'";
    if (root && root->getState() == want) return std::nullopt;
    return got;
  });
  ScriptDriver::registerExpectation("point", [](const std::vector<std::string>& args) -> std::optional<std::string> {
    const int got = SaveData::getPoint();
    if (args.size() != 1) return "one number";
    char* end = nullptr;
    const long want = std::strtol(args[0].c_str(), &end, 10);
    if (!end || *end) return "a number";
    if (got == want) return std::nullopt;
    return std::to_string(got);
  });
}
}  // namespace

int main(int argc, char** argv) {
  engine::RunOptions options;
  std::string message;
  switch (engine::parseRunOptions(argc, argv, options, message)) {
    case engine::ParseResult::HELP:
      std::fputs(engine::runOptionsUsage(argv[0]).c_str(), stdout);
      return 0;
    case engine::ParseResult::ERROR:
      std::fprintf(stderr, "%s\n%s", message.c_str(), engine::runOptionsUsage(argv[0]).c_str());
      return 2;
    case engine::ParseResult::OK:
      break;
  }
  if (options.seedGiven) Helper::setSeedOverride(true, static_cast<uint32_t>(options.seed));
  registerScriptChecks();
  if (options.headless) {
    // A headless run never starts a browser: addresses are only logged.
    platform::DesktopHost::Options hostOptions;
    hostOptions.openUrlFunc = [](const std::string& url) {
      NEKO_LOGI("would open %s", url.c_str());
      return true;
    };
    static platform::DesktopHost host(hostOptions);
    platform::setHost(&host);
    host.start();
  } else {
    platform::DesktopHost::install();
  }
  AppDelegate app;
  return engine::runApplication(app, options);
}
