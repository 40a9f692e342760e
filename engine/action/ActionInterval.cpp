/*
 * Turns elapsed time into progress and applies it to a node: step adds dt, works out t and calls
 * update, where a simple action sets a property and a container starts, updates and ends its
 * parts. Start values are read from the node in startWithTarget, so a start has to come before the
 * first update. A part may run a callback that stops or restarts its container, so containers note
 * runSerial_ beforehand and return at once when stillRuns denies it. Containers hold a reference
 * to each part until they are destroyed.
 */
#include "engine/action/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/action/ActionInstant.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

constexpr double kEps = ActionInterval::kTimeEpsilon;

// NaN, infinite, zero and negative lengths all become 0, and an action of length 0 is finished by
// its first step.
float sanitizeDuration(float d) { return (std::isfinite(d) && d > 0) ? d : 0.0f; }

// Straight interpolation that lands exactly on `b` at t = 1 (a + (b - a) * 1
// is not always b in floating point).
float lerp(float a, float b, float t) { return t == 1.0f ? b : a + (b - a) * t; }

// The clamp has to come before the cast: eased progress can push a value outside 0 to 255, and
// converting such a float to a byte is undefined. Fractions are cut off, so 191.25 becomes 191.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

// Collects the parts of a Sequence / Spawn: with `nullEnds`, the first
// nullptr ends the list (the C-style `..., nullptr)` form); otherwise nulls
// are skipped.
std::vector<FiniteTimeAction*> collect(const std::vector<FiniteTimeAction*>& list, bool nullEnds,
                                       const char* what) {
  std::vector<FiniteTimeAction*> out;
  out.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i]) {
      out.push_back(list[i]);
      continue;
    }
    if (!nullEnds) continue;
    // This scan only serves the warning, given once however many parts follow. The list {a,
    // nullptr, b} yields just a, while a nullptr in last place ends the list silently.
    for (size_t j = i + 1; j < list.size(); ++j) {
      if (list[j]) {
        NEKO_LOGW("%s: action after a nullptr in the list is ignored", what);
        break;
      }
    }
    break;
  }
  return out;
}

// The list must be free of nulls. The copies are autoreleased, so the new container has to retain
// them before the pool is drained.
std::vector<FiniteTimeAction*> cloneAll(const std::vector<FiniteTimeAction*>& list) {
  std::vector<FiniteTimeAction*> copies;
  for (FiniteTimeAction* a : list) copies.push_back(a->clone());
  return copies;
}

// Every create(): the new action is filled in, then handed to the
// autorelease pool.
template <class A, class Fill>
A* made(A* a, Fill&& fill) {
  fill(*a);
  a->autorelease();
  return a;
}

// The same for an action that lasts `duration`, which is set first.
template <class A, class Fill>
A* tween(A* a, float duration, Fill&& fill) {
  return made(a, [&](A& x) {
    x.initWithDuration(duration);
    fill(x);
  });
}

}  // namespace

// --- ActionInterval --------------------------------------------------------------

bool ActionInterval::initWithDuration(float duration) {
  duration_ = sanitizeDuration(duration);
  return true;
}

// With a duration of 1 and 1.05 elapsed this is 0.05. It can also be slightly negative, because
// isDone accepts a time up to kEps short of the end.
double ActionInterval::getOvershoot() const { return isDone() ? elapsed_ - duration_ : 0.0; }

bool ActionInterval::isDone() const {
  // Without stepped_, an action of length 0 would count as done before its first step and its
  // update(1) could be missed.
  return stepped_ && (duration_ <= 0 || elapsed_ >= duration_ - kEps);
}

void ActionInterval::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  // An update of the previous run that is still on the call stack holds the old number, which lets
  // it notice the restart.
  ++runSerial_;
  elapsed_ = 0;
  stepped_ = false;
}

void ActionInterval::step(float dt) {
  stepped_ = true;
  elapsed_ += dt;
  float t = 1.0f;
  // The same tolerance as in isDone, so the step that finishes the action is also the one that
  // passes exactly 1. A length of 0 skips the division, and the clamp catches a slightly negative
  // elapsed time.
  if (duration_ > 0 && elapsed_ < duration_ - kEps)
    t = std::clamp(static_cast<float>(elapsed_ / duration_), 0.0f, 1.0f);
  update(t);
}

