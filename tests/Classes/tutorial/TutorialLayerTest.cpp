// The tutorial on a running root layer with the packaged pictures of the
// build: paging, the ways out with and without a waiting stage, the back
// key, and the demonstration cats walking their boards by the game's rules.
#include "ScratchFiles.h"
#include "TutorialLayer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Ad.h"
#include "Extension/ExMenu.h"
#include "Extension/ExMenuItem.h"
#include "Extension/ExSaveData.h"
#include "Gauge.h"
#include "Helper.h"
#include "KeyboardFocus.h"
#include "MainScene.h"
#include "PlayLayer.h"
#include "Player.h"
#include "SaveData.h"
#include "ToolkitFixture.h"
#include "engine/asset/FileUtils.h"
#include "engine/asset/SpriteFrameCache.h"
#include "engine/asset/TextureCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Application.h"
#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/ui/PageView.h"
#include "neko_deployment.h"
#include "platform/PrivacyPolicyPage.h"
#include "puzzle/Board.h"
#include "puzzle/Walk.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;
using S = MainScene::eState;

struct TestApp : engine::Application {
  bool applicationDidFinishLaunching() override { return true; }
};

class TutorialTest : public ToolkitFixture {
 protected:
  TestApp app;
  MainScene* root = nullptr;
  fs::path dir;

  void SetUp() override {
    ToolkitFixture::SetUp();
    dir = testfiles::freshDir("tutorial");
  }
  void TearDown() override {
    Ad::resetForTests();
    ToolkitFixture::TearDown();
    MainScene::resetInstanceForTests();
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::AudioEngine::stopAll();
    engine::AudioEngine::uncacheAll();
    engine::TextureCache::getInstance()->resetForTests();
    engine::TextureCache::getInstance()->removeAllTextures();
    ExSaveData::destroyInstanceForTests();
    SaveData::resetForTests();
    engine::FileUtils::destroyInstance();
    fs::remove_all(dir);
  }

  // The root layer in `language` ("en", "ja", "es"), past the privacy page.
  void boot(const std::string& language = "en") {
    app.setLanguageOverride(language);
    engine::FileUtils::destroyInstance();
    auto* fu = engine::FileUtils::getInstance();
    fu->setWritablePath(dir.string());
    std::vector<std::string> paths = {dir.string()};
    if (const char* build = std::getenv("NEKO_BUILD_DIR")) paths.push_back(std::string(build) + "/Resources");
    fu->setSearchPaths(paths);
    fu->setEncryptExtension(".dat");
    fu->setEncryptKey(neko::deployment::kSCRAMBLE_KEY);
    const std::string prefix = language == "ja" ? "" : language == "es" ? "sp_" : "en_";
    auto* cache = engine::SpriteFrameCache::getInstance();
    for (const char* group : {"main", "game", "other", "stage", "shop", "option", "gacha"})
      for (const std::string& atlas :
           {std::string("texture/tp_") + group + ".dat", "texture/tp_" + prefix + group + ".dat"})
        if (fu->isFileExist(atlas)) cache->addSpriteFramesWithFile(atlas);
    ExSaveData::destroyInstanceForTests();
    SaveData::resetForTests();
    Ad::resetForTests();
    SaveData::load();
    root = MainScene::create();
    ASSERT_NE(root, nullptr);
    scene->addChild(root);
    for (const char* name : {platform::PrivacyPolicyPage::kDarkLayerName, platform::PrivacyPolicyPage::kPanelName})
      if (engine::Node* n = root->getChildByName(name)) n->removeFromParent();
    frames(1);
  }

