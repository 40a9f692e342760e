#include "engine/render/Renderer.h"

#include "engine/scene/Node.h"

namespace engine {

void Renderer::renderScene(Node* root) { root->visit(this, Affine{}, true); }

}  // namespace engine
