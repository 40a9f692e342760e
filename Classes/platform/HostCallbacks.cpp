#include "platform/HostCallbacks.h"

#include <climits>
#include <deque>
#include <mutex>

#include "Ad.h"
#include "Native.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/scene/Node.h"

namespace platform {

namespace {

std::mutex& queueMutex() {
  static std::mutex m;
  return m;
}

std::deque<std::function<void()>>& queue() {
  static std::deque<std::function<void()>> q;
  return q;
}

// A node that is never in a scene; the scheduler only calls its update.
class CallbackPump : public engine::Node {
 public:
  static CallbackPump* instance() {
    static CallbackPump* pump = [] {
      auto* p = new CallbackPump();
      p->init();
      return p;  // lives for the whole process
    }();
    return pump;
  }
  void update(float) override { HostCallbacks::deliver(); }
};

}  // namespace

void HostCallbacks::post(std::function<void()> fn) {
  if (!fn) return;
  std::lock_guard<std::mutex> lock(queueMutex());
  queue().push_back(std::move(fn));
}

void HostCallbacks::onSignin() {
  post([] { Native::onSignin(); });
}

void HostCallbacks::onSignout() {
  post([] { Native::onSignout(); });
}

void HostCallbacks::onLoaded(std::optional<std::string> snapshot) {
  post([s = std::move(snapshot)] { Native::onLoaded(s); });
}

void HostCallbacks::onOpenAd() {
  post([] { Ad::getInstance()->onOpenAd(); });
}

void HostCallbacks::onClosedAd(bool completed) {
  post([completed] { Ad::getInstance()->onClosedAd(completed); });
}

size_t HostCallbacks::deliver() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(queueMutex());
    batch.swap(queue());
  }
  for (auto& fn : batch) fn();
  return batch.size();
}

void HostCallbacks::attach() {
  engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
  CallbackPump* pump = CallbackPump::instance();
  if (!scheduler->isUpdateScheduled(pump)) scheduler->scheduleUpdate(pump, INT_MIN, false);
}

bool HostCallbacks::isAttached() {
  return engine::Director::getInstance()->getScheduler()->isUpdateScheduled(CallbackPump::instance());
}

size_t HostCallbacks::pending() {
  std::lock_guard<std::mutex> lock(queueMutex());
  return queue().size();
}

void HostCallbacks::resetForTests() {
  std::lock_guard<std::mutex> lock(queueMutex());
  queue().clear();
}

}  // namespace platform
