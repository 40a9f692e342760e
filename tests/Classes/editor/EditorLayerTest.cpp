// The stage editor on a running scene: building a stage by taps on the
// board, the palette and the tray, undo and redo, the proof arriving, SAVE
// enabled only when proven, and the saved file read back through the store.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "EditorLayer.h"
#include "EditorLayerDialogs.h"
#include "KeyboardFocus.h"
#include "Extension/ExMenuItem.h"
#include "ScratchFiles.h"
#include "ToolkitFixture.h"
#include "UserStages.h"
#include "engine/asset/FileUtils.h"
#include "engine/asset/SpriteFrame.h"
#include "engine/asset/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "puzzle/Play.h"

namespace {

namespace fs = std::filesystem;
using editor::Verdict;

class EditorLayerTest : public ToolkitFixture {
 protected:
  fs::path dir;
  EditorLayer* editorLayer = nullptr;
  std::vector<std::string> saved;
  int left = 0;

  void SetUp() override {
    ToolkitFixture::SetUp();
    dir = testfiles::freshDir("editor");
    testfiles::useFiles(dir, "k", false);
    const auto add = ToolkitFixture::addBlankFrame;
    add("ui_simple_bg.png", 180, 180);
    add("ui_btn_back.png", 320, 124);
    add("ui_select_btn_left.png", 110, 150);
    add("ui_select_btn_right.png", 110, 150);
    add("ui_stage_star02.png", 120, 44);
    add("ui_stage_star03.png", 120, 44);
    add("ui_edit_title.png", 620, 96);
    add("ui_edit_btn_undo.png", 124, 124);
    add("ui_edit_btn_undo_black.png", 124, 124);
    add("ui_edit_btn_erase.png", 250, 124);
    add("ui_edit_btn_erase_on.png", 250, 124);
    add("ui_edit_btn_tray.png", 250, 124);
    add("ui_edit_btn_tray_black.png", 250, 124);
    add("ui_edit_btn_save.png", 330, 140);
    add("ui_edit_btn_save_black.png", 330, 140);
    add("ui_edit_btn_minus.png", 84, 84);
    add("ui_edit_btn_plus.png", 84, 84);
    add("ui_edit_name_bg.png", 900, 700);
    add("ui_edit_btn_name_save.png", 620, 130);
    add("ui_mystages_btn_clear.png", 96, 96);
    add("ui_btn_close.png", 110, 110);
    add("ui_edit_discard_bg.png", 900, 640);
    add("ui_edit_btn_keep.png", 620, 130);
    add("ui_edit_btn_discard.png", 620, 120);
    editorLayer = EditorLayer::create();
    ASSERT_NE(editorLayer, nullptr);
    editorLayer->setJoinsProof(true);
    editorLayer->onSaved = [this](const std::string& id) { saved.push_back(id); };
    editorLayer->onLeave = [this] { ++left; };
    // Inside a root layer, as the game holds its screens.
    auto* root = engine::Node::create();
    scene->addChild(root);
    root->addChild(editorLayer);
    editorLayer->edit("");
    editorLayer->open();
    frames(15);
  }
  void TearDown() override {
    ToolkitFixture::TearDown();
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::FileUtils::destroyInstance();
    fs::remove_all(dir);
  }
  static engine::Vec2 centre(const engine::Node* n) {
    const engine::Size c = n->getContentSize();
    return n->convertToWorldSpace(engine::Vec2(c.width / 2, c.height / 2));
  }
  void tapAt(const engine::Vec2& p) { tap(p.x, p.y); }
  void tapItem(const ExMenuItem* item) { tapAt(centre(item)); }
  void tapColumn(int x, int z) { tapAt(editorLayer->columnPoint(x, z)); }
  Verdict verdict() {
    const editor::Proof* p = editorLayer->getProof();
    EXPECT_NE(p, nullptr) << "no answer yet";
    return p ? p->verdict : Verdict::NoStart;
  }
  // SAVE's name question, answered with what it offers once it has unfolded.
  void answerName() {
    ASSERT_TRUE(editorLayer->getNameDialog()->isOpen()) << "SAVE asks the name first";
    frames(15);
    tapItem(editorLayer->getNameDialog()->getSaveButton());
    frames(2);
  }
  // A proven stage: a hole in the cat's way and the chosen block in the tray.
  void makeProven() {
    editorLayer->setErasing(true);
    editorLayer->tapColumn(2, 2);
    editorLayer->addChosenToTray();
    frames(1);
    ASSERT_EQ(verdict(), Verdict::Proven);
  }
  int paletteIndexOf(int id) const {
    const auto& ids = editor::paletteIds();
    return int(std::find(ids.begin(), ids.end(), id) - ids.begin());
  }
};

TEST_F(EditorLayerTest, BuildByTapsUndoRedoSeeTheProofAndSave) {
  // A new stage walks the cat straight to the can, but has no tray yet.
  EXPECT_EQ(verdict(), Verdict::NoTray);
  EXPECT_FALSE(editorLayer->getSaveItem()->isEnabled());

  // Eraser on, a hole in the cat's way.
  tapItem(editorLayer->getEraseItem());
  ASSERT_TRUE(editorLayer->isErasing());
  tapColumn(2, 2);
  EXPECT_EQ(editorLayer->getModel().board().getId(2, 0, 2), puzzle::EMPTY);
  // A stone block from the palette into the tray.
  tapAt(editorLayer->palettePoint(paletteIndexOf(3)));
  EXPECT_FALSE(editorLayer->isErasing());  // picking a block puts the eraser down
  tapItem(editorLayer->getTrayItem());
  EXPECT_EQ(editorLayer->getModel().tray(), std::vector<int>{3});
  ASSERT_EQ(verdict(), Verdict::Proven);
  EXPECT_EQ(editorLayer->getProof()->steps, 4);
  EXPECT_TRUE(editorLayer->getSaveItem()->isEnabled());

  // Stack a wall on the can's way: no way through; undo takes it back.
  tapColumn(3, 2);
  EXPECT_EQ(editorLayer->getModel().board().getId(3, 1, 2), 3);
  EXPECT_EQ(verdict(), Verdict::NoSolution);
  EXPECT_FALSE(editorLayer->getSaveItem()->isEnabled());
  tapItem(editorLayer->getUndoItem());
  EXPECT_EQ(editorLayer->getModel().board().getId(3, 1, 2), puzzle::EMPTY);
  EXPECT_EQ(verdict(), Verdict::Proven);
  tapItem(editorLayer->getRedoItem());
  EXPECT_EQ(verdict(), Verdict::NoSolution);
  tapItem(editorLayer->getUndoItem());
  ASSERT_EQ(verdict(), Verdict::Proven);

  tapItem(editorLayer->getSaveItem());
  EXPECT_TRUE(saved.empty()) << "nothing is written before the name is given";
  answerName();
  ASSERT_EQ(saved.size(), 1u);
  UserStages::Entry e;
  ASSERT_TRUE(UserStages::load(saved[0], e));
  EXPECT_EQ(e.stage.board, editorLayer->getModel().board());
  EXPECT_EQ(e.stage.haveBlock, std::vector<int>{3});
  EXPECT_EQ(e.stage.starRank, editorLayer->getProof()->proposedLimits);
  ASSERT_EQ(e.stage.hints.size(), 1u);
  EXPECT_EQ(e.stage.hints[0].cell, (puzzle::Cell{2, 0, 2}));
  // What was saved plays: the hint clears it with three stars.
  const puzzle::SimResult r = puzzle::simulate(e.stage, puzzle::hintDrops(e.stage));
  EXPECT_TRUE(r.cleared());
  EXPECT_EQ(r.stars, 3);

  // Saving again keeps the stage's id; editing it again opens it as saved.
  tapItem(editorLayer->getSaveItem());
  answerName();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[1], saved[0]);
  EXPECT_EQ(UserStages::list().size(), 1u);
  editorLayer->edit(saved[0]);
  frames(1);
  EXPECT_EQ(editorLayer->getModel().board(), e.stage.board);
  EXPECT_EQ(verdict(), Verdict::Proven);
}

