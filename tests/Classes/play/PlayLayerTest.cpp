#include "PlayFixture.h"

#include <SDL.h>

#include "Extension/ExMenu.h"
#include "Extension/ExNumber.h"
#include "Helper.h"
#include "KeyboardFocus.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/GameController.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "RecordingHost.h"
#include "platform/Host.h"
#include "puzzle/Play.h"

using namespace playtest;
using engine::Vec2;
using S = MainScene::eState;

namespace {

struct PlayLayerTest : PlayFixture {};

// A 3 x 3 floor with a red switch at (0, 0, 2), a raised red block at
// (2, 0, 2), a lowered one at (2, 0, 1) and a red arrow at (1, 0, 2); a
// second red switch at (0, 0, 1). The cat waits at (0, 1, 0).
std::string switchStage() {
  return R"({"stage": [[[1,26,26],[1,1,48],[1,30,28]], [[7,0,0],[0,0,0],[0,0,0]]],
            "have_block": [2, 3], "hint": [[0,1,2],[0,1,1]], "star_rank": [3, 5, 8]})";
}

}  // namespace

TEST_F(PlayLayerTest, BoardGeometryFollowsThePhase) {
  start(bridgeStage(false));
  PlayLayer* p = play();
  struct Case { int x, y, z; Vec2 pos; int placing; };
  const Case cases[] = {
      {0, 0, 0, {0, 0}, 0}, {1, 0, 0, {-54, -27}, 9}, {0, 0, 1, {54, -27}, 9},
      {0, 1, 0, {0, 57.375f}, 1}, {2, 3, 1, {-54, 91.125f}, 30},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(p->getStagePosition(c.x, c.y, c.z), c.pos) << c.x << c.y << c.z;
    EXPECT_EQ(p->getStageZorder(c.x, c.y, c.z), c.placing);
  }
  EXPECT_EQ(p->getStageZorder(0.5f, 1.0f, 0.0f), 5);
  EXPECT_EQ(PlayLayer::getBlockRect(26), engine::Rect(72, 108, 36, 36));
  EXPECT_EQ(PlayLayer::getCursorRect(0, true), engine::Rect(288, 2, 32, 158));
  // Walking sorts by x + y + z.
  tapItem(p->getStartItem());
  frames(1);
  ASSERT_EQ(p->getPhase(), PlayLayer::WALKING);
  EXPECT_EQ(p->getStageZorder(2, 3, 1), 9);
  EXPECT_EQ(p->getStageZorder(0.5f, 1.0f, 0.0f), 4);
}

TEST_F(PlayLayerTest, ResetBuildsBoardCatTrayAndLayout) {
  start(bridgeStage(true, "[2, 3, 4]"));
  PlayLayer* p = play();
  const PlayLayout g;
  ASSERT_NE(p->getPlayer(), nullptr);
  EXPECT_EQ(p->getPlayer()->getPos(), (puzzle::Vec3f{0, 1, 0}));
  EXPECT_EQ(p->getSpriteAt(0, 1, 0), nullptr);  // the cat's cell has no block
  EXPECT_NE(p->getSpriteAt(2, 1, 0), nullptr);  // the can
  EXPECT_EQ(p->getSpriteAt(1, 0, 0), nullptr);  // the hole
  ASSERT_EQ(p->getBlocks().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(trayBlock(i)->getPosition().x, g.cx + (float(i) - 1) * 135);
    EXPECT_FLOAT_EQ(trayBlock(i)->getPosition().y, g.top - 240 - g.inset);
  }
  EXPECT_EQ(p->getStartItem()->getPosition(), Vec2(g.cx - 135, g.oy + 135 + g.inset));
  EXPECT_EQ(p->getGauge()->getPosition(), Vec2(g.cx, g.oy + 360 + g.inset));
  EXPECT_FALSE(p->getStartItem()->isEnabled());
  EXPECT_FALSE(p->getUndoItem()->isEnabled());
  // The tray's blocks stand on one card behind them, and a new stage gets a
  // new one instead of a second.
  engine::Node* card = p->getChildByName("tray card");
  ASSERT_NE(card, nullptr);
  EXPECT_LT(card->getLocalZOrder(), p->getTrayNode()->getLocalZOrder());
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(card->getBoundingBox().containsPoint(trayBlock(i)->getPosition())) << i;
  const float threeWide = card->getContentSize().width;
  p->reset(writeStage(bridgeStage(true, "[2]")), 0, 0);
  int cards = 0;
  for (engine::Node* n : play()->getChildren()) cards += n->getName() == "tray card";
  EXPECT_EQ(cards, 1);
  ASSERT_NE(play()->getChildByName("tray card"), nullptr);
  EXPECT_LT(play()->getChildByName("tray card")->getContentSize().width, threeWide);
}

TEST_F(PlayLayerTest, UnreadableStageLeavesAnEmptyBoardThatCannotStart) {
  for (const std::string& json : {std::string("not json"), std::string(R"({"stage": [[[7]]], "have_block": []})")}) {
    root->runStageSelect();
    root->runStagePlay(writeStage(json), 0, 0);
    seconds(1.5f);
    EXPECT_TRUE(play()->getStageGrid().isEmpty());
    EXPECT_EQ(play()->getPlayer(), nullptr);
    EXPECT_FALSE(play()->getStartItem()->isEnabled()) << json;
    root->runStageSelect();
    seconds(1);
  }
}

