// Helper functions that work on the scene graph: sprites and frames, action
// builders, layout relative to a panel, blending, the device language.
#include <cstdarg>

#include "Helper.h"
#include "engine/action/Actions.h"
#include "engine/asset/SpriteFrameCache.h"
#include "engine/asset/TextureCache.h"
#include "engine/base/Application.h"
#include "engine/base/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace Helper {

void changeSpriteFrame(Sprite* sprite, const std::string& file) {
  if (!sprite) return;
  Texture2D* tex = TextureCache::getInstance()->addImage(file);
  if (!tex) return;
  sprite->setTexture(tex);
  sprite->setTextureRect(Rect(0, 0, tex->getContentSize().width, tex->getContentSize().height));
}

void changeSpriteFrameWithSpriteFrameName(Sprite* sprite, const std::string& frameName) {
  if (!sprite) return;
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
  if (!frame) return;
  sprite->setTexture(frame->getTexture());
  sprite->setTextureRect(frame->getRect());
}

Sprite* createSprite(const std::string& file, const Vec2& position, bool antiAlias) {
  Sprite* s = Sprite::create(file);
  if (!s) return nullptr;
  s->setPosition(position);
  if (Texture2D* tex = s->getTexture()) {
    if (antiAlias)
      tex->setAntiAliasTexParameters();
    else
      tex->setAliasTexParameters();
  }
  return s;
}

Sprite* createSpriteWithSpriteFrameName(const std::string& frameName, const Vec2& position, bool antiAlias) {
  Sprite* s = Sprite::createWithSpriteFrameName(frameName);
  if (!s) return nullptr;
  s->setPosition(position);
  if (Texture2D* tex = s->getTexture()) {
    if (antiAlias)
      tex->setAntiAliasTexParameters();
    else
      tex->setAliasTexParameters();
  }
  return s;
}

ActionInterval* createBezierTo(float duration, const Vec2& end, const Vec2& control1, const Vec2& control2) {
  BezierConfig cfg;
  cfg.endPosition = end;
  cfg.controlPoint_1 = control1;
  cfg.controlPoint_2 = control2;
  return BezierTo::create(duration, cfg);
}

ActionInterval* createMoveByWithSpeed(float speed, const Vec2& offset) {
  const float d = speed > 0 ? offset.length() / speed : 0.0f;
  return MoveBy::create(d, offset);
}

ActionInterval* createMoveToWithSpeed(float speed, const Vec2& target, const Node* node) {
  const float dist = node ? node->getPosition().distance(target) : 0.0f;
  return MoveTo::create(speed > 0 ? dist / speed : 0.0f, target);
}

Vec2 createCenterPointWithParent(float x, float y, const Node* parent) {
  return createCenterPointWithParent(x, y, parent ? parent->getContentSize() : Size::ZERO);
}

Vec2 createCenterPointWithParent(const Vec2& offset, const Node* parent) {
  return createCenterPointWithParent(offset.x, offset.y, parent);
}

static void applyBlend(Node* node, BlendMode mode) {
  if (auto* s = dynamic_cast<Sprite*>(node)) s->setBlendMode(mode);
}

void setBlendFuncAlpha(Node* node) { applyBlend(node, BlendMode::NORMAL); }
void setBlendFuncAdd(Node* node) { applyBlend(node, BlendMode::ADDITIVE); }
void setBlendFuncMulti(Node* node) { applyBlend(node, BlendMode::NORMAL); }  // TODO: multiply blend

RefVector<Node> getChildrenRecursive(Node* node, int depth) {
  RefVector<Node> out;
  if (!node || depth <= 0) return out;
  for (Node* child : node->getChildren()) {
    RefVector<Node> sub = getChildrenRecursive(child, depth - 1);
    for (Node* n : sub) out.pushBack(n);
    out.pushBack(child);
  }
  return out;
}

int getCurrentLanguage() {
  Application* app = Application::getInstance();
  return static_cast<int>(app ? app->getCurrentLanguage() : LanguageType::ENGLISH);
}

}  // namespace Helper