  TutorialLayer* tut() const { return root->getTutorialLayer(); }
  // Opens the tutorial (from the title unless a stage is given) and waits
  // until the panel has unfolded.
  void openTutorial(const std::string& file = "", int level = -1, int stage = -1) {
    tut()->reset(file, level, stage);
    root->runTutorial();
    seconds(0.3f);
  }
  Vec2 worldOf(const engine::Node* n) const { return n->getParent()->convertToWorldSpace(n->getPosition()); }
  void tapItem(const engine::Node* item) {
    const Vec2 p = worldOf(item);
    tap(p.x, p.y);
  }
  // Turns to `page` with the arrows and lets the scroll settle.
  void turnTo(int page) {
    for (int guard = 0; guard < 8 && tut()->getCurPage() != page; ++guard) {
      tapItem(tut()->getCurPage() < page ? tut()->getNextItem() : tut()->getPrevItem());
      seconds(0.5f);
    }
    ASSERT_EQ(tut()->getCurPage(), page);
  }
  std::string label() const { return tut()->getPageLabel()->getString(); }
  // A point beside the panel (outside the band) and one inside it.
  Vec2 beside() const { return Vec2(540, tut()->getBand().getMinY() - 60); }
  Vec2 onPanel() const {
    const engine::Rect b = tut()->getBand();
    return Vec2(540, b.getMaxY() - 20);
  }
};

// ---------------------------------------------------------------- keys

// Pages 1 and 4 name the keys, or the controller's buttons, for what they
// show, in the words of what the player used last; a touch or a mouse move
// takes the lines away again, and a change of hands changes the words while
// the page is open.
TEST_F(TutorialTest, TheKeysLinesFollowWhatThePlayerLastUsed) {
  using engine::InputDevice;
  boot();
  openTutorial();
  engine::EventDispatcher* ed = engine::Director::getInstance()->getEventDispatcher();
  const struct {
    InputDevice device;
    InputWay way;
  } cases[] = {{InputDevice::KEYBOARD, InputWay::KEYS},
               {InputDevice::CONTROLLER, InputWay::PAD},
               {InputDevice::POINTER, InputWay::POINTER},
               {InputDevice::KEYBOARD, InputWay::KEYS}};
  const int en = Helper::getCurrentLanguage();
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.device));
    ed->setLastInput(c.device);
    frames(1);
    for (int page = 0; page < TutorialLayer::kPageCount; ++page) {
      engine::Label* line = tut()->getKeysLine(page);
      if (page == 1 || page == 2) {
        EXPECT_EQ(line, nullptr) << "page " << page + 1 << " shows the cat, not the player";
        continue;
      }
      ASSERT_NE(line, nullptr) << "page " << page + 1;
      EXPECT_EQ(line->isVisible(), c.way != InputWay::POINTER) << "page " << page + 1;
      if (c.way == InputWay::POINTER) continue;
      EXPECT_EQ(line->getString(), page == 0 ? dropKeysCaption(c.way, en) : retryKeysCaption(c.way, en));
    }
  }
  // The controller's words name its buttons, the keyboard's its keys.
  EXPECT_NE(dropKeysCaption(InputWay::PAD, en).find("A drop"), std::string::npos);
  EXPECT_NE(dropKeysCaption(InputWay::KEYS, en).find("Enter drop"), std::string::npos);
}

// A new player who came by keys (or a controller) and goes on to the first
// stage with Enter (the focus ring's press is a tap, but not the pointer's)
// finds the stage in their way: the drop cursor and the keys caption, not
// the finger; one who came by touch gets the finger.
TEST_F(TutorialTest, EnterOnToTheFirstStageStartsItInTheKeysWay) {
  using K = engine::EventKeyboard::KeyCode;
  for (const bool byKeys : {true, false}) {
    SCOPED_TRACE(byKeys ? "keys" : "touch");
    boot();
    root->runStageSelect();
    openTutorial("stage/stage_01_01.dat", 0, 0);
    engine::EventDispatcher* ed = engine::Director::getInstance()->getEventDispatcher();
    if (byKeys) {
      ed->keyPressed(K::KEY_ENTER);  // the main action: on to the stage
      ed->keyReleased(K::KEY_ENTER);
    } else {
      tapItem(tut()->getBackItem());
    }
    ASSERT_EQ(root->getState(), S::PLAY);
    seconds(1.5f);
    PlayLayer* play = root->getPlayLayer();
    EXPECT_EQ(play->isKeyboardMode(), byKeys);
    EXPECT_EQ(play->getKeysCaption()->isVisible(), byKeys);
    engine::Sprite* finger = play->getFingerIcon();
    EXPECT_EQ(finger->isVisible() && (finger->getOpacity() > 0 || finger->getNumberOfRunningActions() > 0), !byKeys);
    root->removeFromParent();
    MainScene::resetInstanceForTests();
  }
}

