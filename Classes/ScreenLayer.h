// Common shape of every screen: a full-screen layer that the root layer
// creates once and then opens, closes and hides. Closing a screen that is not
// open does nothing visible (the root layer closes several on every switch).
#pragma once

#include "engine/scene/Layer.h"

class ScreenLayer : public engine::Layer {
 public:
  bool init() override;
  virtual void open();
  virtual void close();
  virtual void hide();
  bool isOpen() const { return open_; }

 protected:
  ScreenLayer() = default;

 private:
  bool open_ = false;
};
