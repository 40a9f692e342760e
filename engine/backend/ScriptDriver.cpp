/*
 * Reads a test script into a list of commands and plays them as touches, keys and checks, a little
 * per frame. The whole text is parsed before anything runs, so a malformed line is reported
 * without any input having been sent. The run loop then calls beginFrame before each logic step;
 * `pc_` is the current command and `phase_` counts the frames already spent on it. Expectations,
 * the pad sink and the layout provider are shared by the whole process and must be set before the
 * commands that use them are reached.
 */
#include "engine/backend/ScriptDriver.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <sstream>

#include "engine/asset/FileUtils.h"
#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"

namespace engine {

namespace {

// Gives KEY_NONE for a name it does not know, which is how parse refuses it. Names are lower case
// only, and "back" is not among them because parse handles it apart. Letters, digits and function
// keys are offsets from the first of their group, so those codes must stay consecutive in the
// enum.
EventKeyboard::KeyCode keyCodeFromName(const std::string& n) {
  using K = EventKeyboard::KeyCode;
  static const std::pair<const char*, K> kNamed[] = {
      {"enter", K::KEY_ENTER},      {"space", K::KEY_SPACE},       {"tab", K::KEY_TAB},
      {"backspace", K::KEY_BACKSPACE}, {"left", K::KEY_LEFT_ARROW}, {"right", K::KEY_RIGHT_ARROW},
      {"up", K::KEY_UP_ARROW},      {"down", K::KEY_DOWN_ARROW},   {"pageup", K::KEY_PG_UP},
      {"pagedown", K::KEY_PG_DOWN}, {"escape", K::KEY_ESCAPE},
  };
  for (const auto& [name, key] : kNamed)
    if (n == name) return key;
  if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return K(int(K::KEY_A) + (n[0] - 'a'));
  if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return K(int(K::KEY_0) + (n[0] - '0'));
  if (n.size() >= 2 && n[0] == 'f') {
    const int f = std::atoi(n.c_str() + 1);
    // Writing the number back and comparing refuses "f01" and "f5x", which atoi would read as 1
    // and 5.
    if (f >= 1 && f <= 12 && n == "f" + std::to_string(f)) return K(int(K::KEY_F1) + f - 1);
  }
  return K::KEY_NONE;
}
// Built on first use, so checks can be registered from anywhere, even before main.
std::map<std::string, ScriptDriver::Expectation>& registry() {
  static std::map<std::string, ScriptDriver::Expectation> r;
  return r;
}

ScriptDriver::PadSink& padSink() {
  static ScriptDriver::PadSink s;
  return s;
}

ScriptDriver::LayoutProvider& layoutProvider() {
  static ScriptDriver::LayoutProvider p;
  return p;
}

// The whole word must be a number. strtod also reads "nan" and "inf", which are refused here, as
// is 1e39: it fits a double but not a float. `v` is left alone on failure.
bool toNumber(const std::string& s, float& v) {
  char* end = nullptr;
  errno = 0;
  const double d = std::strtod(s.c_str(), &end);
  // Beyond float range the cast below would not be a number at all.
  if (s.empty() || errno != 0 || *end != '\0' || !std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
  v = static_cast<float>(d);
  return true;
}

// Counts sixty frames to a second, whatever interval the director is set to, and rounds to the
// nearest: 0.5 gives 30, 0.008 gives 0. Huge waits stop at INT_MAX, since converting a larger
// double to int is undefined.
int framesFor(float seconds) {
  const double frames = std::round(static_cast<double>(seconds) * 60.0);
  if (frames <= 0) return 0;
  return frames >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(frames);
}
}  // namespace

void ScriptDriver::registerExpectation(const std::string& what, Expectation check) {
  // A second registration under the same name replaces the first.
  registry()[what] = std::move(check);
}

void ScriptDriver::clearExpectations() { registry().clear(); }

void ScriptDriver::setLayoutProvider(LayoutProvider provider) { layoutProvider() = std::move(provider); }

// Asks the provider for a layout on each call, so the answer fits the screen at that moment. If
// several enabled buttons share the name, the first in the list wins. `why` may be null.
std::optional<Rect> ScriptDriver::findButton(const std::string& name, std::string* why) {
  const LayoutProvider& provide = layoutProvider();
  if (!provide) {
    if (why) *why = "this game gives no layout";
    return std::nullopt;
  }
  const Layout layout = provide();
  for (const auto& n : layout.nodes)
    if (n.kind == "button" && n.enabled && n.name == name) return n.rect;
  if (why) *why = "no enabled button of that name on " + layout.state;
  return std::nullopt;
}
void ScriptDriver::setPadSink(PadSink sink) { padSink() = std::move(sink); }

// Ends the script with exit code 1. The result is always false, so beginFrame can return it
// directly.
bool ScriptDriver::fail(const ScriptCommand& c, const std::string& why) {
  std::fprintf(stderr, "script:%d: %s\n", c.line, why.c_str());
  exitCode_ = 1;
  done_ = true;
  return false;
}

// Checks what can be known without running: words, numbers, file endings, key names and the order
// of press, move and release. Whether a button or an expectation exists shows only when its
// command is played. On an error `out` still holds the commands before the bad line.
bool ScriptDriver::parse(const std::string& text, std::vector<ScriptCommand>& out, std::string& error) {
  out.clear();
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  bool held = false;  // a press not yet released
  while (std::getline(in, raw)) {
    ++lineNo;
    // Without this a file with CRLF line ends would make `type` send the carriage return as part
    // of its text.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::istringstream ws(raw);
    std::vector<std::string> w;
    for (std::string t; ws >> t;) w.push_back(t);
    // A comment must start its line: a '#' after a command is just one more word, and "wait 1 #
    // pause" is refused.
    if (w.empty() || w[0][0] == '#') continue;
    // Hides the member of the same name: here the error goes back to the caller as text and the
    // driver's state is not touched.
    auto fail = [&](const std::string& why) {
      error = "script:" + std::to_string(lineNo) + ": " + why + ": '" + raw + "'";
      return false;
    };
    ScriptCommand c{};
    c.line = lineNo;
    const std::string& op = w[0];
    // Wants exactly `n` words after the command, all numbers, and adds them to the command in
    // order.
    auto numbers = [&](size_t n) -> bool {
      if (w.size() != n + 1) return false;
      for (size_t i = 1; i <= n; ++i) {
        float v;
        if (!toNumber(w[i], v)) return false;
        c.numbers.push_back(v);
      }
      return true;
    };
    // Script touches all use id 0, so a new one may not begin before the held one is released.
    const bool touches = op == "tap" || op == "drag" || op == "press";
    if (touches && held) return fail(op + " while a pressed touch is held (release it first)");
    if (op == "wait") {
      c.kind = ScriptCommand::Kind::WAIT;
      if (!numbers(1) || c.numbers[0] < 0) return fail("wait wants SECONDS (>= 0)");
    } else if (op == "tap" && w.size() == 2 && w[1].size() > 1 && w[1][0] == '@') {
      // A bare "@" or a name with a space does not get here; it falls to the plain tap below and
      // its usage message.
      c.kind = ScriptCommand::Kind::TAP_NAMED;
      c.text = w[1].substr(1);
    } else if (op == "tap") {
      c.kind = ScriptCommand::Kind::TAP;
      if (!numbers(2)) return fail("tap wants X Y or @NAME");
    } else if (op == "drag") {
      c.kind = ScriptCommand::Kind::DRAG;
      if (!numbers(5) || c.numbers[4] < 0) return fail("drag wants X1 Y1 X2 Y2 SECONDS");
    } else if (op == "press") {
      c.kind = ScriptCommand::Kind::PRESS;
      if (!numbers(2)) return fail("press wants X Y");
      held = true;
    } else if (op == "move") {
      c.kind = ScriptCommand::Kind::MOVE;
      if (!numbers(3) || c.numbers[2] < 0) return fail("move wants X Y SECONDS");
      if (!held) return fail("move with no pressed touch (press first)");
    } else if (op == "release") {
      c.kind = ScriptCommand::Kind::RELEASE;
      if (w.size() != 1) return fail("release takes nothing");
      if (!held) return fail("release with no pressed touch");
      held = false;
    } else if (op == "dump") {
      c.kind = ScriptCommand::Kind::DUMP;
      if (w.size() != 2) return fail("dump wants one FILE.json");
      const std::string& f = w[1];
      // The length test asks for at least one character before the ending and also keeps size() -
      // 5 from wrapping below zero.
      if (f.size() < 6 || f.substr(f.size() - 5) != ".json") return fail("dump file must end in .json");
      c.text = f;
    } else if (op == "key") {
      if (w.size() != 2) return fail("key wants one key name");
      if (w[1] == "back") {
        c.kind = ScriptCommand::Kind::KEY_BACK;
      } else {
        c.kind = ScriptCommand::Kind::KEY;
        c.text = w[1];
        if (keyCodeFromName(c.text) == EventKeyboard::KeyCode::KEY_NONE)
          return fail("key wants back, enter, space, tab, backspace, left, right, up, down, pageup, pagedown, "
                      "a letter, a digit or f1 to f12, not '" + c.text + "'");
      }
    } else if (op == "type") {
      // The text is the rest of the line as written, inner spaces and all.
      c.kind = ScriptCommand::Kind::TYPE;
      // The first "type" in the line is the command itself, as only blanks can stand before it. A
      // line "type a  b " gives "a  b": inner blanks stay, outer ones go.
      const size_t at = raw.find("type") + 4;
      const size_t from = raw.find_first_not_of(" \t", at);
      const size_t to = raw.find_last_not_of(" \t");
      if (from == std::string::npos || to < from) return fail("type wants some TEXT");
      c.text = raw.substr(from, to - from + 1);
    } else if (op == "pad") {
      c.kind = ScriptCommand::Kind::PAD;
      if (w.size() != 2) return fail("pad wants one controller button name");
      c.text = w[1];
      const int b = controllerButtonFromName(c.text);
      // A button that exists but is bound to no key is refused too.
      if (b < 0 || keyForControllerButton(b) == EventKeyboard::KeyCode::KEY_NONE)
        return fail("pad wants a button the game uses: a, b, x, y, start, leftshoulder, rightshoulder, dpup, "
                    "dpdown, dpleft or dpright, not '" + c.text + "'");
    } else if (op == "shot") {
      c.kind = ScriptCommand::Kind::SHOT;
      if (w.size() != 2) return fail("shot wants one FILE.png");
      const std::string& f = w[1];
      if (f.size() < 5 || f.substr(f.size() - 4) != ".png") return fail("shot file must end in .png");
      c.text = f;
    } else if (op == "expect") {
      c.kind = ScriptCommand::Kind::EXPECT;
      if (w.size() < 3) return fail("expect wants WHAT and a value");
      c.text = w[1];
      // The words are passed on unread; their meaning is up to the registered check.
      c.args.assign(w.begin() + 2, w.end());
    } else if (op == "quit") {
      c.kind = ScriptCommand::Kind::QUIT;
      if (w.size() != 1) return fail("quit takes nothing");
    } else {
      return fail("unknown command '" + op + "'");
    }
    out.push_back(std::move(c));
  }
  return true;
}

bool ScriptDriver::load(const std::string& path, std::string& error) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "script: cannot open '" + path + "'";
    return false;
  }
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  std::vector<ScriptCommand> cmds;
  // The commands are handed over only after the whole text has parsed, so a bad script does not
  // replace those set before.
  if (!parse(text, cmds, error)) return false;
  setCommands(std::move(cmds));
  return true;
}