TEST_F(PlayLayerTest, DropLandsOnTheColumnTopAndStartWaitsForTheLanding) {
  start(bridgeStage(true, "[2]"));
  PlayLayer* p = play();
  Block* b = trayBlock(0);
  const Vec2 from = b->getPosition();
  input()->touchBegan(0, from);
  frames(1);
  input()->touchMoved(0, tileCentre(1, 0));
  frames(1);
  EXPECT_EQ(b->getState(), Block::DRAGGING);
  EXPECT_EQ(b->getPosition(), tileCentre(1, 0));  // snapped to the tile
  EXPECT_TRUE(p->getCursorNode()->isVisible());
  EXPECT_TRUE(p->isCursorValid());
  input()->touchEnded(0, tileCentre(1, 0));
  // The cell is written at release; the block is still falling.
  EXPECT_EQ(p->getBlockId(1, 0, 0), 2);
  ASSERT_EQ(p->getPutedBlocks().size(), 1u);
  EXPECT_FALSE(p->getPutedBlocks()[0].landed);
  frames(2);
  EXPECT_TRUE(p->getBlocks().empty());
  EXPECT_FALSE(p->getStartItem()->isEnabled()) << "start before the block landed";
  seconds(1.2f);
  EXPECT_TRUE(p->getPutedBlocks()[0].landed);
  EXPECT_TRUE(p->getStartItem()->isEnabled());
  EXPECT_TRUE(p->getUndoItem()->isEnabled());
  // Undo brings it back to its slot and switches start off again.
  tapItem(p->getUndoItem());
  seconds(0.5f);
  EXPECT_EQ(p->getBlockId(1, 0, 0), 0);
  ASSERT_EQ(p->getBlocks().size(), 1u);
  EXPECT_EQ(trayBlock(0)->getPosition(), from);
  EXPECT_FALSE(p->getStartItem()->isEnabled());
  EXPECT_FALSE(p->getUndoItem()->isEnabled());
}

TEST_F(PlayLayerTest, RefusedColumnsSendTheBlockBack) {
  // Column tops: the can (2, 0), the cat (0, 0), a full column (0, 2).
  const std::string json = R"({"stage": [[[1,1,1],[1,1,1],[1,1,1]],
      [[7,0,1],[0,0,0],[6,0,0]], [[0,0,1],[0,0,0],[0,0,0]], [[0,0,1],[0,0,0],[0,0,0]],
      [[0,0,1],[0,0,0],[0,0,0]], [[0,0,1],[0,0,0],[0,0,0]], [[0,0,1],[0,0,0],[0,0,0]]],
      "have_block": [2], "hint": [], "star_rank": [3, 5, 8]})";
  start(json);
  PlayLayer* p = play();
  const puzzle::Board before = p->getStageGrid();
  for (auto [x, z] : {std::pair{2, 0}, std::pair{0, 0}, std::pair{0, 2}}) {
    drop(0, x, z, 0.5f);
    EXPECT_EQ(p->getStageGrid(), before) << x << "," << z;
    ASSERT_EQ(p->getBlocks().size(), 1u);
    EXPECT_EQ(trayBlock(0)->getState(), Block::IN_TRAY);
    EXPECT_EQ(trayBlock(0)->getPosition(), trayBlock(0)->getDefPosition());
  }
  // Off the board: back as well.
  Block* b = trayBlock(0);
  input()->touchBegan(0, b->getPosition());
  input()->touchMoved(0, Vec2(5, 5));
  input()->touchEnded(0, Vec2(5, 5));
  seconds(0.5f);
  EXPECT_EQ(b->getState(), Block::IN_TRAY);
  EXPECT_TRUE(p->getPutedBlocks().empty());
}

TEST_F(PlayLayerTest, ALeavingScreenTakesNoDrops) {
  start(bridgeStage(true, "[2]"));
  PlayLayer* p = play();
  Block* b = trayBlock(0);
  // Held over a good column while the player goes home with another finger.
  input()->touchBegan(0, b->getPosition());
  input()->touchMoved(0, tileCentre(1, 0));
  frames(1);
  root->runStageSelect();
  input()->touchEnded(0, tileCentre(1, 0));
  frames(1);
  EXPECT_EQ(p->getBlockId(1, 0, 0), 0);
  EXPECT_TRUE(p->getPutedBlocks().empty());
  // Once hidden, the tray does not answer touches at all.
  seconds(1);
  ASSERT_FALSE(p->isVisible());
  input()->touchBegan(0, b->getDefPosition());
  EXPECT_NE(b->getState(), Block::DRAGGING);
  input()->touchEnded(0, b->getDefPosition());
}

TEST_F(PlayLayerTest, SwitchPressedByALandingIsTakenBackByUndo) {
  start(switchStage());
  PlayLayer* p = play();
  const puzzle::Board initial = p->getStageGrid();
  // Block 0 onto the switch at (0, 0, 2): it lands at level 1 and presses it.
  drop(0, 0, 2);
  EXPECT_EQ(p->getBlockId(0, 0, 2), 27);
  EXPECT_EQ(p->getBlockId(2, 0, 2), 30);  // raised block lowered
  EXPECT_EQ(p->getBlockId(2, 0, 1), 28);  // lowered block raised
  EXPECT_EQ(p->getBlockId(1, 0, 2), 50);  // arrow reversed
  seconds(0.2f);
  EXPECT_EQ(p->getSpriteAt(2, 0, 2)->getTextureRect(), PlayLayer::getBlockRect(30));
  // Block 1 onto the other switch at (0, 0, 1): toggles back; the first
  // switch stays pressed since a block stands on it.
  drop(0, 0, 1);
  EXPECT_EQ(p->getBlockId(0, 0, 1), 27);
  EXPECT_EQ(p->getBlockId(0, 0, 2), 27);
  EXPECT_EQ(p->getBlockId(2, 0, 2), 28);
  EXPECT_EQ(p->getBlockId(1, 0, 2), 48);
  // Undo twice: exactly the board before each drop.
  tapItem(p->getUndoItem());
  seconds(0.3f);
  EXPECT_EQ(p->getBlockId(0, 0, 1), 26);
  EXPECT_EQ(p->getBlockId(0, 0, 2), 27);
  EXPECT_EQ(p->getBlockId(2, 0, 2), 30);
  tapItem(p->getUndoItem());
  seconds(0.3f);
  EXPECT_EQ(p->getStageGrid(), initial);
  EXPECT_EQ(p->getSpriteAt(0, 0, 2)->getTextureRect(), PlayLayer::getBlockRect(26));
  EXPECT_EQ(p->getSpriteAt(2, 0, 2)->getTextureRect(), PlayLayer::getBlockRect(28));
  EXPECT_EQ(p->getBlocks().size(), 2u);
}

