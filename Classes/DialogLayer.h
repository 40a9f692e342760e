// A dialog screen: one panel in the middle of the screen carrying one menu.
// The panel unfolds on open() and folds on close(); the menu is live only
// while the dialog is open. Once the panel is fully unfolded, a tap that
// begins and ends outside it (DialogTap) answers the dialog, as long as the
// menu still takes answers. The unlock notice and the review prompt are
// such dialogs; what their buttons and the outside tap do is their own.
#pragma once

#include "DialogTap.h"
#include "ScreenLayer.h"
#include "ScreenTouchListener.h"

namespace engine {
class Sprite;
}  // namespace engine

class ExMenu;

class DialogLayer : public ScreenLayer {
 public:
  void update(float) override {}
  // Cancels what the layer still runs, unfolds the panel, enables the menu.
  void open() override;
  void close() override;

  engine::Sprite* getPanel() const { return panel_; }
  ExMenu* getMenu() const { return menu_; }

 protected:
  DialogLayer() = default;
  // init(), first: the panel from the sprite frame, at `position`.
  engine::Sprite* createPanel(const char* frame, const engine::Vec2& position);
  // init(), last: puts `menu` on the panel (with the button click, disabled
  // until open()), starts listening for outside taps and hides the layer.
  void finishDialog(ExMenu* menu, int menuZ);
  // close(): false (nothing happens) when the dialog is not open; otherwise
  // the panel folds and the menu stops taking answers.
  bool closeDialog();
  // The answer of a tap outside the open panel.
  virtual void onOutsideTap() = 0;
  bool insidePanel(const engine::Vec2& world) const;

  engine::Sprite* panel_ = nullptr;
  ExMenu* menu_ = nullptr;

 private:
  DialogTap tap_;
  ScreenTouchListener touchListener_;
};
