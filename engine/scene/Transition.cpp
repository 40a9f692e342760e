/*
 * Plays the change from one scene to another while being the running scene itself.
 * initWithDuration() retains both scenes, onEnter() turns events off and enters the incoming
 * scene, and update() counts time until finish() hands that scene to the Director. onExit() turns
 * events back on and exits the outgoing scene. The two effects differ in visit(), which picks and
 * blends the scenes by progress().
 */
#include "engine/scene/Transition.h"

#include <SDL.h>

#include <algorithm>

#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"

namespace engine {

TransitionScene::~TransitionScene() {
  if (inScene_) inScene_->release();
  if (outScene_) outScene_->release();
}

bool TransitionScene::initWithDuration(float t, Scene* scene) {
  Scene::init();
  duration_ = t;
  inScene_ = scene;
  if (inScene_) inScene_->retain();
  // The outgoing scene is whichever runs now, so create the transition while that scene is still
  // the running one.
  outScene_ = Director::getInstance()->getRunningScene();
  // Otherwise onExit() would exit the very scene that is meant to keep running.
  if (outScene_ == inScene_) outScene_ = nullptr;
  if (outScene_) outScene_->retain();
  return inScene_ != nullptr;
}

void TransitionScene::onEnter() {
  Scene::onEnter();
  Director::getInstance()->getEventDispatcher()->setEnabled(false);
  if (inScene_ && !inScene_->isRunning()) inScene_->onEnter();
  scheduleUpdate();
}

void TransitionScene::update(float dt) {
  elapsed_ += dt;
  if (!finished_ && elapsed_ >= duration_) finish();
}

void TransitionScene::finish() {
  finished_ = true;
  unscheduleUpdate();
  Director::getInstance()->replaceScene(inScene_);
}

void TransitionScene::onExit() {
  Scene::onExit();
  Director::getInstance()->getEventDispatcher()->setEnabled(true);
  // Only the outgoing scene is exited; the incoming one stays entered and just learns that the
  // transition is over.
  if (outScene_ && outScene_->isRunning()) outScene_->onExit();
  if (inScene_) inScene_->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
  Scene::cleanup();
  if (outScene_) outScene_->cleanup();
}

TransitionCrossFade* TransitionCrossFade::create(float t, Scene* scene) {
  auto* tr = new TransitionCrossFade();
  tr->autorelease();
  // Already autoreleased, so a failed init can return null without a delete.
  if (!tr->initWithDuration(t, scene)) return nullptr;
  return tr;
}

void TransitionCrossFade::visit(Renderer* r, const Affine& parentTransform, bool parentDirty) {
  if (inScene_) inScene_->visit(r, parentTransform, true);
  if (!outScene_) return;
  // Progress 0.25 gives 255 * 0.75, cut to 191.
  const uint8_t alpha = static_cast<uint8_t>(255.0f * (1.0f - progress()));
  if (alpha == 0) return;
  int w = 0, h = 0;
  r->getOutputSize(w, h);
  SDL_Renderer* sdl = r->getSDLRenderer();
  // The outgoing scene is drawn into a texture first so that it fades as one picture; fading node
  // by node would let covered nodes show through.
  SDL_Texture* target = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!target) {
    outScene_->visit(r, parentTransform, true);
    return;
  }
  r->pushTarget(target, w, h);
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
  SDL_RenderClear(sdl);
  outScene_->visit(r, parentTransform, true);
  r->popTarget();
  SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const Vec2 q[4] = {{0, fh}, {fw, fh}, {0, 0}, {fw, 0}};
  r->drawQuad(target, q, 0, 0, 1, 1, Color4B(255, 255, 255, alpha));
  // The queued quad still refers to the texture, so it must be drawn before the texture is
  // destroyed.
  r->flush();
  SDL_DestroyTexture(target);
}

TransitionFade* TransitionFade::create(float t, Scene* scene, const Color3B& color) {
  auto* tr = new TransitionFade();
  tr->autorelease();
  tr->color_ = color;
  if (!tr->initWithDuration(t, scene)) return nullptr;
  return tr;
}

void TransitionFade::visit(Renderer* r, const Affine& parentTransform, bool parentDirty) {
  const float p = progress();
  Scene* shown = p < 0.5f ? outScene_ : inScene_;
  if (shown) shown->visit(r, parentTransform, true);
  // Rises to full cover at the midpoint, where the scenes switch, then falls: p 0.25 gives 0.5,
  // 0.5 gives 1, 0.75 gives 0.5.
  const float cover = p < 0.5f ? p * 2 : (1 - p) * 2;
  int w = 0, h = 0;
  r->getOutputSize(w, h);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const Vec2 q[4] = {{0, fh}, {fw, fh}, {0, 0}, {fw, 0}};
  r->drawQuad(static_cast<SDL_Texture*>(nullptr), q, 0, 0, 1, 1,
              Color4B(color_, static_cast<uint8_t>(std::clamp(cover, 0.0f, 1.0f) * 255.0f)));
  r->flush();
}

}  // namespace engine
