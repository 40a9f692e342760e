// Scene transitions. A transition is itself the running scene while it
// plays: the outgoing scene keeps running underneath, the incoming one is
// entered at once, touches and keys are off, and at the end the incoming
// scene becomes the running scene (without a second onEnter).
#pragma once

#include "engine/scene/Scene.h"

namespace engine {

class TransitionScene : public Scene {
 public:
  bool isTransition() const override { return true; }
  Scene* getInScene() const { return inScene_; }
  float getDuration() const { return duration_; }
  ~TransitionScene() override;

  void onEnter() override;
  void onExit() override;
  void cleanup() override;
  void update(float dt) override;

 protected:
  TransitionScene() = default;
  bool initWithDuration(float t, Scene* scene);
  void finish();
  float progress() const { return duration_ > 0 ? std::min(1.0f, elapsed_ / duration_) : 1.0f; }

  Scene* inScene_ = nullptr;   // retained
  Scene* outScene_ = nullptr;  // retained
  float duration_ = 0;
  float elapsed_ = 0;
  bool finished_ = false;
};

// The outgoing scene fades out over the incoming one.
class TransitionCrossFade : public TransitionScene {
 public:
  static TransitionCrossFade* create(float t, Scene* scene);
  void visit(Renderer* renderer, const Affine& parentTransform, bool parentDirty) override;

 private:
  TransitionCrossFade() = default;
};

// The outgoing scene fades to a colour, then the incoming one fades in from it.
class TransitionFade : public TransitionScene {
 public:
  static TransitionFade* create(float t, Scene* scene, const Color3B& color = Color3B::BLACK);
  void visit(Renderer* renderer, const Affine& parentTransform, bool parentDirty) override;

 private:
  TransitionFade() = default;
  Color3B color_;
};

}  // namespace engine
