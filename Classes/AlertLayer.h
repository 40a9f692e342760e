// The notice that a new level has been unlocked: the level's number and a
// close button. Dismissing it (or tapping outside the panel) goes on to the
// review prompt until the player has answered it, then to stage select.
#pragma once

#include "DialogLayer.h"
#include "ScreenFactory.h"

class ExMenuItem;
class ExNumber;

class AlertLayer : public DialogLayer {
 public:
  enum eState : int { NONE = 0, UNLOCK_LEVEL = 1 };

  NEKO_SCREEN_CREATE_FUNC(AlertLayer)
  bool init() override;

  void resetForUnlock(int level);

  virtual eState getState() const { return state_; }
  virtual void setState(eState s) { state_ = s; }

  // ---- inspection ----
  int getUnlockLevel() const { return level_; }
  ExMenuItem* getCloseButton() const { return closeButton_; }
  ExNumber* getLevelNumber() const { return numberFront_; }

 private:
  AlertLayer() = default;
  void onOutsideTap() override;
  void dismiss();

  ExMenuItem* closeButton_ = nullptr;
  ExNumber* numberBack_ = nullptr;
  ExNumber* numberFront_ = nullptr;
  int level_ = -1;
  eState state_ = NONE;
};