TEST_F(EditorLayerTest, TheAnswerForAnOlderBoardIsNeverShown) {
  editorLayer->addChosenToTray();
  // Until the next frame the panel says it is checking, and SAVE waits.
  EXPECT_EQ(editorLayer->getProof(), nullptr);
  EXPECT_FALSE(editorLayer->getSaveItem()->isEnabled());
  editorLayer->tapColumn(3, 2);  // a wall: no solution
  frames(1);
  EXPECT_EQ(verdict(), Verdict::NoSolution);
  EXPECT_FALSE(editorLayer->save());
  EXPECT_TRUE(saved.empty());
  EXPECT_TRUE(UserStages::list().empty());
}

TEST_F(EditorLayerTest, ATapOnTheCatTurnsIt) {
  const puzzle::Cell cat = editorLayer->getModel().board().find(puzzle::START).front();
  const int blocks = int(editorLayer->getModel().board().find(2).size());
  tapColumn(cat.x, cat.z);
  EXPECT_EQ(editorLayer->getModel().startFacing(), puzzle::BACK_LEFT);
  EXPECT_EQ(editorLayer->getModel().board().find(puzzle::START).front(), cat);  // turned, not moved
  // The eraser still takes the cat off.
  editorLayer->setErasing(true);
  tapColumn(cat.x, cat.z);
  frames(1);
  EXPECT_TRUE(editorLayer->getModel().board().find(puzzle::START).empty());
  EXPECT_EQ(verdict(), Verdict::NoStart);
  EXPECT_EQ(int(editorLayer->getModel().board().find(2).size()), blocks - 1);  // its block became the arrow
}

