/*
 * Checks the script driver in two halves: parsing text into commands, and playing those commands
 * frame by frame against the Director. The parse tests look at the commands produced, or at the
 * error prefix with the line number. The run tests parse a script, then alternate beginFrame with
 * a fixed step of 1/60 s, while listeners record what arrived and on which frame. Expected values
 * are therefore exact frame numbers. Expectations and the layout provider are static state of
 * ScriptDriver, so the fixture clears them after a test.
 */
#include "engine/backend/ScriptDriver.h"

#include <gtest/gtest.h>

#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

using Kind = ScriptCommand::Kind;

TEST(ScriptParseTest, GoodScriptWithCommentsAndBlankLines) {
  // Ten lines, of which the comment and the blank one give no command, so eight remain. The tap
  // line ends in \r\n and the drag line has spaces around it; neither may disturb the values.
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
  // Two points and a duration in seconds.
  EXPECT_EQ(cmds[2].numbers.size(), 5u);
  EXPECT_EQ(cmds[3].kind, Kind::KEY_BACK);
  EXPECT_EQ(cmds[4].text, "out/title.png");
  // The first word after expect is the name of the check; the words after it become its args.
  EXPECT_EQ(cmds[5].text, "state");
  EXPECT_EQ(cmds[5].args, (std::vector<std::string>{"TITLE"}));
  EXPECT_EQ(cmds[7].kind, Kind::QUIT);
}

TEST(ScriptParseTest, EachMalformedLineIsReportedWithItsNumber) {
  // Besides wrong counts and unknown words, the table has numbers that are not finite: 1e999
  // overflows a float, and nan would slip through a plain "less than zero" test.
  const char* bad[] = {
      "jump 1 2",         "wait",          "wait soon",        "wait -1",       "tap 1",
      "tap 1 2 3",        "tap x 2",       "drag 1 2 3 4",     "drag 1 2 3 4 -1", "key home",
      "key",              "shot",          "shot a.jpg",       "shot a.png b",  "expect state",
      "expect",           "quit now",      "tap 1e999 2",      "wait nan",       "press 1",
      "move 1 2",         "release",       "dump",             "dump a.png",    "dump a.json b",
      "tap @",            "pad",           "pad a b",          "pad jump",      "pad guide",
      "type",             "type   ",
  };
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    std::vector<ScriptCommand> cmds;
    std::string err;
    EXPECT_FALSE(ScriptDriver::parse(std::string("wait 1\n# c\n") + line + "\nquit\n", cmds, err));
    // rfind with position 0 matches just at the start, so this is a "starts with" test.
    EXPECT_EQ(err.rfind("script:3: ", 0), 0u) << err;
  }
}

// Plays scripts against a live scene and logs touches as "kind frame x". The y coordinate is not
// logged, so these tests do not check it.
class ScriptRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Director::getInstance()->resetForTests();
    ScriptDriver::clearExpectations();
    scene_ = Scene::create();
    Director::getInstance()->runWithScene(scene_);
    // This step is not part of a script's count: run() starts frame_ at 0 afterwards.
    Director::getInstance()->stepFrame(1.0f / 60, false);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch* t, Event*) {
      events_.push_back("began " + std::to_string(frame_) + " " + std::to_string(static_cast<int>(t->getLocation().x)));
      // Claims the touch, so that its moves and its end come to this listener too.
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
    // A provider set by one test would otherwise answer the dump and the named taps of the next.
    ScriptDriver::setLayoutProvider(nullptr);
    Director::getInstance()->resetForTests();
  }
  // Runs the script like the headless loop does; returns the exit code.
  int run(const std::string& text, int maxFrames = 1000) {
    events_.clear();
    shots_.clear();
    std::vector<ScriptCommand> cmds;
    std::string err;
    EXPECT_TRUE(ScriptDriver::parse(text, cmds, err)) << err;
    ScriptDriver d;
    d.setCommands(cmds);
    // frame_ is a member so that the listeners and the shot callback can stamp their entries with
    // the current frame.
    for (frame_ = 0; frame_ < maxFrames; ++frame_) {
      // Called before the step, so the frame's input is in place when the Director advances. False
      // means the script is over, by its end, by quit or by a failure.
      if (!d.beginFrame([this](const std::string& f) {
            shots_.push_back(f + "@" + std::to_string(frame_));
            return true;
          }))
        return d.exitCode();
      Director::getInstance()->stepFrame(1.0f / 60, false);
    }
    // The script did not finish within maxFrames. The value differs from the exit codes 0 and 1,
    // so a stuck script fails the comparison.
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
  // The drag's end takes frame 9, so the shot falls on the next one.
  EXPECT_EQ(shots_, (std::vector<std::string>{"a.png@10"}));
}

