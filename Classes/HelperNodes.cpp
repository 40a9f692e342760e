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

// A null sprite or an image that fails to load leaves the sprite as it was. The rect is then set
// to the full image, so a caller that wants one cell of a sheet must set its own rect afterwards,
// as Kitten::reset() does.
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
  // Only the frame's texture and rect are taken over. Both are needed, since the rect picks the
  // frame's area out of the texture.
  sprite->setTexture(frame->getTexture());
  sprite->setTextureRect(frame->getRect());
}

Sprite* createSprite(const std::string& file, const Vec2& position, bool antiAlias) {
  Sprite* s = Sprite::create(file);
  if (!s) return nullptr;
  s->setPosition(position);
  // Filtering is set on the texture, not on the sprite, so sprites that share the texture share
  // the setting and the latest call wins.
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
  // For a frame cut from a sheet, this changes the filtering of the whole sheet and so of its
  // other frames.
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
  // Speed is in units per second: offset (300, 400) is 500 long, so speed 250 gives 2 seconds. A
  // zero or negative speed gives duration 0 instead of a division by zero.
  const float d = speed > 0 ? offset.length() / speed : 0.0f;
  return MoveBy::create(d, offset);
}

ActionInterval* createMoveToWithSpeed(float speed, const Vec2& target, const Node* node) {
  // The distance is measured now, not when the action starts. If the node moves in between, the
  // duration stays and the real speed differs. A null node gives duration 0.
  const float dist = node ? node->getPosition().distance(target) : 0.0f;
  return MoveTo::create(speed > 0 ? dist / speed : 0.0f, target);
}

Vec2 createCenterPointWithParent(float x, float y, const Node* parent) {
  // A null parent counts as size zero, so the point comes back unchanged. With a parent 200 wide,
  // x = 10 becomes 110.
  return createCenterPointWithParent(x, y, parent ? parent->getContentSize() : Size::ZERO);
}

Vec2 createCenterPointWithParent(const Vec2& offset, const Node* parent) {
  return createCenterPointWithParent(offset.x, offset.y, parent);
}

static void applyBlend(Node* node, const BlendFunc& f) {
  // The cast yields null for a null node or one without blending, and the call then does nothing.
  if (auto* b = dynamic_cast<BlendProtocol*>(node)) b->setBlendFunc(f);
}

void setBlendFuncAlpha(Node* node) { applyBlend(node, BlendFunc{0x0302, 0x0303}); }
void setBlendFuncAdd(Node* node) { applyBlend(node, BlendFunc{0x0302, 1}); }
void setBlendFuncMulti(Node* node) { applyBlend(node, BlendFunc{0, 0x0300}); }

// Depth counts levels below the node: 1 gives its direct children, 0 or less gives an empty list.
// The node itself is not in the result.
RefVector<Node> getChildrenRecursive(Node* node, int depth) {
  RefVector<Node> out;
  if (!node || depth <= 0) return out;
  for (Node* child : node->getChildren()) {
    // Descendants go in before their parent: a child A holding B and C yields B, C, A.
    RefVector<Node> sub = getChildrenRecursive(child, depth - 1);
    for (Node* n : sub) out.pushBack(n);
    out.pushBack(child);
  }
  return out;
}

int getCurrentLanguage() {
  Application* app = Application::getInstance();
  // Callers compare this number with fixed codes, such as 9 for Japanese in KeyboardFocus.cpp, so
  // the values of LanguageType must not shift.
  return static_cast<int>(app ? app->getCurrentLanguage() : LanguageType::ENGLISH);
}

}  // namespace Helper

// ---- frame animations, transitions and screenshots ----
#include "engine/action/Animation.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"

namespace Helper {

static ActionInterval* makeAnimate(int loops, float delay, const char* first, va_list rest, bool fromFrames) {
  auto* animation = Animation::create();
  // The names end at the first null pointer, so callers must pass one last; without it va_arg
  // reads past the arguments. A null first name gives an animation without frames.
  for (const char* name = first; name; name = va_arg(rest, const char*)) {
    if (fromFrames) {
      // An unknown frame name is skipped, which makes the animation one frame shorter.
      if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) animation->addSpriteFrame(f);
    } else {
      animation->addSpriteFrameWithFile(name);
    }
  }
  animation->setDelayPerUnit(delay);
  // Zero or negative loops play once, so a negative count does not mean endless repetition.
  animation->setLoops(loops > 0 ? static_cast<unsigned>(loops) : 1u);
  animation->setRestoreOriginalFrame(true);
  return Animate::create(animation);
}