// --- ActionList ----------------------------------------------------------------------

template <class Derived>
Derived* ActionList<Derived>::createWithList(const std::vector<FiniteTimeAction*>& list, bool nullEnds) {
  // Nulls are taken out here, because initWithActions uses each entry unchecked.
  return made(new Derived(), [&](Derived& d) { d.initWithActions(collect(list, nullEnds, Derived::kKind)); });
}

template <class Derived>
ActionList<Derived>::~ActionList() {
  // Gives back the references taken in initWithActions.
  for (FiniteTimeAction* a : actions_) a->release();
}

// The template bodies live in this source file, so both versions are instantiated here for other
// sources to link against.
template class ActionList<Sequence>;
template class ActionList<Spawn>;

// --- Sequence ----------------------------------------------------------------------

bool Sequence::initWithActions(const std::vector<FiniteTimeAction*>& list) {
  // Parts of 1, 0 and 2 seconds get the starts 0, 1 and 1 and a total of 3. Summing in double
  // keeps rounding errors from building up over a long list.
  double total = 0;
  for (FiniteTimeAction* a : list) {
    a->retain();
    actions_.push_back(a);
    starts_.push_back(total);
    total += a->getDuration();
  }
  return initWithDuration(static_cast<float>(total));
}

Sequence* Sequence::clone() const { return createWithList(cloneAll(actions_), false); }

// Reverses both the order and each part. One part without a reverse makes the whole sequence
// irreversible.
Sequence* Sequence::reverse() const {
  std::vector<FiniteTimeAction*> rev;
  for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
    FiniteTimeAction* r = (*it)->reverse();
    if (!r) return nullptr;
    rev.push_back(r);
  }
  return createWithList(rev, false);
}

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // -1 means that no part has begun; update moves on to index 0.
  current_ = -1;
  currentRunning_ = false;
}

void Sequence::stop() {
  if (currentRunning_ && current_ >= 0) {
    // Cleared before the call, so that a nested stop does not stop the same part twice.
    currentRunning_ = false;
    actions_[static_cast<size_t>(current_)]->stop();
  }
  ActionInterval::stop();
}

void Sequence::update(float t) {
  const int n = static_cast<int>(actions_.size());
  // The empty check also protects the calls to back() below.
  if (n == 0 || !target_) return;
  const unsigned serial = runSerial_;
  // The sum of the parts, in the same order as starts_ was built.
  const double total = starts_.back() + actions_.back()->getDuration();
  const double T = (t == 1.0f) ? total : static_cast<double>(t) * total;

  // One call may pass through several parts. With parts of 1, 0 and 2 seconds and t = 0.5, T is
  // 1.5: the first part ends, the second starts and ends, and the third starts and gets (1.5 - 1)
  // / 2 = 0.25.
  for (;;) {
    if (!currentRunning_) {
      const int next = current_ + 1;
      if (next >= n) return;
      // A back ease around the sequence can make T negative at first; no part starts until T comes
      // up to 0.
      if (T < starts_[static_cast<size_t>(next)] - kEps) return;
      current_ = next;
      // Set before the start, so that a stop from inside it also reaches this part.
      currentRunning_ = true;
      actions_[static_cast<size_t>(next)]->startWithTarget(target_);
      if (!stillRuns(serial)) return;
    }
    FiniteTimeAction* a = actions_[static_cast<size_t>(current_)];
    const double start = starts_[static_cast<size_t>(current_)];
    const double d = a->getDuration();
    // The last part ends only with the sequence (t == 1): an overshooting
    // ease around the sequence may push it past its end and back.
    const bool last = current_ == n - 1;
    if (d <= kEps || (last ? t == 1.0f : T >= start + d - kEps)) {
      if (!endPart(a, currentRunning_, serial)) return;
      continue;
    }
    // Finished parts are not reopened. If an ease takes T back before the start of the current
    // part, that part receives negative progress.
    a->update(static_cast<float>((T - start) / d));
    return;
  }
}

// --- Spawn -------------------------------------------------------------------------

