/*
 * Plays timed lists of sprite frames on a sprite and keeps such lists under names. Each frame
 * carries a length in units; the list sums them and scales by seconds per unit, and the action
 * turns them into start fractions once, when it is created. Starting the action resets its cursor,
 * each update moves the cursor forward to the latest frame due, and stop puts back the saved
 * picture if one was kept. Ownership is by reference count throughout.
 */
#include "engine/action/Animation.h"

#include <cmath>

#include "engine/asset/SpriteFrame.h"
#include "engine/asset/TextureCache.h"
#include "engine/scene/Sprite.h"

namespace engine {

// --- AnimationFrame ----------------------------------------------------------------

AnimationFrame* AnimationFrame::create(SpriteFrame* frame, float delayUnits) {
  auto* f = new AnimationFrame();
  f->setSpriteFrame(frame);
  // NaN, infinite and negative lengths become 0, so the running total stays a sum of non-negative
  // numbers. A frame of length 0 starts together with the next one, which is then shown instead of
  // it.
  f->delayUnits_ = (std::isfinite(delayUnits) && delayUnits > 0) ? delayUnits : 0;
  f->autorelease();
  return f;
}

AnimationFrame::~AnimationFrame() {
  if (frame_) frame_->release();
}

void AnimationFrame::setSpriteFrame(SpriteFrame* frame) {
  // Retain before release, so setting the frame already held cannot free it in between.
  if (frame) frame->retain();
  if (frame_) frame_->release();
  frame_ = frame;
}

AnimationFrame* AnimationFrame::clone() const { return create(frame_, delayUnits_); }

// --- Animation ---------------------------------------------------------------------

Animation* Animation::create() {
  auto* a = new Animation();
  a->autorelease();
  return a;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
  Animation* a = create();
  for (SpriteFrame* f : frames)
    if (f) a->addSpriteFrame(f);
  // Goes through the setter, which turns a negative or NaN delay into 0.
  a->setDelayPerUnit(delayPerUnit);
  a->loops_ = loops;
  return a;
}

Animation* Animation::create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops) {
  Animation* a = create();
  for (AnimationFrame* f : frames)
    if (f) a->addFrame(f);
  a->setDelayPerUnit(delayPerUnit);
  a->loops_ = loops;
  return a;
}

// Reads the frame without a null check, so callers filter nulls first.
void Animation::addFrame(AnimationFrame* frame) {
  frames_.pushBack(frame);
  totalDelayUnits_ += frame->getDelayUnits();
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
  if (frame) addFrame(AnimationFrame::create(frame, 1));
}

void Animation::addSpriteFrameWithFile(const std::string& file) {
  Texture2D* tex = TextureCache::getInstance()->addImage(file);
  if (!tex) return;
  addSpriteFrame(SpriteFrame::createWithTexture(tex, Rect(Vec2::ZERO, tex->getContentSize())));
}

// Copies the frame entries but shares their sprite frames; addFrame rebuilds the unit total on the
// way.
Animation* Animation::clone() const {
  Animation* a = create();
  for (AnimationFrame* f : frames_) a->addFrame(f->clone());
  a->delayPerUnit_ = delayPerUnit_;
  a->loops_ = loops_;
  a->restoreOriginalFrame_ = restoreOriginalFrame_;
  return a;
}

// --- Animate -----------------------------------------------------------------------

Animate* Animate::create(Animation* animation) {
  if (!animation) return nullptr;
  auto* a = new Animate();
  a->animation_ = animation;
  animation->retain();
  a->initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
  float accumulated = 0;
  const float total = animation->getTotalDelayUnits();
  for (AnimationFrame* f : animation->getFrames()) {
    // Lengths 1, 2, 1 give starts 0, 0.25, 0.75. With a total of 0 every start is 0, which also
    // avoids dividing by zero.
    a->splitTimes_.push_back(total > 0 ? accumulated / total : 0.0f);
    accumulated += f->getDelayUnits();
  }
  a->autorelease();
  return a;
}

Animate::~Animate() {
  if (originalFrame_) originalFrame_->release();
  if (animation_) animation_->release();
}

Animate* Animate::clone() const { return create(animation_->clone()); }

// Each frame keeps its own length, so the starts are worked out afresh: lengths 1, 3 start at 0
// and 0.25, reversed they start at 0 and 0.75.
Animate* Animate::reverse() const {
  std::vector<AnimationFrame*> frames;
  const auto& src = animation_->getFrames().data();
  for (auto it = src.rbegin(); it != src.rend(); ++it) frames.push_back((*it)->clone());
  Animation* rev = Animation::create(frames, animation_->getDelayPerUnit(), animation_->getLoops());
  rev->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
  return create(rev);
}

