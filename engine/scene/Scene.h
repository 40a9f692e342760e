// The root of a drawn tree. Its content size is the visible size; it ignores
// its anchor for positioning, so (0,0) is the bottom-left of the design space.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;
  // Transition scenes drive the scene switch themselves (see Director).
  virtual bool isTransition() const { return false; }

 protected:
  Scene();
};

}  // namespace engine