bool Spawn::initWithActions(const std::vector<FiniteTimeAction*>& list) {
  float longest = 0;
  for (FiniteTimeAction* a : list) {
    a->retain();
    actions_.push_back(a);
    longest = std::max(longest, a->getDuration());
  }
  // One flag per part, needed because parts of different length end at different times.
  running_.assign(actions_.size(), false);
  return initWithDuration(longest);
}

Spawn* Spawn::clone() const { return createWithList(cloneAll(actions_), false); }

Spawn* Spawn::reverse() const {
  // Played backwards, a shorter part has to wait first so that it ends with
  // the others.
  std::vector<FiniteTimeAction*> rev;
  for (FiniteTimeAction* a : actions_) {
    FiniteTimeAction* r = a->reverse();
    if (!r) return nullptr;
    // In a spawn of 1 and 3 seconds, the reversed short part waits 2 seconds and then plays for 1.
    const float wait = duration_ - a->getDuration();
    if (wait > 0) r = Sequence::create(DelayTime::create(wait), r, nullptr);
    rev.push_back(r);
  }
  return createWithList(rev, false);
}

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  const unsigned serial = runSerial_;
  running_.assign(actions_.size(), false);
  for (size_t i = 0; i < actions_.size(); ++i) {
    // Marked before the start for the same reason as in Sequence::update.
    running_[i] = true;
    actions_[i]->startWithTarget(target);
    // If starting a part ended this run, the remaining parts must not start.
    if (!stillRuns(serial)) return;
  }
}

void Spawn::stop() {
  for (size_t i = 0; i < actions_.size(); ++i) {
    if (running_[i]) {
      running_[i] = false;
      actions_[i]->stop();
    }
  }
  ActionInterval::stop();
}

void Spawn::update(float t) {
  if (!target_) return;
  const unsigned serial = runSerial_;
  // All parts share one clock that begins at 0, so T needs no start offset per part.
  const double T = (t == 1.0f) ? duration_ : static_cast<double>(t) * duration_;
  for (size_t i = 0; i < actions_.size(); ++i) {
    if (!running_[i]) continue;
    FiniteTimeAction* a = actions_[i];
    const double d = a->getDuration();
    // Parts as long as the spawn end only with it (see Sequence::update).
    const bool longest = d >= duration_ - kEps;
    // With parts of 1 and 3 seconds and t = 0.5, T is 1.5: the short part ends now and the long
    // one gets 1.5 / 3 = 0.5. Later updates pass over the short part because of its flag.
    if (t == 1.0f || d <= kEps || (!longest && T >= d - kEps)) {
      if (!endPart(a, running_[i], serial)) return;
    } else {
      a->update(static_cast<float>(T / d));
      if (!stillRuns(serial)) return;
    }
  }
}

// --- Repeat ------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
  if (!action) return nullptr;
  return made(new Repeat(), [&](Repeat& r) {
    r.inner_ = action;
    action->retain();
    r.times_ = times;
    // The length is fixed here from the inner action's current duration. With times 0 it is 0, and
    // update does nothing.
    r.initWithDuration(static_cast<float>(static_cast<double>(action->getDuration()) * times));
  });
}

Repeat::~Repeat() {
  if (inner_) inner_->release();
}

Repeat* Repeat::clone() const { return Repeat::create(inner_->clone(), times_); }

// The rounds are alike, so reversing the inner action and keeping the count is enough.
Repeat* Repeat::reverse() const {
  FiniteTimeAction* r = inner_->reverse();
  return r ? Repeat::create(r, times_) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  completed_ = 0;
  innerRunning_ = false;
}

void Repeat::stop() {
  // Between rounds the inner action has already been stopped, and the flag keeps it from being
  // stopped again.
  if (innerRunning_) {
    innerRunning_ = false;
    inner_->stop();
  }
  ActionInterval::stop();
}

