/*
 * Turns each host answer into a closure on one mutex-guarded queue and runs the closures from the
 * Director's frame-start hook. The answer methods only capture their arguments and call post();
 * Native and Ad are first touched inside deliver().
 */
#include "platform/HostCallbacks.h"

#include <deque>
#include <mutex>

#include "Ad.h"
#include "Native.h"
#include "engine/base/Director.h"

namespace platform {

namespace {

// A function-local static is built on first use, and the language makes that safe between threads.
std::mutex& queueMutex() {
  static std::mutex m;
  return m;
}

std::deque<std::function<void()>>& queue() {
  static std::deque<std::function<void()>> q;
  return q;
}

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
    // Swapping empties the queue under the lock and lets the closures run without it. A closure
    // may therefore call post(), which would otherwise deadlock on this non-recursive mutex.
    batch.swap(queue());
  }
  for (auto& fn : batch) fn();
  // Runs on every delivery, even when the batch was empty.
  Native::onFrame();
  return batch.size();
}

// Host answers are delivered first thing in every frame, before actions and
// updates, so a screen sees them in the frame they arrive.
void HostCallbacks::attach() {
  engine::Director* d = engine::Director::getInstance();
  if (!d->hasFrameStartFunc()) d->setFrameStartFunc([] { HostCallbacks::deliver(); });
}

bool HostCallbacks::isAttached() { return engine::Director::getInstance()->hasFrameStartFunc(); }

size_t HostCallbacks::pending() {
  std::lock_guard<std::mutex> lock(queueMutex());
  return queue().size();
}

void HostCallbacks::resetForTests() {
  std::lock_guard<std::mutex> lock(queueMutex());
  queue().clear();
}

}  // namespace platform
