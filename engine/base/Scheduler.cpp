/*
 * Drives callbacks from one update() call and lets them change the schedule while it runs. Removal
 * only sets a flag; compact() does the erasing and deleting, at the end of a step or, outside one,
 * straight after an unschedule call, and updating_ tells the two cases apart. Timer objects are
 * owned here, but targets are bare pointers compared by identity, so a target must be unscheduled
 * before it dies. Only the function queue is guarded by a mutex; the rest belongs to one thread.
 */
#include "engine/base/Scheduler.h"

#include <algorithm>

#include "engine/action/ActionManager.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {
// Absorbs float accumulation: 30 steps of 1/60 s must reach 0.5 s.
constexpr float kTimeEpsilon = 1e-5f;
}  // namespace

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
  for (Timer* t : timers_) delete t;
}

void Scheduler::performFunctionInCocosThread(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(queueMutex_);
  queued_.push_back(std::move(fn));
}

void Scheduler::runFunctionsQueued() {
  // The batch is taken under the lock but run outside it, so a function may queue another without
  // deadlock; that one waits for the next call.
  std::vector<std::function<void()>> run;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    run.swap(queued_);
  }
  for (auto& fn : run)
    if (fn) fn();
}

void Scheduler::update(float dt) {
  // Runs before updating_ is set and timeScale_ is read: a timer scheduled by a queued function
  // already counts this step's dt, and a new time scale applies at once.
  runFunctionsQueued();
  dt *= timeScale_;
  updating_ = true;

  if (actionManager_) actionManager_->update(dt);

  // Per-node updates. Entries appended during the loop wait for the next step.
  const size_t nUpdates = updates_.size();
  for (size_t i = 0; i < nUpdates; ++i) {
    UpdateEntry e = updates_[i];  // copy: the vector may grow during the call
    if (e.removed || e.paused) continue;
    e.target->update(dt);
  }

  const size_t nTimers = timers_.size();
  for (size_t i = 0; i < nTimers; ++i) {
    // Callbacks may grow timers_, but t points to a heap object that is not deleted before
    // compact() runs after the loop.
    Timer* t = timers_[i];
    if (t->removed || t->paused || t->fresh) continue;
    t->elapsed += dt;
    if (t->useDelay) {
      if (t->elapsed + kTimeEpsilon < t->delay) continue;
      // The overshoot is kept: with a delay of 0.5 reached at 0.52, 0.02 already counts towards
      // the first interval.
      t->elapsed -= t->delay;
      t->useDelay = false;
      ++t->executed;
      // repeat counts the firings after the first: with repeat 2, executed reaches 3 on the third
      // firing, 3 > 2 holds and the timer ends.
      const bool last = t->repeat != REPEAT_FOREVER && t->executed > t->repeat;
      if (last) t->removed = true;  // before the call: it may reschedule its key
      auto fn = t->fn;               // the callback may replace this timer
      fn(t->delay);
      continue;  // the interval counts from here, starting next step
    }
    // For an every-frame timer the interval is whatever has elapsed, so the test below passes at
    // once and the callback receives that time.
    const float interval = t->interval > 0 ? t->interval : t->elapsed;
    // At most one firing per step for every-frame timers; catch-up for long dt.
    while (!t->removed && t->elapsed + kTimeEpsilon >= interval) {
      ++t->executed;
      const bool last = t->repeat != REPEAT_FOREVER && t->executed > t->repeat;
      if (last) t->removed = true;
      // Long steps are paid off one interval at a time: interval 0.1 and elapsed 0.35 fire three
      // times and leave 0.05 for later steps.
      t->elapsed -= interval;
      // The tolerance can let a firing come slightly early, which would leave a tiny negative
      // remainder.
      if (t->elapsed < 0) t->elapsed = 0;
      auto fn = t->fn;
      fn(interval);
      if (last || t->interval <= 0) break;
    }
  }

  updating_ = false;
  compact();
}

void Scheduler::compact() {
  updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const UpdateEntry& e) { return e.removed; }),
                 updates_.end());
  // Restores the order that appends made during a step may have broken; seq settles equal
  // priorities in favour of the entry scheduled first.
  std::stable_sort(updates_.begin(), updates_.end(), [](const UpdateEntry& a, const UpdateEntry& b) {
    return a.priority < b.priority || (a.priority == b.priority && a.seq < b.seq);
  });
  // Deleted slots are nulled first and squeezed out afterwards, which keeps the surviving timers
  // in scheduling order. Clearing fresh lets timers added in this step count from the next one.
  for (Timer*& t : timers_) {
    if (t->removed) {
      delete t;
      t = nullptr;
    } else {
      t->fresh = false;
    }
  }
  timers_.erase(std::remove(timers_.begin(), timers_.end(), nullptr), timers_.end());
}

