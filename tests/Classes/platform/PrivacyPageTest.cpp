/*
 * Opens the privacy page through Ad, as a caller in the game would, and reads the result off the
 * scene graph. The page adds a dark layer and a panel to the parent, asks the host for a web view
 * and places it in the panel. Both parts animate in and out, so tests look once before a frame is
 * stepped and again after enough simulated time. Closing goes through the back button, which
 * closes the host's view and runs the finished function.
 */
#include "platform/PrivacyPolicyPage.h"

#include <gtest/gtest.h>

#include "Extension/ExMenuItem.h"
#include "PlatformFixture.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"

namespace {

using platform::PrivacyPolicyPage;

// A host whose web view is a node of the game, like the desktop's.
struct ViewHost : platform::Host {
  std::string opened;
  platform::WebViewFrame frame;
  int closes = 0;
  // Returns a bare node, so the name, anchor, position and size checked on it later come from the
  // page.
  engine::Node* openWebView(const std::string& url, const platform::WebViewFrame& f) override {
    opened = url;
    frame = f;
    return engine::Node::create();
  }
  void closeWebView() override { ++closes; }
};

class PrivacyPageTest : public platformtest::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    platform::setHost(&host);
    // Counts how often the page reports that it was closed.
    Ad::getInstance()->setOnVideoFinishedFunc([this] { ++backs; });
  }
  engine::Node* panel() { return scene->getChildByName(PrivacyPolicyPage::kPanelName); }
  // The button is a grandchild of the panel, so the search goes through each child's own children.
  // Gives null when no page is open.
  ExMenuItem* backButton() {
    engine::Node* p = panel();
    if (!p) return nullptr;
    for (engine::Node* child : p->getChildren())
      if (auto* item = child->getChildByName(PrivacyPolicyPage::kBackButtonName)) return static_cast<ExMenuItem*>(item);
    return nullptr;
  }
  ViewHost host;
  int backs = 0;
};

TEST_F(PrivacyPageTest, OpensOverTheParentWithTheHostsViewInsideThePanel) {
  Ad::getInstance()->showPrivacyPolicy(scene);
  engine::Node* dark = scene->getChildByName(PrivacyPolicyPage::kDarkLayerName);
  ASSERT_NE(dark, nullptr);
  ASSERT_NE(panel(), nullptr);
  EXPECT_EQ(dark->getLocalZOrder(), 100);
  EXPECT_EQ(panel()->getLocalZOrder(), 100);
  // No frame has run since opening, so these are the starting values of the animation: dark layer
  // transparent, panel squashed flat.
  EXPECT_EQ(dark->getOpacity(), 0);
  EXPECT_FLOAT_EQ(panel()->getScaleY(), 0.0f);
  EXPECT_EQ(host.opened, "https://nekomichi.example.jp/privacy/");

  // The view is inset by 25 on the left, right and top of the panel: 90 + 2 * 25 gives the 140
  // taken off the width. Its height is 260 less than the panel's, which leaves 235 free below it.
  const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
  const engine::Size ps = panel()->getContentSize();
  EXPECT_FLOAT_EQ(ps.width, vs.width - 90);
  EXPECT_FLOAT_EQ(ps.height, vs.height - 90);
  engine::Node* view = panel()->getChildByName(PrivacyPolicyPage::kWebViewName);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->getAnchorPoint().x, 0.0f);
  EXPECT_EQ(view->getAnchorPoint().y, 1.0f);
  EXPECT_FLOAT_EQ(view->getPositionX(), 25.0f);
  EXPECT_FLOAT_EQ(view->getPositionY(), ps.height - 25);
  EXPECT_FLOAT_EQ(view->getContentSize().width, vs.width - 140);
  EXPECT_FLOAT_EQ(view->getContentSize().height, vs.height - 350);
  EXPECT_FLOAT_EQ(host.frame.width, vs.width - 140);

  seconds(0.25f);
  EXPECT_EQ(dark->getOpacity(), 128);
  EXPECT_FLOAT_EQ(panel()->getScaleY(), 1.0f);
}

TEST_F(PrivacyPageTest, ThePageSwallowsEveryTouch) {
  int below = 0;
  // Sits at z-order 1, under the page's 100, and accepts any touch that gets through to it.
  auto* under = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
  scene->addChild(under, 1);
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [&](engine::Touch*, engine::Event*) {
    ++below;
    return true;
  };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, under);
  Ad::getInstance()->showPrivacyPolicy(scene);
  seconds(0.25f);
  auto* input = engine::Director::getInstance()->getEventDispatcher();
  // One point well inside the screen and one by the corner, to show that more than the panel's
  // middle is covered.
  for (engine::Vec2 p : {engine::Vec2(540, 960), engine::Vec2(5, 5)}) {
    input->touchBegan(0, p);
    input->touchEnded(0, p);
  }
  EXPECT_EQ(below, 0);
}

TEST_F(PrivacyPageTest, BackClosesThePageOnceAndThenRunsTheFinishedFunction) {
  Ad::getInstance()->showPrivacyPolicy(scene);
  Ad::getInstance()->showPrivacyPolicy(scene);  // already open: nothing new
  EXPECT_EQ(scene->getChildrenCount(), 2u);
  seconds(0.25f);
  ExMenuItem* back = backButton();
  ASSERT_NE(back, nullptr);
  back->activate();
  // The second press comes before the closing animation has run, while the button still exists,
  // and must count for nothing.
  back->activate();
  EXPECT_EQ(backs, 1);
  EXPECT_EQ(host.closes, 1);
  // The dark layer and the panel stay in the scene until their closing animation ends.
  seconds(0.3f);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
}

}  // namespace
