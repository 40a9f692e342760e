#include "TitleBackground.h"

#include "Helper.h"
#include "ToolkitFixture.h"

// Every builder, including the indices without one, must run for a while
// (movers restart themselves many times) without a crash, even when the theme
// atlas is missing and every sprite is empty.
TEST_F(ToolkitFixture, EveryThemeBuilderRunsWithoutItsAtlas) {
  Helper::setSeedOverride(true, 7);
  Helper::initRand();
  for (int index = -1; index <= 26; ++index) {
    auto* root = engine::Node::create();
    scene->addChild(root);
    TitleBackground::build(root, index);
    seconds(2.0f);
    root->removeFromParent();
    frames(1);
  }
  Helper::setSeedOverride(false, 0);
}
