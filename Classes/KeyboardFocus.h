// Menus and dialogs without a mouse: a focus ring over the enabled buttons of
// the screen on top. Arrow keys move it to the nearest button that way, Tab
// to the next in reading order, Enter or Space press the focused button
// exactly as a tap on it would. The ring shows on the first key and hides at
// the next touch or mouse click; it starts on the screen's main action (the
// button marked as the focus default), else on the first button.
#pragma once

#include <vector>

#include "engine/input/Event.h"
#include "engine/scene/Node.h"

class ExMenuItem;

class KeyboardFocus : public engine::Node {
 public:
  using KeyCode = engine::EventKeyboard::KeyCode;

  static KeyboardFocus* create();
  bool init() override;

  // True when the key was used (arrows, Tab, Enter, Space).
  bool onKey(KeyCode key);
  // A touch or a mouse click: the player is pointing again.
  void hideRing();
  bool isShown() const { return shown_; }
  ExMenuItem* getFocused() const { return focused_; }

  // The buttons the player could press now, in reading order: visible,
  // enabled, in an enabled menu, inside the visible area, and on the screen
  // drawn on top of the others.
  std::vector<ExMenuItem*> candidates() const;

  void update(float dt) override;
  void draw(engine::Renderer* renderer, const engine::Affine& transform) override;

  // The touch id a keyboard press taps with.
  static constexpr int kTouchId = 42;

 private:
  KeyboardFocus() = default;
  ExMenuItem* defaultFocus(const std::vector<ExMenuItem*>& items) const;
  void moveTowards(float dx, float dy, const std::vector<ExMenuItem*>& items);
  void follow();

  ExMenuItem* focused_ = nullptr;  // not retained: checked against the candidates every frame
  bool shown_ = false;
  float time_ = 0;
};
