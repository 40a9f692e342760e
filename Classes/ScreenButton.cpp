/*
 * Builds menu buttons and keeps paired item state in step: position with rest position, visibility
 * with enabling. makeButton() places its item through placeButton().
 */
#include "ScreenButton.h"

#include "Extension/ExMenuItem.h"
#include "Helper.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace screen {

ExMenuItem* makeButton(const char* frame, float x, float y, Node* parent, const std::function<void()>& action) {
  // The callback keeps its own copy of `action`, so the caller's function need not outlive the
  // call.
  auto* item = ExMenuItem::create(Sprite::createWithSpriteFrameName(frame), [action](Ref*) {
    if (action) action();
  });
  item->setZoomScale(0.9f);
  placeButton(item, x, y, parent);
  return item;
}

void placeButton(ExMenuItem* item, float x, float y, Node* parent) {
  const Vec2 p = Helper::createCenterPointWithParent(x, y, parent);
  item->setPosition(p);
  item->setDefPosition(p);
}

void showButton(ExMenuItem* item, bool shown) {
  item->setVisible(shown);
  item->setEnabled(shown);
}

}  // namespace screen
