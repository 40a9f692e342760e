// Draws a node tree through SDL_Renderer. Filled in with the sprite batcher.
#pragma once

namespace engine {

class Node;

class Renderer {
 public:
  void renderScene(Node* root);
};

}  // namespace engine
