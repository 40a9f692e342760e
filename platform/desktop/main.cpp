// Desktop entry point: parses the command line, fixes the random seed when
// asked, registers the game's script checks and hands over to the engine.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "Extension/ExSound.h"
#include "Helper.h"
#include "LayoutLook.h"
#include "MainScene.h"
#include "MyStagesLayer.h"
#include "OptionLayer.h"
#include "SaveData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backend/Run.h"
#include "engine/backend/RunOptions.h"
#include "engine/backend/ScriptDriver.h"
#include "engine/base/Log.h"
#include "engine/ui/Slider.h"
#include "platform/Host.h"
#include "puzzle/Daily.h"
#include "puzzle/StageFile.h"
#include "DesktopHost.h"

namespace {
void registerScriptChecks() {
  using engine::ScriptDriver;
  ScriptDriver::setLayoutProvider(layout::currentScreen);
  const auto parseInt = [](const std::string& text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end || v < -1000000000L || v > 1000000000L) return false;
    out = static_cast<int>(v);
    return true;
  };
  // `expect NAME LEVEL STAGE N`: one number read from the save of one stage.
  const auto registerStageExpectation = [parseInt](const std::string& name, std::function<int(int, int)> read) {
    ScriptDriver::registerExpectation(
        name, [parseInt, read](const std::vector<std::string>& args) -> std::optional<std::string> {
          int level = 0, stage = 0, want = 0;
          if (args.size() != 3 || !parseInt(args[0], level) || !parseInt(args[1], stage) ||
              !parseInt(args[2], want) || level < 1 || stage < 1)
            return "LEVEL STAGE N (level and stage from 1)";
          const int got = read(level - 1, stage - 1);
          if (got == want) return std::nullopt;
          return std::to_string(got);
        });
  };
  ScriptDriver::registerExpectation("state", [](const std::vector<std::string>& args) -> std::optional<std::string> {
    MainScene* root = MainScene::getInstance();
    const std::string got = root ? MainScene::stateName(root->getState()) : "no root layer";
    MainScene::eState want;
    if (args.size() != 1 || !MainScene::stateFromName(args[0], want)) return "a state name, got '" + got + "'";
    if (root && root->getState() == want) return std::nullopt;
    return got;
  });
  // `expect playing FILE`: the play screen plays the stage of that stage
  // file (board, tray, hint and limits), whatever way it came. A relative
  // FILE is found beside the script.
  ScriptDriver::registerExpectation("playing", [](const std::vector<std::string>& args) -> std::optional<std::string> {
    if (args.size() != 1) return std::string("one stage FILE");
    std::string path = args[0];
    const std::string& script = engine::currentRunOptions().script;
    if (!path.empty() && path[0] != '/' && script.find('/') != std::string::npos)
      path = script.substr(0, script.rfind('/') + 1) + path;
    std::string text, error;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      char buf[4096];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
      std::fclose(f);
    }
    puzzle::StageData want;
    if (!puzzle::parseStage(text, want, &error)) return "a readable stage file: " + error;
    MainScene* root = MainScene::getInstance();
    if (!root || root->getState() != MainScene::PLAY) return std::string("not on the play screen");
    const puzzle::StageData& got = root->getPlayLayer()->getStageData();
    if (got.board.cells() == want.board.cells() && got.board.getRows() == want.board.getRows() &&
        got.board.getCols() == want.board.getCols() && got.board.getLevels() == want.board.getLevels() &&
        got.haveBlock == want.haveBlock && got.hints == want.hints && got.starRank == want.starRank)
      return std::nullopt;
    return std::string("another stage");
  });
  // `expect mystages N`: the stages the player's list holds.
  ScriptDriver::registerExpectation("mystages", [parseInt](const std::vector<std::string>& args) -> std::optional<std::string> {
    int want = 0;
    MainScene* root = MainScene::getInstance();
    if (args.size() != 1 || !parseInt(args[0], want)) return std::string("one number");
    if (!root || !root->getMyStagesLayer()) return std::string("no list screen");
    const int got = static_cast<int>(root->getMyStagesLayer()->getEntries().size());
    if (got == want) return std::nullopt;
    return std::to_string(got);
  });
  // `expect refusal KIND`: why the code field refused its code (NONE while
  // it refused nothing).
  ScriptDriver::registerExpectation("refusal", [](const std::vector<std::string>& args) -> std::optional<std::string> {
    static const char* const kNames[] = {"NONE", "EMPTY", "NOT_A_CODE", "NEWER_VERSION", "DAMAGED", "CUT_SHORT", "BAD_STAGE"};
    MainScene* root = MainScene::getInstance();
    if (!root || !root->getMyStagesLayer()) return std::string("no list screen");
    const std::string got = kNames[static_cast<int>(root->getMyStagesLayer()->getCodeRefusal())];
    if (args.size() == 1 && args[0] == got) return std::nullopt;
    return got;
  });
  // `expect streak N`: the daily streak as the title shows it today;
  // `expect daily STARS STEPS`: today's best daily clear (0 0: none).
  ScriptDriver::registerExpectation("streak", [parseInt](const std::vector<std::string>& args) -> std::optional<std::string> {
    int want = 0;
    if (args.size() != 1 || !parseInt(args[0], want)) return std::string("one number");
    const puzzle::CivilDate d = MainScene::today();
    const int got = SaveData::getDailyStreak(puzzle::daysFromCivil(d.year, d.month, d.day));
    if (got == want) return std::nullopt;
    return std::to_string(got);
  });
  ScriptDriver::registerExpectation("daily", [parseInt](const std::vector<std::string>& args) -> std::optional<std::string> {
    int stars = 0, steps = 0;
    if (args.size() != 2 || !parseInt(args[0], stars) || !parseInt(args[1], steps)) return std::string("STARS STEPS");
    const puzzle::CivilDate d = MainScene::today();
    SaveData::DailyResult best;
    if (!SaveData::getDailyBest(puzzle::daysFromCivil(d.year, d.month, d.day), best)) best = {};
    if (best.stars == stars && best.steps == steps) return std::nullopt;
    return std::to_string(best.stars) + " " + std::to_string(best.steps);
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
  ScriptDriver::registerExpectation("star", [parseInt](const std::vector<std::string>& args) -> std::optional<std::string> {
    int want = 0;
    if (args.size() != 1 || !parseInt(args[0], want)) return "one number";
    const int got = SaveData::getStar();
    if (got == want) return std::nullopt;
    return std::to_string(got);
  });
  // Stage records as the player counts them: level and stage from 1. `rank`
  // is the stars the stage select shows (0 = not cleared), `cleared` and
  // `hint` are 1 or 0.
  registerStageExpectation("rank", [](int level, int stage) { return SaveData::getStarRank(level, stage); });
  registerStageExpectation("cleared", [](int level, int stage) { return SaveData::isClear(level, stage) ? 1 : 0; });
  registerStageExpectation("hint", [](int level, int stage) { return SaveData::isHint(level, stage) ? 1 : 0; });
  // `expect volume bgm|se N`: a volume in percent (0 to 100, what the options
  // slider shows and the save holds). It must agree everywhere the player
  // could notice: the save, the sound layer's live volume (for music also the
  // tune playing now) and the options slider.
  ScriptDriver::registerExpectation("volume", [parseInt](const std::vector<std::string>& args) -> std::optional<std::string> {
    int want = 0;
    if (args.size() != 2 || (args[0] != "bgm" && args[0] != "se") || !parseInt(args[1], want))
      return std::string("bgm|se N (percent)");
    const bool music = args[0] == "bgm";
    const auto percent = [](float v) { return static_cast<int>(std::lround(v * 100.0f)); };
    ExSound* sound = ExSound::getInstance();
    const int saved = music ? SaveData::getVolumeBGM() : SaveData::getVolumeSE();
    const int live = percent(music ? sound->getBackgroundMusicVolume() : sound->getEffectVolume());
    int playing = live;
    if (music && !sound->getMusicFile().empty() &&
        engine::AudioEngine::getState(sound->getMusicId()) != engine::AudioEngine::AudioState::ERROR)
      playing = percent(engine::AudioEngine::getVolume(sound->getMusicId()));
    int slider = saved;
    MainScene* root = MainScene::getInstance();
    if (OptionLayer* options = root ? root->getOptionLayer() : nullptr)
      slider = (music ? options->getMusicSlider() : options->getEffectSlider())->getPercent();
    if (saved == want && live == want && playing == want && slider == want) return std::nullopt;
    return "saved " + std::to_string(saved) + ", live " + std::to_string(live) + ", playing " +
           std::to_string(playing) + ", slider " + std::to_string(slider);
  });
}
}  // namespace