// Each language has its own words for both ways; none runs off the page or
// into the back button, and a line too long for one is broken between two
// key-and-word pairs, never inside one.
TEST_F(TutorialTest, TheKeysLinesFitThePageInEveryLanguage) {
  for (const char* language : {"ja", "es", "en"}) {
    SCOPED_TRACE(language);
    boot(language);
    openTutorial();
    for (engine::InputDevice d : {engine::InputDevice::KEYBOARD, engine::InputDevice::CONTROLLER}) {
      engine::Director::getInstance()->getEventDispatcher()->setLastInput(d);
      frames(1);
      for (int page : {0, TutorialLayer::kPageCount - 1}) {
        engine::Label* line = tut()->getKeysLine(page);
        ASSERT_NE(line, nullptr);
        const std::string text = line->getString();
        EXPECT_FALSE(text.empty());
        EXPECT_LE(line->getStringNumLines(), 2) << text;
        EXPECT_LE(line->getContentSize().width, tut()->getPageView()->getContentSize().width - 40) << text;
        const size_t cut = text.find('\n');
        if (cut != std::string::npos) {
          const InputWay way = d == engine::InputDevice::CONTROLLER ? InputWay::PAD : InputWay::KEYS;
          const std::string whole = page == 0 ? dropKeysCaption(way, Helper::getCurrentLanguage())
                                              : retryKeysCaption(way, Helper::getCurrentLanguage());
          const std::string gap = whole.substr(cut, 3);  // both separators are three bytes
          EXPECT_TRUE(gap == "   " || gap == "\u3000") << "broken inside a pair: " << text;
        }
        const engine::Rect ink = line->getBoundingBox();
        const engine::Vec2 bottom = line->getParent()->convertToWorldSpace(engine::Vec2(ink.getMidX(), ink.getMinY()));
        const engine::Rect back = tut()->getBackItem()->getBoundingBox();
        const engine::Vec2 backTop =
            tut()->getBackItem()->getParent()->convertToWorldSpace(engine::Vec2(back.getMidX(), back.getMaxY()));
        EXPECT_GT(bottom.y, backTop.y) << "into the back button: " << text;
      }
    }
    root->removeFromParent();
    MainScene::resetInstanceForTests();
  }
}

// ---------------------------------------------------------------- paging

TEST_F(TutorialTest, FirstOpeningShowsPageOneWithOnlyTheNextArrow) {
  boot();
  openTutorial();
  ASSERT_EQ(root->getState(), S::TUTORIAL);
  EXPECT_EQ(tut()->getPageView()->getPageCount(), 4u);
  EXPECT_EQ(tut()->getCurPage(), 0);
  EXPECT_EQ(label(), "1/4");
  EXPECT_EQ(tut()->getPrevItem()->getOpacity(), 0);
  EXPECT_FALSE(tut()->getPrevItem()->isEnabled());
  EXPECT_EQ(tut()->getNextItem()->getOpacity(), 255);
  EXPECT_TRUE(tut()->getNextItem()->isEnabled());
  // A tap where the hidden previous arrow sits does nothing.
  tapItem(tut()->getPrevItem());
  seconds(0.5f);
  EXPECT_EQ(tut()->getCurPage(), 0);
}

