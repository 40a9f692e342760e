// The stage editor: the player builds a board of up to 9 x 9 columns from
// every block the rules know, fills a tray of up to seven blocks, and saves
// the stage once the solver has proven it can be cleared.
//
// The root layer creates it once; each visit is edit(id) then open(), and
// leaving is onLeave (the back button or key). A proven stage is written
// through UserStages::save and announced through onSaved.
#pragma once

#include <functional>
#include <string>

#include "ScreenLayer.h"

class EditorLayer : public ScreenLayer {
 public:
  static EditorLayer* create(Catalog* catalog = nullptr);
  ~EditorLayer() override;
  bool init() override;

  // Starts editing the player's stage `userStageId`; an empty id (or one
  // that cannot be loaded, which is logged) starts a new stage.
  void edit(const std::string& userStageId);

  // Called with the stage's id after each successful save.
  std::function<void(const std::string& id)> onSaved;
  // Called when the player leaves the editor (back).
  std::function<void()> onLeave;

 protected:
  EditorLayer() = default;
};
