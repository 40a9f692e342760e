/*
 * Stores a node's default state and restores it on demand. setDefine() also sets the flag without
 * which forcedStopAnimation() does nothing, so a node that never had its defaults defined is left
 * alone.
 */
#include "Extension/ExProtocol.h"

#include "engine/action/Actions.h"
#include "engine/scene/Node.h"

void ExProtocol::setDefine(const engine::Vec2& position, float scale, float rotation, uint8_t opacity,
                           const engine::Color3B& color) {
  setDefPosition(position);
  setDefScale(scale);
  setDefRotation(rotation);
  setDefOpacity(opacity);
  setDefColor(color);
  setForcedStopFlag(true);
}

bool ExProtocol::forcedStopAnimation(float duration) {
  // The mixin does not derive from Node, so this casts across to the Node base of the complete
  // object and yields null if there is none.
  auto* node = dynamic_cast<engine::Node*>(this);
  if (!node) return false;
  if (!getForcedStopFlag()) return false;
  // Old actions must end first, or they would keep changing the properties being restored.
  node->stopAllActions();
  node->setVisible(true);
  if (duration <= 0.0f) {
    node->setPosition(getDefPosition());
    node->setRotation(getDefRotation());
    node->setScale(getDefScale());
    node->setOpacity(getDefOpacity());
    node->setColor(getDefColor());
  } else {
    node->runAction(engine::Spawn::create(engine::MoveTo::create(duration, getDefPosition()),
                                          engine::RotateTo::create(duration, getDefRotation()),
                                          engine::ScaleTo::create(duration, getDefScale()),
                                          engine::FadeTo::create(duration, getDefOpacity()),
                                          engine::TintTo::create(duration, getDefColor()), nullptr));
  }
  return true;
}