TEST_F(PlayLayerTest, UndoOfAFallingBlockLeavesTheSwitchRaised) {
  start(switchStage());
  PlayLayer* p = play();
  const puzzle::Board initial = p->getStageGrid();
  drop(0, 0, 2, 0.0f);  // released, still falling
  ASSERT_EQ(p->getBlockId(0, 1, 2), 2);
  p->undo();
  seconds(1.5f);
  EXPECT_EQ(p->getStageGrid(), initial);
}

TEST_F(PlayLayerTest, ClearBooksTheStageAndOpensTheResult) {
  start(bridgeStage(true, "[2]"), 1, 3);
  PlayLayer* p = play();
  drop(0, 1, 0);
  tapItem(p->getStartItem());
  walkToEnd();
  ASSERT_EQ(p->getPhase(), PlayLayer::CLEARED);
  EXPECT_EQ(p->getGauge()->getNum(), 2);
  EXPECT_EQ(p->getPlayer()->getState(), Player::CLEAR);
  const SaveData::StageSaveData d = SaveData::getStageData(1, 3);
  EXPECT_TRUE(d.clear);
  EXPECT_EQ(d.starRank, 3);
  EXPECT_EQ(d.highScore, 30);
  EXPECT_FALSE(p->getSpriteAt(2, 1, 0)->isVisible()) << "the can flew into the header";
  ASSERT_NE(p->getCaptionNode(), nullptr);
  EXPECT_EQ(p->getCaptionNode()->getChildrenCount(), 30u);  // 15 letters, shadow and face
  EXPECT_EQ(root->getState(), S::PLAY);
  seconds(3.1f);
  EXPECT_EQ(root->getState(), S::RESULT);
}

TEST_F(PlayLayerTest, TapDuringTheClearOpensTheResultAtOnce) {
  start(bridgeStage(false));
  tapItem(play()->getStartItem());
  walkToEnd();
  ASSERT_EQ(play()->getPhase(), PlayLayer::CLEARED);
  tap(100, 900);
  EXPECT_EQ(root->getState(), S::RESULT);
  EXPECT_EQ(play()->getCaptionNode(), nullptr);
  // The cancelled end step does not book or open anything again.
  const int plays = SaveData::getPlayNum(0, 0);
  seconds(3.5f);
  EXPECT_EQ(SaveData::getPlayNum(0, 0), plays);
  EXPECT_EQ(root->getState(), S::RESULT);
}

TEST_F(PlayLayerTest, EveryKindOfFailureBooksAPlayAndRetries) {
  struct Case { const char* name; std::string json; int steps; };
  const Case cases[] = {
      {"fall", bridgeStage(true), 1},  // the step over the hole; falling from it counts none
      {"stuck", R"({"stage": [[[1],[1]], [[7],[1]]], "have_block": [], "hint": [], "star_rank": [3,5,8]})", 0},
      {"seat", R"({"stage": [[[1],[1],[1]], [[7],[24],[6]]], "have_block": [], "hint": [], "star_rank": [3,5,8]})", 1},
      {"steps", R"({"stage": [[[1],[1],[1],[1]], [[7],[0],[0],[1]]], "have_block": [], "hint": [], "star_rank": [1,2,3]})", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.json);
    tapItem(play()->getStartItem());
    walkToEnd();
    ASSERT_EQ(play()->getPhase(), PlayLayer::FAILED);
    EXPECT_EQ(play()->getGauge()->getNum(), c.steps);
    EXPECT_EQ(SaveData::getPlayNum(0, 0), 1);
    EXPECT_FALSE(SaveData::isClear(0, 0));
    ASSERT_NE(play()->getCaptionNode(), nullptr);
    EXPECT_EQ(play()->getCaptionNode()->getChildrenCount(), 17u);  // 8 letters twice and the shade
    seconds(3.1f);
    EXPECT_EQ(root->getState(), S::PLAY);
    seconds(1.2f);
    EXPECT_TRUE(play()->isOpen()) << "retried";
    EXPECT_EQ(play()->getPhase(), PlayLayer::PLACING);
    EXPECT_EQ(play()->getGauge()->getNum(), 0);
    SaveData::deleteStageData(0, 0);
    root->runStageSelect();
    seconds(1);
  }
}

TEST_F(PlayLayerTest, FailureRetryDoesNotFollowThePlayerHome) {
  start(bridgeStage(true));
  tapItem(play()->getStartItem());
  walkToEnd();
  ASSERT_EQ(play()->getPhase(), PlayLayer::FAILED);
  tapItem(play()->getHomeItem());
  seconds(0.5f);
  EXPECT_EQ(root->getState(), S::STAGE_SELECT);
  seconds(4);
  EXPECT_EQ(root->getState(), S::STAGE_SELECT);
  EXPECT_FALSE(play()->isOpen());
  EXPECT_FALSE(play()->isVisible());
}

