/*
 * Builds a two-button dialog on DialogLayer: staying and a tap outside both just call close(),
 * while quitting ends the Director.
 */
#include "QuitLayer.h"

#include "Extension/ExMenu.h"
#include "Extension/ExMenuItem.h"
#include "ScreenButton.h"
#include "ScreenGeometry.h"
#include "engine/base/Director.h"
#include "engine/scene/Sprite.h"

using namespace engine;

bool QuitLayer::init() {
  if (!DialogLayer::init()) return false;
  const ScreenGeometry g;
  // The panel has to exist before the buttons, since both are made as children of panel_.
  createPanel("ui_quit_bg.png", Vec2(g.cx, g.cy));
  stayButton_ = screen::makeButton("ui_quit_btn_stay.png", 0, -60, panel_, [this] { close(); });
  stayButton_->setFocusDefault(true);  // a second Enter must not close the game
  quitButton_ = screen::makeButton("ui_quit_btn_quit.png", 0, -220, panel_, [] { Director::getInstance()->end(); });
  finishDialog(ExMenu::createWithArray({stayButton_, quitButton_}), 1);
  return true;
}

void QuitLayer::onOutsideTap() { close(); }
