// Per-frame update and timed callbacks, stepped once per logic step by the
// Director. The ActionManager is stepped first, then every per-node update()
// (in priority, then scheduling order), then keyed timers (in scheduling order).
//
// Contracts:
// - Anything may be scheduled or unscheduled from inside a callback. Entries
//   added during a step start running on the next step; entries removed during
//   a step never fire again, not even later in the same step.
// - A timer starts counting when it is scheduled; with delay d it first fires
//   on the first step at which d seconds have passed (a tiny tolerance absorbs
//   float accumulation, so 30 steps of 1/60 s reach 0.5 s).
// - Scheduling a key that already exists for a target replaces that timer.
// - Paused targets keep their entries but neither count time nor fire.
// - timeScale multiplies every dt (actions included).
// - Functions queued from other threads run first, in queueing order.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class ActionManager;
class Node;

class Scheduler {
 public:
  static constexpr unsigned REPEAT_FOREVER = 0xfffffffe;

  Scheduler();
  ~Scheduler();

  void setActionManager(ActionManager* am) { actionManager_ = am; }

  void update(float dt);

  // Calls target->update(dt) every step. Lower priority runs first.
  void scheduleUpdate(Node* target, int priority, bool paused);
  void unscheduleUpdate(Node* target);
  bool isUpdateScheduled(const Node* target) const;

  // Fires `fn` every `interval` seconds (0: every step), repeat + 1 times
  // (REPEAT_FOREVER: until unscheduled), the first time after `delay`.
  // `target` is any identity pointer (usually a Node).
  void schedule(const std::function<void(float)>& fn, void* target, float interval, unsigned repeat,
                float delay, bool paused, const std::string& key);
  void schedule(const std::function<void(float)>& fn, void* target, float interval, bool paused,
                const std::string& key) {
    schedule(fn, target, interval, REPEAT_FOREVER, 0.0f, paused, key);
  }
  void unschedule(const std::string& key, void* target);
  void unscheduleAllForTarget(void* target);  // timers and update
  void unscheduleAllTimersForTarget(void* target);  // timers only
  void unscheduleAll();
  bool isScheduled(const std::string& key, const void* target) const;

  void pauseTarget(void* target);
  void resumeTarget(void* target);
  bool isTargetPaused(const void* target) const;

  // Thread-safe: queues `fn` to run on the engine thread at the start of the
  // next step (host and platform callbacks arrive this way).
  void performFunctionInCocosThread(std::function<void()> fn);
  // Runs what was queued so far (also called at the start of update()).
  void runFunctionsQueued();

  void setTimeScale(float s) { timeScale_ = s; }
  float getTimeScale() const { return timeScale_; }

  // Number of live timers and updates (for tests and leak checks).
  size_t getTimerCount() const;
  size_t getUpdateCount() const;

 private:
  struct UpdateEntry {
    Node* target;
    int priority;
    bool paused;
    bool removed;
    uint64_t seq;
  };
  struct Timer {
    std::function<void(float)> fn;
    void* target;
    std::string key;
    float interval;
    float delay;
    unsigned repeat;
    unsigned executed = 0;
    float elapsed = 0;
    bool useDelay;
    bool paused;
    bool removed = false;
    bool fresh = true;  // added during the current step: skip it until the next
  };
  void compact();

  ActionManager* actionManager_ = nullptr;
  std::vector<UpdateEntry> updates_;
  std::vector<Timer*> timers_;
  std::vector<void*> pausedTargets_;
  float timeScale_ = 1.0f;
  std::mutex queueMutex_;
  std::vector<std::function<void()>> queued_;
  bool updating_ = false;
  uint64_t seq_ = 0;
};

}  // namespace engine