// The player may go back while the clear is still being spelled out: the
// clear counts all the same, in the header, in the clear count (every third
// result offers a draw) and on disk.
TEST_F(PlayLayerTest, LeavingDuringTheClearLetteringStillAccountsTheWholeClear) {
  start(bridgeStage(false));
  tapItem(play()->getStartItem());
  walkToEnd();
  ASSERT_EQ(play()->getPhase(), PlayLayer::CLEARED);
  seconds(0.5f);
  root->onBackKey();
  seconds(PlayLayer::kEndWait);
  EXPECT_NE(root->getState(), S::RESULT);
  EXPECT_EQ(SaveData::getRecord().clearCount, 1);
  EXPECT_EQ(SaveData::getStar(), 3);
  EXPECT_EQ(static_cast<int>(root->getStarNumber()->getNum()), 3);
  EXPECT_EQ(static_cast<int>(root->getPointNumber()->getNum()), SaveData::getPoint());
  ExSaveData::destroyInstanceForTests();
  SaveData::resetForTests();
  SaveData::load();
  EXPECT_TRUE(SaveData::isClear(0, 0));
  EXPECT_EQ(SaveData::getRecord().clearCount, 1);
  EXPECT_EQ(SaveData::getPoint(), 30);
}

TEST_F(PlayLayerTest, ASecondEndOfTheWalkChangesNothing) {
  start(bridgeStage(false));
  tapItem(play()->getStartItem());
  walkToEnd();
  ASSERT_EQ(play()->getPhase(), PlayLayer::CLEARED);
  play()->gameOver();
  play()->gameClear();
  EXPECT_EQ(play()->getPhase(), PlayLayer::CLEARED);
  EXPECT_EQ(SaveData::getPlayNum(0, 0), 1);
}

TEST_F(PlayLayerTest, FastModeSpeedsTheWalkAndIsKept) {
  start(R"({"stage": [[[1],[1],[1],[1],[1],[1]], [[7],[0],[0],[0],[0],[6]]], "have_block": [], "hint": [],
           "star_rank": [9, 12, 20]})");
  PlayLayer* p = play();
  tapItem(p->getFastOffItem());
  EXPECT_TRUE(p->getSpeedUp());
  EXPECT_TRUE(p->getPlayer()->getSpeedUp());
  EXPECT_TRUE(SaveData::isSpeedUp());
  EXPECT_TRUE(p->getFastOnItem()->isEnabled());
  EXPECT_FALSE(p->getFastOffItem()->isEnabled());
  tapItem(p->getStartItem());
  // Five steps of 0.15 s each.
  seconds(1.0f);
  EXPECT_EQ(p->getPhase(), PlayLayer::CLEARED);
  // The next stage's cat walks fast too.
  root->runStageSelect();
  seconds(1);
  start(bridgeStage(false));
  EXPECT_TRUE(play()->getPlayer()->getSpeedUp());
}

TEST_F(PlayLayerTest, StepLimitEndsTheWalkOnTheStepAfterTheLimit) {
  start(R"({"stage": [[[1],[1],[1],[1]], [[7],[0],[0],[1]]], "have_block": [], "hint": [], "star_rank": [1,2,3]})");
  tapItem(play()->getStartItem());
  for (int i = 0; i < 60 * 10 && play()->getGauge()->getNum() < 3; ++i) frames(1);
  EXPECT_EQ(play()->getPhase(), PlayLayer::WALKING);
  walkToEnd();
  EXPECT_EQ(play()->getPhase(), PlayLayer::FAILED);
  EXPECT_EQ(play()->getGauge()->getNum(), 4);
  EXPECT_EQ(play()->getPlayer()->getState(), Player::GAME_OVER);
}

// A cat that walks to and fro between two walls for ever, with its step
// limit far ahead: the walk ends on the very step where the rules' session
// sees it come round, with the count the session gives it.
TEST_F(PlayLayerTest, AWalkThatGoesRoundEndsWhereTheRulesEndIt) {
  const std::string json =
      R"({"stage": [[[1],[1],[1]], [[7],[0],[1]]], "have_block": [], "hint": [], "star_rank": [3, 5, 999]})";
  puzzle::StageData data;
  ASSERT_TRUE(puzzle::parseStage(json, data));
  const puzzle::SimResult rules = puzzle::simulate(data, {}, true);
  ASSERT_EQ(rules.failure, puzzle::eFailure::STEPS);
  int counted = 0;
  for (const auto& st : rules.trace) counted += st.walk.counted ? 1 : 0;
  ASSERT_LT(counted, 999) << "the loop guard, not the limit, ends the session's walk";

  start(json);
  PlayLayer* p = play();
  tapItem(p->getFastOffItem());
  int steps = 0;
  const auto countUp = p->getPlayer()->getWalkCountUpFunc();
  p->getPlayer()->setWalkCountUpFunc([&steps, countUp] {
    ++steps;
    countUp();
  });
  tapItem(p->getStartItem());
  walkToEnd(float(counted) * 0.4f);  // a fast step and a turn take about 0.18 s in all
  EXPECT_EQ(p->getPhase(), PlayLayer::FAILED);
  EXPECT_EQ(steps, counted);
  EXPECT_EQ(p->getGauge()->getNum(), rules.steps);
  EXPECT_EQ(p->getPlayer()->getState(), Player::GAME_OVER);
}