void Scheduler::scheduleUpdate(Node* target, int priority, bool paused) {
  for (auto& e : updates_) {
    if (e.target == target && !e.removed) {
      // Asking again at the same priority changes nothing: the entry keeps its place and its
      // paused flag.
      if (e.priority == priority) return;
      e.removed = true;  // re-register at the new priority
    }
  }
  UpdateEntry e{target, priority, paused || isTargetPaused(target), false, ++seq_};
  // Kept sorted by (priority, scheduling order). While updating, append past
  // the loop's bound (so it waits for the next step); compact() re-sorts.
  if (updating_) {
    updates_.push_back(e);
    return;
  }
  // The new entry has the highest seq so far, so it lands behind the others of its priority.
  auto it = std::upper_bound(updates_.begin(), updates_.end(), e, [](const UpdateEntry& a, const UpdateEntry& b) {
    return a.priority < b.priority || (a.priority == b.priority && a.seq < b.seq);
  });
  updates_.insert(it, e);
}

void Scheduler::unscheduleUpdate(Node* target) {
  for (auto& e : updates_)
    if (e.target == target) e.removed = true;
  if (!updating_) compact();
}

bool Scheduler::isUpdateScheduled(const Node* target) const {
  for (const auto& e : updates_)
    if (e.target == target && !e.removed) return true;
  return false;
}

void Scheduler::schedule(const std::function<void(float)>& fn, void* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
  // The old timer is only flagged here and goes in compact(), after fn has been copied, since fn
  // may refer to the callback of the timer being replaced.
  for (Timer* t : timers_)
    if (!t->removed && t->target == target && t->key == key) t->removed = true;
  auto* t = new Timer();
  t->fn = fn;
  t->target = target;
  t->key = key;
  t->interval = interval < 0 ? 0 : interval;
  t->delay = delay < 0 ? 0 : delay;
  t->repeat = repeat;
  // Without a delay the first firing comes after one full interval. With delay 0.5, interval 1 and
  // repeat 2 the firings come at 0.5, 1.5 and 2.5 seconds.
  t->useDelay = delay > 0;
  t->paused = paused || isTargetPaused(target);
  t->fresh = updating_;
  timers_.push_back(t);
  if (!updating_) compact();
}

void Scheduler::unschedule(const std::string& key, void* target) {
  for (Timer* t : timers_)
    if (t->target == target && t->key == key) t->removed = true;
  if (!updating_) compact();
}

void Scheduler::unscheduleAllForTarget(void* target) {
  for (Timer* t : timers_)
    if (t->target == target) t->removed = true;
  for (auto& e : updates_)
    if (e.target == target) e.removed = true;
  // Forgets the paused mark as well, so a later schedule for the same pointer does not start out
  // paused.
  pausedTargets_.erase(std::remove(pausedTargets_.begin(), pausedTargets_.end(), target), pausedTargets_.end());
  if (!updating_) compact();
}

void Scheduler::unscheduleAllTimersForTarget(void* target) {
  // Unlike unscheduleAllForTarget(), leaves the per-node update and the paused mark in place.
  for (Timer* t : timers_)
    if (t->target == target) t->removed = true;
  if (!updating_) compact();
}

void Scheduler::unscheduleAll() {
  {
    // Functions still waiting in the queue are dropped without being run.
    std::lock_guard<std::mutex> lock(queueMutex_);
    queued_.clear();
  }
  for (Timer* t : timers_) t->removed = true;
  for (auto& e : updates_) e.removed = true;
  pausedTargets_.clear();
  if (!updating_) compact();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
  for (const Timer* t : timers_)
    if (!t->removed && t->target == target && t->key == key) return true;
  return false;
}

void Scheduler::pauseTarget(void* target) {
  // The target is remembered besides its entries, so that whatever is scheduled for it later
  // starts paused too.
  if (!isTargetPaused(target)) pausedTargets_.push_back(target);
  for (Timer* t : timers_)
    if (t->target == target) t->paused = true;
  for (auto& e : updates_)
    if (e.target == target) e.paused = true;
}

void Scheduler::resumeTarget(void* target) {
  pausedTargets_.erase(std::remove(pausedTargets_.begin(), pausedTargets_.end(), target), pausedTargets_.end());
  // Also wakes entries that were scheduled with paused set to true, not just those stopped by
  // pauseTarget().
  for (Timer* t : timers_)
    if (t->target == target) t->paused = false;
  for (auto& e : updates_)
    if (e.target == target) e.paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
  return std::find(pausedTargets_.begin(), pausedTargets_.end(), target) != pausedTargets_.end();
}

size_t Scheduler::getTimerCount() const {
  size_t n = 0;
  // Flagged timers may still sit in the list until compact(), so the list's size would count too
  // many.
  for (const Timer* t : timers_) n += t->removed ? 0 : 1;
  return n;
}

size_t Scheduler::getUpdateCount() const {
  size_t n = 0;
  for (const auto& e : updates_) n += e.removed ? 0 : 1;
  return n;
}

}  // namespace engine
