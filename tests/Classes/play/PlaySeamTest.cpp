// The play screen against the rules: shipped stages of every mechanic, driven
// through the real screen by drags, the undo button and the start button,
// compared after every drop and undo with a rules session given the same
// drops, and at the end with the rules' simulation (phase, count, stars).
// Blocks dropped a tenth of a second apart land out of drop order (a short
// fall overtakes a long one); the rules know nothing of falling, so the
// screen must come out the same.
#include <fstream>
#include <sstream>

#include "PlayFixture.h"
#include "puzzle/Play.h"

using namespace playtest;
using engine::Vec2;

namespace {

std::string readContent(const std::string& relative) {
  std::ifstream in(std::string(NEKO_SOURCE_DIR) + "/" + relative);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct SeamTest : PlayFixture {
  puzzle::StageData data;

  void load(const std::string& json) {
    ASSERT_TRUE(puzzle::parseStage(json, data));
    start(json);
    ASSERT_EQ(play()->getPhase(), PlayLayer::PLACING);
  }
  // The tray block that holds stage tray entry `index`, by its slot.
  Block* blockFor(int index) const {
    const PlayLayout g;
    const float n = float(data.haveBlock.size());
    const float slotX = g.cx + (float(index) - n / 2 + 0.5f) * 135;
    for (engine::Node* c : play()->getTrayNode()->getChildren())
      if (auto* b = dynamic_cast<Block*>(c); b && std::abs(b->getDefPosition().x - slotX) < 1) return b;
    return nullptr;
  }
  void dropEntry(const puzzle::HintEntry& h, float settle) {
    Block* b = blockFor(h.trayIndex);
    ASSERT_NE(b, nullptr) << "tray entry " << h.trayIndex << " is not in the tray";
    dragTo(b, h.cell.x, h.cell.z, settle);
  }
  void pressUndo(float settle) {
    play()->undo();
    seconds(settle);
  }
  // The screen's board and every picture on it, against the rules' board.
  void expectBoard(const puzzle::Board& rules, const std::string& when) {
    const puzzle::Board& shown = play()->getStageGrid();
    ASSERT_EQ(shown.cells(), rules.cells()) << when;
    for (int y = 0; y < rules.getLevels(); ++y)
      for (int x = 0; x < rules.getRows(); ++x)
        for (int z = 0; z < rules.getCols(); ++z) {
          const int id = rules.getId(x, y, z);
          if (id == puzzle::EMPTY || id == puzzle::START) continue;
          engine::Sprite* s = play()->getSpriteAt(x, y, z);
          ASSERT_NE(s, nullptr) << when << ": nothing drawn at " << x << "," << y << "," << z;
          EXPECT_EQ(s->getTextureRect(), PlayLayer::getBlockRect(id))
              << when << ": cell " << x << "," << y << "," << z << " shows another picture than id " << id;
        }
  }
  // The hint's drops, the longest fall first: dropped a tenth of a second
  // apart, the later ones land first.
  std::vector<puzzle::HintEntry> longestFallFirst() const {
    std::vector<puzzle::HintEntry> order = data.hints;
    std::stable_sort(order.begin(), order.end(),
                     [](const puzzle::HintEntry& a, const puzzle::HintEntry& b) { return a.cell.y < b.cell.y; });
    return order;
  }
  static std::vector<puzzle::DropRequest> requests(const std::vector<puzzle::HintEntry>& order) {
    std::vector<puzzle::DropRequest> out;
    for (const auto& h : order) out.push_back({h.trayIndex, h.cell.x, h.cell.z, -1});
    return out;
  }
};

struct SeamCase {
  const char* mechanic;
  const char* file;  // under the source tree, or the stage's JSON itself
};

// A block dropped on a floor switch (a long fall) pops up the pressed blue
// switch of another column and sinks a blue block; a second block dropped a
// moment later onto that switch (a short fall) lands first. By the rules the
// first block is down before the second falls, so the second presses the
// popped-up switch and the blue block rises again.
const char* const kPoppedSwitch = R"({"stage": [
  [[1,1,1],[1,1,1],[1,1,35]],
  [[7,0,37],[0,36,0],[6,0,0]],
  [[0,0,0],[0,0,0],[0,0,0]]],
  "have_block": [1, 1], "hint": [[2,1,2], [1,2,1]], "star_rank": [2, 3, 4]})";