TEST_F(TutorialTest, ArrowsTurnPagesAndFadeAtTheEnds) {
  boot();
  openTutorial();
  tapItem(tut()->getNextItem());
  seconds(0.5f);
  EXPECT_EQ(tut()->getCurPage(), 1);
  EXPECT_EQ(label(), "2/4");
  EXPECT_TRUE(tut()->getPrevItem()->isEnabled());
  EXPECT_EQ(tut()->getPrevItem()->getOpacity(), 255);
  turnTo(3);
  EXPECT_EQ(label(), "4/4");
  EXPECT_FALSE(tut()->getNextItem()->isEnabled());
  EXPECT_EQ(tut()->getNextItem()->getOpacity(), 0);
  tapItem(tut()->getNextItem());  // disabled on the last page
  seconds(0.5f);
  EXPECT_EQ(tut()->getCurPage(), 3);
  EXPECT_EQ(tut()->getPageView()->getCurrentPageIndex(), 3);
  tapItem(tut()->getPrevItem());
  seconds(0.5f);
  EXPECT_EQ(tut()->getCurPage(), 2);
  EXPECT_EQ(label(), "3/4");
  EXPECT_TRUE(tut()->getNextItem()->isEnabled());
  EXPECT_EQ(tut()->getNextItem()->getOpacity(), 255);
}

TEST_F(TutorialTest, SwipesTurnPagesAndOnlyThePageOnScreenIsHeard) {
  boot();
  openTutorial();
  const Vec2 centre = tut()->getPanel()->convertToWorldSpace(Vec2(495, 700));
  auto swipe = [&](float dx) {
    input()->touchBegan(0, centre);
    frames(1);
    for (int i = 1; i <= 6; ++i) {
      input()->touchMoved(0, centre + Vec2(dx * float(i) / 6, 0));
      frames(1);
    }
    input()->touchEnded(0, centre + Vec2(dx, 0));
    seconds(0.5f);
  };
  swipe(-400);
  EXPECT_EQ(tut()->getCurPage(), 1);
  EXPECT_EQ(label(), "2/4");
  EXPECT_EQ(root->getState(), S::TUTORIAL);  // a swipe over the panel never leaves
  const auto& cats = tut()->getCats();
  ASSERT_EQ(cats.size(), 4u);
  for (size_t i = 0; i < cats.size(); ++i) EXPECT_EQ(cats[i]->getMute(), i != 1) << "cat " << i;
  swipe(400);
  EXPECT_EQ(tut()->getCurPage(), 0);
  for (size_t i = 0; i < cats.size(); ++i) EXPECT_EQ(cats[i]->getMute(), i != 0) << "cat " << i;
}

TEST_F(TutorialTest, AHiddenScreenIsSilent) {
  boot();
  openTutorial();
  turnTo(1);
  ASSERT_FALSE(tut()->getCats()[1]->getMute());
  tut()->hide();
  seconds(1);
  for (Player* cat : tut()->getCats()) EXPECT_TRUE(cat->getMute());
}

TEST_F(TutorialTest, ReopeningAfterLeavingOnTheLastPageStartsAtPageOne) {
  boot();
  openTutorial();
  turnTo(3);
  tapItem(tut()->getBackItem());
  seconds(0.5f);
  ASSERT_EQ(root->getState(), S::TITLE);
  EXPECT_FALSE(tut()->isVisible());
  EXPECT_EQ(tut()->getPageView()->getPageCount(), 0u);  // the pages went with the screen
  EXPECT_TRUE(tut()->getCats().empty());
  openTutorial();
  EXPECT_EQ(tut()->getCurPage(), 0);
  EXPECT_EQ(label(), "1/4");
  EXPECT_EQ(tut()->getPageView()->getPageCount(), 4u);
  EXPECT_FALSE(tut()->getPrevItem()->isEnabled());
  EXPECT_EQ(tut()->getPrevItem()->getOpacity(), 0);
  EXPECT_EQ(tut()->getNextItem()->getOpacity(), 255);
}

