// A one-deep hole in a board of one material must read as a hole: the board
// lays a shade in its opening, sorted as a block in the hole would be, and
// takes it away while a block fills the hole.
#include <vector>

#include "PlayFixture.h"
#include "engine/scene/Sprite.h"
#include "puzzle/BlockId.h"

using namespace playtest;

namespace {

struct HoleShadeTest : PlayFixture {
  std::vector<engine::Sprite*> shades() const {
    std::vector<engine::Sprite*> out;
    const engine::Rect shade = PlayLayer::getBlockRect(puzzle::kHoleShadeImage);
    for (engine::Node* n : play()->getBoardNode()->getChildren())
      if (auto* s = dynamic_cast<engine::Sprite*>(n); s && s->getTextureRect() == shade) out.push_back(s);
    return out;
  }
};

// A 3 x 3 stone floor under a 3 x 3 stone layer with the listed cells of the
// layer left out; the cat walks along x on top, from (0, 2, 0) to the can at
// (2, 2, 0), with one stone block in the tray.
std::string ringStage(const std::string& layer) {
  return "{\"stage\": [[[2,2,2],[2,2,2],[2,2,2]], " + layer +
         ", [[7,0,0],[0,0,0],[6,0,0]]], \"have_block\": [2], \"hint\": [], \"star_rank\": [3, 5, 8]}";
}

TEST_F(HoleShadeTest, OnlyAHoleWalledOnFourSidesIsShaded) {
  struct Case {
    const char* what;
    const char* layer;
    size_t shades;
  };
  const Case cases[] = {
      {"a hole in the middle", "[[2,2,2],[2,0,2],[2,2,2]]", 1},
      {"a channel open at the board's edge", "[[2,2,2],[2,0,0],[2,2,2]]", 0},
      {"a hole beside a jump pad", "[[2,2,2],[2,0,25],[2,2,2]]", 0},
      {"no hole", "[[2,2,2],[2,2,2],[2,2,2]]", 0},
  };
  for (const auto& c : cases) {
    root->runStageSelect();  // and let it land, so that the next stage opens afresh
    seconds(1.5f);
    start(ringStage(c.layer));
    EXPECT_EQ(shades().size(), c.shades) << c.what;
  }
}

TEST_F(HoleShadeTest, TheShadeSortsAsTheHoleAndGoesWhileABlockFillsIt) {
  start(ringStage("[[2,2,2],[2,0,2],[2,2,2]]"));
  auto found = shades();
  ASSERT_EQ(found.size(), 1u);
  engine::Sprite* shade = found[0];
  EXPECT_TRUE(shade->isVisible());
  EXPECT_EQ(shade->getPosition(), play()->getStagePosition(1, 1, 1));
  EXPECT_EQ(shade->getLocalZOrder(), play()->getStageZorder(1, 1, 1));
  // Drawn after the walls behind the hole and before the ones in front.
  EXPECT_GT(shade->getLocalZOrder(), play()->getSpriteAt(1, 1, 0)->getLocalZOrder());
  EXPECT_LT(shade->getLocalZOrder(), play()->getSpriteAt(1, 1, 2)->getLocalZOrder());

  drop(0, 1, 1);
  ASSERT_EQ(play()->getBlockId(1, 1, 1), 2);
  frames(1);
  EXPECT_FALSE(shade->isVisible()) << "a block in the hole shows its own top";
  tapItem(play()->getUndoItem());
  seconds(1.0f);
  ASSERT_EQ(play()->getBlockId(1, 1, 1), puzzle::EMPTY);
  EXPECT_TRUE(shade->isVisible());

  // The walk sorts the board by another order; the shade follows it.
  drop(0, 2, 2);
  tapItem(play()->getStartItem());
  frames(2);
  ASSERT_EQ(play()->getPhase(), PlayLayer::WALKING);
  EXPECT_EQ(shade->getLocalZOrder(), play()->getStageZorder(1, 1, 1));
  EXPECT_GT(shade->getLocalZOrder(), play()->getSpriteAt(1, 1, 0)->getLocalZOrder());
  EXPECT_LT(shade->getLocalZOrder(), play()->getSpriteAt(1, 1, 2)->getLocalZOrder());
}

}  // namespace
