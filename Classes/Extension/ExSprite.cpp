/*
 * Creates autoreleased sprites that start empty, from an image file or from a sprite frame, and
 * records the starting position of each through setDefine() for the default-state protocol.
 */
#include "Extension/ExSprite.h"

#include "engine/asset/SpriteFrameCache.h"
#include "engine/asset/TextureCache.h"
#include "engine/render/Texture2D.h"

ExSprite* ExSprite::create() {
  return engine::autoreleased(new ExSprite(), [&](ExSprite& s) {
    if (!s.init()) return false;
    s.setDefine(engine::Vec2::ZERO);
    return true;
  });
}

ExSprite* ExSprite::create(const std::string& file, const engine::Vec2& position, bool antiAlias) {
  auto* tex = engine::TextureCache::getInstance()->addImage(file);
  // Checked before the sprite is allocated, so a file that does not load gives null and leaves
  // nothing to release.
  if (!tex) return nullptr;
  return engine::autoreleased(new ExSprite(), [&](ExSprite& s) {
    if (!s.initWithTexture(tex, engine::Rect(0, 0, tex->getContentSize().width, tex->getContentSize().height)))
      return false;
    // The filter is set on the texture, so it also changes other sprites drawn from the same one.
    if (antiAlias)
      tex->setAntiAliasTexParameters();
    else
      tex->setAliasTexParameters();
    s.setPosition(position);
    s.setDefine(position);
    return true;
  });
}

ExSprite* ExSprite::createWithSpriteFrameName(const std::string& frameName, const engine::Vec2& position) {
  auto* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
  if (!frame) return nullptr;
  return engine::autoreleased(new ExSprite(), [&](ExSprite& s) {
    if (!s.initWithTexture(frame->getTexture(), frame->getRect())) return false;
    s.setSpriteFrame(frame);
    s.setPosition(position);
    s.setDefine(position);
    return true;
  });
}
