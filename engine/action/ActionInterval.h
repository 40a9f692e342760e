// Actions that last a time: the interval base, composition (Sequence, Spawn,
// Repeat, RepeatForever) and the property tweens (move, Bézier, jump, scale,
// rotate, fade, tint, delay).
//
// Timing rules every interval action keeps:
// - elapsed time grows by exactly dt on every step, the first one included,
//   so a 1 s action finishes after 60 steps of 1/60 s or 30 steps of 1/30 s;
// - the last update is update(1) and sets the exact end value, whatever the
//   step size;
// - time past the end of one part of a Sequence or Repeat flows into the
//   next part, and RepeatForever carries it into the next round, so long
//   chains do not drift.
#pragma once

#include <functional>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "engine/action/Action.h"
#include "engine/base/Types.h"

namespace engine {

class ActionInterval : public FiniteTimeAction {
 public:
  // Steps that end within this many seconds of the duration count as the end
  // (sums of 1/60 s rarely hit a duration exactly in floating point).
  static constexpr double kTimeEpsilon = 1e-5;

  bool initWithDuration(float duration);
  float getElapsed() const { return static_cast<float>(elapsed_); }
  // Seconds stepped past the end (0 before the end).
  double getOvershoot() const;

  bool isDone() const override;
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  ActionInterval* clone() const override = 0;
  ActionInterval* reverse() const override { return nullptr; }

 protected:
  double elapsed_ = 0;
  bool stepped_ = false;
  // Changes on every start; composites compare it after calling into their
  // parts to notice that a part stopped or restarted them.
  unsigned runSerial_ = 0;

  // Whether this action still runs the start that handed out `serial`.
  bool stillRuns(unsigned serial) const { return target_ && runSerial_ == serial; }

  // A composite's part ends: its last update, then its stop, with `running`
  // cleared in between. False when either call stopped or restarted this
  // action.
  template <class Flag>
  bool endPart(FiniteTimeAction* part, Flag&& running, unsigned serial) {
    part->update(1.0f);
    if (!stillRuns(serial)) return false;
    running = false;
    part->stop();
    return stillRuns(serial);
  }
};

// What Sequence and Spawn share: the ways to make one from a list of
// actions, and the parts it holds.
template <class Derived>
class ActionList : public ActionInterval {
 public:
  // create(a, b, c, nullptr): the list ends at the first nullptr.
  template <class... Actions>
    requires(std::is_convertible_v<Actions, FiniteTimeAction*> && ...)
  static Derived* create(Actions... actions) {
    return createWithList({static_cast<FiniteTimeAction*>(actions)...}, true);
  }
  static Derived* create(std::initializer_list<FiniteTimeAction*> actions) {
    return createWithList(std::vector<FiniteTimeAction*>(actions), true);
  }
  // Null entries are skipped.
  static Derived* create(const std::vector<FiniteTimeAction*>& actions) {
    return createWithList(actions, false);
  }
  static Derived* create(const RefVector<FiniteTimeAction>& actions) {
    return createWithList(actions.data(), false);
  }
  static Derived* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    return createWithList({one, two}, false);
  }
  ~ActionList() override;

 protected:
  ActionList() = default;
  // The parts retained, then Derived::initWithActions.
  static Derived* createWithList(const std::vector<FiniteTimeAction*>& list, bool nullEnds);

  std::vector<FiniteTimeAction*> actions_;  // retained
};

// Runs actions one after another. The last part receives update(1) when the
// sequence ends; an instant part (CallFunc, Show, ...) runs exactly once when
// the sequence's time reaches it, however large the step.
class Sequence : public ActionList<Sequence> {
 public:
  size_t getActionCount() const { return actions_.size(); }
  FiniteTimeAction* getActionAt(size_t i) const { return actions_.at(i); }

  Sequence* clone() const override;
  Sequence* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 protected:
  friend class ActionList<Sequence>;
  static constexpr const char* kKind = "Sequence";
  Sequence() = default;
  bool initWithActions(const std::vector<FiniteTimeAction*>& list);

  std::vector<double> starts_;   // start time of each part
  int current_ = -1;             // part started last
  bool currentRunning_ = false;  // started and not yet stopped
};

// Runs actions together; lasts as long as the longest. A shorter part ends
// (update(1), stop) at its own duration and then waits.
class Spawn : public ActionList<Spawn> {
 public:
  Spawn* clone() const override;
  Spawn* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 protected:
  friend class ActionList<Spawn>;
  static constexpr const char* kKind = "Spawn";
  Spawn() = default;
  bool initWithActions(const std::vector<FiniteTimeAction*>& list);

  std::vector<bool> running_;
};

// Both are made in ActionInterval.cpp.
extern template class ActionList<Sequence>;
extern template class ActionList<Spawn>;

// Plays an action `times` times in a row (restarting it from the target's
// state at each round).
class Repeat : public ActionInterval {
 public:
  static Repeat* create(FiniteTimeAction* action, unsigned times);
  ~Repeat() override;

  FiniteTimeAction* getInnerAction() const { return inner_; }
  unsigned getTimes() const { return times_; }

  Repeat* clone() const override;
  Repeat* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 protected:
  Repeat() = default;
  FiniteTimeAction* inner_ = nullptr;
  unsigned times_ = 0;
  unsigned completed_ = 0;
  bool innerRunning_ = false;
};

// Plays an interval action again and again until it is stopped.
class RepeatForever : public ActionInterval {
 public:
  static RepeatForever* create(ActionInterval* action);
  ~RepeatForever() override;