void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // A picture still held from an earlier start is released before a new one is saved.
  if (originalFrame_) {
    originalFrame_->release();
    originalFrame_ = nullptr;
  }
  if (auto* sprite = dynamic_cast<Sprite*>(target); sprite && animation_->getRestoreOriginalFrame()) {
    originalFrame_ = sprite->getSpriteFrame();
    if (originalFrame_) originalFrame_->retain();
  }
  currentFrame_ = -1;
  nextFrame_ = 0;
  executedLoops_ = 0;
}

// Restores through target_ before the base class's stop runs. Clearing originalFrame_ makes a
// second call restore nothing.
void Animate::stop() {
  if (originalFrame_) {
    if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setSpriteFrame(originalFrame_);
    originalFrame_->release();
    originalFrame_ = nullptr;
  }
  ActionInterval::stop();
}

void Animate::update(float t) {
  auto* sprite = dynamic_cast<Sprite*>(target_);
  const auto& frames = animation_->getFrames();
  if (!sprite || frames.empty()) return;
  // Handled apart because the fraction below would wrap: with 2 loops, t = 1 gives 2 passes and
  // local 0, which is frame 0 again.
  if (t >= 1.0f) {
    // The end: the last frame, whatever steps were skipped on the way.
    nextFrame_ = frames.size();
    currentFrame_ = static_cast<int>(frames.size()) - 1;
    sprite->setSpriteFrame(frames.back()->getSpriteFrame());
    return;
  }
  // Position within the current pass; a new pass starts again from frame 0.
  // Frame boundaries get the same tolerance as action ends, so a frame due
  // at 0.2 s shows on step 12 at 60 steps/s, not one step late.
  const float slack = duration_ > 0 ? static_cast<float>(kTimeEpsilon / duration_) : 0.0f;
  // With 2 loops and t = 0.75 this is about 1.5: pass 1, local 0.5, so of four equal frames the
  // third shows. The clamp keeps a negative t from reaching the unsigned cast.
  const float passes = std::max(0.0f, t * static_cast<float>(animation_->getLoops()) + slack);
  const unsigned pass = static_cast<unsigned>(passes);
  if (pass > executedLoops_) {
    nextFrame_ = 0;
    executedLoops_ = pass;
  }
  const float local = std::fmod(passes, 1.0f);
  int shown = -1;
  // Walks over every frame already due and keeps only the last, so a long step sets the sprite
  // once. If none is newly due, the sprite is left alone.
  for (size_t i = nextFrame_; i < frames.size(); ++i) {
    if (splitTimes_[i] > local) break;
    shown = static_cast<int>(i);
    nextFrame_ = i + 1;
  }
  if (shown >= 0) {
    currentFrame_ = shown;
    sprite->setSpriteFrame(frames.at(static_cast<size_t>(shown))->getSpriteFrame());
  }
}

// --- AnimationCache ----------------------------------------------------------------

namespace {
// Returns a reference to the pointer, so destroyInstance can null it and a later getInstance
// builds a new cache.
AnimationCache*& cacheInstance() {
  static AnimationCache* instance = nullptr;
  return instance;
}
}  // namespace

AnimationCache* AnimationCache::getInstance() {
  if (!cacheInstance()) cacheInstance() = new AnimationCache();
  return cacheInstance();
}

void AnimationCache::destroyInstance() {
  delete cacheInstance();
  cacheInstance() = nullptr;
}

AnimationCache::~AnimationCache() {
  for (auto& kv : animations_) kv.second->release();
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
  if (!animation) return;
  // Retained before the old entry is released, so adding the same animation again under its name
  // keeps it alive.
  animation->retain();
  auto it = animations_.find(name);
  if (it != animations_.end()) {
    it->second->release();
    it->second = animation;
  } else {
    animations_[name] = animation;
  }
}

void AnimationCache::removeAnimation(const std::string& name) {
  auto it = animations_.find(name);
  if (it == animations_.end()) return;
  it->second->release();
  animations_.erase(it);
}

// The caller gets no reference of its own: retain the result if it must outlive its cache entry.
Animation* AnimationCache::getAnimation(const std::string& name) const {
  auto it = animations_.find(name);
  return it == animations_.end() ? nullptr : it->second;
}

}  // namespace engine