TEST_F(EditorLayerTest, ALongPressTakesTheTopBlockOff) {
  const engine::Vec2 p = editorLayer->columnPoint(1, 1);
  input()->touchBegan(0, p);
  seconds(EditorLayer::kLongPress / 2);
  EXPECT_EQ(editorLayer->getModel().columnHeight(1, 1), 1);
  seconds(EditorLayer::kLongPress);
  EXPECT_EQ(editorLayer->getModel().columnHeight(1, 1), 0);
  input()->touchEnded(0, p);
  frames(1);
  // The release after the hold stacks nothing.
  EXPECT_EQ(editorLayer->getModel().columnHeight(1, 1), 0);
}

TEST_F(EditorLayerTest, EveryColumnIsTappedWhereItIsDrawn) {
  // A full-size board, higher at the back (so no top face is behind a
  // taller column): the point of each column's top face finds that column,
  // not one in front or behind, and so does a point on its front side.
  editorLayer->resizeBoard(9, 9, 8);
  for (int x = 0; x < 9; ++x)
    for (int z = 0; z < 9; ++z) {
      const int target = (16 - x - z) / 3;
      while (editorLayer->getModel().columnHeight(x, z) < target && editorLayer->getModel().stackLevel(x, z) >= 0)
        editorLayer->tapColumn(x, z);
    }
  frames(1);
  for (int x = 0; x < 9; ++x)
    for (int z = 0; z < 9; ++z) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(z));
      // The cat's and the can's columns take nothing on top: they stay low,
      // behind their taller neighbours.
      if (editorLayer->getModel().stackLevel(x, z) < 0 && editorLayer->getModel().columnHeight(x, z) < (16 - x - z) / 3)
        continue;
      int gx = -1, gz = -1;
      ASSERT_TRUE(editorLayer->columnAt(editorLayer->columnPoint(x, z), gx, gz));
      EXPECT_EQ(gx, x);
      EXPECT_EQ(gz, z);
      // The front-most columns show their sides: just under the top face.
      if (x == 8 || z == 8) {
        if (editorLayer->getModel().columnHeight(x, z) == 0) continue;
        ASSERT_TRUE(editorLayer->columnAt(editorLayer->columnPoint(x, z) + engine::Vec2(0, -40), gx, gz));
        EXPECT_EQ(gx, x);
        EXPECT_EQ(gz, z);
      }
    }
  int gx, gz;
  EXPECT_FALSE(editorLayer->columnAt(engine::Vec2(5, 5), gx, gz));
}

