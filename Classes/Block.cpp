/*
 * Runs one tray block's drag as a small state machine. A touch on a block in the tray starts the
 * drag; moves ask the owner's position function where to draw it, and the release asks again
 * before offering the block to the put function. An accepted block leaves its parent; otherwise
 * flyBack returns it to its slot and makes it draggable again.
 */
#include "Block.h"

#include "engine/action/Actions.h"
#include "engine/asset/TextureCache.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/render/Texture2D.h"
#include "puzzle/Board.h"

using namespace engine;

Block* Block::create(int id_) {
  return engine::autoreleased(new Block(), [&](Block& b) { return b.init(id_); });
}

bool Block::init(int blockId) {
  id_ = blockId;
  if (!puzzle::isKnownBlockId(blockId)) NEKO_LOGW("tray block id %d has no image; drawn empty", blockId);
  const puzzle::Rect r = puzzle::getBlockRect(blockId);
  Texture2D* tex = TextureCache::getInstance()->addImage("texture/block.dat");
  if (tex) {
    tex->setAliasTexParameters();
    if (!initWithTexture(tex, Rect(float(r.x), float(r.y), float(r.w), float(r.h)))) return false;
  } else if (!Sprite::init()) {
    return false;
  }
  auto* listener = EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(false);
  listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
  listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
  listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
  listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
  scheduleUpdate();
  return true;
}

bool Block::onTouchBegan(Touch* touch, Event*) {
  // Also turns down a second finger during a drag and a touch while the block is still flying
  // back.
  if (state_ != IN_TRAY || !enable_ || !getParent()) return false;
  // A hidden tray (its screen has left) takes no touches.
  for (Node* n = this; n; n = n->getParent())
    if (!n->isVisible()) return false;
  // The bounding box is in the parent's coordinates, so the touch is converted to the same space.
  const Vec2 p = getParent()->convertToNodeSpace(touch->getLocation());
  if (!getBoundingBox().containsPoint(p)) return false;
  state_ = DRAGGING;
  if (touchBeganFunc) touchBeganFunc();
  return true;
}

void Block::onTouchMoved(Touch* touch, Event*) {
  if (state_ != DRAGGING || !putPositionFunc_ || !getParent()) return;
  const Vec2 p = putPositionFunc_(touch->getLocation(), true);
  // A negative coordinate means no snap, and the block follows the finger: (-1, -1) does that,
  // while (0, 0) still counts as a position.
  if (p.x >= 0 && p.y >= 0) setPosition(getParent()->convertToNodeSpace(p));
  else setPosition(getParent()->convertToNodeSpace(touch->getLocation()));
}

void Block::onTouchEnded(Touch* touch, Event*) {
  if (state_ != DRAGGING) return;
  if (putPositionFunc_ && putFunc_) {
    const Vec2 p = putPositionFunc_(touch->getLocation(), false);
    // Placing takes the block out of the tray; keep it alive until the end
    // of the frame, since this handler is still running on it.
    retain();
    autorelease();
    // putFunc_ is asked only about a position with no negative coordinate; a refusal falls through
    // to the flight back.
    if (p.x >= 0 && p.y >= 0 && putFunc_(this, id_)) {
      state_ = PUT;
      removeFromParent();
      return;
    }
  }
  flyBack();
  if (touchCancelFunc) touchCancelFunc();
}

void Block::onTouchCancelled(Touch*, Event*) {
  if (state_ != DRAGGING) return;
  flyBack();
}

void Block::flyBack() {
  state_ = RETURNING;
  stopAllActions();
  // IN_TRAY comes back only when the move has ended, 0.2 seconds later, so the block cannot be
  // grabbed in mid-flight.
  runAction(Sequence::create(EaseBackOut::create(MoveTo::create(kReturnTime, getDefPosition())),
                             CallFunc::create([this] { state_ = IN_TRAY; }), nullptr));
}
