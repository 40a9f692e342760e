#include "engine/ui/Slider.h"

#include <gtest/gtest.h>

#include "engine/input/EventDispatcher.h"
#include "support/HeadlessFixture.h"

namespace engine::testing {
namespace {

class SliderTest : public HeadlessFixture {
 protected:
  ui::Slider* makeSlider() {
    writePng("bar.png", 200, 20, [](int, int) { return Rgba{90, 90, 90, 255}; });
    writePng("progress.png", 200, 20, [](int, int) { return Rgba{0, 200, 0, 255}; });
    writePng("knob.png", 40, 40, [](int, int) { return Rgba{255, 255, 255, 255}; });
    auto* s = ui::Slider::create();
    s->loadBarTexture("bar.png");
    s->loadProgressBarTexture("progress.png");
    s->loadSlidBallTextures("knob.png");
    s->setPosition(540, 960);  // bar spans x 440..640
    return s;
  }
  EventDispatcher* ed() { return Director::getInstance()->getEventDispatcher(); }
};

TEST_F(SliderTest, DraggingSetsThePercentAndReportsEachChange) {
  Scene* scene = Scene::create();
  ui::Slider* s = makeSlider();
  s->setPercent(50);
  scene->addChild(s);
  runAndDraw(scene);
  std::vector<int> changes;
  int ups = 0;
  s->addEventListener([&](Ref*, ui::Slider::EventType t) {
    if (t == ui::Slider::EventType::ON_PERCENTAGE_CHANGED) changes.push_back(s->getPercent());
    if (t == ui::Slider::EventType::ON_SLIDEBALL_UP) ++ups;
  });
  ed()->touchBegan(0, Vec2(540, 960));  // on the knob: no change yet
  ed()->touchMoved(0, Vec2(590, 965));
  ed()->touchMoved(0, Vec2(900, 965));  // past the end: clamped
  ed()->touchEnded(0, Vec2(900, 965));
  EXPECT_EQ(changes, (std::vector<int>{75, 100}));
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(s->getPercent(), 100);
  // The progress image shows the filled part only; the knob sits at the percent.
  s->setPercent(25);
  Director::getInstance()->stepFrame(1.0f / 60, true);
  EXPECT_EQ(pixel(225, 480).g, 200);   // design x 450: filled
  EXPECT_EQ(pixel(245, 480).r, 255);   // design x 490: the knob
  EXPECT_EQ(pixel(300, 480).r, 90);    // design x 600: bar only
}

// With scale 9 the 200-unit images span the slider's 600-unit width: the
// bar all of it, the fill up to the percent, nothing of the fill at 0.
TEST_F(SliderTest, Scale9StretchesBarAndFillAcrossTheContentWidth) {
  Scene* scene = Scene::create();
  ui::Slider* s = makeSlider();
  s->setScale9Enabled(true);
  s->setContentSize(Size(600, 20));  // spans design x 240..840
  scene->addChild(s);
  struct Case {
    int percent;
    int px;  // pixel column (design x / 2)
    bool filled;
  };
  const Case cases[] = {{50, 140, true},  {50, 270, false}, {50, 400, false}, {100, 400, true},
                        {0, 125, false},  {0, 400, false},  {25, 180, true},   {25, 230, false}};
  for (const auto& c : cases) {
    s->setPercent(c.percent);
    runAndDraw(scene);
    const Rgba p = pixel(c.px, 480);
    SCOPED_TRACE(std::to_string(c.percent) + "% at pixel " + std::to_string(c.px));
    if (c.filled) {
      EXPECT_EQ(p.g, 200);
    } else if (p.r != 255) {  // not the knob
      EXPECT_EQ(p.r, 90);  // the bar reaches here too
    }
  }
}

TEST_F(SliderTest, TouchesAwayFromTheBarOrOnADisabledSliderPassThrough) {
  Scene* scene = Scene::create();
  ui::Slider* s = makeSlider();
  scene->addChild(s);
  bool below = false;
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&](Touch*, Event*) {
    below = true;
    return false;
  };
  Node* under = Node::create();
  scene->addChild(under, -1);
  ed()->addEventListenerWithSceneGraphPriority(l, under);
  runAndDraw(scene);
  ed()->touchBegan(0, Vec2(540, 1200));
  ed()->touchEnded(0, Vec2(540, 1200));
  EXPECT_TRUE(below);
  below = false;
  s->setEnabled(false);
  ed()->touchBegan(0, Vec2(540, 960));
  ed()->touchEnded(0, Vec2(540, 960));
  EXPECT_TRUE(below);
  EXPECT_EQ(s->getPercent(), 0);
  below = false;
  s->setEnabled(true);
  ed()->touchBegan(0, Vec2(540, 960));  // swallowed by the slider
  ed()->touchEnded(0, Vec2(540, 960));
  EXPECT_FALSE(below);
  EXPECT_EQ(s->getPercent(), 50);
}

}  // namespace
}  // namespace engine::testing
