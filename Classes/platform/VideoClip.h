// A rewarded video drawn by the game itself, for hosts without a video
// network: a short clip with a countdown and a close button, over
// everything else. It ends once: finished when the countdown runs out,
// closed when the player presses close or the back key first. Nothing
// beneath it gets a touch or the back key while it plays. Runs on the
// engine's clock, so a headless run finishes it after the countdown like a
// player would.
#pragma once

#include <functional>

#include "engine/scene/Layer.h"

namespace engine {
class Label;
class Sprite;
}

namespace platform {

class VideoClip : public engine::Layer {
 public:
  static constexpr int kZOrder = 100000;
  static constexpr float kDefaultSeconds = 5.0f;
  static constexpr const char* kName = "video.clip";
  static constexpr const char* kCloseButtonName = "video.close";

  // onEnd(true): watched to the end; onEnd(false): closed early.
  static VideoClip* create(float seconds, std::function<void(bool completed)> onEnd);
  // Puts a clip over the running scene; null when no scene runs.
  static VideoClip* showOverRunningScene(float seconds, std::function<void(bool completed)> onEnd);

  float getRemaining() const { return remaining_; }
  bool hasEnded() const { return ended_; }
  // What the close button does.
  void close();

 private:
  VideoClip() = default;
  bool initClip(float seconds, std::function<void(bool)> onEnd);
  void tick(float dt);
  void end(bool completed);

  std::function<void(bool)> onEnd_;
  float remaining_ = 0;
  float elapsed_ = 0;
  bool ended_ = false;
  engine::Label* countdown_ = nullptr;
  engine::Node* cat_ = nullptr;
  engine::Sprite* catSprite_ = nullptr;
};

}  // namespace platform
