/*
 * Fills a batch node with a grid of equal tiles and scrolls it by moving the batch alone. The init
 * functions build the grid from a tile factory and leave the layer stopped; start() works out the
 * directions and lets update() move it. Speed, direction and state are separate fields, and
 * update() relies on the directions matching the speeds.
 */
#include "Extension/ExLoopLayer.h"

#include "Helper.h"
#include "engine/base/Director.h"
#include "engine/scene/Sprite.h"

using namespace engine;

ExLoopLayer* ExLoopLayer::create(const std::string& file, float sx, float sy, const Size& gap) {
  return engine::autoreleased(new ExLoopLayer(), [&](ExLoopLayer& l) { return l.initWithFile(file, sx, sy, gap); });
}

ExLoopLayer* ExLoopLayer::createWithSpriteFrameName(const std::string& frame, float sx, float sy, const Size& gap) {
  return engine::autoreleased(new ExLoopLayer(), [&](ExLoopLayer& l) {
    return l.initWithSpriteFrameName(frame, sx, sy, gap);
  });
}

bool ExLoopLayer::initWithFile(const std::string& file, float sx, float sy, const Size& gap) {
  // Must come before init(), which adds the gap to the tile size.
  gap_ = gap;
  if (!init([file]() { return Sprite::create(file); })) return false;
  speedX_ = sx;
  speedY_ = sy;
  return true;
}

bool ExLoopLayer::initWithSpriteFrameName(const std::string& frame, float sx, float sy, const Size& gap) {
  gap_ = gap;
  if (!init([frame]() { return Sprite::createWithSpriteFrameName(frame); })) return false;
  speedX_ = sx;
  speedY_ = sy;
  return true;
}

bool ExLoopLayer::init(const std::function<Sprite*()>& tileFactory) {
  if (!Layer::init()) return false;
  scheduleUpdate();
  Sprite* probe = tileFactory();
  // An image that is missing or has no size ends the setup here, before its size is used for the
  // grid.
  if (!probe || probe->getContentSize().width <= 0 || probe->getContentSize().height <= 0) return false;
  tileSize_ = Size(probe->getContentSize().width + gap_.width, probe->getContentSize().height + gap_.height);
  // A gap that cancels the tile would tile forever; refuse it.
  if (tileSize_.width < 1 || tileSize_.height < 1) return false;
  const Size vis = Director::getInstance()->getVisibleSize();
  // The cast drops the part tile and two are added: a view 960 wide with tiles of 100 gets 9 + 2 =
  // 11 columns. The surplus covers the half tile by which the batch may be shifted.
  const int cols = static_cast<int>(vis.width / tileSize_.width) + 2;
  const int rows = static_cast<int>(vis.height / tileSize_.height) + 2;
  Sprite* first = tileFactory();
  batch_ = SpriteBatchNode::createWithTexture(first ? first->getTexture() : probe->getTexture(), cols * rows);
  batch_->setPosition(0, 0);
  addChild(batch_);
  const float tw = static_cast<float>(static_cast<int>(tileSize_.width));
  const float th = static_cast<float>(static_cast<int>(tileSize_.height));
  for (int i = 0; i < cols; ++i) {
    for (int j = 0; j < rows; ++j) {
      Sprite* tile = tileFactory();
      if (!tile) continue;
      tile->setPosition(static_cast<float>(i) * tw, static_cast<float>(j) * th);
      batch_->addChild(tile);
    }
  }
  setDefine(Vec2::ZERO);
  state_ = 1;
  return true;
}

void ExLoopLayer::setDirection() {
  // 1 is towards smaller coordinates, 2 towards larger, 0 still. The speed setters do not refresh
  // this, so call start() or setDirection() after changing a sign.
  dirX_ = speedX_ < 0 ? 1 : (speedX_ > 0 ? 2 : 0);
  dirY_ = speedY_ < 0 ? 1 : (speedY_ > 0 ? 2 : 0);
}

void ExLoopLayer::start() {
  setDirection();
  state_ = 0;
}

void ExLoopLayer::start(float sx, float sy) {
  speedX_ = sx;
  speedY_ = sy;
  start();
}

void ExLoopLayer::stop() { state_ = 1; }

void ExLoopLayer::update(float dt) {
  if (state_ != 0 || !batch_) return;
  Vec2 p = batch_->getPosition() + Vec2(dt * speedX_, dt * speedY_);
  // The jump is a whole tile, not a reset to 0, so the overshoot is kept and the motion stays
  // even: with tiles of 100 moving right, 52 becomes -48. At most one tile is taken off per frame,
  // so a step must stay shorter than a tile.
  if (dirX_ == 1 && p.x < -tileSize_.width * 0.5f) p.x += tileSize_.width;
  if (dirX_ == 2 && p.x > tileSize_.width * 0.5f) p.x -= tileSize_.width;
  if (dirY_ == 1 && p.y < -tileSize_.height * 0.5f) p.y += tileSize_.height;
  if (dirY_ == 2 && p.y > tileSize_.height * 0.5f) p.y -= tileSize_.height;
  batch_->setPosition(p);
}

void ExLoopLayer::setBlendFunc(const BlendFunc& f) {
  blend_ = f;
  if (!batch_) return;
  // Drawing settings go to the tiles one by one; children without a blend function are passed
  // over.
  for (Node* tile : batch_->getChildren())
    if (auto* b = dynamic_cast<BlendProtocol*>(tile)) b->setBlendFunc(f);
}

void ExLoopLayer::setOpacity(uint8_t opacity) {
  if (!batch_) return;
  // The layer's own opacity is not changed here, unlike its colour in setColor().
  for (Node* tile : batch_->getChildren()) tile->setOpacity(opacity);
}

void ExLoopLayer::setColor(const Color3B& color) {
  Node::setColor(color);
  if (!batch_) return;
  for (Node* tile : batch_->getChildren()) tile->setColor(color);
}