TEST_F(PlayLayerTest, HomeDuringTheWalkStopsTheCat) {
  start(R"({"stage": [[[1],[1],[1],[1],[1],[1]], [[7],[0],[0],[0],[0],[6]]], "have_block": [], "hint": [],
           "star_rank": [9, 12, 20]})");
  tapItem(play()->getStartItem());
  seconds(1);
  root->runStageSelect();
  seconds(5);
  EXPECT_EQ(play()->getPlayer()->getState(), Player::IDLE);
  EXPECT_FALSE(SaveData::isClear(0, 0));
  EXPECT_EQ(SaveData::getPlayNum(0, 0), 0);
}

// ---------------------------------------------------------------- hint dialog

TEST_F(PlayLayerTest, HintBoughtWithPointsShowsMarkersOnEmptyCells) {
  struct Case { int points; bool canBuy; int stage; };
  for (const Case c : {Case{500, true, 0}, Case{499, false, 1}}) {
    SCOPED_TRACE(c.points);
    SaveData::addPoint(c.points - SaveData::getPoint());
    start(switchStage(), 0, c.stage);
    PlayLayer* p = play();
    drop(0, 0, 1);  // block 0 sits where hint 1 wants block 1
    tapItem(p->getHintItem());
    EXPECT_EQ(root->getState(), S::HINT);
    ASSERT_NE(p->getHintPanel(), nullptr);
    seconds(0.3f);
    EXPECT_FALSE(p->getMenu()->isEnabled());
    EXPECT_EQ(p->getHintPointsItem()->isEnabled(), c.canBuy);
    ExMenuItem* buy = p->getHintPointsItem();
    buy->retain();
    tapItem(buy);
    tapItem(buy);  // a second tap while the panel folds charges nothing more
    buy->release();
    seconds(0.3f);
    if (c.canBuy) {
      EXPECT_EQ(SaveData::getPoint(), 0);
      EXPECT_TRUE(SaveData::isHint(0, 0));
      EXPECT_EQ(root->getState(), S::PLAY);
      EXPECT_TRUE(p->isHintShown());
      EXPECT_TRUE(p->getMenu()->isEnabled());
      // Hint 0's cell (0, 1, 2) is empty: both its markers show; hint 1's
      // cell (0, 1, 1) is taken: its markers stay hidden.
      const auto& h = p->getHintBlocks();
      ASSERT_EQ(h.size(), 4u);
      EXPECT_TRUE(h[0].sprite->isVisible());
      EXPECT_TRUE(h[1].sprite->isVisible());
      EXPECT_FALSE(h[2].sprite->isVisible());
      EXPECT_FALSE(h[3].sprite->isVisible());
      // Undo uncovers the cell: its markers come back.
      tapItem(p->getUndoItem());
      EXPECT_TRUE(h[2].sprite->isVisible());
    } else {
      EXPECT_EQ(SaveData::getPoint(), 499);
      EXPECT_FALSE(SaveData::isHint(0, 1));
      EXPECT_EQ(root->getState(), S::HINT);
      tapItem(p->getHintBackItem());
      seconds(0.3f);
      EXPECT_EQ(root->getState(), S::PLAY);
      EXPECT_EQ(p->getHintPanel(), nullptr);
    }
    root->runStageSelect();
    seconds(1);
  }
  // The bought hint costs nothing on a second visit and opens no dialog.
  SaveData::addPoint(-SaveData::getPoint());
  start(switchStage(), 0, 0);
  tapItem(play()->getHintItem());
  EXPECT_EQ(root->getState(), S::PLAY);
  EXPECT_EQ(play()->getHintPanel(), nullptr);
  EXPECT_TRUE(play()->isHintShown());
  EXPECT_EQ(SaveData::getPoint(), 0);
  tapItem(play()->getHintOnItem());
  EXPECT_FALSE(play()->isHintShown());
  EXPECT_FALSE(play()->getHintBlocks()[0].sprite->isVisible());
}

TEST_F(PlayLayerTest, OutsideTapClosesTheHintDialogButADragFromInsideDoesNot) {
  SaveData::addPoint(800);
  start(switchStage());
  PlayLayer* p = play();
  tapItem(p->getHintItem());
  seconds(0.3f);
  engine::Sprite* panel = p->getHintPanel();
  ASSERT_NE(panel, nullptr);
  const Vec2 inside = panel->getPosition() + Vec2(0, 250);
  input()->touchBegan(0, inside);
  frames(1);
  input()->touchMoved(0, Vec2(30, 30));
  input()->touchEnded(0, Vec2(30, 30));
  frames(1);
  EXPECT_EQ(p->getHintPanel(), panel);
  tap(30, 30);
  EXPECT_EQ(p->getHintPanel(), nullptr);
  EXPECT_EQ(root->getState(), S::PLAY);
  EXPECT_EQ(SaveData::getPoint(), 800);
}

TEST_F(PlayLayerTest, LeavingTheScreenClosesTheHintDialog) {
  SaveData::addPoint(800);
  start(switchStage());
  tapItem(play()->getHintItem());
  seconds(0.3f);
  root->setState(S::PLAY);  // as if the state machine moved on
  root->runStageSelect();
  seconds(1);
  EXPECT_EQ(play()->getHintPanel(), nullptr);
  EXPECT_EQ(SaveData::getPoint(), 800);
}

// ---------------------------------------------------------------- gauge and cat

