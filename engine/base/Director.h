// The Director owns the frame loop's logic side: the scheduler (which steps
// the action manager), the event dispatcher, the running scene and the
// drawing surface description (GLView). Backends call stepFrame() once per
// fixed logic step; nothing here knows about windows or clocks.
//
// Contracts:
// - stepFrame(dt, draw): the frame-start function, scheduler (actions
//   first), pending scene switch, optional draw of the running scene, then
//   the autorelease pool drains.
// - runWithScene/replaceScene take effect at the next stepFrame (the old
//   scene gets onExit + cleanup, the new one onEnter), as on the phone engine.
// - stopAnimation() halts logic and drawing until startAnimation(); end()
//   asks the backend to leave its loop.
// - resetForTests(): drops the scene, every schedule, action and listener,
//   drains the pool and restores defaults. Subsystems keep their addresses.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/base/GLView.h"
#include "engine/base/Types.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

class Director {
 public:
  static Director* getInstance();

  Scheduler* getScheduler() const { return scheduler_; }
  ActionManager* getActionManager() const { return actionManager_; }
  EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }
  TextureCache* getTextureCache() const;

  // The renderer of the current backend (nullptr when nothing draws).
  Renderer* getRenderer() const { return renderer_; }
  void setRenderer(Renderer* r) { renderer_ = r; }

  GLView* getOpenGLView() const { return view_; }
  void setOpenGLView(GLView* view);  // retained

  // Design space as the game sees it. Without a view: 1080 x 1920 from (0,0).
  Size getVisibleSize() const;
  Vec2 getVisibleOrigin() const;
  Size getWinSize() const;  // design resolution after the policy
  Size getWinSizeInPixels() const;

  void setAnimationInterval(double seconds);
  double getAnimationInterval() const { return animationInterval_; }
  void setDisplayStats(bool) {}

  void runWithScene(Scene* scene);
  void replaceScene(Scene* scene);
  Scene* getRunningScene() const { return runningScene_; }
  bool isSendCleanupToScene() const { return sendCleanupToScene_; }

  void stopAnimation() { animating_ = false; }
  void startAnimation() { animating_ = true; }
  bool isAnimating() const { return animating_; }
  void end() { ended_ = true; }
  bool isEnded() const { return ended_; }
  // Pause the game logic (scheduler) but keep drawing.
  void pause() { paused_ = true; }
  void resume() { paused_ = false; }
  bool isPaused() const { return paused_; }

  // One logic step of dt seconds; draws when `draw` and a renderer is set.
  void stepFrame(float dt, bool draw = true);
  // Run first in every step, before any action or update, also while the
  // logic is paused (host answers queued from other threads are delivered
  // this way, and must arrive while, say, a video holds the game paused).
  // One function; setting another replaces it, nullptr removes it;
  // resetForTests() removes it too.
  void setFrameStartFunc(std::function<void()> fn) { frameStart_ = std::move(fn); }
  bool hasFrameStartFunc() const { return static_cast<bool>(frameStart_); }
  // Draws the running scene now (screenshots); no logic.
  void drawScene();
  // Runs `fn` once, on the engine thread, right after the next frame reaches
  // the screen: for work that should wait until a picture is up. Several
  // run in the order given; purge() drops those still waiting.
  void afterNextPresent(std::function<void()> fn);
  // The frame loop calls this after each present.
  void didPresent();

  uint64_t getTotalFrames() const { return totalFrames_; }
  double getTotalTime() const { return totalTime_; }
  float getDeltaTime() const { return deltaTime_; }

  // Called by the backend on shutdown: exits and releases the running scene.
  void purge();

  void resetForTests();

 private:
  Director();
  void setNextScene();

  Scheduler* scheduler_;
  ActionManager* actionManager_;
  EventDispatcher* eventDispatcher_;
  Renderer* renderer_ = nullptr;
  GLView* view_ = nullptr;
  Scene* runningScene_ = nullptr;
  Scene* nextScene_ = nullptr;
  double animationInterval_ = 1.0 / 60.0;
  bool animating_ = true;
  bool ended_ = false;
  bool paused_ = false;
  bool sendCleanupToScene_ = false;
  uint64_t totalFrames_ = 0;
  double totalTime_ = 0;
  float deltaTime_ = 0;
  std::function<void()> frameStart_;
  std::vector<std::function<void()>> afterPresent_;
};

}  // namespace engine
