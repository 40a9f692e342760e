// The prompt asking the player to rate the game: review now (opens the store
// page), later (ask again after the next unlock notice) or never. A small cat
// walks round the review button while the prompt is open. Every answer, and a
// tap outside the panel, goes on to stage select.
#pragma once

#include "DialogLayer.h"
#include "ScreenFactory.h"

namespace engine {
class Sprite;
}  // namespace engine

class ExMenuItem;

class ReviewLayer : public DialogLayer {
 public:
  NEKO_SCREEN_CREATE_FUNC(ReviewLayer)
  bool init() override;

  void open() override;
  void close() override;

  // ---- inspection ----
  ExMenuItem* getReviewButton() const { return reviewButton_; }
  ExMenuItem* getLaterButton() const { return laterButton_; }
  ExMenuItem* getNeverButton() const { return neverButton_; }
  engine::Sprite* getCat() const { return cat_; }

 private:
  ReviewLayer() = default;
  enum class Answer { REVIEW, LATER, NEVER };
  void answer(Answer a);
  void onOutsideTap() override;
  void startCat();

  ExMenuItem* reviewButton_ = nullptr;
  ExMenuItem* laterButton_ = nullptr;
  ExMenuItem* neverButton_ = nullptr;
  engine::Sprite* cat_ = nullptr;
};
