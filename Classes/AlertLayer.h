// The notice that a new level has been unlocked: the level's number and a
// close button. Dismissing it (or tapping outside the panel) goes on to the
// review prompt until the player has answered it, then to stage select.
#pragma once

#include "DialogTap.h"
#include "ScreenFactory.h"
#include "ScreenLayer.h"
#include "ScreenTouchListener.h"

namespace engine {
class Sprite;
}  // namespace engine

class ExMenu;
class ExMenuItem;
class ExNumber;

class AlertLayer : public ScreenLayer {
 public:
  enum eState : int { NONE = 0, UNLOCK_LEVEL = 1 };

  NEKO_SCREEN_CREATE_FUNC(AlertLayer)
  bool init() override;
  void update(float dt) override;

  void resetForUnlock(int level);
  void open() override;
  void close() override;
  void hide() override;

  virtual eState getState() const { return state_; }
  virtual void setState(eState s) { state_ = s; }

  // ---- inspection ----
  int getUnlockLevel() const { return level_; }
  engine::Sprite* getPanel() const { return panel_; }
  ExMenu* getMenu() const { return menu_; }
  ExMenuItem* getCloseButton() const { return closeButton_; }
  ExNumber* getLevelNumber() const { return numberFront_; }

 private:
  AlertLayer() = default;
  void dismiss();
  bool insidePanel(const engine::Vec2& world) const;

  engine::Sprite* panel_ = nullptr;
  ExMenu* menu_ = nullptr;
  ExMenuItem* closeButton_ = nullptr;
  ExNumber* numberBack_ = nullptr;
  ExNumber* numberFront_ = nullptr;
  int level_ = -1;
  eState state_ = NONE;
  DialogTap tap_;
  ScreenTouchListener touchListener_;
};
