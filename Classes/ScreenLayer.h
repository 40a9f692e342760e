// Common shape of every screen: a full-screen layer that the root layer
// creates once and then opens, closes and hides. Closing a screen that is not
// open does nothing visible (the root layer closes several on every switch).
//
// Dialog panels unfold: openPanel() shows the layer and scales the panel's
// height from 0 to 1 in 0.2 s; closePanel() folds it to 0 in 0.1 s and hides
// the layer 0.2 s later. Every opening cancels the hide still pending from an
// earlier close, so a screen reopened during its fold stays on screen.
#pragma once

#include "engine/scene/Layer.h"

struct Catalog;

class ScreenLayer : public engine::Layer {
 public:
  // Tag of the delayed hide that closePanel() runs on the layer.
  static constexpr int kHideActionTag = 0x5c4e4d01;
  static constexpr float kPanelOpenTime = 0.2f;
  static constexpr float kPanelCloseTime = 0.1f;
  static constexpr float kHideDelay = 0.2f;

  bool init() override;
  virtual void open();
  virtual void close();
  virtual void hide();
  bool isOpen() const { return open_; }
  // The content lists this screen asks (the root's; an empty one when it
  // was created without, as some tests do).
  void setCatalog(Catalog* catalog) { catalog_ = catalog; }
  Catalog& catalog() const;

 protected:
  ScreenLayer() = default;
  // open(): marks the screen open, cancels a pending hide, shows the layer
  // and unfolds `panel` (may be null: the layer just shows).
  void openPanel(engine::Node* panel);
  // close(): false (and nothing happens) when the screen is not open;
  // otherwise folds `panel` and hides the layer after the delay.
  bool closePanel(engine::Node* panel);
  // Fully unfolded: visible and the panel's height scale exactly 1, the
  // moment from which a dialog takes taps.
  bool isPanelOpen(const engine::Node* panel) const;

 private:
  bool open_ = false;
  Catalog* catalog_ = nullptr;
};
