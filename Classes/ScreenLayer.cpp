/*
 * Keeps a screen's open flag, its visibility and the tagged delayed hide in step. Opening sets the
 * flag and cancels a pending hide; closing clears the flag at once, while the layer stays visible
 * until the fold has played.
 */
#include "ScreenLayer.h"

#include "Catalog.h"

#include "engine/action/Actions.h"

using namespace engine;

Catalog& ScreenLayer::catalog() const {
  // One static fallback shared by all screens without a catalogue, so the returned reference stays
  // valid.
  static Catalog none;
  return catalog_ ? *catalog_ : none;
}

bool ScreenLayer::init() {
  if (!engine::Layer::init()) return false;
  setVisible(false);
  return true;
}

void ScreenLayer::open() { openPanel(nullptr); }

void ScreenLayer::close() {
  if (!open_) return;
  open_ = false;
  hide();
}

void ScreenLayer::hide() { setVisible(false); }

void ScreenLayer::openPanel(Node* panel) {
  open_ = true;
  stopActionByTag(kHideActionTag);
  setVisible(true);
  if (!panel) return;
  panel->stopAllActions();
  panel->setScale(1.0f, 0.0f);
  panel->runAction(ScaleTo::create(kPanelOpenTime, 1.0f, 1.0f));
}

bool ScreenLayer::closePanel(Node* panel) {
  if (!open_) return false;
  open_ = false;
  if (panel) {
    panel->stopAllActions();
    panel->runAction(ScaleTo::create(kPanelCloseTime, 1.0f, 0.0f));
  }
  stopActionByTag(kHideActionTag);
  // hide() is virtual, so a subclass's override runs when the delay ends.
  Action* hideLater = Sequence::create(DelayTime::create(kHideDelay), CallFunc::create([this] { hide(); }), nullptr);
  hideLater->setTag(kHideActionTag);
  runAction(hideLater);
  return true;
}

bool ScreenLayer::isPanelOpen(const Node* panel) const {
  return isVisible() && panel && panel->getScaleY() == 1.0f;
}
