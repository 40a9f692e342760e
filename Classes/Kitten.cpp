/*
 * Runs a small cat that idles, walks or sleeps around a home point and can be called away to food.
 * reset() picks the sheet and the home range, then next() draws a random state that update()
 * animates until its time is up. getFood() takes over with a chain of actions whose callbacks set
 * the state and call next(), which brings the cat back from the right. During those runs the
 * actions move the node, while x_ keeps the home position.
 */
#include "Kitten.h"

#include <cmath>
#include <cstdio>

#include "Helper.h"
#include "engine/action/Actions.h"
#include "engine/asset/TextureCache.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {
constexpr float kCell = 32;
constexpr float kScale = 3.375f;
constexpr float kWalkSpeed = 54;

Sprite* markFrom(const char* file) {
  Texture2D* tex = TextureCache::getInstance()->addImage(file);
  // A missing image still gives a sprite, only without a texture, so init() can position and add
  // it as usual.
  Sprite* s = tex ? Sprite::createWithTexture(tex, Rect(0, 0, kCell, kCell)) : Sprite::create();
  if (tex) tex->setAliasTexParameters();
  return s;
}

// 0-1-2-1 cycle by the quarter of the period's fraction.
int cycleColumn(float elapsed, float period) {
  // Keeps the fraction of the current period: 1.0 s at period 0.8 is 1.25, so p = 0.25 and the
  // column is 1.
  const float p = elapsed / period - std::floor(elapsed / period);
  if (p < 0.25f) return 0;
  if (p < 0.5f) return 1;
  if (p < 0.75f) return 2;
  return 1;
}
}  // namespace

Kitten* Kitten::create() {
  return engine::autoreleased(new Kitten(), [&](Kitten& k) { return k.init(); });
}

Kitten::~Kitten() = default;

bool Kitten::init() {
  if (!Sprite::init()) return false;
  sleepMark_ = markFrom("cat/top_cat_zzz.dat");
  // Children use the unscaled 32-unit cell, so 16 is its middle and appears as 54 after scaling.
  sleepMark_->setPosition(16, 16);
  sleepMark_->setVisible(false);
  addChild(sleepMark_);
  surpriseMark_ = markFrom("cat/top_cat_ex.dat");
  surpriseMark_->setPosition(16, 32);
  surpriseMark_->setVisible(false);
  addChild(surpriseMark_);
  setScale(kScale);
  setVisible(false);
  scheduleUpdate();
  return true;
}

void Kitten::reset(int cat, const Vec2& p) {
  cat_ = cat;
  y_ = p.y;
  left_ = p.x - 100;
  right_ = p.x + 100;
  x_ = static_cast<float>(Helper::getRand(static_cast<double>(left_), static_cast<double>(right_)));
  setPosition(x_, y_);
  char file[32];
  std::snprintf(file, sizeof file, "cat/top_cat_%02d.dat", cat + 1);
  Helper::changeSpriteFrame(this, file);
  if (Texture2D* tex = getTexture()) tex->setAliasTexParameters();
  // changeSpriteFrame() has just selected the whole sheet, so the rect is cut back to one cell.
  setTextureRect(Rect(0, 0, kCell, kCell));
  setVisible(true);
  next();
}

void Kitten::next() {
  if (state_ == TO_FOOD) return;
  if (state_ == BACK) {
    direction_ = LEFT;
    elapsed_ = 0;
    // Starts 1080 to the right and moves left by the same amount, ending exactly at x_.
    setPositionX(x_ + 1080);
    stopAllActions();
    runAction(Sequence::create(EaseSineOut::create(MoveBy::create(3, Vec2(-1080, 0))), CallFunc::create([this] {
                                 // The state must leave BACK before next() is called, or the run
                                 // would start over.
                                 state_ = IDLE;
                                 next();
                               }),
                               nullptr));
    return;
  }
  state_ = static_cast<eState>(Helper::getRand(0, 2));
  direction_ = static_cast<eDirection>(Helper::getRand(0, 1));
  elapsed_ = 0;
  duration_ = static_cast<float>(Helper::getRand(2.0, 10.0));
}

void Kitten::update(float dt) {
  elapsed_ += dt;
  const bool running = state_ == TO_FOOD || state_ == BACK;
  const float period = running ? 0.15f : 0.8f;
  // Two rows per state, one per direction: state 2 with direction 1 is row 5. Running borrows rows
  // 2 and 3, those of state 1, at a faster period.
  const int row = running ? direction_ + 2 : state_ * 2 + direction_;
  const int column = cycleColumn(elapsed_, period);
  if (getTexture()) setTextureRect(Rect(column * kCell, row * kCell, kCell, kCell));

  if (state_ == WALK) {
    x_ += (direction_ == RIGHT ? kWalkSpeed : -kWalkSpeed) * dt;
    if (x_ < left_) x_ = left_;
    if (x_ > right_) x_ = right_;
    if (x_ <= left_) direction_ = RIGHT;
    if (x_ >= right_) direction_ = LEFT;
    setPositionX(x_);
  }

  if (state_ == SLEEP) {
    sleepMark_->setVisible(true);
    const float p = elapsed_ / 0.8f - std::floor(elapsed_ / 0.8f);
    const int c = p < 0.25f ? 0 : p < 0.5f ? 1 : p < 0.75f ? 2 : 3;
    if (sleepMark_->getTexture()) sleepMark_->setTextureRect(Rect(c * kCell, 0, kCell, kCell));
    sleepMark_->setPositionX(direction_ == RIGHT ? 24 : 8);
  } else {
    sleepMark_->setVisible(false);
  }

  // Runs are ended by their action callbacks, so the timer must not cut them short.
  if (elapsed_ > duration_ && !running) next();
}

void Kitten::getFood(const Vec2& target, const Vec2& follow, float runTime, float followTime) {
  state_ = TO_FOOD;
  direction_ = LEFT;
  elapsed_ = 0;
  setVisible(true);
  // Drops an unfinished run together with its callback, which would otherwise change the state in
  // the middle of this one.
  stopAllActions();
  runAction(Sequence::create(EaseSineOut::create(MoveTo::create(runTime, target)), MoveBy::create(followTime, follow),
                             CallFunc::create([this] {
                               state_ = BACK;
                               next();
                             }),
                             nullptr));
  surpriseMark_->stopAllActions();
  surpriseMark_->runAction(Sequence::create(Show::create(), DelayTime::create(1), Hide::create(), nullptr));
}