  ActionInterval* getInnerAction() const { return inner_; }
  // Rounds completed since start (for tests and diagnostics).
  unsigned long getRounds() const { return rounds_; }

  RepeatForever* clone() const override;
  RepeatForever* reverse() const override;
  bool isDone() const override { return false; }
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;

 protected:
  RepeatForever() = default;
  ActionInterval* inner_ = nullptr;
  unsigned long rounds_ = 0;
};

class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float duration);
  DelayTime* clone() const override;
  DelayTime* reverse() const override;
  void update(float t) override {}

 protected:
  DelayTime() = default;
};

// --- position ---------------------------------------------------------------
// The position actions stack: if something else moves the node while they
// run (another move, a jump in the same Spawn), that offset is kept.

// The state every position action keeps for that.
struct StackedPath {
  Vec2 start, end, previous, offset;
  // A run that starts at `from` and ends `delta` away from it.
  void begin(const Vec2& from, const Vec2& delta);
  // Puts the node at `onPath` plus whatever moved it since the last call.
  void follow(Node* target, const Vec2& onPath);
};

class MoveBy : public ActionInterval {
 public:
  static MoveBy* create(float duration, const Vec2& delta);
  MoveBy* clone() const override;
  MoveBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  MoveBy() = default;
  Vec2 delta_;
  StackedPath path_;
};

class MoveTo : public MoveBy {
 public:
  static MoveTo* create(float duration, const Vec2& position);
  MoveTo* clone() const override;
  MoveTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;

 protected:
  MoveTo() = default;
  Vec2 to_;
};

struct BezierConfig {
  Vec2 endPosition;
  Vec2 controlPoint_1;
  Vec2 controlPoint_2;
};

// Cubic Bézier path; BezierBy's points are relative to the start position.
class BezierBy : public ActionInterval {
 public:
  static BezierBy* create(float duration, const BezierConfig& config);
  BezierBy* clone() const override;
  BezierBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  BezierBy() = default;
  BezierConfig config_;       // as given
  BezierConfig relative_;     // relative to path_.start
  StackedPath path_;
};

class BezierTo : public BezierBy {
 public:
  static BezierTo* create(float duration, const BezierConfig& config);
  BezierTo* clone() const override;
  BezierTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;

 protected:
  BezierTo() = default;
};

// `jumps` parabolic hops of `height` while travelling by / to a point.
class JumpBy : public ActionInterval {
 public:
  static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
  JumpBy* clone() const override;
  JumpBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  JumpBy() = default;
  Vec2 delta_;
  StackedPath path_;
  float height_ = 0;
  int jumps_ = 1;
};

class JumpTo : public JumpBy {
 public:
  static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
  JumpTo* clone() const override;
  JumpTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;

 protected:
  JumpTo() = default;
  Vec2 to_;
};

// --- scale -------------------------------------------------------------------

class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(float duration, float s);
  static ScaleTo* create(float duration, float sx, float sy);
  ScaleTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  ScaleTo() = default;
  float endX_ = 1, endY_ = 1;
  float startX_ = 1, startY_ = 1;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
 public:
  static ScaleBy* create(float duration, float s);
  static ScaleBy* create(float duration, float sx, float sy);
  ScaleBy* clone() const override;
  ScaleBy* reverse() const override;
  void startWithTarget(Node* target) override;

 protected:
  ScaleBy() = default;
  float byX_ = 1, byY_ = 1;
};

// --- rotation (degrees, clockwise) ------------------------------------------

// Turns the short way round (at most 180°) and ends at exactly the angle given.
class RotateTo : public ActionInterval {
 public:
  static RotateTo* create(float duration, float angle);
  RotateTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  RotateTo() = default;
  float to_ = 0, start_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(float duration, float deltaAngle);
  RotateBy* clone() const override;
  RotateBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  RotateBy() = default;
  float delta_ = 0, start_ = 0, end_ = 0;
};

// --- opacity and colour ------------------------------------------------------

// Fades from the node's current opacity to `opacity` (0..255).
class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(float duration, uint8_t opacity);
  FadeTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  FadeTo() = default;
  uint8_t to_ = 255, from_ = 255;
};

class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float duration);
  FadeIn* clone() const override;
  FadeTo* reverse() const override;

 protected:
  FadeIn() = default;
};

class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float duration);
  FadeOut* clone() const override;
  FadeTo* reverse() const override;

 protected:
  FadeOut() = default;
};

class TintTo : public ActionInterval {
 public:
  static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
  static TintTo* create(float duration, const Color3B& color);
  TintTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  TintTo() = default;
  Color3B to_, from_;
};

// Adds (dr, dg, db) to the colour; each channel stays within 0..255.
class TintBy : public ActionInterval {
 public:
  static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db);
  TintBy* clone() const override;
  TintBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  TintBy() = default;
  int16_t dr_ = 0, dg_ = 0, db_ = 0;
  Color3B from_;
};

// Tweens a plain number and hands each value to a callback (counters, bars,
// anything that is not a node property). The last value is exactly `to`.
class ActionFloat : public ActionInterval {
 public:
  using Callback = std::function<void(float value)>;
  static ActionFloat* create(float duration, float from, float to, const Callback& callback);
  ActionFloat* clone() const override;
  ActionFloat* reverse() const override;
  void update(float t) override;

 protected:
  ActionFloat() = default;
  float from_ = 0, to_ = 0;
  Callback callback_;
};

}  // namespace engine