ActionInterval* createAnimate(int loops, float delayPerFrame, const char* file, ...) {
  va_list args;
  va_start(args, file);
  ActionInterval* a = makeAnimate(loops, delayPerFrame, file, args, false);
  // makeAnimate() has advanced the list by now, so it may only be ended here, not read again.
  va_end(args);
  return a;
}

ActionInterval* createAnimateWithSpriteFrameName(int loops, float delayPerFrame, const char* frame, ...) {
  va_list args;
  va_start(args, frame);
  ActionInterval* a = makeAnimate(loops, delayPerFrame, frame, args, true);
  va_end(args);
  return a;
}

void transitionFade(float duration, Scene* scene, const Color3B& color) {
  (void)color;  // the engine offers a cross-fade; the colour only tints a fade-through
  if (!scene) return;
  Director::getInstance()->replaceScene(TransitionCrossFade::create(duration, scene));
}

void transitionFade(Scene* scene) { transitionFade(0.5f, scene, Color3B::BLACK); }

bool takeScreenShot(const Vec2& position, const Size& size, float scale,
                    const std::function<void(const std::string&)>& onSaved) {
  // The lambda runs between the begin and end of the first render texture, after the other
  // overload has checked the renderer. With no running scene the picture stays transparent.
  return takeScreenShot(position, size, scale, onSaved, [] {
    auto* d = Director::getInstance();
    if (Scene* s = d->getRunningScene()) s->visit(d->getRenderer(), Affine(), true);
  });
}

// Works in two passes: the visible area is drawn into a, then a is drawn, shifted and scaled, into
// b, which has the requested size. Returns false without a renderer, a draw callback or either
// texture.
bool takeScreenShot(const Vec2& position, const Size& size, float scale,
                    const std::function<void(const std::string&)>& onSaved, const std::function<void()>& draw) {
  auto* d = Director::getInstance();
  if (!d->getRenderer() || !draw) return false;  // nothing draws (e.g. a logic-only test)
  const Vec2 o = d->getVisibleOrigin();
  const Size vis = d->getVisibleSize();
  const Vec2 centre = o + Vec2(vis.width * 0.5f, vis.height * 0.5f);

  RenderTexture* a = RenderTexture::create(static_cast<int>(vis.width), static_cast<int>(vis.height));
  RenderTexture* b = RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
  if (!a || !b) return false;
  a->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  a->setPosition(centre);
  a->beginWithClear(0, 0, 0, 0);
  draw();
  // The first capture must be closed before b begins, because a is then drawn as the content of b.
  a->end();

  // The extra shift applies only beyond 1080 by 1920: a visible width of 1280 gives extraX = 100,
  // and 1080 or less gives 0.
  const float extraX = vis.width > 1080 ? (vis.width - 1080) * 0.5f : 0.0f;
  const float extraY = vis.height > 1920 ? (vis.height - 1920) * 0.5f : 0.0f;
  // With a zero origin, no extra shift, size 400 by 400 and position (100, 50), the centre of a
  // goes to (100, 150). At scale 1 the point 100 right and 50 up from the screen's centre then
  // lands in the middle of b. The position itself is not multiplied by the scale.
  a->setPosition(size.width * 0.5f + o.x - position.x + extraX, size.height * 0.5f + o.y - position.y + extraY);
  a->setScale(scale);

  b->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  b->setPosition(centre);
  b->beginWithClear(0, 0, 0, 0);
  a->visit(d->getRenderer(), Affine(), true);
  b->end();
  // onSaved is captured by value, so the callback stays valid even if it runs after this function
  // returns. The file name is fixed for all shots.
  return b->saveToFile("ss.png", [onSaved](RenderTexture*, const std::string& path) {
    if (onSaved) onSaved(path);
  });
}

}  // namespace Helper
