// Frame animations on a sprite: frames at their times, the last frame at the
// end, loops, restoring the original frame, and running for ever.
#include <SDL.h>

#include "ActionTestSupport.h"
#include "engine/action/Actions.h"
#include "engine/action/Animation.h"
#include "engine/asset/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"

namespace engine::testing {
namespace {

// Plays frame animations on a sprite with hand-made time steps and checks which frame is showing.
// Setup cuts one texture into five frames: the first four make the walk cycle, and the fifth
// stands for whatever the sprite showed before. A test starts an Animate on the sprite, moves the
// clock with step or runToEnd, then reads the result back through shown(). Frames and texture are
// retained by the fixture, while the sprite lives as a child of root_.
class AnimateTest : public ActionFixture {
 protected:
  void SetUp() override {
    // The base setup has to come first, because it resets the Director and creates the root_ that
    // the sprite is added to.
    ActionFixture::SetUp();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 80, 16, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    texture_ = Texture2D::createWithSurface(surface, "strip");
    ASSERT_NE(texture_, nullptr);
    texture_->retain();
    for (int i = 0; i < 5; ++i) {
      frames_[i] = SpriteFrame::createWithTexture(texture_, Rect(16.0f * i, 0, 16, 16));
      frames_[i]->retain();
    }
    sprite_ = Sprite::createWithSpriteFrame(frames_[4]);  // the "original" frame
    root_->addChild(sprite_);
  }
  void TearDown() override {
    // The action goes before the frames it displays are released. The base teardown comes last
    // because it releases root_, and the sprite with it.
    sprite_->stopAllActions();
    for (SpriteFrame* f : frames_) f->release();
    texture_->release();
    AnimationCache::destroyInstance();
    ActionFixture::TearDown();
  }
  // Frames 0..3, 0.1 s each.
  Animation* walk(unsigned loops = 1) {
    return Animation::createWithSpriteFrames({frames_[0], frames_[1], frames_[2], frames_[3]}, 0.1f, loops);
  }
  // Gives the index of the displayed frame: 0 to 3 for the walk, 4 for the original, -1 if none
  // matches.
  int shown() const {
    for (int i = 0; i < 5; ++i)
      if (sprite_->isFrameDisplayed(frames_[i])) return i;
    return -1;
  }

  Texture2D* texture_ = nullptr;
  SpriteFrame* frames_[5] = {};
  Sprite* sprite_ = nullptr;
};

TEST_F(AnimateTest, EachFrameShowsFromItsOwnTime) {
  auto* animate = Animate::create(walk());
  EXPECT_FLOAT_EQ(animate->getDuration(), 0.4f);
  sprite_->runAction(animate);
  const int expected[] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2};  // steps 1..12 (frame 1 at step 6)
  for (int i = 0; i < 12; ++i) {
    step(1.0f / 60);
    EXPECT_EQ(shown(), expected[i]) << "after step " << i + 1;
  }
  // Twelve steps have run and twelve remain, since 24/60 s is the full 0.4 s.
  EXPECT_EQ(runToEnd(sprite_, 1.0f / 60), 12);
  EXPECT_EQ(shown(), 3);
}

TEST_F(AnimateTest, EndsOnTheLastFrameWhateverTheSteps) {
  for (float dt : {1.0f / 30, 0.15f, 5.0f}) {
    SCOPED_TRACE(dt);
    // Puts the original back so that frame 3 left over from the previous step size cannot satisfy
    // the check.
    sprite_->setSpriteFrame(frames_[4]);
    sprite_->runAction(Animate::create(walk(2)));
    ASSERT_GT(runToEnd(sprite_, dt), 0);
    EXPECT_EQ(shown(), 3);
  }
}

TEST_F(AnimateTest, LoopsStartAgainFromTheFirstFrame) {
  sprite_->runAction(Animate::create(walk(3)));
  step(0.35f);
  EXPECT_EQ(shown(), 3);
  step(0.1f);  // 0.45 s: second pass, frame 0
  EXPECT_EQ(shown(), 0);
  step(0.1f);
  EXPECT_EQ(shown(), 1);
}

TEST_F(AnimateTest, DelayUnitsSetHowLongEachFrameLasts) {
  // Units multiply the 0.1 s delay: frame 0 holds until 0.1 s and frame 1 for the next 0.3 s, so
  // 0.05 s shows frame 0 and 0.15 s frame 1.
  auto* anim = Animation::create({AnimationFrame::create(frames_[0], 1), AnimationFrame::create(frames_[1], 3)},
                                 0.1f);
  EXPECT_FLOAT_EQ(anim->getDuration(), 0.4f);
  sprite_->runAction(Animate::create(anim));
  step(0.05f);
  EXPECT_EQ(shown(), 0);
  step(0.1f);
  EXPECT_EQ(shown(), 1);
}

TEST_F(AnimateTest, RestoresTheOriginalFrameWhenAskedWhetherFinishedOrStopped) {
  Animation* anim = walk();
  anim->setRestoreOriginalFrame(true);
  sprite_->runAction(Animate::create(anim));
  runToEnd(sprite_, 1.0f / 60);
  EXPECT_EQ(shown(), 4);

  sprite_->runAction(Animate::create(anim));
  step(0.15f);
  EXPECT_EQ(shown(), 1);
  sprite_->stopAllActions();
  EXPECT_EQ(shown(), 4);
}

TEST_F(AnimateTest, RunsForEverWithoutDrift) {
  sprite_->runAction(RepeatForever::create(Animate::create(walk())));
  step(1.0f / 60, 610);  // 10.1667 s: 25 passes plus 1/6 s
  EXPECT_EQ(shown(), 1);
}

TEST_F(AnimateTest, ReverseAndHarmlessOnOtherNodes) {
  sprite_->runAction(Animate::create(walk())->reverse());
  step(1.0f / 60);
  EXPECT_EQ(shown(), 3);
  runToEnd(sprite_, 1.0f / 60);
  EXPECT_EQ(shown(), 0);

  Node* plain = makeNode();
  plain->runAction(Animate::create(walk()));
  // A plain node has no frame to show, yet the action still takes its 0.4 s, four steps of 0.1 s.
  EXPECT_EQ(runToEnd(plain, 0.1f), 4);
  Node* empty = makeNode();
  empty->runAction(Animate::create(Animation::create()));
  EXPECT_EQ(runToEnd(empty, 0.1f), 1);
  EXPECT_EQ(Animate::create(nullptr), nullptr);
}

TEST_F(AnimateTest, CacheKeepsNamedAnimations) {
  AnimationCache* cache = AnimationCache::getInstance();
  Animation* anim = walk();
  cache->addAnimation(anim, "walk");
  // Empties the pool so that the cache's own reference is what keeps the animation alive for the
  // next check.
  drainPool();
  ASSERT_EQ(cache->getAnimation("walk"), anim);  // kept alive by the cache
  EXPECT_EQ(anim->getFrames().size(), 4u);
  cache->removeAnimation("walk");
  EXPECT_EQ(cache->getAnimation("walk"), nullptr);
}

}  // namespace
}  // namespace engine::testing
