// A screen whose pages turn sideways: stage select (a level a page) and the
// collection (a page of cats or of themes). The page follows a horizontal
// drag that begins in the touch area; released far enough it turns to the
// neighbouring page, otherwise it springs back. A drag that goes further
// than a press cancels the press on the page's button. A tap that begins
// and ends outside the touch area is the screen's back action. What a turn
// builds, and what "back" leads to, is each screen's own.
#pragma once

#include "GameData.h"
#include "ScreenLayer.h"
#include "ScreenTouchListener.h"

namespace engine {
class Node;
class Sprite;
class Touch;
}  // namespace engine

class ExMenu;

class PagedLayer : public ScreenLayer {
 public:
  static constexpr float kPageWidth = 900;
  // A swipe must travel further than this to turn the page.
  static constexpr int kSwipeTurnDistance = 300;
  // A drag further than this is a swipe, no longer a press on the page.
  static constexpr int kPressCancelDistance = 10;
  static constexpr float kTurnTime = 0.1f;
  static constexpr const char* kPageSound = game::sound::kPage;

  // Page wrapped into 0..count-1 (below 0: the last; at or beyond the
  // count: 0). 0 when there are no pages.
  static int wrapPage(int page, int count);
  // +1 (next page), -1 (previous) or 0 (spring back) for a horizontal swipe
  // of `distance` points (end X - start X).
  static int turnForSwipe(int distance);

  // Turns by delta pages with the slide (arrows and swipes).
  virtual void turnPage(int delta) = 0;
  // The area whose outside taps act as the back action (world space).
  virtual engine::Rect getTouchArea() const = 0;

  engine::Sprite* getBackground() const { return background_; }
  engine::Node* getPageNode() const { return pageNode_; }

 protected:
  PagedLayer() = default;
  // init(): takes the touches ahead of the menus (fixed priority), so that a
  // drag can cancel a press.
  void listenForSwipes();
  // How many pages there are now; none: nothing follows or turns.
  virtual int swipePageCount() const = 0;
  // The menu of the page shown, whose press a drag cancels (may be null).
  virtual ExMenu* swipePressMenu() const = 0;
  // The back action of an outside tap, and whether it is live now.
  virtual bool isBackEnabled() const = 0;
  virtual void back() = 0;
  void springBack();

  engine::Sprite* background_ = nullptr;
  engine::Node* pageNode_ = nullptr;
  bool touchTracked_ = false;
  bool turning_ = false;

 private:
  bool onTouchBegan(engine::Touch* touch);
  void onTouchMoved(engine::Touch* touch);
  void onTouchEnded(engine::Touch* touch);
  void onTouchCancelled(engine::Touch* touch);

  bool touchStartedOutside_ = false;
  float touchStartX_ = 0;
  ScreenTouchListener touchListener_;  // fixed priority, removed with the screen
};
