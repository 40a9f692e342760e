/*
 * Runs one logic step at a time and owns the switch from one scene to the next. Requests to run or
 * replace a scene only park it in nextScene_ with a reference; stepFrame makes the switch after
 * the scheduler has run, so no scene is torn down in the middle of its own update. Drawing is
 * separate, so a frame loop can take several steps, draw once, present and then call didPresent.
 */
#include "engine/base/Director.h"

#include "engine/audio/AudioEngine.h"

#include "engine/action/ActionManager.h"
#include "engine/asset/TextureCache.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace engine {

Director* Director::getInstance() {
  // Never destroyed: nodes alive at exit still reach the scheduler safely.
  static Director* instance = new Director();
  return instance;
}

Director::Director()
    : scheduler_(new Scheduler()), actionManager_(new ActionManager()), eventDispatcher_(new EventDispatcher()) {
  scheduler_->setActionManager(actionManager_);
}

TextureCache* Director::getTextureCache() const { return TextureCache::getInstance(); }

void Director::setOpenGLView(GLView* view) {
  if (view == view_) return;
  // This reference keeps the view alive: createWithRect returns an autoreleased object, which
  // would otherwise lose its only owner when the pool drains.
  if (view) view->retain();
  if (view_) view_->release();
  view_ = view;
}

Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : Size(1080, 1920); }
Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2::ZERO; }
Size Director::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : Size(1080, 1920); }
Size Director::getWinSizeInPixels() const { return view_ ? view_->getFrameSize() : Size(540, 960); }

void Director::setAnimationInterval(double seconds) {
  // Zero or negative input leaves the previous interval in place, because frame loops spend
  // elapsed time in steps of this length.
  if (seconds > 0) animationInterval_ = seconds;
}

void Director::runWithScene(Scene* scene) {
  if (!scene) return;
  if (runningScene_ || nextScene_) {
    replaceScene(scene);
    return;
  }
  scene->retain();
  nextScene_ = scene;
}

void Director::replaceScene(Scene* scene) {
  if (!scene || scene == nextScene_) return;
  scene->retain();
  // When two replacements are asked for before a switch, the last one wins; the earlier scene is
  // released without ever having entered.
  if (nextScene_) nextScene_->release();
  nextScene_ = scene;
  sendCleanupToScene_ = true;
}

void Director::setNextScene() {
  // A transition scene keeps the outgoing scene running while it plays and
  // sends that scene's exit itself; the scene it hands over to is already
  // running when the transition ends.
  const bool runningIsTransition = runningScene_ && runningScene_->isTransition();
  const bool newIsTransition = nextScene_->isTransition();
  if (!newIsTransition && runningScene_) {
    runningScene_->onExit();
    if (sendCleanupToScene_) runningScene_->cleanup();
  }
  if (runningScene_) runningScene_->release();
  runningScene_ = nextScene_;  // keeps the reference taken in run/replace
  nextScene_ = nullptr;
  sendCleanupToScene_ = false;
  // After a transition, the scene handed over is normally running already, and a second onEnter
  // would start it twice. It is entered here only if the transition was cut short by a scene that
  // isn't running yet.
  if (!runningIsTransition || !runningScene_->isRunning()) {
    runningScene_->onEnter();
    runningScene_->onEnterTransitionDidFinish();
  }
}

void Director::stepFrame(float dt, bool draw) {
  if (!animating_) return;
  deltaTime_ = dt;
  if (frameStart_) {
    const std::function<void()> fn = frameStart_;  // it may replace itself
    fn();
  }
  if (!paused_) scheduler_->update(dt);
  // Sound-finished callbacks are collected on the audio side and delivered
  // here, on the engine thread.
  AudioEngine::update();
  // Runs even while paused, and before the draw, so a replacement requested during this step's
  // update is the scene drawn.
  if (nextScene_) setNextScene();
  if (draw) drawScene();
  ++totalFrames_;
  totalTime_ += dt;
  // Drained last, so autoreleased objects made during the step stay valid until its end.
  AutoreleasePool::getInstance()->clear();
}

void Director::drawScene() {
  if (renderer_ && runningScene_) renderer_->renderScene(runningScene_);
}

void Director::afterNextPresent(std::function<void()> fn) {
  if (fn) afterPresent_.push_back(std::move(fn));
}

void Director::didPresent() {
  // They may ask for the present after this one.
  std::vector<std::function<void()>> due;
  // Swapping empties the member first, so a callback that queues another cannot grow the list
  // being walked.
  due.swap(afterPresent_);
  for (auto& fn : due) fn();
}

void Director::purge() {
  afterPresent_.clear();
  if (nextScene_) {
    // A pending scene never entered, so it gets neither onExit nor cleanup.
    nextScene_->release();
    nextScene_ = nullptr;
  }
  if (runningScene_) {
    if (runningScene_->isRunning()) runningScene_->onExit();
    runningScene_->cleanup();
    runningScene_->release();
    runningScene_ = nullptr;
  }
  AutoreleasePool::getInstance()->clear();
}

void Director::resetForTests() {
  // Scenes exit first, while the scheduler, actions and listeners they may use are still in place.
  purge();
  actionManager_->removeAllActions();
  scheduler_->unscheduleAll();
  scheduler_->setTimeScale(1.0f);
  eventDispatcher_->removeAllEventListeners();
  if (eventDispatcher_->isTouchDown()) eventDispatcher_->touchCancelled(0, Vec2::ZERO);
  eventDispatcher_->setEnabled(true);
  eventDispatcher_->setLastInput(InputDevice::POINTER);
  AutoreleasePool::getInstance()->clear();
  setOpenGLView(nullptr);
  renderer_ = nullptr;
  animationInterval_ = 1.0 / 60.0;
  animating_ = true;
  ended_ = false;
  paused_ = false;
  sendCleanupToScene_ = false;
  totalFrames_ = 0;
  totalTime_ = 0;
  deltaTime_ = 0;
  frameStart_ = nullptr;
}

}  // namespace engine
