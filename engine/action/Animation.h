// Frame animations: an Animation is a list of sprite frames with relative
// delays; Animate plays one on a Sprite as an interval action. A frame shows
// from its start time until the next frame's; the last frame is on screen
// when the action ends (or the original frame again, if asked to restore).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/action/ActionInterval.h"
#include "engine/base/Ref.h"

namespace engine {

class SpriteFrame;

class AnimationFrame : public Ref {
 public:
  // delayUnits: how many of the animation's delay units this frame lasts.
  static AnimationFrame* create(SpriteFrame* frame, float delayUnits);
  ~AnimationFrame() override;

  SpriteFrame* getSpriteFrame() const { return frame_; }
  void setSpriteFrame(SpriteFrame* frame);
  float getDelayUnits() const { return delayUnits_; }
  void setDelayUnits(float units) { delayUnits_ = units; }
  AnimationFrame* clone() const;

 private:
  AnimationFrame() = default;
  SpriteFrame* frame_ = nullptr;  // retained
  float delayUnits_ = 1;
};

class Animation : public Ref {
 public:
  static Animation* create();
  // Every frame lasts `delayPerUnit` seconds; the whole list plays `loops` times.
  static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit = 0,
                                           unsigned loops = 1);
  static Animation* create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops = 1);

  void addSpriteFrame(SpriteFrame* frame);
  // A whole image as a frame (through the texture cache); a missing image is
  // logged by the cache and skipped.
  void addSpriteFrameWithFile(const std::string& file);

  const RefVector<AnimationFrame>& getFrames() const { return frames_; }
  float getTotalDelayUnits() const { return totalDelayUnits_; }
  float getDelayPerUnit() const { return delayPerUnit_; }
  void setDelayPerUnit(float d) { delayPerUnit_ = d > 0 ? d : 0; }
  // One pass, in seconds.
  float getDuration() const { return totalDelayUnits_ * delayPerUnit_; }
  unsigned getLoops() const { return loops_; }
  void setLoops(unsigned loops) { loops_ = loops; }
  bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
  void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
  Animation* clone() const;

 private:
  Animation() = default;
  void addFrame(AnimationFrame* frame);
  RefVector<AnimationFrame> frames_;
  float totalDelayUnits_ = 0;
  float delayPerUnit_ = 0;
  unsigned loops_ = 1;
  bool restoreOriginalFrame_ = false;
};

// Plays an Animation on a Sprite (other nodes are left alone). Lasts the
// animation's duration times its loops.
class Animate : public ActionInterval {
 public:
  static Animate* create(Animation* animation);
  ~Animate() override;

  Animation* getAnimation() const { return animation_; }
  // Index of the frame shown last, -1 before the first.
  int getCurrentFrameIndex() const { return currentFrame_; }

  Animate* clone() const override;
  Animate* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 protected:
  Animate() = default;
  Animation* animation_ = nullptr;     // retained
  std::vector<float> splitTimes_;      // start of each frame, 0..1 of one pass
  SpriteFrame* originalFrame_ = nullptr;  // retained while running, when restoring
  int currentFrame_ = -1;
  size_t nextFrame_ = 0;
  unsigned executedLoops_ = 0;
};

// Named animations shared across screens.
class AnimationCache {
 public:
  static AnimationCache* getInstance();
  static void destroyInstance();
  void addAnimation(Animation* animation, const std::string& name);
  void removeAnimation(const std::string& name);
  Animation* getAnimation(const std::string& name) const;

 private:
  AnimationCache() = default;
  ~AnimationCache();
  std::unordered_map<std::string, Animation*> animations_;  // retained
};

}  // namespace engine