TEST_F(PlayLayerTest, GaugeLayoutAndRank) {
  Gauge* g = Gauge::create(790);
  ASSERT_NE(g, nullptr);
  scene->addChild(g);
  g->setStarRank({10, 15, 20});
  EXPECT_EQ(g->getBar(3)->getPosition(), Vec2(-395, 0));
  EXPECT_EQ(g->getBar(3)->getBarSize(), engine::Size(396, 40));
  EXPECT_EQ(g->getBar(2)->getBarSize(), engine::Size(198, 40));
  EXPECT_EQ(g->getBar(1)->getPosition(), Vec2(197, 0));
  EXPECT_EQ(g->getStar(3)->getPositionX(), -197);
  EXPECT_EQ(g->getStar(2)->getPositionX(), 98);
  EXPECT_EQ(g->getStar(1)->getPositionX(), 296);
  struct Case { int n, stars; };
  for (const Case c : {Case{10, 3}, Case{11, 2}, Case{15, 2}, Case{16, 1}, Case{20, 1}, Case{21, 0}}) {
    g->setNum(c.n);
    EXPECT_EQ(g->getClearRank(), c.stars) << c.n;
  }
  g->setNum(4);
  g->addNum(1);
  frames(3);  // 0.05 s: half-way
  EXPECT_NEAR(g->getUsedBar()->getBarSize().width, 177.75f, 0.5f);
  frames(6);
  EXPECT_NEAR(g->getUsedBar()->getBarSize().width, 197.5f, 0.01f);
  EXPECT_NEAR(g->getThumb()->getPositionX(), -395 + 197.5f, 0.01f);
  g->setStarRank({5});
  g->setNum(1);
  EXPECT_EQ(g->getClearRank(), 0);
}

// The tray card stands behind the blocks while they are placed and goes
// with the tray when the walk starts.
TEST_F(PlayLayerTest, TrayCardLeavesWhenTheWalkStarts) {
  start(bridgeStage(true, "[2]"));
  engine::Node* card = play()->getChildByName("tray card");
  ASSERT_NE(card, nullptr);
  drop(0, 1, 0);
  EXPECT_EQ(card->getOpacity(), 225) << "an empty tray keeps its card until the walk";
  tapItem(play()->getStartItem());
  seconds(0.5f);
  EXPECT_EQ(play()->getPhase(), PlayLayer::WALKING);
  EXPECT_EQ(card->getOpacity(), 0);
}

// Each star limit stands on a solid chip as wide as its digits, so it reads
// over any theme's flowers and sparkles.
TEST_F(PlayLayerTest, GaugeLimitsStandOnChipsAsWideAsTheirDigits) {
  Gauge* g = Gauge::create(790);
  ASSERT_NE(g, nullptr);
  scene->addChild(g);
  g->setStarRank({9, 10, 120});
  const char* frames[3] = {"ui_gauge_chip1.png", "ui_gauge_chip2.png", "ui_gauge_chip3.png"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    engine::Sprite* chip = g->getLimitChip(i);
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->isVisible());
    EXPECT_TRUE(chip->isFrameDisplayed(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frames[i])));
    EXPECT_GT(chip->getLocalZOrder(), g->getBar(1)->getLocalZOrder());
    EXPECT_LT(chip->getLocalZOrder(), g->getLimitNumber(i)->getLocalZOrder());
    const engine::Size cs = chip->getContentSize();
    const Vec2 lo = chip->convertToWorldSpace(Vec2::ZERO), hi = chip->convertToWorldSpace(Vec2(cs.width, cs.height));
    ExNumber* n = g->getLimitNumber(i);
    for (int slot = 0; slot < n->getVisibleDigits(); ++slot) {
      engine::Sprite* d = n->getDigitSprite(slot);
      const Vec2 c = d->convertToWorldSpace(Vec2(d->getContentSize().width / 2, d->getContentSize().height / 2));
      EXPECT_TRUE(c.x > lo.x && c.x < hi.x && c.y > lo.y && c.y < hi.y) << "digit " << slot;
    }
  }
  // Numbers hidden (the tutorial's gauge) take their chips with them.
  g->hideNum();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(g->getLimitChip(i)->isVisible()) << i;
}

TEST_F(PlayLayerTest, CatAnimatesTheStepThePuzzleRulesDecide) {
  Player* cat = Player::create(0);
  ASSERT_NE(cat, nullptr);
  scene->addChild(cat);
  // A flat floor at level 0 of a 1 x 1 x 3 board; the cat walks along x.
  const std::vector<int> floor = {1, 1, 1};
  cat->setBlockIdFunc([&](int x, int y, int z) { return (y == 0 && z == 0 && x >= 0 && x < 3) ? floor[size_t(x)] : (y == 1 && z == 0 && x >= 0 && x < 3) ? 0 : -1; });
  cat->setPosYFunc([](float, float, float) { return 1.0f; });
  int counted = 0;
  cat->setWalkCountUpFunc([&] { ++counted; });
  bool ended = false;
  cat->setEndFunc([&](bool) { ended = true; });
  cat->setPos(0, 1, 0);
  cat->walk();
  EXPECT_EQ(counted, 1);
  EXPECT_EQ(cat->getState(), Player::WALK);
  frames(18);  // 0.3 s: half-way along x
  EXPECT_NEAR(cat->getPos().x, 0.5f, 0.02f);
  EXPECT_EQ(cat->getFrameRow(), 1);  // walking FRONT_LEFT
  // A frame of 0.7 s still takes one step only.
  cat->update(0.7f);
  EXPECT_EQ(counted, 2);
  EXPECT_FALSE(ended);
  // At the wall (x = 3 is outside) it turns back without a step.
  engine::Director::getInstance()->stepFrame(0.7f, false);
  EXPECT_EQ(cat->getDirection(), Player::BACK_RIGHT);
  EXPECT_EQ(counted, 2);
}

