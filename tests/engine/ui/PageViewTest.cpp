/*
 * Sends made-up touches to a view of four pages and checks which page it picks and where the pages
 * stand. Touches go through the Director's dispatcher and time passes in step(), so distance and
 * frame count together set the speed of a drag. The page index changes at the release, while the
 * pages need further frames to slide into place.
 */
#include "engine/ui/PageView.h"

#include <gtest/gtest.h>

#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

class PageViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Director::getInstance()->resetForTests();
    Scene* scene = Scene::create();
    view_ = ui::PageView::create();
    view_->setContentSize(Size(880, 1100));
    view_->setAnchorPoint(Vec2(0.5f, 0.5f));
    view_->setPosition(540, 960);  // box x 100..980, y 410..1510
    for (int i = 0; i < 4; ++i) {
      ui::Layout* page = ui::Layout::create();
      page->setContentSize(view_->getContentSize());
      view_->insertPage(page, i);
    }
    // Counts events of whatever type; the first test expects one for a turn and none for a spring
    // back.
    view_->addEventListener([this](Ref*, ui::PageView::EventType) { ++turns_; });
    scene->addChild(view_);
    Director::getInstance()->runWithScene(scene);
    step();
  }
  void TearDown() override { Director::getInstance()->resetForTests(); }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) Director::getInstance()->stepFrame(1.0f / 60, false);
  }
  // A drag of dx units over `frames` frames, released at the end.
  void drag(float dx, int frames) {
    EventDispatcher* ed = Director::getInstance()->getEventDispatcher();
    ed->touchBegan(0, Vec2(540, 960));
    // The last move already reaches dx, so the release adds no distance. A frame passes after a
    // move, so 300 units over 30 frames is 600 units a second.
    for (int i = 1; i <= frames; ++i) {
      ed->touchMoved(0, Vec2(540 + dx * static_cast<float>(i) / static_cast<float>(frames), 960));
      step();
    }
    ed->touchEnded(0, Vec2(540 + dx, 960));
  }
  // The pages' common parent is what scrolls: 0 for page 0, -880 for page 1. Needs at least one
  // page.
  float offset() const { return view_->getPages()[0]->getParent()->getPositionX(); }
  ui::PageView* view_ = nullptr;
  int turns_ = 0;
};

TEST_F(PageViewTest, SlowDragTurnsPastAQuarterAndSpringsBackBelow) {
  drag(-300, 30);  // a third of the width, slowly
  EXPECT_EQ(view_->getCurrentPageIndex(), 1);
  step(30);
  EXPECT_FLOAT_EQ(offset(), -880);
  drag(-150, 30);  // under a quarter: back to page 1
  EXPECT_EQ(view_->getCurrentPageIndex(), 1);
  step(30);
  EXPECT_FLOAT_EQ(offset(), -880);
  // 250 is over a quarter of 880 (220), so it turns back. The next drag begins before the pages
  // have slid home.
  drag(250, 30);
  EXPECT_EQ(view_->getCurrentPageIndex(), 0);
  drag(400, 30);  // already on the first page: stays
  step(30);
  EXPECT_EQ(view_->getCurrentPageIndex(), 0);
  EXPECT_FLOAT_EQ(offset(), 0);
  EXPECT_EQ(turns_, 2);
}

TEST_F(PageViewTest, QuickFlickTurnsAndJumpsAreImmediate) {
  // 120 is under the 220 limit, but in 3 frames it makes 2400 units a second, four times the speed
  // of the slow 300 unit drag.
  drag(-120, 3);  // short but fast
  EXPECT_EQ(view_->getCurrentPageIndex(), 1);
  view_->setCurrentPageIndex(3);
  // Checked without a step in between, so the jump also has to win over the slide the flick had
  // started.
  EXPECT_FLOAT_EQ(offset(), -3 * 880);
  view_->scrollToPage(9);  // clamped to the last page
  EXPECT_EQ(view_->getCurrentPageIndex(), 3);
  view_->scrollToPage(2);
  // 9 frames (0.15 s) catch the slide between pages 3 and 2; 12 more (0.35 s in all) see it
  // finished.
  step(9);
  EXPECT_GT(offset(), -3 * 880);
  EXPECT_LT(offset(), -2 * 880);
  step(12);
  EXPECT_FLOAT_EQ(offset(), -2 * 880);
  view_->removeAllPages();
  EXPECT_EQ(view_->getPageCount(), 0u);
  EXPECT_EQ(view_->getCurrentPageIndex(), 0);
}

}  // namespace
}  // namespace engine
