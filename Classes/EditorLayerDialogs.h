// The editor's two questions, in the game's dialog style (a panel unfolding
// over the editor, the focus ring on its safe answer):
//  - the stage's name, asked at SAVE: a field prefilled with the stage's name
//    (a new stage: "Stage N", counting the player's stages), taking typed or
//    pasted text through the one text field that listens; SAVE saves, the
//    close button, a tap outside or back keeps editing;
//  - "discard changes?", asked when the player leaves with edits not saved:
//    keep editing (the default, and what back or a tap outside answers) or
//    discard.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "DialogLayer.h"
#include "ScreenFactory.h"
#include "engine/input/Event.h"

namespace engine {
class Label;
}  // namespace engine
class ExMenuItem;

namespace editor_text {
// The name a new stage is offered: "Stage N" in the language given
// (Helper::getCurrentLanguage()'s codes: 9 Japanese, 5 Spanish, else
// English), N the first number from `count` + 1 whose name no stage of
// `taken` has yet.
std::string defaultName(int language, int count, const std::vector<std::string>& taken);
// `name` cut to `maxBytes` at a character boundary, line breaks and tabs
// made spaces and spaces at either end dropped (one line on the list).
std::string cleanName(const std::string& name, size_t maxBytes);
}  // namespace editor_text

class EditorNameDialog : public DialogLayer {
 public:
  using KeyCode = engine::EventKeyboard::KeyCode;
  NEKO_SCREEN_CREATE_FUNC(EditorNameDialog)
  ~EditorNameDialog() override;
  bool init() override;

  // Opens with `name` in the field. While the field shows the name it opened
  // with untouched, the first text typed replaces it and Backspace empties it.
  void ask(const std::string& name);
  void close() override;
  void typeText(const std::string& text);
  // Backspace takes the last character, Enter saves; letters, digits and
  // space (which arrive as text too) are swallowed. True when used.
  bool onKey(KeyCode key);
  // SAVE: hands the field's name (cleaned; the offered one when empty) to onSave.
  void submit();
  const std::string& getText() const { return text_; }

  std::function<void(const std::string& name)> onSave;
  std::function<void()> onCancel;

  ExMenuItem* getSaveButton() const { return saveButton_; }
  ExMenuItem* getCloseButton() const { return closeButton_; }

 private:
  EditorNameDialog() = default;
  void onOutsideTap() override;
  void refresh();

  std::string text_;
  std::string offered_;
  bool untouched_ = false;
  bool listening_ = false;
  engine::Label* field_ = nullptr;
  ExMenuItem* saveButton_ = nullptr;
  ExMenuItem* closeButton_ = nullptr;
};

class EditorDiscardDialog : public DialogLayer {
 public:
  NEKO_SCREEN_CREATE_FUNC(EditorDiscardDialog)
  bool init() override;

  std::function<void()> onDiscard;

  ExMenuItem* getKeepButton() const { return keepButton_; }
  ExMenuItem* getDiscardButton() const { return discardButton_; }

 private:
  EditorDiscardDialog() = default;
  void onOutsideTap() override;

  ExMenuItem* keepButton_ = nullptr;
  ExMenuItem* discardButton_ = nullptr;
};