// The game's own flags, taken out before the engine reads the rest.
const char kGameUsage[] =
    "  --play-code CODE   start straight into the stage of a stage code (a bad code: why, on the title)\n"
    "  --today YYYY-MM-DD the UTC date the daily stage is made for (default: today)\n";

std::string usage(const char* program) { return engine::runOptionsUsage(program) + kGameUsage; }

int main(int argc, char** argv) {
  std::vector<char*> engineArgs;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (i > 0 && (a == "--play-code" || a == "--today")) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s wants a value\n%s", a.c_str(), usage(argv[0]).c_str());
        return 2;
      }
      const std::string value = argv[++i];
      if (a == "--play-code") {
        MainScene::setStartCode(value);
      } else if (!MainScene::setToday(value)) {
        std::fprintf(stderr, "--today wants a date YYYY-MM-DD, not '%s'\n%s", value.c_str(), usage(argv[0]).c_str());
        return 2;
      }
      continue;
    }
    engineArgs.push_back(argv[i]);
  }
  argc = static_cast<int>(engineArgs.size());
  engineArgs.push_back(nullptr);
  argv = engineArgs.data();
  engine::RunOptions options;
  std::string message;
  switch (engine::parseRunOptions(argc, argv, options, message)) {
    case engine::ParseResult::HELP:
      std::fputs(usage(argv[0]).c_str(), stdout);
      return 0;
    case engine::ParseResult::ERROR:
      std::fprintf(stderr, "%s\n%s", message.c_str(), usage(argv[0]).c_str());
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
