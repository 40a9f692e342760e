#include "TitleBackground.h"

#include "Helper.h"
#include "ScratchFiles.h"
#include "ToolkitFixture.h"
#include "neko_deployment.h"

// Every builder, including the indices without a layout, must run for a
// while (movers restart themselves many times) without a crash, even when
// the theme atlas is missing and every sprite is empty: the packaged layouts
// are read, their atlases never loaded.
TEST_F(ToolkitFixture, EveryThemeBuilderRunsWithoutItsAtlas) {
  testfiles::useFiles(testfiles::freshDir("title_no_atlas"), neko::deployment::kSCRAMBLE_KEY, true);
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