// A scripted controller button is that controller's key, marked as the
// controller's: down on one frame and up on the next, as a thumb presses it;
// a key after it is the keyboard's again.
TEST_F(ScriptRunTest, PadPressesAButtonAsTheControllerWould) {
  using K = EventKeyboard::KeyCode;
  std::vector<std::string> seen;
  EventDispatcher* ed = Director::getInstance()->getEventDispatcher();
  auto* keys = EventListenerKeyboard::create();
  // Read inside the key callback, so it tells which device the dispatcher names at the moment of
  // the press.
  auto by = [ed] { return ed->getLastInput() == InputDevice::CONTROLLER ? "pad" : "keys"; };
  keys->onKeyPressed = [&](K k, Event*) {
    seen.push_back("down " + std::to_string(int(k)) + " " + std::to_string(frame_) + " " + by());
  };
  keys->onKeyReleased = [&](K k, Event*) { seen.push_back("up " + std::to_string(int(k)) + " " + std::to_string(frame_)); };
  ed->addEventListenerWithSceneGraphPriority(keys, scene_);
  EXPECT_EQ(run("pad a\npad dpleft\npad rightshoulder\nkey enter\n"), 0);
  const std::string enter = std::to_string(int(K::KEY_ENTER)), left = std::to_string(int(K::KEY_LEFT_ARROW)),
                    e = std::to_string(int(K::KEY_E));
  // A pad command takes two frames, so the three fill frames 0 to 5. The key command presses and
  // releases within frame 6. The pad's a and the keyboard's enter give the same key code; just the
  // device tells them apart.
  EXPECT_EQ(seen, (std::vector<std::string>{"down " + enter + " 0 pad", "up " + enter + " 1", "down " + left + " 2 pad",
                                            "up " + left + " 3", "down " + e + " 4 pad", "up " + e + " 5",
                                            "down " + enter + " 6 keys", "up " + enter + " 6"}));
}

// `type` hands the rest of its line to the text field that listens, one
// command a frame, inner spaces kept; with no field listening it goes nowhere.
TEST_F(ScriptRunTest, TypeHandsItsTextToTheListeningFieldOneCommandAFrame) {
  std::vector<std::string> typed;
  EventDispatcher* ed = Director::getInstance()->getEventDispatcher();
  // Text without a listening field is dropped and the script still ends with 0.
  EXPECT_EQ(run("type lost\n"), 0);
  ed->setTextInputFunc([&](const std::string& t) { typed.push_back(t + "@" + std::to_string(frame_)); });
  EXPECT_EQ(run("type AUSy-_9\ntype   two  words here  \nwait 0.05\ntype #not a comment\n"), 0);
  // The function refers to the local vector typed, so it is removed before that goes out of scope.
  ed->setTextInputFunc(nullptr);
  // The first two commands take frames 0 and 1, the wait takes 2 to 4, and the last comes on 5.
  // Spaces around the text are cut while the two inside stay, and a # after the command word is
  // text, not a comment.
  EXPECT_EQ(typed, (std::vector<std::string>{"AUSy-_9@0", "two  words here@1", "#not a comment@5"}));
}

TEST(ScriptParseTest, HeldTouchesMustBePressedAndReleasedInTurn) {
  // Line 3 is the bad one each time.
  const char* bad[] = {"wait 0\nwait 0\nmove 1 2 0.1\n", "wait 0\nwait 0\nrelease\n",
                       "press 1 1\nwait 0\npress 2 2\n", "press 1 1\nwait 0\ntap 2 2\n",
                       "press 1 1\nmove 3 3 0\ndrag 1 1 2 2 0.1\n", "press 1 1\nrelease\nrelease\n"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    std::vector<ScriptCommand> cmds;
    std::string err;
    EXPECT_FALSE(ScriptDriver::parse(text, cmds, err));
    EXPECT_EQ(err.rfind("script:3: ", 0), 0u) << err;
  }
}