void Repeat::update(float t) {
  if (!target_ || times_ == 0) return;
  const unsigned serial = runSerial_;
  // The inner action starts a round unless it runs one already.
  auto roundStarted = [&] {
    if (innerRunning_) return true;
    innerRunning_ = true;
    inner_->startWithTarget(target_);
    return stillRuns(serial);
  };
  const double d = inner_->getDuration();
  const double total = d * times_;
  const double T = (t == 1.0f) ? total : static_cast<double>(t) * total;

  // Rounds that are over by now; every one of them gets its update(1), even
  // when one step spans several rounds.
  // The last round ends only with the repeat (t == 1), as in Sequence.
  unsigned due = times_;
  // At t = 1, or when a round has no length, all rounds are due at once. Skipping this block also
  // avoids dividing by 0.
  if (t != 1.0f && d > 0) {
    const double rounds = std::floor((T + kEps) / d);
    // Eased progress can be negative or above 1. Negative values become 0 before the cast to
    // unsigned, and the upper limit keeps the last round open.
    due = rounds <= 0 ? 0u : static_cast<unsigned>(std::min<double>(rounds, times_ - 1));
  }
  // For 4 rounds of 0.5 seconds and t = 0.7, T is 1.4 and 2 rounds are due. Once they are
  // completed, the third gets (1.4 - 1.0) / 0.5 = 0.8.
  while (completed_ < due) {
    if (!roundStarted()) return;
    inner_->update(1.0f);
    if (!stillRuns(serial)) return;
    innerRunning_ = false;
    inner_->stop();
    ++completed_;
    if (!stillRuns(serial)) return;
  }
  // Nothing is left to play once the loop has finished the last round; going on would start an
  // extra one.
  if (completed_ >= times_) return;
  if (!roundStarted()) return;
  if (d > 0) inner_->update(static_cast<float>((T - completed_ * d) / d));
}

// --- RepeatForever -----------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
  if (!action) return nullptr;
  return made(new RepeatForever(), [&](RepeatForever& r) {
    r.inner_ = action;
    action->retain();
  });
}

RepeatForever::~RepeatForever() {
  if (inner_) inner_->release();
}

RepeatForever* RepeatForever::clone() const { return RepeatForever::create(inner_->clone()); }

RepeatForever* RepeatForever::reverse() const {
  ActionInterval* r = inner_->reverse();
  return r ? RepeatForever::create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  rounds_ = 0;
  // The inner action starts together with this one, so step can rely on it being started.
  inner_->startWithTarget(target);
}

void RepeatForever::stop() {
  inner_->stop();
  ActionInterval::stop();
}

void RepeatForever::step(float dt) {
  if (!target_) return;
  const unsigned serial = runSerial_;
  stepped_ = true;
  // Passes real time on through step instead of progress through update, since an endless action
  // has no end to measure progress against.
  inner_->step(dt);
  if (!stillRuns(serial)) return;
  // A large step may finish several rounds; a round of zero length runs once
  // per step so that it cannot spin here.
  for (int guard = 0; inner_->isDone() && guard < 100000; ++guard) {
    // Must be read before the restart, which sets the inner elapsed time back to 0. An inner
    // action of 0.5 seconds stepped by 1.2 leaves 0.7 over; the next round uses 0.5 of that, and
    // the third begins with 0.2.
    const double over = inner_->getOvershoot();
    inner_->stop();
    ++rounds_;
    inner_->startWithTarget(target_);
    if (!stillRuns(serial)) return;
    // The next round has been started but waits for the next step to run.
    if (inner_->getDuration() <= 0) return;
    inner_->step(static_cast<float>(over));
    if (!stillRuns(serial)) return;
  }
}

// --- DelayTime ---------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) {
  return tween(new DelayTime(), duration, [](DelayTime&) {});
}
DelayTime* DelayTime::clone() const { return DelayTime::create(duration_); }
DelayTime* DelayTime::reverse() const { return DelayTime::create(duration_); }

// --- StackedPath -------------------------------------------------------------------

void StackedPath::begin(const Vec2& from, const Vec2& delta) {
  // previous holds the position the path last set, or the starting point before the first update;
  // follow measures outside movement against it.
  start = previous = from;
  end = start + delta;
  offset = Vec2::ZERO;
}

// Suppose the path put the node at x = 10 and something else moved it to 13. With the path now at
// 20, the offset grows by 3 and the node goes to 23. Two moves on one node add up this way, as
// each sees the other's motion as an offset.
void StackedPath::follow(Node* target, const Vec2& onPath) {
  // Whatever moved the node since our last update is kept on top of our path.
  offset += target->getPosition() - previous;
  const Vec2 p = onPath + offset;
  target->setPosition(p);
  previous = p;
}