const SeamCase kCases[] = {
    {"stairs", "content/stages/level_04/stage_04_09.json"},
    {"arrows", "content/stages/level_06/stage_06_09.json"},
    {"ledges", "content/stages/level_05/stage_05_09.json"},
    {"jump pads", "content/stages/level_08/stage_08_09.json"},
    {"seats", "content/stages/level_10/stage_10_09.json"},
    {"red switches, a block pressing one", "content/stages/level_12/stage_12_09.json"},
    {"blue switches, a block pressing one", "content/stages/level_14/stage_14_09.json"},
    {"both switches", "content/stages/level_15/stage_15_09.json"},
    {"snow", "content/stages/level_18/stage_18_06.json"},
    {"a landing that changes the next drop's column", kPoppedSwitch},
};

}  // namespace

TEST_F(SeamTest, EveryDropUndoAndWalkEndsAsTheRulesSay) {
  for (const SeamCase& c : kCases) {
    SCOPED_TRACE(std::string(c.mechanic) + ": " + c.file);
    const std::string json = c.file[0] == '{' ? std::string(c.file) : readContent(c.file);
    ASSERT_FALSE(json.empty());
    load(json);
    ASSERT_GE(data.hints.size(), 1u);

    // In tray order, each landing before the next drop; then every undo.
    puzzle::PlayState rules(data);
    for (const auto& h : data.hints) {
      dropEntry(h, 1.2f);
      ASSERT_TRUE(rules.placeBlock(h.trayIndex, h.cell.x, h.cell.z));
      expectBoard(rules.getBoard(), "after dropping tray block " + std::to_string(h.trayIndex));
    }
    for (size_t i = 0; i < data.hints.size(); ++i) {
      pressUndo(0.5f);
      ASSERT_TRUE(rules.undo());
      expectBoard(rules.getBoard(), "after undo " + std::to_string(i + 1));
    }
    expectBoard(data.board, "back to the stage file");

    // Rapid drops that land out of order, all undone before they settle.
    const std::vector<puzzle::HintEntry> order = longestFallFirst();
    for (const auto& h : order) dropEntry(h, 0.1f);
    seconds(1.2f);
    puzzle::PlayState rapid(data);
    for (const auto& h : order) ASSERT_TRUE(rapid.placeBlock(h.trayIndex, h.cell.x, h.cell.z));
    expectBoard(rapid.getBoard(), "after rapid drops");
    for (size_t i = 0; i < order.size(); ++i) pressUndo(0.1f);
    seconds(1.0f);
    expectBoard(data.board, "after undoing the rapid drops");

    // Again, then the walk.
    for (const auto& h : order) dropEntry(h, 0.1f);
    seconds(1.2f);
    const puzzle::SimResult sim = puzzle::simulate(data, requests(order));
    ASSERT_TRUE(sim.ok) << sim.error;
    tapItem(play()->getFastOffItem());
    tapItem(play()->getStartItem());
    walkToEnd(60);
    EXPECT_EQ(play()->getPhase(), sim.cleared() ? PlayLayer::CLEARED : PlayLayer::FAILED);
    EXPECT_EQ(play()->getGauge()->getNum(), sim.steps);
    if (sim.cleared()) {
      EXPECT_EQ(play()->getSession().getStars(), sim.stars);
      EXPECT_EQ(play()->getGauge()->getClearRank(), sim.stars);
    }
    root->runStageSelect();
    seconds(1.0f);
    if (play()->getSpeedUp()) tapItem(play()->getFastOnItem());
  }
}

// The walk past the step limit ends on the step the rules end it.
TEST_F(SeamTest, TheStepLimitEndsTheWalkWhereTheRulesEndIt) {
  const std::string json =
      R"({"stage": [[[1],[1],[1],[1]], [[7],[0],[0],[1]]], "have_block": [], "hint": [], "star_rank": [1,2,3]})";
  load(json);
  const puzzle::SimResult sim = puzzle::simulate(data, {});
  ASSERT_EQ(sim.failure, puzzle::eFailure::STEPS);
  tapItem(play()->getStartItem());
  walkToEnd();
  EXPECT_EQ(play()->getPhase(), PlayLayer::FAILED);
  EXPECT_EQ(play()->getGauge()->getNum(), sim.steps);
}