TEST_F(TutorialTest, ReopenedDuringTheFoldKeepsItsNewPages) {
  boot();
  openTutorial();
  tapItem(tut()->getBackItem());
  seconds(0.1f);  // still folding; the delayed hide and clear are pending
  openTutorial();
  seconds(1.0f);
  EXPECT_EQ(root->getState(), S::TUTORIAL);
  EXPECT_TRUE(tut()->isVisible());
  EXPECT_EQ(tut()->getPanel()->getScaleY(), 1.0f);
  EXPECT_EQ(tut()->getPageView()->getPageCount(), 4u);
  ASSERT_EQ(tut()->getCats().size(), 4u);
  EXPECT_EQ(tut()->getCats()[1]->getState(), Player::WALK);
}

// ---------------------------------------------------------------- way out

TEST_F(TutorialTest, BackButtonGoesHomeWhenNoStageWaits) {
  boot();
  openTutorial();
  tapItem(tut()->getBackItem());
  EXPECT_EQ(root->getState(), S::TITLE);
  EXPECT_FALSE(tut()->getMenu()->isEnabled());
  seconds(0.3f);
  EXPECT_FALSE(tut()->isVisible());
}

TEST_F(TutorialTest, BackButtonStartsTheWaitingStage) {
  boot();
  root->runStageSelect();
  openTutorial("stage/waiting.dat", 2, 5);
  tapItem(tut()->getBackItem());
  EXPECT_EQ(root->getState(), S::PLAY);
  EXPECT_EQ(root->getPlayLayer()->getStageFile(), "stage/waiting.dat");
  EXPECT_EQ(root->getPlayLayer()->getLevel(), 2);
  EXPECT_EQ(root->getPlayLayer()->getStage(), 5);
  seconds(0.3f);
  EXPECT_FALSE(tut()->isVisible());
}

TEST_F(TutorialTest, BackKeyGoesHomeEvenWithAWaitingStage) {
  boot();
  openTutorial("stage/waiting.dat", 0, 0);
  input()->keyPressed(engine::EventKeyboard::KeyCode::KEY_ESCAPE);
  input()->keyReleased(engine::EventKeyboard::KeyCode::KEY_ESCAPE);
  EXPECT_EQ(root->getState(), S::TITLE);
  seconds(0.3f);
  EXPECT_FALSE(tut()->isVisible());
}

// A touch beside the panel leaves only when it begins and ends beside it and
// never crosses the panel's band, and only once the panel has unfolded.
struct BesideCase {
  const char* name;
  bool waitForUnfold;
  bool crossBand;
  bool endOnPanel;
  bool leaves;
};

TEST_F(TutorialTest, TapBesideThePanel) {
  const BesideCase cases[] = {
      {"beside and back", true, false, false, true},
      {"through the band", true, true, false, false},
      {"ends on the panel", true, false, true, false},
      {"while unfolding", false, false, false, false},
  };
  boot();
  for (const BesideCase& c : cases) {
    SCOPED_TRACE(c.name);
    root->runTitleMenu();
    seconds(0.5f);
    tut()->reset("", -1, -1);
    root->runTutorial();
    frames(c.waitForUnfold ? 18 : 3);
    ASSERT_EQ(root->getState(), S::TUTORIAL);
    const Vec2 start = beside();
    input()->touchBegan(0, start);
    frames(1);
    if (c.crossBand) {
      input()->touchMoved(0, onPanel());
      frames(1);
    }
    const Vec2 end = c.endOnPanel ? onPanel() : start + Vec2(30, 0);
    input()->touchMoved(0, end);
    frames(1);
    input()->touchEnded(0, end);
    frames(1);
    EXPECT_EQ(root->getState(), c.leaves ? S::TITLE : S::TUTORIAL);
  }
}

TEST_F(TutorialTest, TapBesideStartsTheWaitingStage) {
  boot();
  root->runStageSelect();
  openTutorial("stage/first.dat", 0, 3);
  tap(beside().x, beside().y);
  EXPECT_EQ(root->getState(), S::PLAY);
  EXPECT_EQ(root->getPlayLayer()->getStage(), 3);
}

// ---------------------------------------------------------------- boards

// Records every counted step of a cat.
struct StepLog {
  std::vector<puzzle::WalkStep> steps;
  void attach(Player* cat) {
    cat->setWalkCountUpFunc([this, cat] { steps.push_back(cat->getLastStep()); });
  }
};

