// On a desktop, the back key on the title asks before the game closes: keep
// playing (the focus starts there, and the back key or a tap outside answers
// so too) or quit. Phones and headless runs quit at once, as before.
#pragma once

#include "DialogLayer.h"
#include "ScreenFactory.h"

class ExMenuItem;

class QuitLayer : public DialogLayer {
 public:
  NEKO_SCREEN_CREATE_FUNC(QuitLayer)
  bool init() override;

  ExMenuItem* getStayButton() const { return stayButton_; }
  ExMenuItem* getQuitButton() const { return quitButton_; }

 private:
  QuitLayer() = default;
  void onOutsideTap() override;

  ExMenuItem* stayButton_ = nullptr;
  ExMenuItem* quitButton_ = nullptr;
};