// --- MoveBy / MoveTo -------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
  return tween(new MoveBy(), duration, [&](MoveBy& a) { a.delta_ = delta; });
}
MoveBy* MoveBy::clone() const { return MoveBy::create(duration_, delta_); }
MoveBy* MoveBy::reverse() const { return MoveBy::create(duration_, -delta_); }

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  path_.begin(target->getPosition(), delta_);
}

void MoveBy::update(float t) {
  if (!target_) return;
  // The stored end avoids a rounding error in the last update.
  path_.follow(target_, t == 1.0f ? path_.end : path_.start + delta_ * t);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
  return tween(new MoveTo(), duration, [&](MoveTo& a) { a.to_ = position; });
}
MoveTo* MoveTo::clone() const { return MoveTo::create(duration_, to_); }

void MoveTo::startWithTarget(Node* target) {
  // Worked out on each start, so a repeated move sets out from wherever the node is then. It must
  // precede the base call, which hands delta_ to the path.
  delta_ = to_ - target->getPosition();
  MoveBy::startWithTarget(target);
  // Replaces start + (to - start), which can miss the requested position by a rounding error.
  path_.end = to_;
}

// --- BezierBy / BezierTo -----------------------------------------------------------

namespace {
// A cubic Bezier curve on one axis from a to d, with b and c as control values. At t = 0.5 the
// weights are 1/8, 3/8, 3/8 and 1/8.
float bezierAt(float a, float b, float c, float d, float t) {
  const float u = 1 - t;
  return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
}  // namespace

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
  return tween(new BezierBy(), duration, [&](BezierBy& a) { a.config_ = config; });
}
BezierBy* BezierBy::clone() const { return BezierBy::create(duration_, config_); }

// The points are relative to the start, and the reversed curve starts at the old end, so the
// control points swap places and shift by the end. An end of (10, 0) with controls (2, 5) and (8,
// 5) becomes an end of (-10, 0) with controls (-2, 5) and (-8, 5).
BezierBy* BezierBy::reverse() const {
  BezierConfig r;
  r.endPosition = -config_.endPosition;
  r.controlPoint_1 = config_.controlPoint_2 - config_.endPosition;
  r.controlPoint_2 = config_.controlPoint_1 - config_.endPosition;
  return BezierBy::create(duration_, r);
}

void BezierBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Works on a copy, so config_ keeps the values that clone passes on.
  relative_ = config_;
  path_.begin(target->getPosition(), config_.endPosition);
}

void BezierBy::update(float t) {
  if (!target_) return;
  Vec2 p;
  if (t == 1.0f) {
    p = path_.end;
  } else {
    p = path_.start + Vec2(bezierAt(0, relative_.controlPoint_1.x, relative_.controlPoint_2.x,
                                    relative_.endPosition.x, t),
                           bezierAt(0, relative_.controlPoint_1.y, relative_.controlPoint_2.y,
                                    relative_.endPosition.y, t));
  }
  path_.follow(target_, p);
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
  return tween(new BezierTo(), duration, [&](BezierTo& a) { a.config_ = config; });
}
BezierTo* BezierTo::clone() const { return BezierTo::create(duration_, config_); }

void BezierTo::startWithTarget(Node* target) {
  // Goes first because it sets path_.start, which turns the absolute points of config_ into
  // relative ones below.
  BezierBy::startWithTarget(target);
  relative_.controlPoint_1 = config_.controlPoint_1 - path_.start;
  relative_.controlPoint_2 = config_.controlPoint_2 - path_.start;
  relative_.endPosition = config_.endPosition - path_.start;
  path_.end = config_.endPosition;  // exactly, not start + (end - start)
}

// --- JumpBy / JumpTo ---------------------------------------------------------------

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
  return tween(new JumpBy(), duration, [&](JumpBy& a) {
    a.delta_ = delta;
    a.height_ = height;
    // A negative count becomes 0, which leaves a straight move without hops.
    a.jumps_ = std::max(jumps, 0);
  });
}
JumpBy* JumpBy::clone() const { return JumpBy::create(duration_, delta_, height_, jumps_); }
// The height keeps its sign, because the hops go the same way in both directions.
JumpBy* JumpBy::reverse() const { return JumpBy::create(duration_, -delta_, height_, jumps_); }

void JumpBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  path_.begin(target->getPosition(), delta_);
}

void JumpBy::update(float t) {
  if (!target_) return;
  Vec2 p;
  if (t == 1.0f) {
    p = path_.end;
  } else {
    // frac is the progress within the current hop, and 4 * frac * (1 - frac) peaks at 1 in its
    // middle. With 2 jumps, height 40 and t = 0.125, frac is 0.25 and the hop is 30.
    const float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    const float hop = height_ * 4 * frac * (1 - frac);
    p = path_.start + Vec2(delta_.x * t, delta_.y * t + hop);
  }
  path_.follow(target_, p);
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
  return tween(new JumpTo(), duration, [&](JumpTo& a) {
    a.to_ = position;
    a.height_ = height;
    a.jumps_ = std::max(jumps, 0);
  });
}
JumpTo* JumpTo::clone() const { return JumpTo::create(duration_, to_, height_, jumps_); }

void JumpTo::startWithTarget(Node* target) {
  // Must be set before JumpBy starts the path with it, as in MoveTo.
  delta_ = to_ - target->getPosition();
  JumpBy::startWithTarget(target);
  path_.end = to_;
}

// --- ScaleTo / ScaleBy -------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float s) { return create(duration, s, s); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
  return tween(new ScaleTo(), duration, [&](ScaleTo& a) {
    a.endX_ = sx;
    a.endY_ = sy;
  });
}
ScaleTo* ScaleTo::clone() const { return ScaleTo::create(duration_, endX_, endY_); }

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
  if (!target_) return;
  // The scale is set outright, so unlike position moves, two scale actions on one node overwrite
  // each other.
  target_->setScaleX(lerp(startX_, endX_, t));
  target_->setScaleY(lerp(startY_, endY_, t));
}

ScaleBy* ScaleBy::create(float duration, float s) { return create(duration, s, s); }

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
  return tween(new ScaleBy(), duration, [&](ScaleBy& a) {
    a.byX_ = sx;
    a.byY_ = sy;
  });
}
ScaleBy* ScaleBy::clone() const { return ScaleBy::create(duration_, byX_, byY_); }

ScaleBy* ScaleBy::reverse() const {
  if (byX_ == 0 || byY_ == 0) return nullptr;  // a scale to 0 cannot be undone
  return ScaleBy::create(duration_, 1 / byX_, 1 / byY_);
}

void ScaleBy::startWithTarget(Node* target) {
  // Has to run first, as it reads the start scale that the end is a multiple of: a node at scale 2
  // with a factor of 1.5 ends at 3.
  ScaleTo::startWithTarget(target);
  endX_ = startX_ * byX_;
  endY_ = startY_ * byY_;
}

// --- RotateTo / RotateBy -----------------------------------------------------------

RotateTo* RotateTo::create(float duration, float angle) {
  return tween(new RotateTo(), duration, [&](RotateTo& a) { a.to_ = angle; });
}
RotateTo* RotateTo::clone() const { return RotateTo::create(duration_, to_); }

void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getRotation();
  // Picks the shorter way round. From 350 to 10 the remainder is -340, which becomes +20, so the
  // node turns through 360 instead of going back almost a full circle. A difference of exactly 180
  // keeps its sign.
  float diff = std::fmod(to_ - start_, 360.0f);
  if (diff > 180) diff -= 360;
  if (diff < -180) diff += 360;
  diff_ = diff;
}

void RotateTo::update(float t) {
  if (!target_) return;
  // The end is the angle asked for (start + diff may differ from it by a
  // full turn, which looks the same but surprises code that reads it back).
  target_->setRotation(t == 1.0f ? to_ : start_ + diff_ * t);
}

RotateBy* RotateBy::create(float duration, float deltaAngle) {
  return tween(new RotateBy(), duration, [&](RotateBy& a) { a.delta_ = deltaAngle; });
}
RotateBy* RotateBy::clone() const { return RotateBy::create(duration_, delta_); }
RotateBy* RotateBy::reverse() const { return RotateBy::create(duration_, -delta_); }

void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getRotation();
  // The angle is not reduced to a single turn: a delta of 720 spins the node twice.
  end_ = start_ + delta_;
}

