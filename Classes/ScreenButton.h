// The picture buttons of the screens' menus: placed by offsets from the
// centre of the node they stand on, zooming to 0.9 while pressed, and
// hidden ones taking no taps.
#pragma once

#include <functional>

class ExMenuItem;
namespace engine {
class Node;
}  // namespace engine

namespace screen {

// A button of the sprite frame `frame` at (x, y) from the centre of
// `parent` (which it is not added to: the caller puts it in a menu).
// `action` may be empty: the button then only clicks.
ExMenuItem* makeButton(const char* frame, float x, float y, engine::Node* parent,
                       const std::function<void()>& action);
// Moves a button, and the rest position its press zoom returns to.
void placeButton(ExMenuItem* item, float x, float y, engine::Node* parent);
// Shown and tappable, or hidden and inert: never one without the other.
void showButton(ExMenuItem* item, bool shown);

}  // namespace screen
