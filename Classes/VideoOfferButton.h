// The rewarded-video offer button of the result screen and the capsule
// draw: the button picture with a clapper that swings out now and then and
// a badge that pulses. When pressed the clapper spins off towards the top
// left while the clip is asked for. Only the button is shared: what the
// offer pays and when each screen arms it stay with the screen.
#pragma once

#include <functional>

class ExMenuItem;
namespace engine {
class Node;
class Sprite;
}  // namespace engine

class VideoOfferButton {
 public:
  // Builds the button at (x, y) from the centre of `parent`; the caller
  // puts it in its menu and decides when it shows.
  ExMenuItem* create(float x, float y, engine::Node* parent, const std::function<void()>& action);
  ExMenuItem* getButton() const { return button_; }

  // The idle swing and pulse, from the rest pose.
  void run();
  // The clapper's flight off the screen.
  void push();
  void stop();

 private:
  ExMenuItem* button_ = nullptr;
  engine::Sprite* swing_ = nullptr;
  engine::Sprite* pulse_ = nullptr;
};