TEST_F(PlayLayerTest, HintByVideoIsGrantedOnceAndADeclinedVideoReopensTheOffer) {
  testsupport::RecordingHost host;  // its rewarded video is always ready; the test answers for it
  host.vungleReady = true;
  platform::setHost(&host);
  SaveData::addPoint(100);  // too few points: only the video can pay
  start(switchStage());
  PlayLayer* p = play();
  tapItem(p->getHintItem());
  seconds(0.3f);
  ASSERT_NE(p->getHintVideoItem(), nullptr);
  EXPECT_FALSE(p->getHintPointsItem()->isEnabled());
  // Declined: the board stays locked and the offer stands again.
  tapItem(p->getHintVideoItem());
  EXPECT_EQ(host.videosShown, 1);
  EXPECT_FALSE(p->getHintVideoItem()->isEnabled());
  EXPECT_FALSE(p->getMenu()->isEnabled());
  Ad::getInstance()->onOpenAd();
  Ad::getInstance()->onClosedAd(false);
  frames(1);
  ASSERT_NE(p->getHintPanel(), nullptr);
  EXPECT_TRUE(p->getHintVideoItem()->isEnabled());
  EXPECT_FALSE(SaveData::isHint(0, 0));
  // Watched to the end: the hint is granted free, once.
  tapItem(p->getHintVideoItem());
  Ad::getInstance()->onOpenAd();
  Ad::getInstance()->onClosedAd(true);
  frames(1);
  EXPECT_TRUE(SaveData::isHint(0, 0));
  EXPECT_EQ(SaveData::getPoint(), 100);
  EXPECT_EQ(p->getHintPanel(), nullptr);
  EXPECT_TRUE(p->isHintShown());
  EXPECT_TRUE(p->getMenu()->isEnabled());
  EXPECT_EQ(root->getState(), S::PLAY);
  platform::setHost(nullptr);
}

TEST_F(PlayLayerTest, CatPressesSwitchesAndLeavesTracksOnItsWay) {
  // Along x: a red switch, a raised red block in the way, snow, the can.
  start(R"({"stage": [[[1],[26],[1],[40],[1]], [[7],[0],[28],[0],[6]]], "have_block": [], "hint": [],
           "star_rank": [4, 6, 9]})");
  PlayLayer* p = play();
  tapItem(p->getStartItem());
  walkToEnd();
  ASSERT_EQ(p->getPhase(), PlayLayer::CLEARED);
  EXPECT_EQ(p->getGauge()->getNum(), 4);
  EXPECT_EQ(p->getBlockId(1, 0, 0), 27);  // pressed
  EXPECT_EQ(p->getBlockId(2, 1, 0), 30);  // lowered, walked through
  EXPECT_EQ(p->getSpriteAt(2, 1, 0)->getTextureRect(), PlayLayer::getBlockRect(30));
  // Drawn one below its cell, so the cat passing over it is in front.
  EXPECT_EQ(p->getSpriteAt(2, 1, 0)->getLocalZOrder(), p->getStageZorder(2, 1, 0) - 1);
  EXPECT_EQ(p->getBlockId(3, 0, 0), 40);  // snow keeps its id
  EXPECT_EQ(p->getSpriteAt(3, 0, 0)->getTextureRect(), PlayLayer::getBlockRect(41));  // tracks along x
}

// ---- keys ----

namespace {
void pressKey(engine::EventKeyboard::KeyCode k) {
  engine::EventDispatcher* ed = engine::Director::getInstance()->getEventDispatcher();
  ed->keyPressed(k);
  ed->keyReleased(k);
}
}  // namespace

// The whole stage by keys: digits and Tab pick a tray block, the arrows move
// the cursor within the board, Enter drops where the cursor is, Z takes the
// last drop back, S starts once the tray is empty, F switches fast-forward.
TEST_F(PlayLayerTest, TheKeysPlayAStageFromPickToClear) {
  using K = engine::EventKeyboard::KeyCode;
  start(bridgeStage(true, "[1, 2]", "[3, 5, 8]", "[[1, 0, 0], [0, 1, 2]]"));
  PlayLayer* p = play();
  frames(1);
  EXPECT_FALSE(p->getKeysCaption()->isVisible());
  pressKey(K::KEY_2);
  ASSERT_TRUE(p->isKeyboardMode());
  frames(1);
  EXPECT_TRUE(p->getKeysCaption()->isVisible());  // a first play shows the keys
  ASSERT_NE(p->getSelectedBlock(), nullptr);
  EXPECT_EQ(p->getSelectedBlock()->getTrayIndex(), 1);
  pressKey(K::KEY_TAB);
  EXPECT_EQ(p->getSelectedBlock()->getTrayIndex(), 0);
  // A first play starts the cursor on the hint's first cell.
  EXPECT_EQ(p->getCursorCell(), Vec2(1, 0));
  for (int i = 0; i < 5; ++i) pressKey(K::KEY_LEFT_ARROW);  // held against the edge
  EXPECT_EQ(p->getCursorCell(), Vec2(1, 0));
  pressKey(K::KEY_W);
  EXPECT_EQ(p->getCursorCell(), Vec2(2, 0));
  pressKey(K::KEY_DOWN_ARROW);
  pressKey(K::KEY_S);  // blocks are left: S moves the cursor, it does not start
  EXPECT_EQ(p->getCursorCell(), Vec2(0, 0));
  pressKey(K::KEY_UP_ARROW);
  pressKey(K::KEY_ENTER);  // tray block 0 into the hole
  seconds(1.2f);
  EXPECT_EQ(p->getBlockId(1, 0, 0), 1);
  pressKey(K::KEY_Z);
  seconds(0.5f);
  EXPECT_EQ(p->getBlockId(1, 0, 0), 0);
  EXPECT_EQ(p->getPutedBlocks().size(), 0u);
  pressKey(K::KEY_1);
  pressKey(K::KEY_SPACE);  // again, then the other block beside the path
  seconds(1.2f);
  pressKey(K::KEY_RIGHT_ARROW);
  pressKey(K::KEY_RIGHT_ARROW);
  pressKey(K::KEY_DOWN_ARROW);
  pressKey(K::KEY_ENTER);
  seconds(1.2f);
  ASSERT_EQ(p->getPutedBlocks().size(), 2u);
  pressKey(K::KEY_F);
  EXPECT_TRUE(p->getSpeedUp());
  pressKey(K::KEY_S);
  EXPECT_EQ(p->getPhase(), PlayLayer::WALKING);
  walkToEnd();
  EXPECT_EQ(p->getPhase(), PlayLayer::CLEARED);
  pressKey(K::KEY_ENTER);  // skips the clear's wait
  frames(2);
  EXPECT_EQ(root->getState(), S::RESULT);
}