TEST_F(EditorLayerTest, KeysMoveTheCursorStackAndUndo) {
  using K = EditorLayer::KeyCode;
  ASSERT_TRUE(editorLayer->onKey(K::KEY_DOWN_ARROW));  // first key shows the cursor at (0, 0)
  editorLayer->onKey(K::KEY_DOWN_ARROW);
  editorLayer->onKey(K::KEY_RIGHT_ARROW);
  EXPECT_EQ(editorLayer->getCursor(), engine::Vec2(1, 1));
  const int before = editorLayer->getModel().columnHeight(1, 1);
  editorLayer->onKey(K::KEY_ENTER);
  EXPECT_EQ(editorLayer->getModel().columnHeight(1, 1), before + 1);
  editorLayer->onKey(K::KEY_Z);
  EXPECT_EQ(editorLayer->getModel().columnHeight(1, 1), before);
  editorLayer->onKey(K::KEY_Y);
  editorLayer->onKey(K::KEY_X);
  editorLayer->onKey(K::KEY_X);
  EXPECT_EQ(editorLayer->getModel().columnHeight(1, 1), before - 1);
  // The cursor stays on the board.
  for (int i = 0; i < 12; ++i) editorLayer->onKey(K::KEY_UP_ARROW);
  EXPECT_EQ(editorLayer->getCursor().x, 0);
  const int chosen = editorLayer->getChosen();
  editorLayer->onKey(K::KEY_E);
  EXPECT_EQ(editorLayer->getChosen(), chosen + 1);
  editorLayer->onKey(K::KEY_T);
  EXPECT_EQ(editorLayer->getModel().tray().size(), 1u);
  EXPECT_FALSE(editorLayer->onKey(K::KEY_ESCAPE));  // back belongs to the root
}

TEST_F(EditorLayerTest, TabShowsTheRingOnSaveAndEnterPressesIt) {
  using K = EditorLayer::KeyCode;
  editorLayer->setErasing(true);
  editorLayer->tapColumn(2, 2);
  editorLayer->addChosenToTray();
  frames(1);
  ASSERT_EQ(verdict(), Verdict::Proven);
  ASSERT_TRUE(editorLayer->onKey(K::KEY_TAB));
  // While the ring shows, Enter is the focused button's, not the board's.
  const int before = editorLayer->getModel().columnHeight(0, 0);
  ASSERT_TRUE(editorLayer->onKey(K::KEY_ENTER));
  frames(2);
  // SAVE asks the name with the ring on its own SAVE: Enter again saves.
  ASSERT_TRUE(editorLayer->getNameDialog()->isOpen());
  EXPECT_TRUE(saved.empty());
  frames(15);
  ASSERT_TRUE(editorLayer->onKey(K::KEY_ENTER));
  frames(2);
  EXPECT_EQ(saved.size(), 1u);
  EXPECT_EQ(editorLayer->getModel().columnHeight(0, 0), before);
}

TEST_F(EditorLayerTest, AControllerReachesTheButtonsAndSaves) {
  using K = EditorLayer::KeyCode;
  // Start saves only a proven stage.
  ASSERT_TRUE(editorLayer->onKey(K::KEY_S));
  EXPECT_TRUE(saved.empty());
  editorLayer->setErasing(true);
  editorLayer->tapColumn(2, 2);
  editorLayer->addChosenToTray();
  frames(1);
  ASSERT_EQ(verdict(), Verdict::Proven);
  ASSERT_TRUE(editorLayer->onKey(K::KEY_S));
  ASSERT_TRUE(editorLayer->getNameDialog()->isOpen());
  frames(15);
  ASSERT_TRUE(editorLayer->onKey(K::KEY_ENTER));  // A
  frames(2);
  EXPECT_EQ(saved.size(), 1u);
  // Y (the hint key) shows and moves the ring as Tab does; the arrows take
  // the board back.
  EXPECT_FALSE(editorLayer->getFocus()->isShown());
  ASSERT_TRUE(editorLayer->onKey(K::KEY_H));
  EXPECT_TRUE(editorLayer->getFocus()->isShown());
  ASSERT_TRUE(editorLayer->onKey(K::KEY_H));
  EXPECT_TRUE(editorLayer->getFocus()->isShown());
  ASSERT_TRUE(editorLayer->onKey(K::KEY_LEFT_ARROW));
  EXPECT_FALSE(editorLayer->getFocus()->isShown());
}

TEST_F(EditorLayerTest, AFolderThatCannotBeWrittenKeepsTheEdit) {
  editorLayer->addChosenToTray();
  editorLayer->setErasing(true);
  editorLayer->tapColumn(2, 2);
  frames(1);
  ASSERT_EQ(verdict(), Verdict::Proven);
  std::ofstream(dir / "stages") << "in the way";
  EXPECT_FALSE(editorLayer->save());
  EXPECT_TRUE(saved.empty());
  EXPECT_NE(editorLayer->getVerdictLabel()->getString().find("Could not save"), std::string::npos);
  EXPECT_EQ(editorLayer->getModel().board().getId(2, 0, 2), puzzle::EMPTY);
  EXPECT_TRUE(editorLayer->getSaveItem()->isEnabled());
}

