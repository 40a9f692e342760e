/*
 * Moves and draws the cat one step at a time. A step comes from walk(), which asks the puzzle
 * rules through the owner's functions, or from animate(), which takes a step already decided; both
 * pass it to beginStep(), which handles goal, seat, fall and turn. update() then slides the cat
 * along the step and, once kStepTime is over, asks for the next through nextStepFunc or walk().
 * Steps follow one another only in the WALK state, and the first has to be started from outside.
 */
#include "Player.h"

#include <cmath>

#include "Extension/ExSound.h"
#include "Helper.h"
#include "SaveData.h"
#include "engine/action/Actions.h"
#include "engine/asset/TextureCache.h"
#include "engine/base/Director.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {

// A static inside the function is built on first use, so the look function can be installed or
// read whatever the order in which globals are set up.
Player::LookFunc& lookFunc() {
  static Player::LookFunc f;
  return f;
}

// A board through the cat's owner's functions; a cat that walks by itself
// presses no switch and leaves no tracks (the play screen's cat is driven by
// the stage's session instead).
puzzle::FunctionEnv envOf(const Player& cat) {
  puzzle::FunctionEnv env;
  env.blockIdFunc = cat.getBlockIdFunc();
  env.posYFunc = cat.getPosYFunc();
  env.endSet = bool(cat.getEndFunc());
  return env;
}

// The part above the next lower whole number, from 0 up to 1: 2.25 gives 0.25, and -0.25 gives
// 0.75.
float fraction(float v) { return v - std::floor(v); }

}  // namespace

void Player::setLookFunc(LookFunc f) { lookFunc() = std::move(f); }

Player* Player::create() {
  return engine::autoreleased(new Player(), [&](Player& p) { return p.init(); });
}

Player* Player::create(int c) {
  return engine::autoreleased(new Player(), [&](Player& p) { return p.init(c); });
}

bool Player::init() { return init(SaveData::getCharacter()); }

// Tries the look's sheet, then the default one. If neither loads, the cat becomes a plain sprite
// without a picture but still walks.
bool Player::init(int c) {
  character_ = c;
  if (lookFunc()) look_ = lookFunc()(character_);
  if (look_.file.empty()) look_.file = kDefaultFile;
  const std::string file = look_.file;
  Texture2D* tex = TextureCache::getInstance()->addImage(file);
  if (!tex && file != kDefaultFile) tex = TextureCache::getInstance()->addImage(kDefaultFile);
  if (tex) {
    tex->setAliasTexParameters();
    if (!initWithTexture(tex, Rect(0, 0, kFrameSize, kFrameSize))) return false;
  } else if (!Sprite::init()) {
    return false;
  }
  // Matches the cell chosen by the Rect above. setFrame() skips a cell it believes is already
  // shown, so these must agree with the texture.
  frameColumn_ = frameRow_ = 0;
  scheduleUpdate();
  return true;
}

Vec2 Player::getOffset() const { return Vec2(0, 3.375f * float(look_.offset)); }

void Player::walk() {
  puzzle::FunctionEnv env = envOf(*this);
  lastStep_ = puzzle::walk(walker_, env);
  beginStep();
}

void Player::animate(const puzzle::WalkStep& step, const puzzle::Walker& after) {
  lastStep_ = step;
  walker_ = after;
  // `after` already stands at the end of the step, so the drawn position goes back to its start
  // and update() moves it from there.
  walker_.pos = after.from;
  beginStep();
}

void Player::beginStep() {
  elapsed_ = 0;
  const puzzle::WalkStep& r = lastStep_;
  if (r.reachedGoal) {
    if (endFunc) endFunc(true);
    gameClear();
    return;
  }
  if (r.sat) {
    // The cat sits down; the stage ends a moment later.
    runAction(Sequence::create(DelayTime::create(kSeatWait), CallFunc::create([this] {
                                 if (endFunc) endFunc(false);
                               }),
                               nullptr));
    gameOver();
    // Comes after gameOver() to replace GAME_OVER, so update() draws the sitting rows. A later
    // gameOver() leaves SIT as it is.
    setState(SIT);
    return;
  }
  if (r.fell) {
    if (endFunc) endFunc(false);
    gameOver();
    const float h = Director::getInstance()->getVisibleSize().height;
    runAction(Sequence::create(Helper::createMoveByWithSpeed(kFallSpeed, Vec2(0, -h)), Hide::create(), nullptr));
  }
  if (r.motion == puzzle::eMotion::TURN_BACK) {
    // Turning round costs no time: the next frame starts the next step.
    elapsed_ = kStepTime;
    if (r.stuck) {
      if (endFunc) endFunc(false);
      gameOver();
    }
    return;
  }
  if (r.jump && !mute_) ExSound::getInstance()->playEffect(kJumpSound);
  if (r.counted && walkCountUpFunc) walkCountUpFunc();
}

void Player::setFrame(int column, int row) {
  if (column == frameColumn_ && row == frameRow_) return;
  frameColumn_ = column;
  frameRow_ = row;
  setTextureRect(Rect(float(kFrameSize * column), float(kFrameSize * row), kFrameSize, kFrameSize));
}

void Player::update(float dt) {
  const eState s = getState();
  if (s == WALK || s == WALK_IN_PLACE) {
    elapsed_ += speedUp_ ? kSpeedUpRate * dt : dt;
    if (elapsed_ > kStepTime && s == WALK) {
      // Puts the cat exactly on the end of the step, whatever the last frame's time, before the
      // next step is requested.
      walker_.pos = walker_.to;
      if (nextStepFunc) nextStepFunc();
      else walk();
    } else {
      walker_.pos = puzzle::interpolateStep(walker_.from, walker_.to, walker_.jump, elapsed_ / kStepTime);
    }
    // At f = 0.4 the three-frame walk shows column 1, while the usual walk, which goes 1, 2, 1, 0,
    // shows column 2.
    const float f = fraction(elapsed_ / kStepTime);
    int column;
    if (look_.uniqueAnime) column = f < 1.0f / 3 ? 0 : f < 2.0f / 3 ? 1 : 2;
    else column = f < 0.25f ? 1 : f < 0.5f ? 2 : f < 0.75f ? 1 : 0;
    // Sheet row by direction: 0 to 3 map to rows 3, 4, 1, 2; any other value shows row 0.
    static const int kRows[4] = {3, 4, 1, 2};
    const int d = int(walker_.direction);
    setFrame(column, d >= 0 && d < 4 ? kRows[d] : 0);
    return;
  }
  elapsed_ += dt;
  const float f = fraction(elapsed_ / kIdlePeriod);
  if (s == SIT) {
    if (f < 0.25f) setFrame(0, 5);
    else if (f < 0.5f) setFrame(1, 5);
    else if (f < 0.75f) setFrame(2, 5);
    else setFrame(0, 6);
    return;
  }
  setFrame(f < 0.25f ? 0 : f < 0.5f ? 1 : f < 0.75f ? 2 : 1, 0);
}