puzzle::Vec3f cell(float x, float y, float z) { return {x, y, z}; }

TEST_F(TutorialTest, ArrowCatGoesRoundItsEightStepLoopForEver) {
  boot();
  openTutorial();
  Player* cat = tut()->getCats()[1];
  StepLog log;
  log.attach(cat);
  seconds(0.6f * 17 + 0.3f);
  ASSERT_GE(log.steps.size(), 16u);
  // Arrow 16 turns it back-left, up the stairs, arrow 19 sends it front-left
  // off level 2, then arrows 18 and 17 bring it home.
  const puzzle::Vec3f route[8] = {cell(0, 2, 1), cell(0, 2, 0), cell(1, 1, 0), cell(2, 1, 0),
                                  cell(2, 1, 1), cell(2, 1, 2), cell(1, 1, 2), cell(0, 1, 2)};
  // The first step was taken as the page was built, before the log listened.
  for (size_t i = 0; i < 16; ++i) {
    const puzzle::WalkStep& s = log.steps[i];
    const puzzle::Vec3f& want = route[(i + 1) % 8];
    EXPECT_EQ(s.to, want) << "step " << i + 1;
  }
  const puzzle::WalkStep& climb = log.steps[7];
  EXPECT_EQ(climb.motion, puzzle::eMotion::CLIMB);  // the stairs are walked, not jumped
  EXPECT_FALSE(climb.jump);
  EXPECT_EQ(climb.directionAfter, puzzle::BACK_LEFT);
  const puzzle::WalkStep& hop = log.steps[1];
  EXPECT_EQ(hop.motion, puzzle::eMotion::JUMP);  // down from level 2: a hop
  EXPECT_TRUE(hop.jump);
  EXPECT_EQ(hop.directionAfter, puzzle::FRONT_LEFT);
  EXPECT_EQ(cat->getState(), Player::WALK);
}

TEST_F(TutorialTest, WallCatTurnsBackAtTheEdgeAndTheWallAndIsNeverStuck) {
  boot();
  openTutorial();
  Player* cat = tut()->getCats()[2];
  StepLog log;
  log.attach(cat);
  seconds(30);
  EXPECT_GE(log.steps.size(), 45u);
  for (size_t i = 0; i < log.steps.size(); ++i) {
    const puzzle::Vec3f& to = log.steps[i].to;
    EXPECT_TRUE(to == cell(1, 1, 1) || to == cell(2, 1, 1)) << "step " << i << " to " << to.x << "," << to.z;
    EXPECT_NE(log.steps[i].to, log.steps[i].from) << "step " << i;
  }
  EXPECT_EQ(cat->getState(), Player::WALK);
}

TEST_F(TutorialTest, DropDemonstrationLeadsTheCatToTheCanAndStartsOver) {
  boot();
  openTutorial();  // 0.3 s in
  Player* cat = tut()->getCats()[0];
  ASSERT_NE(tut()->getDropBlock(), nullptr);
  ASSERT_NE(tut()->getCan(), nullptr);
  ASSERT_NE(tut()->getBox(), nullptr);
  StepLog log;
  log.attach(cat);
  EXPECT_EQ(tut()->getPageGrids()[0][0][1][1], 8);  // the dropped block is in the grid all along
  // 1 s of box, 2 s of the falling block: the cat still waits at 2.8 s.
  seconds(2.5f);
  EXPECT_EQ(cat->getState(), Player::IDLE);
  EXPECT_LT(cat->getLocalZOrder(), tut()->getDropBlock()->getLocalZOrder());  // the block falls in front
  seconds(0.4f);  // 3.2 s: walking
  EXPECT_EQ(cat->getState(), Player::WALK);
  EXPECT_EQ(tut()->getDropBlock()->getPosition(), TutorialLayer::getStagePosition(1, 0, 1));
  seconds(1.3f);  // 4.5 s: two steps, then the can
  EXPECT_EQ(cat->getState(), Player::CLEAR);
  ASSERT_EQ(log.steps.size(), 2u);
  EXPECT_EQ(log.steps[1].to, cell(2, 1, 1));
  seconds(0.5f);  // the can flew off in front of everything
  EXPECT_EQ(tut()->getCan()->getPosition(), Vec2(-300, 700));
  EXPECT_EQ(tut()->getCan()->getLocalZOrder(), 9);
  seconds(2.4f);  // 7.4 s: the next round has begun
  EXPECT_EQ(cat->getState(), Player::IDLE);
  EXPECT_EQ(cat->getPos(), cell(0, 1, 1));
  EXPECT_EQ(tut()->getCan()->getPosition(), TutorialLayer::getStagePosition(2, 1, 1));
  seconds(2.5f);  // 9.9 s
  EXPECT_EQ(cat->getState(), Player::WALK);
  seconds(2.0f);
  EXPECT_EQ(cat->getState(), Player::CLEAR);
  EXPECT_EQ(log.steps.size(), 4u);
}