TEST_F(EditorLayerTest, AStageThatCannotBeOpenedStartsANewOne) {
  editorLayer->edit("no-such-stage");
  frames(1);
  EXPECT_EQ(editorLayer->getStageId(), "");
  EXPECT_EQ(editorLayer->getModel().board().find(puzzle::START).size(), 1u);
  tapItem(editorLayer->getBackItem());
  EXPECT_EQ(left, 1);
}

// ---------------------------------------------------------------- the name

TEST(EditorNames, ANewStageIsOfferedTheFirstStageNumberNotTaken) {
  struct Case {
    int language;
    int count;
    std::vector<std::string> taken;
    const char* offered;
  };
  const Case cases[] = {
      {1, 0, {}, "Stage 1"},
      {1, 2, {"Stage 3", "Mine"}, "Stage 4"},
      {9, 2, {"ステージ 3"}, "ステージ 4"},
      {5, 1, {}, "Fase 2"},
      {5, 1, {"Stage 2"}, "Fase 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(editor_text::defaultName(c.language, c.count, c.taken), c.offered) << c.offered;
}

TEST(EditorNames, ANameIsOneLineCutAtACharacterBoundary) {
  struct Case {
    std::string typed;
    size_t max;
    std::string kept;
  };
  const Case cases[] = {
      {"  Hole in one \n", 120, "Hole in one"},
      {"two\nlines\tand a tab", 120, "two lines and a tab"},
      {"abcdef", 4, "abcd"},
      {"aネコ", 5, "aネ"},  // the cut falls inside コ: all of it goes
      {"ab ネ", 4, "ab"},   // and the space left at the end with it
      {"   ", 120, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(editor_text::cleanName(c.typed, c.max), c.kept) << c.typed;
}

TEST_F(EditorLayerTest, TheNameTypedAtSaveIsStoredAndKeptWhenEditedAgain) {
  using K = EditorLayer::KeyCode;
  makeProven();
  EditorNameDialog* dialog = editorLayer->getNameDialog();
  tapItem(editorLayer->getSaveItem());
  ASSERT_TRUE(dialog->isOpen());
  frames(15);
  // A new stage is offered its number; the first text typed replaces it.
  EXPECT_EQ(dialog->getText(), editorLayer->offeredName());
  EXPECT_NE(dialog->getText().find('1'), std::string::npos);
  auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
  dispatcher->textInput("Hole ");
  dispatcher->textInput("ネコ");
  EXPECT_EQ(dialog->getText(), "Hole ネコ");
  // Backspace takes the whole last character; letter keys (they come as
  // text too) leave the board alone.
  const int height = editorLayer->getModel().columnHeight(0, 0);
  ASSERT_TRUE(editorLayer->onKey(K::KEY_BACKSPACE));
  ASSERT_TRUE(editorLayer->onKey(K::KEY_X));
  ASSERT_TRUE(editorLayer->onKey(K::KEY_Z));
  EXPECT_EQ(dialog->getText(), "Hole ネ");
  EXPECT_EQ(editorLayer->getModel().columnHeight(0, 0), height);
  // The board waits under the question.
  tapColumn(0, 0);
  EXPECT_EQ(editorLayer->getModel().columnHeight(0, 0), height);
  tapItem(dialog->getSaveButton());
  frames(2);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_FALSE(dialog->isOpen());
  UserStages::Entry e;
  ASSERT_TRUE(UserStages::load(saved[0], e));
  EXPECT_EQ(e.name, "Hole ネ");
  EXPECT_EQ(UserStages::list().at(0).name, "Hole ネ");

  // Opened again and changed, it keeps its name unless the player types one.
  editorLayer->edit(saved[0]);
  frames(1);
  EXPECT_EQ(editorLayer->getStageName(), "Hole ネ");
  editorLayer->tapColumn(0, 4);
  frames(1);
  ASSERT_EQ(verdict(), Verdict::Proven);
  ASSERT_TRUE(editorLayer->askSave());
  EXPECT_EQ(dialog->getText(), "Hole ネ");
  answerName();
  ASSERT_TRUE(UserStages::load(saved[0], e));
  EXPECT_EQ(e.name, "Hole ネ");
  EXPECT_EQ(UserStages::list().size(), 1u);

  // A second new stage is offered the next number; a name too long is cut
  // at a character boundary as the store keeps it.
  editorLayer->edit("");
  frames(1);
  makeProven();
  ASSERT_TRUE(editorLayer->askSave());
  EXPECT_NE(dialog->getText().find('2'), std::string::npos) << dialog->getText();
  std::string longName = "a";
  for (int i = 0; i < 60; ++i) longName += "ネ";
  dispatcher->textInput(longName);
  EXPECT_EQ(dialog->getText().size(), 1 + 39 * 3u);
  // Back over the question keeps editing and writes nothing.
  editorLayer->leave();
  EXPECT_FALSE(dialog->isOpen());
  EXPECT_EQ(left, 0);
  EXPECT_EQ(saved.size(), 2u);
  // Emptied, the field saves the name it offered.
  ASSERT_TRUE(editorLayer->askSave());
  const std::string offered = dialog->getText();
  ASSERT_TRUE(editorLayer->onKey(K::KEY_BACKSPACE));
  EXPECT_EQ(dialog->getText(), "");
  frames(15);
  ASSERT_TRUE(editorLayer->onKey(K::KEY_ENTER));
  ASSERT_EQ(saved.size(), 3u);
  ASSERT_TRUE(UserStages::load(saved[2], e));
  EXPECT_EQ(e.name, offered);
}

// ---------------------------------------------------------------- discard changes?

TEST_F(EditorLayerTest, BackAsksOnlyWhenEditsWouldBeLost) {
  struct Case {
    const char* what;
    std::function<void()> edits;
    bool asks;
  };
  const Case cases[] = {
      {"nothing done", [] {}, false},
      {"a block stacked", [this] { editorLayer->tapColumn(0, 0); }, true},
      {"a block stacked and undone", [this] {
         editorLayer->tapColumn(0, 0);
         editorLayer->undo();
       }, false},
      {"a block in the tray", [this] { editorLayer->addChosenToTray(); }, true},
      {"the box made larger", [this] { editorLayer->resizeBoard(6, 5, 4); }, true},
      {"a star limit moved", [this] {
         makeProven();
         editorLayer->save();
         editorLayer->moveLimit(2, 1);
       }, true},
      {"edits saved", [this] {
         makeProven();
         editorLayer->save();
       }, false},
  };
  for (const Case& c : cases) {
    editorLayer->edit("");
    frames(1);
    left = 0;
    c.edits();
    frames(1);
    tapItem(editorLayer->getBackItem());
    EXPECT_EQ(editorLayer->getDiscardDialog()->isOpen(), c.asks) << c.what;
    EXPECT_EQ(left, c.asks ? 0 : 1) << c.what;
    editorLayer->getDiscardDialog()->close();
    frames(15);
  }
}

TEST_F(EditorLayerTest, KeepEditingIsTheDefaultAndDiscardLeaves) {
  using K = EditorLayer::KeyCode;
  EditorDiscardDialog* dialog = editorLayer->getDiscardDialog();
  editorLayer->tapColumn(0, 0);
  frames(1);
  const puzzle::Board edited = editorLayer->getModel().board();
  // Keep editing: its button, Enter (the ring starts on it), back again.
  const std::function<void()> keeps[] = {
      [&] { tapItem(dialog->getKeepButton()); },
      [&] { ASSERT_TRUE(editorLayer->onKey(K::KEY_ENTER)); },
      [&] { editorLayer->leave(); },
  };
  for (const auto& keep : keeps) {
    editorLayer->leave();
    ASSERT_TRUE(dialog->isOpen());
    frames(15);
    // Under the question the board and its keys wait.
    ASSERT_TRUE(editorLayer->onKey(K::KEY_X));
    tapColumn(1, 1);
    EXPECT_EQ(editorLayer->getModel().board(), edited);
    keep();
    frames(2);
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_EQ(left, 0);
    EXPECT_EQ(editorLayer->getModel().board(), edited);
  }
  // The editor takes taps again once the question is gone.
  frames(15);
  tapColumn(1, 1);
  EXPECT_NE(editorLayer->getModel().board(), edited);
  // Discard leaves, and the next visit starts from the store, not the edits.
  editorLayer->leave();
  frames(15);
  tapItem(dialog->getDiscardButton());
  frames(2);
  EXPECT_EQ(left, 1);
  EXPECT_TRUE(UserStages::list().empty());
}

}  // namespace