// True means the frame should run; false means the script is over, and every later call says so
// too. A `break` out of the switch ends the command and the loop goes straight on to the next in
// the same call. Shots, dumps and expectations therefore take no frame of their own, and a command
// that sends input returns right after sending it.
bool ScriptDriver::beginFrame(const std::function<bool(const std::string& file)>& shoot) {
  if (done_) return false;
  EventDispatcher* ed = Director::getInstance()->getEventDispatcher();
  while (pc_ < commands_.size()) {
    const ScriptCommand& c = commands_[pc_];
    switch (c.kind) {
      case ScriptCommand::Kind::WAIT: {
        // "wait 0.5" returns true for 30 calls, and the 31st already starts the next command.
        // "wait 0" takes no frame.
        const int n = framesFor(c.numbers[0]);
        if (phase_ < n) {
          ++phase_;
          return true;
        }
        break;
      }
      case ScriptCommand::Kind::TAP: {
        const Vec2 p(c.numbers[0], c.numbers[1]);
        // Down in one frame and up in the next, so the game makes a logic step while the finger is
        // down.
        if (phase_ == 0) {
          ed->touchBegan(0, p);
          ++phase_;
          return true;
        }
        if (phase_ == 1) {
          ed->touchEnded(0, p);
          ++phase_;
          return true;
        }
        break;
      }
      case ScriptCommand::Kind::DRAG: {
        const Vec2 a(c.numbers[0], c.numbers[1]), b(c.numbers[2], c.numbers[3]);
        // At least one move, even for 0 seconds. With 0.05 seconds n is 3: down at `a`, moves to
        // 1/3, 2/3 and the whole way, then up at `b`, five frames in all.
        const int n = std::max(1, framesFor(c.numbers[4]));
        if (phase_ == 0) {
          ed->touchBegan(0, a);
        } else if (phase_ <= n) {
          const float t = static_cast<float>(phase_) / static_cast<float>(n);
          ed->touchMoved(0, a + (b - a) * t);
        } else if (phase_ == n + 1) {
          ed->touchEnded(0, b);
        } else {
          break;
        }
        ++phase_;
        return true;
      }
      case ScriptCommand::Kind::KEY:
        // One key per frame, as a player types them.
        if (phase_ == 0) {
          ed->keyPressed(keyCodeFromName(c.text));
          ed->keyReleased(keyCodeFromName(c.text));
          ++phase_;
          return true;
        }
        break;
      case ScriptCommand::Kind::TYPE:
        if (phase_ == 0) {
          ed->textInput(c.text);
          ++phase_;
          return true;
        }
        break;
      case ScriptCommand::Kind::PAD:
        // Down this frame, up the next, as a thumb presses a button.
        if (phase_ <= 1) {
          const int b = controllerButtonFromName(c.text);
          // The sink is asked first, for the press and again for the release; what it does not
          // take, or all of it when no sink is set, goes through `pad_` to the dispatcher.
          if (!padSink() || !padSink()(b, phase_ == 0)) pad_.button(*ed, b, phase_ == 0);
          ++phase_;
          return true;
        }
        break;
      case ScriptCommand::Kind::KEY_BACK:
        if (phase_ == 0) {
          ed->keyPressed(EventKeyboard::KeyCode::KEY_BACK);
          ed->keyReleased(EventKeyboard::KeyCode::KEY_BACK);
          ++phase_;
          return true;
        }
        break;
      case ScriptCommand::Kind::SHOT: {
        std::string file = c.text;
        // An absolute path is used as it is; a relative one goes under the shot folder if one is
        // set.
        if (file[0] != '/' && !currentShotDir_.empty()) file = currentShotDir_ + "/" + file;
        // Runs before this frame's logic step, so the picture shows the game as the previous step
        // left it. A missing callback counts as a failed shot.
        if (!shoot || !shoot(file)) {
          std::fprintf(stderr, "script:%d: cannot write screenshot '%s'\n", c.line, file.c_str());
          exitCode_ = 1;
          done_ = true;
          return false;
        }
        break;
      }
      case ScriptCommand::Kind::EXPECT: {
        std::string expected = c.text;
        for (const auto& a : c.args) expected += " " + a;
        auto it = registry().find(c.text);
        std::optional<std::string> got;
        // A check returns nothing when it holds, otherwise the text of what it found. An
        // unregistered name is treated as a failed check, so a misspelt one cannot pass unnoticed.
        if (it == registry().end())
          got = "no check named '" + c.text + "' in this game";
        else
          got = it->second(c.args);
        if (got) {
          std::fprintf(stderr, "script:%d: expected %s: got %s\n", c.line, expected.c_str(), got->c_str());
          exitCode_ = 1;
          done_ = true;
          return false;
        }
        break;
      }
      case ScriptCommand::Kind::TAP_NAMED: {
        if (phase_ == 0) {
          std::string why;
          const std::optional<Rect> box = findButton(c.text, &why);
          if (!box) return fail(c, "tap @" + c.text + ": " + why);
          // The point is kept for the release: the button may have moved or gone by the next
          // frame, and the touch must end where it began.
          touchAt_ = Vec2(box->getMidX(), box->getMidY());
          ed->touchBegan(0, touchAt_);
          ++phase_;
          return true;
        }
        if (phase_ == 1) {
          ed->touchEnded(0, touchAt_);
          ++phase_;
          return true;
        }
        break;
      }
      case ScriptCommand::Kind::PRESS:
        if (phase_ == 0) {
          // `touchAt_` is where the held finger is; later move and release commands carry on from
          // it.
          touchAt_ = Vec2(c.numbers[0], c.numbers[1]);
          ed->touchBegan(0, touchAt_);
          ++phase_;
          return true;
        }
        break;
      case ScriptCommand::Kind::MOVE: {
        const Vec2 to(c.numbers[0], c.numbers[1]);
        const int n = std::max(1, framesFor(c.numbers[2]));
        // The start is fixed once, because `touchAt_` changes with each step below.
        if (phase_ == 0) moveFrom_ = touchAt_;
        if (phase_ < n) {
          // Counting from phase_ + 1 makes the last step land on the target: over 0.05 seconds
          // from x 0 to 90 the touch goes to 30, 60 and 90. Unlike a drag, this takes just n
          // frames, with none for down or up.
          const float t = static_cast<float>(phase_ + 1) / static_cast<float>(n);
          touchAt_ = moveFrom_ + (to - moveFrom_) * t;
          ed->touchMoved(0, touchAt_);
          ++phase_;
          return true;
        }
        break;
      }
      case ScriptCommand::Kind::RELEASE:
        if (phase_ == 0) {
          ed->touchEnded(0, touchAt_);
          ++phase_;
          return true;
        }
        break;
      case ScriptCommand::Kind::DUMP: {
        std::string file = c.text;
        if (file[0] != '/' && !currentShotDir_.empty()) file = currentShotDir_ + "/" + file;
        const LayoutProvider& provide = layoutProvider();
        if (!provide) return fail(c, "dump: this game gives no layout");
        const std::string json = layoutToJson(provide());
        FILE* f = std::fopen(file.c_str(), "wb");
        const bool written = f && std::fwrite(json.data(), 1, json.size(), f) == json.size();
        // Closing flushes what is still buffered, so a full disk may show only here, after fwrite
        // has reported success.
        if (f && std::fclose(f) != 0) return fail(c, "cannot write layout '" + file + "'");
        if (!written) return fail(c, "cannot write layout '" + file + "'");
        break;
      }
      case ScriptCommand::Kind::QUIT:
        // Commands after it are not played.
        done_ = true;
        exitCode_ = 0;
        return false;
    }
    // Both change together: each command counts its frames from 0.
    ++pc_;
    phase_ = 0;
  }
  // Running out of commands is a normal end, the same as quit. An empty script gets here on the
  // first call.
  done_ = true;
  exitCode_ = 0;
  return false;
}

}  // namespace engine