void RotateBy::update(float t) {
  if (!target_) return;
  target_->setRotation(t == 1.0f ? end_ : start_ + delta_ * t);
}

// --- FadeTo / FadeIn / FadeOut -----------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
  return tween(new FadeTo(), duration, [&](FadeTo& a) { a.to_ = opacity; });
}
FadeTo* FadeTo::clone() const { return FadeTo::create(duration_, to_); }

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getOpacity();
}

void FadeTo::update(float t) {
  if (!target_) return;
  // The last update uses to_ itself, so the truncation in toByte cannot leave the node one level
  // short.
  target_->setOpacity(t == 1.0f ? to_ : toByte(from_ + (static_cast<float>(to_) - from_) * t));
}

FadeIn* FadeIn::create(float duration) {
  // Sets just the end value; the fade does not force the node to 0 first.
  return tween(new FadeIn(), duration, [](FadeIn& a) { a.to_ = 255; });
}
FadeIn* FadeIn::clone() const { return FadeIn::create(duration_); }
// The reverse fades to 0, whatever opacity the node had before.
FadeTo* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float duration) {
  return tween(new FadeOut(), duration, [](FadeOut& a) { a.to_ = 0; });
}
FadeOut* FadeOut::clone() const { return FadeOut::create(duration_); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(duration_); }

// --- TintTo / TintBy ---------------------------------------------------------------

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
  return create(duration, Color3B(r, g, b));
}

TintTo* TintTo::create(float duration, const Color3B& color) {
  return tween(new TintTo(), duration, [&](TintTo& a) { a.to_ = color; });
}
TintTo* TintTo::clone() const { return TintTo::create(duration_, to_); }

void TintTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getColor();
}

void TintTo::update(float t) {
  if (!target_) return;
  if (t == 1.0f) {
    target_->setColor(to_);
    return;
  }
  // Each channel is blended and clamped separately, so an overshooting ease stays within the byte
  // range.
  auto ch = [t](uint8_t a, uint8_t b) { return toByte(a + (static_cast<float>(b) - a) * t); };
  target_->setColor(Color3B(ch(from_.r, to_.r), ch(from_.g, to_.g), ch(from_.b, to_.b)));
}

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
  return tween(new TintBy(), duration, [&](TintBy& a) {
    a.dr_ = dr;
    a.dg_ = dg;
    a.db_ = db;
  });
}
TintBy* TintBy::clone() const { return TintBy::create(duration_, dr_, dg_, db_); }

// A channel that was clamped does not come back to its old value: 250 + 20 stops at 255, and the
// reverse then gives 235.
TintBy* TintBy::reverse() const {
  return TintBy::create(duration_, static_cast<int16_t>(-dr_), static_cast<int16_t>(-dg_),
                        static_cast<int16_t>(-db_));
}

void TintBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getColor();
}

void TintBy::update(float t) {
  if (!target_) return;
  auto ch = [t](uint8_t a, int16_t d) {
    // At the end the sum is formed in integers, so the final channel is exact before it is
    // clamped.
    return toByte(t == 1.0f ? static_cast<float>(a + d) : a + static_cast<float>(d) * t);
  };
  target_->setColor(Color3B(ch(from_.r, dr_), ch(from_.g, dg_), ch(from_.b, db_)));
}

// --- ActionFloat -------------------------------------------------------------------

ActionFloat* ActionFloat::create(float duration, float from, float to, const Callback& callback) {
  return tween(new ActionFloat(), duration, [&](ActionFloat& a) {
    a.from_ = from;
    a.to_ = to;
    a.callback_ = callback;
  });
}
ActionFloat* ActionFloat::clone() const { return ActionFloat::create(duration_, from_, to_, callback_); }
// Swaps the two ends and keeps the callback, which then sees the values in the opposite order.
ActionFloat* ActionFloat::reverse() const { return ActionFloat::create(duration_, to_, from_, callback_); }

void ActionFloat::update(float t) {
  // The target plays no part here. With an empty callback the action simply lets its duration
  // pass.
  if (!callback_) return;
  auto fn = callback_;  // the callback may stop this action
  fn(lerp(from_, to_, t));
}

}  // namespace engine
