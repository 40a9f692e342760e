// Deterministic input scripts, one command a line:
//   wait SECONDS              run round(SECONDS * 60) frames
//   tap X Y                   touch began this frame, ended the next
//   tap @NAME                 tap the centre of the first enabled button
//                             of that name (frame or node name) in the layout
//   drag X1 Y1 X2 Y2 SECONDS  began at 1, one move per frame to 2, ended
//   press X Y                 touch began this frame, held
//   move X Y SECONDS          the held touch, one move per frame to (X, Y)
//   release                   the held touch ended where it is
//   dump FILE.json            write the layout of the current screen (no
//                             frame passes; see LayoutDump.h)
//   key back                  back key pressed and released this frame
//   type TEXT                 TEXT (the rest of the line) typed into the
//                             text field that listens, this frame
//   pad NAME                  a game controller's button (SDL's name: a, b,
//                             x, y, start, leftshoulder, dpleft, ...) pressed
//                             this frame, released the next, through the
//                             window backend's own controller mapping (in a
//                             window, from a virtual controller of SDL's)
//   shot FILE.png             write the current picture (no frame passes)
//   expect WHAT ARGS...       ask a registered game check (no frame passes)
//   quit                      end the run (exit 0)
// Blank lines and lines starting with '#' are ignored. Coordinates are
// design units, origin bottom-left, y up. A malformed line is reported with
// its number before anything runs, so is a move or release with no touch
// held, and a tap, drag or press while one is.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/LayoutDump.h"
#include "engine/input/GameController.h"

namespace engine {

struct ScriptCommand {
  enum class Kind { WAIT, TAP, DRAG, KEY_BACK, KEY, PAD, SHOT, EXPECT, QUIT, PRESS, MOVE, RELEASE, DUMP, TAP_NAMED, TYPE };
  Kind kind;
  int line = 0;
  std::vector<float> numbers;      // wait: s; tap, press: x y; drag: x1 y1 x2 y2 s; move: x y s
  std::string text;                // type: the text; shot, dump: file; expect: what; tap @NAME: the name; key, pad: its name
  std::vector<std::string> args;   // expect: the words after what
};

class ScriptDriver {
 public:
  // A game check: returns nullopt when satisfied, else what was found instead.
  using Expectation = std::function<std::optional<std::string>(const std::vector<std::string>& args)>;
  static void registerExpectation(const std::string& what, Expectation check);
  static void clearExpectations();
  // What `dump` writes and `tap @NAME` looks in: the game's picture of its
  // current screen. Without one both fail the run.
  using LayoutProvider = std::function<Layout()>;
  static void setLayoutProvider(LayoutProvider provider);
  // Where `tap @NAME` would tap: the box of the first enabled button of that
  // name on the current screen, in design units. Nullopt when there is none
  // (or no layout); `why` then says so.
  static std::optional<Rect> findButton(const std::string& name, std::string* why = nullptr);
  // Where `pad` presses go when a backend has a real controller path: the
  // window backend presses the button on a virtual controller of SDL's, so
  // the press comes back as the device's own event. True when taken; without
  // one (or when it declines) the press goes straight to the mapping.
  using PadSink = std::function<bool(int button, bool down)>;
  static void setPadSink(PadSink sink);

  // Parses a whole script. On failure `error` is "script:LINE: ...".
  static bool parse(const std::string& text, std::vector<ScriptCommand>& out, std::string& error);
  bool load(const std::string& path, std::string& error);
  void setCommands(std::vector<ScriptCommand> cmds) { commands_ = std::move(cmds); pc_ = 0; }

  // Called once per frame before the logic step: injects this frame's input,
  // runs the zero-time commands (shots via `shoot`, expectations). Returns
  // false when the run should stop (end of script, quit or failure); then
  // exitCode() says 0 or 1.
  bool beginFrame(const std::function<bool(const std::string& file)>& shoot);
  int exitCode() const { return exitCode_; }
  // Directory for relative shot files ("" = working directory).
  void setShotDir(const std::string& d) { currentShotDir_ = d; }
  bool finished() const { return done_; }

 private:
  std::vector<ScriptCommand> commands_;
  size_t pc_ = 0;
  int phase_ = 0;        // frames spent in the current command
  int exitCode_ = 0;
  bool done_ = false;
  std::string currentShotDir_;
  Vec2 touchAt_;            // where the held touch (press/move) is
  Vec2 moveFrom_;           // where the current move started
  ControllerKeys pad_;      // what `pad` presses go through
  bool fail(const ScriptCommand& c, const std::string& why);
};

}  // namespace engine
