// The host's answers, queued and delivered on the engine thread.
//
// Hosts answer from their own threads (the Java UI thread, a network
// callback, a desktop timer). The game touches the save model and the scene
// only on the engine thread and locks nothing, so every answer is queued here
// and run, in arrival order, at the start of the next frame. Posting is safe
// from any thread; delivery happens only on the engine thread.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace platform {

class HostCallbacks {
 public:
  // ---- the host's answers (any thread) ----
  static void onSignin();
  static void onSignout();
  // The cloud snapshot's JSON text; nullopt when the host has none.
  static void onLoaded(std::optional<std::string> snapshot);
  static void onOpenAd();
  // A video closed. `completed` is false when the player closed it before
  // the end (no reward).
  static void onClosedAd(bool completed = true);

  // Queues any engine-thread work (any thread).
  static void post(std::function<void()> fn);

  // ---- engine thread ----
  // Runs everything queued before this call, in order; work queued while it
  // runs waits for the next delivery. Returns how many ran.
  static size_t deliver();
  // Hooks deliver() into the frame loop (before every node's update). Safe to
  // call again; needed again after the Director was reset.
  static void attach();
  static bool isAttached();
  static size_t pending();
  // Test hook: drops whatever is queued.
  static void resetForTests();
};

}  // namespace platform