// A first play reached with a controller names its buttons from the start
// (no finger: the player has no pointer in hand); the words follow the
// hands, to the keys' when a key is pressed and back at the next button.
TEST_F(PlayLayerTest, TheFirstPlaysCaptionNamesWhatThePlayerHolds) {
  using K = engine::EventKeyboard::KeyCode;
  engine::EventDispatcher* ed = engine::Director::getInstance()->getEventDispatcher();
  ed->setLastInput(engine::InputDevice::CONTROLLER);
  start(bridgeStage(true, "[1, 2]", "[3, 5, 8]", "[[1, 0, 0], [0, 1, 2]]"));
  PlayLayer* p = play();
  frames(1);
  ASSERT_TRUE(p->isKeyboardMode());
  ASSERT_TRUE(p->getKeysCaption()->isVisible());
  const int language = Helper::getCurrentLanguage();
  EXPECT_EQ(p->getKeysCaption()->getString(), dropKeysCaption(InputWay::PAD, language));
  EXPECT_EQ(p->getCursorCell(), Vec2(1, 0));  // on the hint's first cell
  pressKey(K::KEY_RIGHT_ARROW);
  frames(1);
  EXPECT_EQ(p->getKeysCaption()->getString(), dropKeysCaption(InputWay::KEYS, language));
  ed->keyPressed(K::KEY_LEFT_ARROW, engine::InputDevice::CONTROLLER);
  ed->keyReleased(K::KEY_LEFT_ARROW);
  frames(1);
  EXPECT_EQ(p->getKeysCaption()->getString(), dropKeysCaption(InputWay::PAD, language));
  EXPECT_NE(dropKeysCaption(InputWay::PAD, language), dropKeysCaption(InputWay::KEYS, language));
}

// The hint key opens the dialog with the ring on it at once (its close
// button, the points being too few), and the dialog closed by Enter leaves
// the play screen to its own cursor: no ring on its buttons, where Enter
// would seem to press one while it drops.
TEST_F(PlayLayerTest, TheHintKeyOpensTheDialogWithTheRingAndClosingItTakesTheRingAway) {
  using K = engine::EventKeyboard::KeyCode;
  engine::Director::getInstance()->getEventDispatcher()->setLastInput(engine::InputDevice::KEYBOARD);
  start(bridgeStage(true, "[1, 2]", "[3, 5, 8]", "[[1, 0, 0], [0, 1, 2]]"));
  PlayLayer* p = play();
  ASSERT_TRUE(p->isKeyboardMode());  // a first play reached by keys
  KeyboardFocus* focus = root->getKeyboardFocus();
  pressKey(K::KEY_H);
  ASSERT_EQ(root->getState(), S::HINT);
  seconds(0.3f);
  EXPECT_TRUE(focus->isShown());
  EXPECT_EQ(focus->getFocused(), p->getHintBackItem());
  pressKey(K::KEY_ENTER);
  seconds(0.5f);
  ASSERT_EQ(root->getState(), S::PLAY);
  EXPECT_FALSE(focus->isShown());
  EXPECT_TRUE(p->isKeyboardMode());
}

// A controller's Start is the walk's button and nothing else: with blocks
// left in the tray it leaves the cursor where it is (the keyboard's S is
// WASD's down there), and once the tray is empty it starts the walk.
TEST_F(PlayLayerTest, AControllersStartOnlyEverStartsTheWalk) {
  using K = engine::EventKeyboard::KeyCode;
  engine::EventDispatcher* ed = engine::Director::getInstance()->getEventDispatcher();
  engine::ControllerKeys pad;
  auto press = [&](int button) {
    pad.button(*ed, button, true);
    pad.button(*ed, button, false);
  };
  start(bridgeStage(true, "[1]", "[3, 5, 8]", "[[1, 0, 0]]"));
  PlayLayer* p = play();
  press(SDL_CONTROLLER_BUTTON_DPAD_UP);  // shows the cursor on the hint's cell
  ASSERT_TRUE(p->isKeyboardMode());
  const Vec2 at = p->getCursorCell();
  press(SDL_CONTROLLER_BUTTON_START);
  EXPECT_EQ(p->getCursorCell(), at);
  EXPECT_EQ(p->getPhase(), PlayLayer::PLACING);
  pressKey(K::KEY_S);  // the keyboard's S: down
  EXPECT_EQ(p->getCursorCell(), at + Vec2(-1, 0));
  pressKey(K::KEY_W);
  press(SDL_CONTROLLER_BUTTON_A);  // the drop
  seconds(1.2f);
  ASSERT_TRUE(p->getStartItem()->isEnabled());
  press(SDL_CONTROLLER_BUTTON_START);
  EXPECT_EQ(p->getPhase(), PlayLayer::WALKING);
}
