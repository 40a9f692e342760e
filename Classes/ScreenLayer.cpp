#include "ScreenLayer.h"

bool ScreenLayer::init() {
  if (!engine::Layer::init()) return false;
  setVisible(false);
  return true;
}

void ScreenLayer::open() {
  open_ = true;
  setVisible(true);
}

void ScreenLayer::close() {
  if (!open_) return;
  open_ = false;
  hide();
}

void ScreenLayer::hide() { setVisible(false); }