TEST_F(TutorialTest, DemonstrationsRunWhileAnotherPageIsShown) {
  boot();
  openTutorial();
  turnTo(3);
  StepLog arrows;
  arrows.attach(tut()->getCats()[1]);
  bool dropCatWalked = false, dropCatCleared = false;
  for (int f = 0; f < 5 * 60; ++f) {
    frames(1);
    const Player::eState st = tut()->getCats()[0]->getState();
    dropCatWalked = dropCatWalked || st == Player::WALK;
    dropCatCleared = dropCatCleared || st == Player::CLEAR;
    ASSERT_TRUE(tut()->getCats()[0]->getMute());
  }
  EXPECT_GE(arrows.steps.size(), 7u);
  EXPECT_TRUE(dropCatWalked);
  EXPECT_TRUE(dropCatCleared);
}

TEST_F(TutorialTest, GaugePageShowsAFullGaugeAndAStandingCat) {
  boot();
  openTutorial();
  engine::Node* page = tut()->getPageView()->getPage(3);
  ASSERT_NE(page, nullptr);
  Gauge* gauge = nullptr;
  for (engine::Node* n : page->getChildren())
    if (auto* g = dynamic_cast<Gauge*>(n)) gauge = g;
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->getNum(), 30);
  EXPECT_FLOAT_EQ(gauge->getUsedBar()->getBarSize().width, 500.0f);
  seconds(3);
  EXPECT_EQ(tut()->getCats()[3]->getState(), Player::IDLE);
  EXPECT_EQ(tut()->getCats()[3]->getPos(), cell(1, 1, 1));
}

// ---------------------------------------------------------------- languages

struct CaptionCase {
  const char* language;
  const char* firstPageStart;
};

class TutorialCaptionTest : public TutorialTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(TutorialCaptionTest, PagesSpeakTheDeviceLanguage) {
  boot(GetParam().language);
  openTutorial();
  for (int p = 0; p < TutorialLayer::kPageCount; ++p) {
    engine::Label* caption = nullptr;
    for (engine::Node* n : tut()->getPageView()->getPage(p)->getChildren())
      if (auto* l = dynamic_cast<engine::Label*>(n); l && l != tut()->getKeysLine(p)) caption = l;
    ASSERT_NE(caption, nullptr) << "page " << p;
    EXPECT_EQ(caption->getString(), TutorialLayer::getCaption(p, Helper::getCurrentLanguage())) << "page " << p;
    if (p == 0) {
      EXPECT_EQ(caption->getString().rfind(GetParam().firstPageStart, 0), 0u) << caption->getString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, TutorialCaptionTest,
                         ::testing::Values(CaptionCase{"ja", "ブロックをおいて"}, CaptionCase{"en", "Place the block"},
                                           CaptionCase{"es", "Utiliza los bloques"}, CaptionCase{"fr", "Place the block"}),
                         [](const auto& info) { return std::string(info.param.language); });

}  // namespace
