// Whole runs of a tiny application through the headless backend.
#include "engine/backend/Run.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/backend/ScriptDriver.h"
#include "engine/base/Application.h"
#include "engine/base/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The smallest application a run can launch: one scene filled with one known colour, so a test can
// check a pixel. With launchOk false it gives up before it touches the Director.
class TinyApp : public Application {
 public:
  bool launchOk = true;
  int launches = 0;
  Color4B color{200, 30, 30, 255};
  bool applicationDidFinishLaunching() override {
    // Counted before the launchOk check, so a refused launch counts too, and 0 means the run ended
    // before launching.
    ++launches;
    if (!launchOk) return false;
    GLView* v = Director::getInstance()->getOpenGLView();
    v->setDesignResolutionSize(1080, 1620, ResolutionPolicy::FIXED_WIDTH);
    Scene* s = Scene::create();
    s->addChild(LayerColor::create(color));
    Director::getInstance()->runWithScene(s);
    // The script's "expect frames N" ends up here. Returning nullopt passes; a returned string is
    // the actual value, which the failure message prints after "got".
    ScriptDriver::registerExpectation("frames", [](const std::vector<std::string>& a) -> std::optional<std::string> {
      const auto n = std::to_string(Director::getInstance()->getTotalFrames());
      // Compared as text, so "6" matches and "06" would not. a[0] is read without a size check,
      // which relies on the parser refusing an expect that has no value.
      if (a[0] == n) return std::nullopt;
      return n;
    });
    return true;
  }
};

// Gives each test its own folder for resources, data and shots, and resets the process-wide
// Director around it.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Director::getInstance()->resetForTests();
    // The process id and the test name keep test processes running side by side out of each
    // other's folders.
    dir_ = fs::temp_directory_path() / ("neko_run_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "res");
  }
  void TearDown() override {
    // The registered checks are static and would otherwise outlive the test that launched the
    // application.
    ScriptDriver::clearExpectations();
    Director::getInstance()->resetForTests();
    fs::remove_all(dir_);
  }
  int run(TinyApp& app, const std::string& script, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"nekomichi", "--headless", "--resources", (dir_ / "res").string(), "--data-dir",
                                     (dir_ / "data").string(), "--shot-dir", dir_.string()};
    if (!script.empty()) {
      // The temporary stream is closed at the end of this statement, so the script is completely
      // on disk before the run reads it.
      std::ofstream(dir_ / "s.txt") << script;
      args.push_back("--script");
      args.push_back((dir_ / "s.txt").string());
    }
    args.insert(args.end(), extra.begin(), extra.end());
    // These pointers refer into the strings of args, so args must not change from here until
    // runApplication returns.
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    return runApplication(app, static_cast<int>(argv.size()), argv.data());
  }
  fs::path dir_;
};

TEST_F(RunTest, ScriptRunsFramesTakesAShotAndEndsWithZero) {
  TinyApp app;
  // At 60 frames a second 0.1 s is 6 frames, which is the count the second line expects. The shot
  // path is relative to --shot-dir, and its "out" folder does not exist beforehand: the run has to
  // create it.
  EXPECT_EQ(run(app, "wait 0.1\nexpect frames 6\nshot out/a.png\n"), 0);
  const fs::path png = dir_ / "out/a.png";
  ASSERT_TRUE(fs::exists(png));
  SDL_Surface* s = IMG_Load(png.string().c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 540);
  EXPECT_EQ(s->h, 960);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  // The middle pixel of 540 x 960: row 480, column 270, 4 bytes a pixel. Rows are stepped by
  // pitch, since a surface may pad them beyond width * 4.
  const auto* p = static_cast<const uint8_t*>(rgba->pixels) + 480 * rgba->pitch + 270 * 4;
  EXPECT_EQ(p[0], 200);
  EXPECT_EQ(p[1], 30);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(s);
}

// Exit code 2 means the script or the options could not be read; 1 means a run that failed, be it
// an expectation, the launch or the resource folder.
TEST_F(RunTest, ExitCodesForFailuresAndLimits) {
  {
    TinyApp app;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(app, "wait 0.05\nexpect frames 99\n"), 1);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("script:2: expected frames 99: got 3"), std::string::npos);
  }
  {
    TinyApp app;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(app, "wait 1\nfly away\n"), 2);  // malformed: before anything runs
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("script:2:"), std::string::npos);
    EXPECT_EQ(app.launches, 0);
  }
  {
    TinyApp app;
    EXPECT_EQ(run(app, "", {"--frames", "1"}), 0);
    EXPECT_EQ(app.launches, 1);
  }
  {
    TinyApp app;
    app.launchOk = false;
    EXPECT_EQ(run(app, "", {"--frames", "1"}), 1);
  }
  {
    TinyApp app;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(app, "", {"--size", "big"}), 2);
    ::testing::internal::GetCapturedStderr();
  }
  {
    TinyApp app;
    fs::remove_all(dir_ / "res");
    EXPECT_EQ(run(app, "", {"--frames", "1"}), 1);  // no resource folder: fatal, clear message
    EXPECT_EQ(app.launches, 0);
  }
}