TEST_F(ScriptRunTest, PressMoveAndReleaseHoldOneTouchAcrossFrames) {
  // The move covers 30 units in 3 frames, so 10 a frame from x = 10. A move of 0 seconds is a
  // single jump. The shot uses up no frame: it shares frame 7 with the jump to 100.
  EXPECT_EQ(run("press 10 0\nwait 0.05\nmove 40 0 0.05\nshot mid.png\nmove 100 0 0\nrelease\n"), 0);
  // press on 0; three frames held; moves on 4, 5, 6 to 40; the shot
  // mid-drag; one move to 100; ended where the touch is.
  EXPECT_EQ(events_, (std::vector<std::string>{"began 0 10", "moved 4 20", "moved 5 30", "moved 6 40", "moved 7 100",
                                               "ended 8 100"}));
  EXPECT_EQ(shots_, (std::vector<std::string>{"mid.png@7"}));
}

TEST_F(ScriptRunTest, DumpWritesTheLayoutAndTapByNameHitsItsButton) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run("dump layout.json\n"), 1);  // no game gave a layout
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("script:1: dump: this game gives no layout"),
            std::string::npos);
  ScriptDriver::setLayoutProvider([] {
    Layout l;
    l.state = "TITLE";
    l.visible = Rect(0, 0, 1080, 1920);
    // Comes first in the list under the same name as the enabled button, so a lookup that took the
    // first match would pick the wrong one.
    LayoutNode off;
    off.kind = "button";
    off.name = "ui_btn_stage.png";
    off.enabled = false;
    off.rect = Rect(0, 0, 50, 50);
    LayoutNode on = off;
    on.enabled = true;
    on.rect = Rect(500, 700, 80, 100);
    // The quotes and the line break check that the dump escapes text for JSON.
    on.text = "a \"quoted\"\nline";
    l.nodes = {off, on};
    return l;
  });
  const std::string file = ::testing::TempDir() + "/script_dump.json";
  // The enabled button starts at x = 500 and is 80 wide, so its centre is 540. The disabled one
  // would give 25.
  EXPECT_EQ(run("dump " + file + "\ntap @ui_btn_stage.png\n"), 0);
  // The enabled one of the two, at its centre.
  EXPECT_EQ(events_, (std::vector<std::string>{"began 0 540", "ended 1 540"}));
  FILE* f = std::fopen(file.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Reads at most 4096 bytes and shrinks the string to what was read; a longer dump would be cut
  // off here.
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), f));
  std::fclose(f);
  EXPECT_NE(text.find(R"({"state": "TITLE", "visible": [0.0, 0.0, 1080.0, 1920.0], "nodes": [)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("text": "a \"quoted\"\nline", "rect": [500.0, 700.0, 80.0, 100.0])"), std::string::npos) << text;
  // This is the disabled node; the font size and parent it was not given are written as null.
  EXPECT_NE(text.find(R"("font_size": null, "enabled": false, "parent": null})"), std::string::npos) << text;
  ::testing::internal::CaptureStderr();
  // No node has this name, so the tap fails the run, and the message names the layout's state.
  EXPECT_EQ(run("tap @ui_btn_zukan.png\n"), 1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("no enabled button of that name on TITLE"), std::string::npos);
  ScriptDriver::setLayoutProvider(nullptr);
}

TEST_F(ScriptRunTest, FailedExpectationEndsWithOneAndQuitWithZero) {
  std::string state = "TITLE";
  // Looks at state by reference and returns its value on a mismatch, which the driver prints after
  // "got".
  ScriptDriver::registerExpectation("state", [&](const std::vector<std::string>& a) -> std::optional<std::string> {
    if (a.size() == 1 && a[0] == state) return std::nullopt;
    return state;
  });
  // The third line would fail if it were reached, so 0 shows that quit stops the script there.
  EXPECT_EQ(run("expect state TITLE\nquit\nexpect state NEVER\n"), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run("wait 0.1\nexpect state PLAY\nshot never.png\n"), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("script:2: expected state PLAY: got TITLE"), std::string::npos) << err;
  // The failed expectation stops the script before its shot line.
  EXPECT_TRUE(shots_.empty());
  // A check the game never registered is a failure, not a pass.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run("expect point 3\n"), 1);
  ::testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace engine
