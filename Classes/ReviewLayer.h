// The prompt asking the player to rate the game: review now (opens the store
// page), later (ask again after the next unlock notice) or never. A small cat
// walks round the review button while the prompt is open. Every answer, and a
// tap outside the panel, goes on to stage select.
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

class ReviewLayer : public ScreenLayer {
 public:
  NEKO_SCREEN_CREATE_FUNC(ReviewLayer)
  bool init() override;
  void update(float dt) override;

  void open() override;
  void close() override;
  void hide() override;

  // ---- inspection ----
  engine::Sprite* getPanel() const { return panel_; }
  ExMenu* getMenu() const { return menu_; }
  ExMenuItem* getReviewButton() const { return reviewButton_; }
  ExMenuItem* getLaterButton() const { return laterButton_; }
  ExMenuItem* getNeverButton() const { return neverButton_; }
  engine::Sprite* getCat() const { return cat_; }

 private:
  ReviewLayer() = default;
  enum class Answer { REVIEW, LATER, NEVER };
  void answer(Answer a);
  void startCat();
  bool insidePanel(const engine::Vec2& world) const;

  engine::Sprite* panel_ = nullptr;
  ExMenu* menu_ = nullptr;
  ExMenuItem* reviewButton_ = nullptr;
  ExMenuItem* laterButton_ = nullptr;
  ExMenuItem* neverButton_ = nullptr;
  engine::Sprite* cat_ = nullptr;
  DialogTap tap_;
  ScreenTouchListener touchListener_;
};