TEST_F(RunTest, WindowBackendRunsAScriptUnderTheDummyVideoDriver) {
  // Must be set before the run, as SDL picks its video driver when video starts. The dummy driver
  // needs no display.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  TinyApp app;
  // Built by hand because run() puts --headless on its command line.
  std::vector<std::string> args = {"nekomichi", "--resources", (dir_ / "res").string(), "--data-dir",
                                   (dir_ / "data").string(), "--shot-dir", dir_.string(), "--script",
                                   (dir_ / "w.txt").string()};
  std::ofstream(dir_ / "w.txt") << "wait 0.05\nexpect frames 3\nshot w.png\n";
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  EXPECT_EQ(runApplication(app, static_cast<int>(argv.size()), argv.data()), 0);
  EXPECT_TRUE(fs::exists(dir_ / "w.png"));
}

TEST_F(RunTest, SameScriptGivesTheSamePicture) {
  // Returns the raw bytes of the PNG, so the comparison covers the encoding as well as the pixels.
  auto shot = [&](const std::string& name) {
    TinyApp app;
    EXPECT_EQ(run(app, "wait 0.2\nshot " + name + "\n"), 0);
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string a = shot("one.png"), b = shot("two.png");
  // Two missing files would both read as empty strings and compare equal.
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

// Work that waits for a picture runs once, right after the frame reaches the
// screen; asked for in a run that never presents, it is dropped with the run.
TEST_F(RunTest, AfterPresentWorkRunsOnceAfterTheFirstPresent) {
  struct App : TinyApp {
    std::vector<uint64_t> ranAt;
    bool applicationDidFinishLaunching() override {
      if (!TinyApp::applicationDidFinishLaunching()) return false;
      // The callback keeps a pointer to this application, so the application must outlive the time
      // the work is pending.
      Director::getInstance()->afterNextPresent([this] { ranAt.push_back(Director::getInstance()->getTotalFrames()); });
      return true;
    }
  };
  App shown;
  EXPECT_EQ(run(shown, "", {"--frames", "4"}), 0);
  // One entry for four frames shows the work is not repeated, and its value 1 shows it ran after
  // the first frame was counted.
  EXPECT_EQ(shown.ranAt, std::vector<uint64_t>{1});

  App never;
  EXPECT_EQ(run(never, "", {"--frames", "0"}), 0);
  // A second run that does present: work left over from the run of 0 frames would fire here and
  // fill never.ranAt, which is still in scope.
  TinyApp next;
  EXPECT_EQ(run(next, "", {"--frames", "2"}), 0);
  EXPECT_TRUE(never.ranAt.empty());
}

// The end of a run is the end of the process: the audio device is left for
// the exit to close, since closing it (the mixer's close or SDL_Quit) waits
// on SDL's audio thread. A close hook that blocked would hang here; this one
// counts.
TEST_F(RunTest, TheEndOfARunDoesNotCloseTheAudioDevice) {
  struct App : TinyApp {
    bool opened = false;
    bool applicationDidFinishLaunching() override {
      opened = AudioEngine::lazyInit();
      return TinyApp::applicationDidFinishLaunching();
    }
  } app;
  int closes = 0;
  // Cleans up even when the ASSERT below returns early. Declared after closes, it is destroyed
  // first, so the hook is gone before the counter it refers to; end() comes after that and is not
  // counted.
  struct Restore {
    ~Restore() {
      AudioEngine::setDeviceCloseHookForTests({});
      AudioEngine::end();
    }
  } restore;
  AudioEngine::setDeviceCloseHookForTests([&] { ++closes; });
  EXPECT_EQ(run(app, "", {"--frames", "2"}), 0);
  // Without an opened device the zero closes below would prove nothing.
  ASSERT_TRUE(app.opened);
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(AudioEngine::isDeviceLeftOpen());
  EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);  // SDL_Quit did not take it down either
  EXPECT_FALSE(AudioEngine::isEnabled());
}

}  // namespace
}  // namespace engine
