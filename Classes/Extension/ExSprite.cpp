#include "Extension/ExSprite.h"

#include "engine/asset/SpriteFrameCache.h"
#include "engine/asset/TextureCache.h"
#include "engine/render/Texture2D.h"

ExSprite* ExSprite::create() {
  auto* s = new ExSprite();
  if (!s->init()) {
    delete s;
    return nullptr;
  }
  s->autorelease();
  s->setDefine(engine::Vec2::ZERO);
  return s;
}

ExSprite* ExSprite::create(const std::string& file, const engine::Vec2& position, bool antiAlias) {
  auto* tex = engine::TextureCache::getInstance()->addImage(file);
  if (!tex) return nullptr;
  auto* s = new ExSprite();
  if (!s->initWithTexture(tex, engine::Rect(0, 0, tex->getContentSize().width, tex->getContentSize().height))) {
    delete s;
    return nullptr;
  }
  s->autorelease();
  if (antiAlias)
    tex->setAntiAliasTexParameters();
  else
    tex->setAliasTexParameters();
  s->setPosition(position);
  s->setDefine(position);
  return s;
}

ExSprite* ExSprite::createWithSpriteFrameName(const std::string& frameName, const engine::Vec2& position) {
  auto* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
  if (!frame) return nullptr;
  auto* s = new ExSprite();
  if (!s->initWithTexture(frame->getTexture(), frame->getRect())) {
    delete s;
    return nullptr;
  }
  s->autorelease();
  s->setSpriteFrame(frame);
  s->setPosition(position);
  s->setDefine(position);
  return s;
}
