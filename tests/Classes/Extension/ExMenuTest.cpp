/*
 * Drives a menu of two square items with simulated touches and checks callback counts, item scale
 * and visibility. The fixture places the items side by side with the menu at the origin, so touch
 * points and item positions share the same coordinates. Touches are sent as began, moved and
 * ended, with frames run in between where the zoom needs time to play.
 */
#include "Extension/ExMenu.h"

#include "../ToolkitFixture.h"
#include "engine/scene/Layer.h"

using namespace engine;

namespace {
struct MenuTest : ToolkitFixture {
  int fired[2] = {0, 0};
  ExMenuItem* items[2] = {nullptr, nullptr};
  ExMenu* menu = nullptr;
  void SetUp() override {
    // The base fixture goes first because the menu is added to its scene below.
    ToolkitFixture::SetUp();
    for (int i = 0; i < 2; ++i) {
      items[i] = ExMenuItem::create(LayerColor::create(Color4B(200, 100, 50, 255), 100, 100),
                                    [this, i](Ref*) { ++fired[i]; });
      items[i]->setZoomScale(0.9f);
      items[i]->setPosition(200 + 300 * i, 500);  // centred item: box 150..250 / 450..550
    }
    menu = ExMenu::create(items[0], items[1], nullptr);
    menu->setPosition(0, 0);
    scene->addChild(menu);
  }
};
}  // namespace

TEST_F(MenuTest, PressZoomsAndReleaseActivatesOnce) {
  input()->touchBegan(0, {200, 500});
  seconds(0.2f);
  EXPECT_FLOAT_EQ(items[0]->getScale(), 0.9f);
  // Holding the item only zooms it; the callback waits for the release.
  EXPECT_EQ(fired[0], 0);
  input()->touchEnded(0, {200, 500});
  EXPECT_EQ(fired[0], 1);
  seconds(0.2f);
  EXPECT_FLOAT_EQ(items[0]->getScale(), 1.0f);
  EXPECT_EQ(menu->getMenuState(), ExMenu::State::WAITING);
}

TEST_F(MenuTest, LeavingTheItemNeverActivatesEvenAfterComingBack) {
  struct Path { std::vector<Vec2> moves; Vec2 end; };
  const Path paths[] = {
      {{{400, 900}}, {400, 900}},              // slide off, release outside
      {{{400, 900}, {200, 500}}, {200, 500}},  // off and back on
      {{{500, 500}}, {500, 500}},              // onto the other item
  };
  for (const auto& p : paths) {
    input()->touchBegan(0, {200, 500});
    frames(2);
    for (auto m : p.moves) {
      input()->touchMoved(0, m);
      frames(2);
    }
    input()->touchEnded(0, p.end);
    seconds(0.2f);
    // The counters run on across the three paths, so one activation on any path also fails those
    // after it.
    EXPECT_EQ(fired[0] + fired[1], 0);
    EXPECT_FLOAT_EQ(items[0]->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(items[1]->getScale(), 1.0f);
  }
}

TEST_F(MenuTest, HiddenDisabledAndOutsideTouchesAreRefused) {
  bool below = false;
  auto* catcher = EventListenerTouchOneByOne::create();
  catcher->onTouchBegan = [&](Touch*, Event*) { below = true; return true; };
  input()->addEventListenerWithFixedPriority(catcher, 1);

  tap(900, 1500);  // outside every item: passes on
  EXPECT_TRUE(below);
  below = false;

  // Each obstacle is lifted before the next is set, so every tap has just one reason to be
  // refused.
  items[0]->setVisible(false);
  tap(200, 500);
  items[0]->setVisible(true);
  items[1]->setEnabled(false);
  tap(500, 500);
  items[1]->setEnabled(true);
  menu->setEnabled(false);
  tap(200, 500);
  menu->setEnabled(true);
  auto* parent = Node::create();
  scene->addChild(parent);
  // The extra reference keeps the menu alive between leaving the scene and joining the new parent.
  menu->retain();
  menu->removeFromParent();
  parent->addChild(menu);
  menu->release();
  // Here the menu and its items are visible themselves; only their parent is hidden.
  parent->setVisible(false);
  tap(200, 500);
  EXPECT_EQ(fired[0] + fired[1], 0);
  parent->setVisible(true);
  // The same tap now fires, which shows that the zero above came from the refusals and not from a
  // broken menu.
  tap(200, 500);
  EXPECT_EQ(fired[0], 1);
}

TEST_F(MenuTest, OverlappingItemsTheLastAddedWins) {
  // Item 1 now spans 170..270 and item 0 still 150..250, so a tap at x 230 lies in both.
  items[1]->setPosition(220, 500);
  tap(230, 500);
  EXPECT_EQ(fired[0], 0);
  EXPECT_EQ(fired[1], 1);
}

TEST_F(MenuTest, CancelTouchRestoresScaleWithoutActivating) {
  input()->touchBegan(0, {200, 500});
  seconds(0.2f);
  // The cancel comes before the finger lifts, so the later touchEnded must find no press to
  // activate.
  menu->cancelTouch();
  seconds(0.2f);
  input()->touchEnded(0, {200, 500});
  EXPECT_EQ(fired[0], 0);
  EXPECT_FLOAT_EQ(items[0]->getScale(), 1.0f);
}

TEST_F(MenuTest, MenuDisabledDuringThePressDoesNotFire) {
  input()->touchBegan(0, {200, 500});
  frames(2);
  menu->setEnabled(false);  // e.g. the panel started folding away
  input()->touchEnded(0, {200, 500});
  EXPECT_EQ(fired[0], 0);
}

TEST_F(MenuTest, DisabledImageReplacesNormalOnlyWhenPresent) {
  auto* normal = LayerColor::create(Color4B(1, 1, 1, 255), 10, 10);
  auto* disabled = LayerColor::create(Color4B(2, 2, 2, 255), 10, 10);
  auto* item = ExMenuItem::create(normal, nullptr, disabled, nullptr);
  item->setEnabled(false);
  EXPECT_FALSE(normal->isVisible());
  EXPECT_TRUE(disabled->isVisible());
  item->setEnabled(true);
  EXPECT_TRUE(normal->isVisible());
  EXPECT_FALSE(disabled->isVisible());
  auto* plain = LayerColor::create(Color4B(1, 1, 1, 255), 10, 10);
  auto* item2 = ExMenuItem::create(plain, nullptr);
  // With no disabled image to swap in, the normal one has to stay or the item would vanish.
  item2->setEnabled(false);
  EXPECT_TRUE(plain->isVisible());
}

TEST_F(MenuTest, CallbackMayRemoveTheMenu) {
  // The menu leaves the scene while its own item is still being activated; the frames afterwards
  // let any delayed work run.
  items[0]->setCallback([this](Ref*) { menu->removeFromParent(); });
  tap(200, 500);
  frames(3);
  SUCCEED();  // no use-after-free under ASan
}
