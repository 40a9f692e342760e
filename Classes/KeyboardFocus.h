// Menus and dialogs without a mouse: a focus ring over the enabled buttons
// and sliders of the screen on top. Arrow keys move it to the nearest one
// that way, Tab to the next in reading order, Enter or Space press the
// focused button exactly as a tap on it would; on a slider left and right
// step it by a tenth, as a drag to there would. The ring shows on the first
// key (on a game controller, its first button of any kind) and hides at the
// next touch, mouse click or mouse move; it starts on the screen's main
// action (the button marked as the focus default), else on the first one.
#pragma once

#include <string>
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
  // A screen the keys opened: the ring on its main action at once.
  void showRing();
  bool isShown() const { return shown_; }
  // A button (ExMenuItem) or a slider (engine::ui::Slider).
  engine::Node* getFocused() const { return focused_; }

  // What the player could press or move now, in reading order: buttons
  // visible, enabled, in an enabled menu, sliders visible and enabled; inside
  // the visible area, and on the screen drawn on top of the others.
  std::vector<engine::Node*> candidates() const;

  void update(float dt) override;
  void draw(engine::Renderer* renderer, const engine::Affine& transform) override;

  // The touch id a keyboard press taps with.
  static constexpr int kTouchId = 42;
  // What left or right does to a focused slider, in percent.
  static constexpr int kSliderStep = 10;

 private:
  KeyboardFocus() = default;
  engine::Node* defaultFocus(const std::vector<engine::Node*>& items) const;
  void moveTowards(float dx, float dy, const std::vector<engine::Node*>& items);
  void show(const std::vector<engine::Node*>& items);

  engine::Node* focused_ = nullptr;  // not retained: checked against the candidates every frame
  bool shown_ = false;
  float time_ = 0;
};

// How the player plays now, for the captions that name keys or buttons:
// the pointer (no caption), the keyboard, or a game controller.
enum class InputWay { POINTER, KEYS, PAD };
InputWay currentInputWay();
// The drop's keys or buttons in the player's language (language codes as
// Helper::getCurrentLanguage() gives them: 9 Japanese, 5 Spanish, else
// English): pick a block, move the cursor, drop, start the walk. Empty for
// the pointer, whose way the finger shows.
std::string dropKeysCaption(InputWay way, int language);
// After a failure: take a drop back, or ask for the hint.
std::string retryKeysCaption(InputWay way, int language);
