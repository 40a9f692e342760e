// "My stages": the player's own stages, newest first, four to a page, each
// with a small picture of its board, its name, its size, tray and steps, and
// play, edit, delete (asked first) and share. Below them a new stage (the
// editor) and "enter a code": a field that takes typed or pasted text,
// decodes it as a stage code, says plainly what is wrong with a bad one and
// plays a good one.
//
// The root layer creates it once; it reads the store on every open(). What
// the buttons lead to goes through the callbacks, set by the root.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ScreenFactory.h"
#include "ScreenLayer.h"
#include "UserStages.h"
#include "engine/input/Event.h"
#include "puzzle/StageCode.h"

namespace engine {
class Label;
class LayerColor;
class Sprite;
}  // namespace engine
class ExMenu;
class ExMenuItem;

class MyStagesLayer : public ScreenLayer {
 public:
  using KeyCode = engine::EventKeyboard::KeyCode;
  static constexpr int kRowsPerPage = 4;

  NEKO_SCREEN_CREATE_FUNC(MyStagesLayer)
  ~MyStagesLayer() override;
  bool init() override;

  // Reads the list again and shows the page holding `showId` (the first
  // page when empty or not found).
  void open() override;
  void openShowing(const std::string& showId);
  void close() override;
  void hide() override;

  std::function<void(const UserStages::Entry&)> onPlay;
  std::function<void(const std::string& id)> onEdit;  // "" = a new stage
  std::function<void(const puzzle::StageData&)> onPlayCode;
  std::function<void()> onBack;
  // The code field opened or closed (the root keeps its state in step).
  std::function<void(bool open)> onCodeField;

  // ---- the code field ----
  void openCodeField();
  void closeCodeField();
  bool isCodeFieldOpen() const { return codeOpen_; }
  // Typed text (spaces and line breaks are kept: the decoder ignores those
  // around the code).
  void typeText(const std::string& text);
  // Pasted text replaces the field's: a paste is a whole code.
  void pasteCode(const std::string& text);
  // Decodes the field: plays a good code, says why a bad one is refused.
  // Returns whether it played.
  bool submitCode();
  // Backspace takes the last character, Enter plays (letters, digits and
  // space come as text and are swallowed as keys); true when used.
  bool onCodeKey(KeyCode key);
  const std::string& getCodeText() const { return codeText_; }
  // The refusal shown under the field ("" while there is none).
  const std::string& getCodeMessage() const { return codeMessage_; }
  puzzle::eCodeRefusal getCodeRefusal() const { return refusal_; }

  // ---- the list ----
  const std::vector<UserStages::Entry>& getEntries() const { return entries_; }
  int getPage() const { return page_; }
  int getPageCount() const;
  void turnPage(int delta);
  void askDelete(const std::string& id);
  void confirmDelete();
  void cancelDelete();
  bool isDeleteAsked() const { return !deleteId_.empty(); }
  // Puts the stage's code on the clipboard and into a post.
  void share(const std::string& id);
  const std::string& getLastShareText() const { return lastShare_; }

  engine::Sprite* getPanel() const { return panel_; }

 private:
  MyStagesLayer() = default;
  void rebuild();
  void refreshCodeField();
  void setListEnabled(bool on);
  const UserStages::Entry* find(const std::string& id) const;

  std::vector<UserStages::Entry> entries_;
  int page_ = 0;
  engine::Sprite* panel_ = nullptr;
  engine::Node* rows_ = nullptr;  // rebuilt with the list
  ExMenu* menu_ = nullptr;        // the page's buttons, rebuilt with it
  ExMenu* fixedMenu_ = nullptr;   // new, code, back
  engine::Label* note_ = nullptr;
  engine::LayerColor* veil_ = nullptr;
  // Delete question.
  std::string deleteId_;
  engine::Sprite* deletePanel_ = nullptr;
  engine::Label* deleteLabel_ = nullptr;
  ExMenu* deleteMenu_ = nullptr;
  // Code field.
  bool codeOpen_ = false;
  std::string codeText_;
  std::string codeMessage_;
  puzzle::eCodeRefusal refusal_ = puzzle::eCodeRefusal::NONE;
  engine::Sprite* codePanel_ = nullptr;
  engine::Label* codeLabel_ = nullptr;
  engine::Label* codeMessageLabel_ = nullptr;
  ExMenu* codeMenu_ = nullptr;
  std::string lastShare_;
};
