// One step of the walking cat, as a pure rule over what the cat can learn of
// the board. The animated cat calls walk() at the start of every step and
// animates the answer; the play session, the solver and the stage tool call
// the same function over a Board.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_set>

#include "puzzle/Board.h"

namespace puzzle {

// Same values as the animated cat's own states.
enum eCatState : int {
  CAT_IDLE = 0,
  CAT_WALK = 1,
  CAT_CLEAR = 2,
  CAT_GAME_OVER = 3,
  CAT_SIT = 4,
  CAT_WALK_IN_PLACE = 5,
};

// Everything the rules keep about the cat between steps.
struct Walker {
  Vec3f pos;             // where the cat is (cell units; y is the level)
  Vec3f from;            // start of the current step
  Vec3f to;              // target of the current step
  Vec3f prev;            // start of the previous step
  bool hasPrev = false;  // there was a previous step (the stuck rule needs one)
  eDirection direction = FRONT_LEFT;
  eCatState state = CAT_IDLE;
  bool jump = false;     // the current step is drawn as a jump
  bool operator==(const Walker&) const = default;
};

// How the step is to be drawn.
enum class eMotion {
  NONE,       // the step ended the walk in place (can, seat)
  TURN_BACK,  // blocked: the cat turned round in place, no time, no count
  WALK,       // one cell sideways on the same level
  CLIMB,      // up stairs, drawn as a walk
  DESCEND,    // down without a jump (off the low side of stairs)
  JUMP,       // from a jump pad or down a ledge: a Bezier hop
};

// What one call of walk() did, in enough detail to animate it.
struct WalkStep {
  Vec3f from, to;
  eDirection directionBefore = FRONT_LEFT;  // direction when the step began
  eDirection directionAfter = FRONT_LEFT;   // direction it ends with
  eMotion motion = eMotion::NONE;
  int ownId = -1;     // id of the cat's own cell (-1 when not looked up)
  int groundId = -1;  // id of the cell under the cat (-1 when not looked up)
  int targetId = -1;  // id the blocked test saw (-1 when not looked up)
  bool arrowTurned = false;  // the ground arrow set the direction
  bool up = false;           // jump pad: the target was one level up
  bool descend = false;      // leaving stairs on their low side
  bool jump = false;         // drawn as a jump (plays the jump sound)
  bool pressedRed = false;   // pressed the red switch under the cat
  bool pressedBlue = false;  // pressed the blue switch under the cat
  bool snow = false;         // walked over snow (tracks under the cat)
  bool counted = false;      // a step was taken (the gauge counts it)
  bool reachedGoal = false;  // the step began on the can: cleared
  bool sat = false;          // the step began on a seat: the stage fails a second later
  bool fell = false;         // the cat fell out of the bottom of the box
  bool stuck = false;        // turned back twice at the same cell
  bool endsWalk() const { return reachedGoal || sat || fell || stuck; }
};

// Turning-back costs no time: the next step starts at once.
inline constexpr float kStepTime = 0.6f;

// One step. Env provides:
//   bool hasBlockId() const;              int blockId(int x, int y, int z);
//   bool hasLandingHeight() const;        float landingHeight(float x, float y, float z);
//   bool hasEnd() const;                  whether someone listens for the end of the walk
//   void switchRed(const Cell&), switchBlue(const Cell&), snow(const Cell&, eDirection)
// Rules that need a missing function are skipped, so a cat without a board
// walks straight on.
template <class Env>
WalkStep walk(Walker& w, Env& env) {
  WalkStep r;
  w.state = CAT_WALK;
  w.from = w.pos;
  w.pos.y = std::ceil(w.pos.y);
  w.to = w.pos;
  r.from = w.from;
  r.directionBefore = w.direction;
  const bool ids = env.hasBlockId();
  bool up = false, descend = false;

  if (ids) {
    const Cell c = cellOf(w.pos);
    r.ownId = env.blockId(c.x, c.y, c.z);
    if (r.ownId == GOAL && env.hasEnd()) {
      r.reachedGoal = true;
      w.state = CAT_CLEAR;
      r.to = w.to;
      r.directionAfter = w.direction;
      return r;
    }
    if (r.ownId == SEAT && env.hasEnd()) {
      r.sat = true;
      w.state = CAT_SIT;
      r.to = w.to;
      r.directionAfter = w.direction;
      return r;
    }
    const Cell below{c.x, c.y - 1, c.z};
    const int g = env.blockId(below.x, below.y, below.z);
    r.groundId = g;
    if (isStairs(g)) {
      descend = w.direction == stairsDescentDirection(g);
    } else if (arrowDirection(g) >= 0) {
      w.direction = eDirection(arrowDirection(g));
      r.arrowTurned = true;
    } else if (g == JUMP_PAD) {
      up = true;
    } else if (g == RED_SWITCH) {
      r.pressedRed = true;
      env.switchRed(below);
    } else if (g == BLUE_SWITCH) {
      r.pressedBlue = true;
      env.switchBlue(below);
    } else if (isSnow(g)) {
      r.snow = true;
      env.snow(below, w.direction);
    }
  }
  r.up = up;
  r.descend = descend;

  w.to.x += float(directionDx(w.direction));
  w.to.z += float(directionDz(w.direction));

  if (ids) {
    const Cell f = cellOf(w.from);
    if (f.y == 0 && env.blockId(f.x, f.y, f.z) == EMPTY) {
      // Nothing under the lowest level: out of the box. The step still runs
      // to its end so that the animation and the gauge see the same step.
      r.fell = true;
      w.state = CAT_GAME_OVER;
    }
    const Cell t = cellOf(w.to);
    r.targetId = env.blockId(t.x, up ? t.y + 1 : t.y, t.z);
    if (!isMovable(r.targetId, w.direction)) {
      w.direction = turnBack(w.direction);
      w.to = w.pos;
      if (w.hasPrev && w.prev == w.to) {
        r.stuck = true;
        if (w.state != CAT_SIT) w.state = CAT_GAME_OVER;
      }
      w.prev = w.from;
      w.hasPrev = true;
      r.to = w.to;
      r.directionAfter = w.direction;
      r.motion = eMotion::TURN_BACK;
      return r;
    }
  }

  if (env.hasLandingHeight()) w.to.y = env.landingHeight(w.to.x, up ? w.to.y + 1 : w.to.y, w.to.z);
  w.jump = (w.from.y > w.to.y || up) && !descend;
  r.jump = w.jump;
  r.counted = true;
  w.prev = w.from;
  w.hasPrev = true;
  r.to = w.to;
  r.directionAfter = w.direction;
  if (w.jump) r.motion = eMotion::JUMP;
  else if (w.to.y > w.from.y) r.motion = eMotion::CLIMB;
  else if (w.to.y < w.from.y) r.motion = eMotion::DESCEND;
  else r.motion = eMotion::WALK;
  return r;
}

// Board access through stored functions, for cats whose owner gives them
// only some of these (the title and tutorial cats); empty ones are skipped.
struct FunctionEnv {
  std::function<int(int, int, int)> blockIdFunc;
  std::function<float(float, float, float)> posYFunc;
  bool endSet = false;
  std::function<void(const Cell&)> switchRedFunc, switchBlueFunc;
  std::function<void(const Cell&, eDirection)> snowFunc;
  bool hasBlockId() const { return bool(blockIdFunc); }
  int blockId(int x, int y, int z) const { return blockIdFunc(x, y, z); }
  bool hasLandingHeight() const { return bool(posYFunc); }
  float landingHeight(float x, float y, float z) const { return posYFunc(x, y, z); }
  bool hasEnd() const { return endSet; }
  void switchRed(const Cell& c) const {
    if (switchRedFunc) switchRedFunc(c);
  }
  void switchBlue(const Cell& c) const {
    if (switchBlueFunc) switchBlueFunc(c);
  }
  void snow(const Cell& c, eDirection d) const {
    if (snowFunc) snowFunc(c, d);
  }
};

// Tells when a walk is back at a board and cat it had before, so that it
// would go round for ever. Ask at the start of every step; it only starts
// remembering after a walk longer than any stage needs.
class WalkLoopGuard {
 public:
  bool repeats(const Board& board, const Walker& w) { return repeats(board.hash(), w); }
  bool repeats(uint64_t boardHash, const Walker& w);
  void reset() {
    calls_ = 0;
    seen_.clear();
  }
  static constexpr int kQuietSteps = 1024;

 private:
  int calls_ = 0;
  std::unordered_set<uint64_t> seen_;
};

// Position of the cat `s` (0..1) of the way through a step: a straight line,
// or for a jump a cubic Bezier curve that peaks 1.5 levels above the higher end.
Vec3f interpolateStep(const Vec3f& from, const Vec3f& to, bool jump, float s);

}  // namespace puzzle
