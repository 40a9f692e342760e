/*
 * Creates root nodes that take the Director's visible size in init(); when init() fails, create()
 * deletes the scene and returns null.
 */
#include "engine/scene/Scene.h"

#include "engine/base/Director.h"

namespace engine {

Scene::Scene() {
  ignoreAnchor_ = true;
  anchor_ = Vec2(0.5f, 0.5f);
}

Scene* Scene::create() {
  auto* s = new Scene();
  if (s->init()) {
    s->autorelease();
    return s;
  }
  delete s;
  return nullptr;
}

bool Scene::init() {
  setContentSize(Director::getInstance()->getVisibleSize());
  return true;
}

}  // namespace engine
