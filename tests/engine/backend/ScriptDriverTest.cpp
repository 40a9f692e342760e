#include "engine/backend/ScriptDriver.h"

#include <gtest/gtest.h>

#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

using Kind = ScriptCommand::Kind;

TEST(ScriptParseTest, GoodScriptWithCommentsAndBlankLines) {
  const std::string text =
      "# title\n"
      "\n"
      "wait 1.5\n"
      "tap 540 758\r\n"
      "  drag 100 200 300 400 0.5  \n"
      "key back\n"
      "shot out/title.png\n"
      "expect state TITLE\n"
      "expect point 3\n"
      "quit\n";
  std::vector<ScriptCommand> cmds;
  std::string err;
  ASSERT_TRUE(ScriptDriver::parse(text, cmds, err)) << err;
  ASSERT_EQ(cmds.size(), 8u);
  EXPECT_EQ(cmds[0].kind, Kind::WAIT);
  EXPECT_EQ(cmds[0].line, 3);
  EXPECT_FLOAT_EQ(cmds[0].numbers[0], 1.5f);
  EXPECT_EQ(cmds[1].kind, Kind::TAP);
  EXPECT_EQ(cmds[1].numbers, (std::vector<float>{540, 758}));
  EXPECT_EQ(cmds[2].kind, Kind::DRAG);
  EXPECT_EQ(cmds[2].numbers.size(), 5u);
  EXPECT_EQ(cmds[3].kind, Kind::KEY_BACK);
  EXPECT_EQ(cmds[4].text, "out/title.png");
  EXPECT_EQ(cmds[5].text, "state");
  EXPECT_EQ(cmds[5].args, (std::vector<std::string>{"TITLE"}));
  EXPECT_EQ(cmds[7].kind, Kind::QUIT);
}

TEST(ScriptParseTest, EachMalformedLineIsReportedWithItsNumber) {
  const char* bad[] = {
      "jump 1 2",         "wait",          "wait soon",        "wait -1",       "tap 1",
      "tap 1 2 3",        "tap x 2",       "drag 1 2 3 4",     "drag 1 2 3 4 -1", "key home",
      "key",              "shot",          "shot a.jpg",       "shot a.png b",  "expect state",
      "expect",           "quit now",      "tap 1e999 2",      "wait nan",
  };
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    std::vector<ScriptCommand> cmds;
    std::string err;
    EXPECT_FALSE(ScriptDriver::parse(std::string("wait 1\n# c\n") + line + "\nquit\n", cmds, err));
    EXPECT_EQ(err.rfind("script:3: ", 0), 0u) << err;
  }
}

class ScriptRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Director::getInstance()->resetForTests();
    ScriptDriver::clearExpectations();
    scene_ = Scene::create();
    Director::getInstance()->runWithScene(scene_);
    Director::getInstance()->stepFrame(1.0f / 60, false);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch* t, Event*) {
      events_.push_back("began " + std::to_string(frame_) + " " + std::to_string(static_cast<int>(t->getLocation().x)));
      return true;
    };
    l->onTouchMoved = [this](Touch* t, Event*) {
      events_.push_back("moved " + std::to_string(frame_) + " " + std::to_string(static_cast<int>(t->getLocation().x)));
    };
    l->onTouchEnded = [this](Touch* t, Event*) {
      events_.push_back("ended " + std::to_string(frame_) + " " + std::to_string(static_cast<int>(t->getLocation().x)));
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene_);
  }
  void TearDown() override {
    ScriptDriver::clearExpectations();
    Director::getInstance()->resetForTests();
  }
  // Runs the script like the headless loop does; returns the exit code.
  int run(const std::string& text, int maxFrames = 1000) {
    std::vector<ScriptCommand> cmds;
    std::string err;
    EXPECT_TRUE(ScriptDriver::parse(text, cmds, err)) << err;
    ScriptDriver d;
    d.setCommands(cmds);
    for (frame_ = 0; frame_ < maxFrames; ++frame_) {
      if (!d.beginFrame([this](const std::string& f) {
            shots_.push_back(f + "@" + std::to_string(frame_));
            return true;
          }))
        return d.exitCode();
      Director::getInstance()->stepFrame(1.0f / 60, false);
    }
    return -1;
  }
  Scene* scene_ = nullptr;
  int frame_ = 0;
  std::vector<std::string> events_, shots_;
};

TEST_F(ScriptRunTest, TapAndDragHappenOnExactFrames) {
  EXPECT_EQ(run("wait 0.05\ntap 100 5\ndrag 0 0 30 0 0.05\nshot a.png\n"), 0);
  // wait 0.05 s = 3 frames; tap: began on 3, ended on 4; drag: began 5, 3 moves, ended 9.
  EXPECT_EQ(events_, (std::vector<std::string>{"began 3 100", "ended 4 100", "began 5 0", "moved 6 10", "moved 7 20",
                                               "moved 8 30", "ended 9 30"}));
  EXPECT_EQ(shots_, (std::vector<std::string>{"a.png@10"}));
}

TEST_F(ScriptRunTest, FailedExpectationEndsWithOneAndQuitWithZero) {
  std::string state = "TITLE";
  ScriptDriver::registerExpectation("state", [&](const std::vector<std::string>& a) -> std::optional<std::string> {
    if (a.size() == 1 && a[0] == state) return std::nullopt;
    return state;
  });
  EXPECT_EQ(run("expect state TITLE\nquit\nexpect state NEVER\n"), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run("wait 0.1\nexpect state PLAY\nshot never.png\n"), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("script:2: expected state PLAY: got TITLE"), std::string::npos) << err;
  EXPECT_TRUE(shots_.empty());
  // A check the game never registered is a failure, not a pass.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run("expect point 3\n"), 1);
  ::testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace engine
