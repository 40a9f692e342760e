/*
 * Builds the root layer that holds every screen of the game as a child and moves between them. A
 * run* function first calls switchTo, which applies the target's row of kStates, then fills and
 * opens its own layer and sets state_ last. Each switch raises screenEpoch_, and delayed steps
 * compare it with the value they were armed with, so a step armed on one screen does nothing on
 * the next. Stages reach the play layer through runStagePlay or runFreeStage, and its origin later
 * decides what the result shows and where leaving leads. The daily stage is made by a future that
 * pollDaily collects on the frame loop.
 */
#include "MainScene.h"
#include "GameData.h"

#include "Ad.h"
#include "AlertLayer.h"
#include "EditorLayer.h"
#include "FreeStageText.h"
#include "MyStagesLayer.h"
#include "UserStages.h"
#include "Extension/ExMenu.h"
#include "Extension/ExNumber.h"
#include "Extension/ExSound.h"
#include "GachaLayer.h"
#include "Kitten.h"
#include "KeyboardFocus.h"
#include "Helper.h"
#include "OptionLayer.h"
#include "PlayLayer.h"
#include "QuitLayer.h"
#include "Player.h"
#include "ResultLayer.h"
#include "ScreenGeometry.h"
#include "ScreenLayer.h"
#include "ReviewLayer.h"
#include "SaveData.h"
#include "ShopLayer.h"
#include "StageSelectLayer.h"
#include "TitleBackground.h"
#include "TutorialLayer.h"
#include "neko_deployment.h"
#include "platform/Host.h"
#include "platform/PrivacyPolicyPage.h"
#include "engine/action/Actions.h"
#include "engine/asset/SpriteFrameCache.h"
#include "engine/backend/RunOptions.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "puzzle/StageCode.h"

#include <algorithm>
#include <ctime>

using namespace engine;

MainScene* MainScene::s_instance = nullptr;

namespace {
// The visible area and the insets of the (at most 1080 x 1920) content area.
using Geometry = ScreenGeometry;

// Shown after the slash beside the star count. buildHeader sets it once, in a four-digit counter.
constexpr int kStarMax = 1392;
constexpr const char* kTitleMusic = game::sound::kTitleMusic;
constexpr const char* kPlayMusic = game::sound::kPlayMusic;
constexpr const char* kButtonSound = game::sound::kButton;

// The screens a switch closes.
enum Closes : unsigned {
  // Each screen has a bit of its own so that a row can join several with |: PLAYING | RESULTS is 8
  // | 16 = 24, and switchTo tests each layer's bit against that sum.
  NONE = 0,
  SELECT = 1u << 0,
  OPTIONS = 1u << 1,
  COLLECTION = 1u << 2,
  PLAYING = 1u << 3,
  RESULTS = 1u << 4,
  TUTORIAL_PAGES = 1u << 5,
  NOTICE = 1u << 6,
  REVIEW_PROMPT = 1u << 7,
  MY_LIST = 1u << 8,
  EDITING = 1u << 9,
};

// LEAVE_PLAY goes where the stage was chosen (stage select, the player's
// list, the title for the daily stage).
enum class Back { QUIT, TO_TITLE, TO_STAGE_SELECT, NOTHING, LEAVE_PLAY, LEAVE_EDITOR, CLOSE_CODE };

// The root's states, in eState order: the name scripts and logs use, the
// screen analytics hears on entering it (none for the dialogs over another
// screen), the tune it plays (none: the tune goes on), the screens entering
// it closes, and what the back key does there.
struct StateRow {
  const char* name;
  bool logged;
  // Read only when logged is true; the dialog rows that are not logged still need some value here.
  Ad::eScreen screen;
  const char* music;
  unsigned closes;
  Back back;
};
// The row index is the eState value, so a new state needs its row at the same position as in the
// enum. The assert below notices a missing row but not two rows in the wrong order.
const StateRow kStates[] = {
    {"TITLE", true, Ad::eScreen::TITLE, kTitleMusic,
     SELECT | OPTIONS | COLLECTION | RESULTS | TUTORIAL_PAGES | PLAYING | MY_LIST | EDITING, Back::QUIT},
    {"STAGE_SELECT", true, Ad::eScreen::STAGE_SELECT, kTitleMusic,
     PLAYING | RESULTS | TUTORIAL_PAGES | REVIEW_PROMPT | COLLECTION | NOTICE, Back::TO_TITLE},
    {"OPTION", true, Ad::eScreen::OPTION, kTitleMusic, NONE, Back::TO_TITLE},
    {"SHOP", true, Ad::eScreen::SHOP, kTitleMusic, SELECT, Back::TO_TITLE},
    {"PLAY", true, Ad::eScreen::PLAY, kPlayMusic, SELECT | RESULTS | NOTICE | TUTORIAL_PAGES | MY_LIST,
     Back::LEAVE_PLAY},
    {"RESULT", true, Ad::eScreen::RESULT, nullptr, NONE, Back::LEAVE_PLAY},
    {"HINT", false, Ad::eScreen::HINT, nullptr, NONE, Back::NOTHING},
    {"TUTORIAL", true, Ad::eScreen::TUTORIAL, kTitleMusic, SELECT, Back::TO_TITLE},
    {"ALERT", false, Ad::eScreen::ALERT, nullptr, NONE, Back::TO_STAGE_SELECT},
    {"REVIEW", false, Ad::eScreen::TITLE, nullptr, SELECT | PLAYING | RESULTS | NOTICE, Back::NOTHING},
    {"GACHA", false, Ad::eScreen::TITLE, nullptr, NONE, Back::NOTHING},
    // The player's own stages: the list and the editor are screens of their
    // own; the code field and the daily stage's wait are dialogs over them.
    {"MY_STAGES", true, Ad::eScreen::MY_STAGES, kTitleMusic, PLAYING | RESULTS | EDITING | SELECT, Back::TO_TITLE},
    {"EDITOR", true, Ad::eScreen::EDITOR, kTitleMusic, MY_LIST, Back::LEAVE_EDITOR},
    {"CODE", false, Ad::eScreen::TITLE, nullptr, NONE, Back::CLOSE_CODE},
    {"DAILY", false, Ad::eScreen::TITLE, nullptr, NONE, Back::TO_TITLE},
};
static_assert(sizeof kStates / sizeof kStates[0] == MainScene::kStateCount, "one row per state");

// An index outside the table yields the TITLE row, so callers can use the result without a check
// of their own.
const StateRow& rowOf(MainScene::eState s) {
  const int i = static_cast<int>(s);
  return kStates[(i >= 0 && i < MainScene::kStateCount) ? i : 0];
}

constexpr const char* kCaptionFont = "fonts/rounded-mplus-2p-bold.ttf";
// The date of the daily stage when a run fixes it, and a code to play at start.
puzzle::CivilDate g_todayOverride{0, 0, 0};
// Set by setStartCode and taken by init, which empties it.
std::string g_startCode;
}  // namespace

// Unlike rowOf, a value outside the table is not mapped to TITLE: it reads as "?", so a log or
// dump shows that the state was odd.
const char* MainScene::stateName(eState s) {
  const int i = static_cast<int>(s);
  return (i >= 0 && i < kStateCount) ? kStates[i].name : "?";
}

// The match is exact, including case. When no row has the name, out keeps the value the caller
// gave it.
bool MainScene::stateFromName(const std::string& name, eState& out) {
  for (int i = 0; i < kStateCount; ++i)
    if (name == kStates[i].name) {
      out = static_cast<eState>(i);
      return true;
    }
  return false;
}

MainScene* MainScene::create() {
  return engine::autoreleased(new MainScene(), [&](MainScene& m) { return m.init(); });
}

MainScene* MainScene::getInstance() { return s_instance; }
// Forgets the root without destroying it; its destructor then finds another pointer, or null, and
// leaves s_instance alone.
void MainScene::resetInstanceForTests() { s_instance = nullptr; }

// A newer root may have registered itself before this one goes, so the pointer is cleared only
// while it still names this object.
MainScene::~MainScene() {
  if (s_instance == this) s_instance = nullptr;
}

// A switch to `to`, as the table says: every delayed step of the screen left
// behind is void, analytics hears the new screen, the screens it closes close
// and its tune plays. The run* function does what is particular to it.
void MainScene::switchTo(eState to) {
  // state_ still holds the screen being left during this whole function. The run* functions rely
  // on that: they look at the old state around the call and store the new one at their end.
  const StateRow& row = rowOf(to);
  // Delayed steps keep the epoch they were armed with. One armed at 7 finds 8 after this line and
  // does nothing.
  ++screenEpoch_;
  // The pending entry step has just been voided by the new epoch, so it can no longer clear its
  // own flag. Left set, the flag would make each later runStageSelect return at once.
  if (to != STAGE_SELECT) stageSelectPending_ = false;
  if (row.logged) Ad::getInstance()->logScreen(row.screen);
  const std::pair<unsigned, ScreenLayer*> screens[] = {
      {PLAYING, playLayer_},        {SELECT, stageSelectLayer_},      {OPTIONS, optionLayer_},
      {COLLECTION, shopLayer_},     {RESULTS, resultLayer_},          {TUTORIAL_PAGES, tutorialLayer_},
      {NOTICE, alertLayer_},        {REVIEW_PROMPT, reviewLayer_},    {MY_LIST, myStagesLayer_},
      {EDITING, editorLayer_},
  };
  for (const auto& [bit, layer] : screens)
    if ((row.closes & bit) && layer) layer->close();
  if (row.music) ExSound::getInstance()->playBackgroundMusic(row.music, true);
  // The play screen draws its own keyboard cursor instead of the ring.
  if (to == PLAY && keyboardFocus_) keyboardFocus_->hideRing();
}

// The order of the parts matters. The header and menu come before showInfo and updateStreak use
// them, the lists are loaded before the layers that receive the catalog, and the shop layer and
// the look function exist before the theme is chosen and the title cat is drawn.
bool MainScene::init() {
  if (!Layer::init()) return false;
  // Registered before anything is built, because callbacks such as the cat look function reach the
  // root through getInstance while init is still running.
  s_instance = this;
  const Geometry g;

  // Black side bars on screens wider than the content area.
  if (g.W > 1080) {
    // Half of the excess on each side: a width of 1440 leaves 360, so each bar is 180 wide. At z
    // 100 the bars cover the header (50) and the dialogs (30), but not the focus ring (99990).
    const float barW = (g.W - 1080) / 2;
    auto* left = LayerColor::create(Color4B(0, 0, 0, 255), barW, g.H);
    left->setPosition(0, 0);
    addChild(left, 100);
    auto* right = LayerColor::create(Color4B(0, 0, 0, 255), barW, g.H);
    right->setPosition(g.W - barW, 0);
    addChild(right, 100);
    barCount_ = 2;
  }
  // Bands above and below on screens taller than it.
  if (g.H > 1920) {
    // Same sum as for the side bars: a height of 2160 gives bands of 120.
    const float bandH = (g.H - 1920) / 2;
    auto* bottom = Sprite::createWithSpriteFrameName("band.png");
    // Hung by its top edge at bandH, and the upper band stands on its bottom edge at H - bandH.
    // Whatever height the picture has beyond the band falls outside the screen instead of over the
    // content.
    bottom->setAnchorPoint(Vec2(0, 1));
    bottom->setPosition(0, bandH);
    addChild(bottom, 100);
    auto* topBand = Sprite::createWithSpriteFrameName("band.png");
    topBand->setAnchorPoint(Vec2(0, 0));
    topBand->setPosition(0, g.H - bandH);
    addChild(topBand, 100);
    bandCount_ = 2;
  }

  buildHeader();
  addChild(header_, 50);
  buildTitleMenu();
  titleMenu_->setActivateSoundFileName(kButtonSound);
  titleMenu_->setPosition(0, 0);
  addChild(titleMenu_, 20);

  // The content lists, before any screen: reading them also tells the save
  // model the content's sizes and grants the shop's free items.
  catalog_.stages.load();
  catalog_.shop.load();

  playLayer_ = PlayLayer::create(&catalog_);
  playLayer_->setPosition(0, 0);
  addChild(playLayer_, 1);
  stageSelectLayer_ = StageSelectLayer::create(&catalog_);
  stageSelectLayer_->setPosition(0, 0);
  addChild(stageSelectLayer_, 25);
  stageSelectLayer_->setRunStagePlayFunc(
      [this](const std::string& file, int level, int stage) { onRunStagePlay(file, level, stage); });
  resultLayer_ = ResultLayer::create(&catalog_);
  resultLayer_->setPosition(0, 0);
  addChild(resultLayer_, 25);
  alertLayer_ = AlertLayer::create(&catalog_);
  alertLayer_->setPosition(0, 0);
  addChild(alertLayer_, 30);
  reviewLayer_ = ReviewLayer::create(&catalog_);
  reviewLayer_->setPosition(0, 0);
  addChild(reviewLayer_, 30);
  shopLayer_ = ShopLayer::create(&catalog_);
  // Every cat drawn from now on looks itself up in the shop list once.
  Player::setLookFunc([](int character) {
    Player::Look look;
    // Asks for the current root on each call instead of capturing this, since the function stays
    // registered with Player after this root is gone. Without a root the cat gets the default
    // Look.
    if (MainScene* root = MainScene::getInstance()) {
      const ShopListReader& shop = root->getCatalog().shop;
      look.file = shop.getCharacterFileName(character);
      look.offset = shop.getCharacterOffset(character);
      look.uniqueAnime = shop.isCharacterUniqueAnime(character);
    }
    return look;
  });
  shopLayer_->setPosition(0, 0);
  addChild(shopLayer_, 25);
  optionLayer_ = OptionLayer::create(&catalog_);
  optionLayer_->setPosition(0, 0);
  addChild(optionLayer_, 25);
  tutorialLayer_ = TutorialLayer::create(&catalog_);
  tutorialLayer_->setPosition(0, 0);
  addChild(tutorialLayer_, 30);
  quitLayer_ = QuitLayer::create(&catalog_);
  quitLayer_->setPosition(0, 0);
  addChild(quitLayer_, 30);
  gachaLayer_ = GachaLayer::create(&catalog_);
  gachaLayer_->setPosition(0, 0);
  addChild(gachaLayer_, 30);

  myStagesLayer_ = MyStagesLayer::create(&catalog_);
  myStagesLayer_->setPosition(0, 0);
  addChild(myStagesLayer_, 25);
  myStagesLayer_->onBack = [this] { runTitleMenu(); };
  myStagesLayer_->onEdit = [this](const std::string& id) { runEditor(id); };
  myStagesLayer_->onPlay = [this](const UserStages::Entry& e) {
    // Remembered so that leavePlay can bring the list back showing this entry.
    lastUserStage_ = e.id;
    runFreeStage(e.stage, PlayLayer::ePlayOrigin::USER_STAGE,
                 e.name.empty() ? free_text::unnamed(Helper::getCurrentLanguage()) : e.name);
  };
  myStagesLayer_->onPlayCode = [this](const puzzle::StageData& stage) {
    runFreeStage(stage, PlayLayer::ePlayOrigin::CODE, free_text::codeTitle(Helper::getCurrentLanguage()));
  };
  myStagesLayer_->onCodeField = [this](bool open) {
    // The code field is a dialog on the list, so the state changes without switchTo: the list
    // stays open, the epoch stays the same and the steps armed on the list remain valid. The
    // checks on the old state keep a late report from the field from overwriting another screen's
    // state.
    if (open && state_ == MY_STAGES) state_ = CODE;
    if (!open && state_ == CODE) state_ = MY_STAGES;
  };
  editorLayer_ = EditorLayer::create(&catalog_);
  editorLayer_->setPosition(0, 0);
  addChild(editorLayer_, 25);
  editorLayer_->onSaved = [this](const std::string& id) {
    lastUserStage_ = id;
    // The MY_STAGES row closes the editor, so neither this callback nor onLeave has to do it.
    runMyStages(id);
  };
  editorLayer_->onLeave = [this] { runMyStages(lastUserStage_); };
  // onFreeClear stores the rank, steps and points that runResult reads for a free stage, so the
  // clear has to be reported before the result is requested.
  playLayer_->onFreeClear = [this](int rank, int steps) { onFreeClear(rank, steps); };

  // A cloud save that replaced the local one changes points and stars (and
  // may bring the daily streak of another device).
  SaveData::setAfterCloudLoadFunc([] {
    // The root is looked up when the load finishes, for the same reason as in the look function
    // above.
    if (MainScene* root = MainScene::getInstance()) {
      root->updateInfo();
      root->updateStreak();
    }
  });

  // With no file name on record, the first unload skips the removal of a theme's file, as none has
  // been loaded yet.
  textureSetFile_.clear();
  resetTextureSet(false);
  showCat();
  showInfo(0, true);

  // First start: the privacy policy opens over the title.
  if (SaveData::isFirstPlay()) {
    Ad::getInstance()->setOnVideoFinishedFunc([] {});
    Ad::getInstance()->showPrivacyPolicy(this);
  }

  // Keys: the play screen's own first, then the focus ring over the buttons
  // of the screen on top, then the back key (Escape, or Backspace off the
  // play screen, where it undoes).
  keyboardFocus_ = KeyboardFocus::create();
  // The z order puts the ring above every other child, the side bars included.
  addChild(keyboardFocus_, 99990);
  auto* keys = EventListenerKeyboard::create();
  keys->onKeyPressed = [this](EventKeyboard::KeyCode code, Event*) { onKey(code); };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

  ExSound::getInstance()->preloadBackgroundMusic(kTitleMusic);
  ExSound::getInstance()->playBackgroundMusic(kTitleMusic, true);

  // Said over the title while the daily stage is being made.
  dailyLabel_ = Label::createWithTTF("", kCaptionFont, 44);
  dailyLabel_->setTextColor(Color4B(90, 63, 46, 255));
  dailyLabel_->enableOutline(Color4B(255, 250, 236, 255), 5);
  dailyLabel_->setAlignment(TextHAlignment::CENTER);
  dailyLabel_->setMaxLineWidth(900);
  dailyNotice_ = Node::create();
  // 380 below the centre of the title box, which is about where the collection button sits;
  // hideMenu has faded that out by the time the card is needed.
  dailyNotice_->setPosition(g.cx, g.cy - 10 - 380);
  dailyNotice_->setVisible(false);
  addChild(dailyNotice_, 40);
  if (auto* card = platform::NineSliceSprite::create("ui_simple_bg.png", Size(780, 130))) dailyNotice_->addChild(card);
  dailyLabel_->setPosition(0, 0);
  dailyNotice_->addChild(dailyLabel_, 1);
  // A notice on a card between the header and the title box (a bad code).
  titleNotice_ = Node::create();
  titleNotice_->setPosition(g.cx, g.cy - 10 + 440);
  titleNotice_->setVisible(false);
  // showTitleNotice fades this node alone; cascading is what makes the card and the label fade
  // with it.
  titleNotice_->setCascadeOpacityEnabled(true);
  addChild(titleNotice_, 40);
  if (auto* card = platform::NineSliceSprite::create("ui_simple_bg.png", Size(800, 150))) titleNotice_->addChild(card);
  titleNoticeLabel_ = Label::createWithTTF("", kCaptionFont, 38);
  titleNoticeLabel_->setTextColor(Color4B(196, 72, 60, 255));
  titleNoticeLabel_->setAlignment(TextHAlignment::CENTER);
  titleNoticeLabel_->setMaxLineWidth(740);
  titleNotice_->addChild(titleNoticeLabel_, 1);
  updateStreak();

  if (!g_startCode.empty()) {
    // Copied and emptied first, so the code is played once even if another root is built in the
    // same run.
    const std::string code = g_startCode;
    g_startCode.clear();
    // Queued as an action, so playCode runs after init has returned and the screens exist. A
    // switch made before then drops it.
    runIfStillCurrent(0.0f, [this, code] { playCode(code); });
  }
  return true;
}

// ---------------------------------------------------------------- header

void MainScene::buildHeader() {
  const Geometry g;
  header_ = Node::create();
  header_->setPosition(0, 0);
  // Adds a piece to the header at the given anchor and skips a null one, so a picture that could
  // not be created leaves a gap and the rest is still laid out.
  auto place = [&](Node* n, const Vec2& anchor, float x, float y) {
    if (!n) return;
    n->setAnchorPoint(anchor);
    n->setPosition(x, y);
    header_->addChild(n);
  };
  place(Sprite::createWithSpriteFrameName("ui_top_point_bg.png"), Vec2(0, 1), g.cx - 495, g.top - 30 - g.TI);
  place(Sprite::createWithSpriteFrameName("ui_top_star_bg.png"), Vec2(0, 1), g.cx - 25, g.top - 23 - g.TI);
  // Each counter is two numbers at one spot: the "_b" one is added first and lies under the "_a"
  // one. Any change has to be made to both or they show different digits.
  pointNumberB_ = ExNumber::createWithSpriteFrameName(6, "ui_point_num0", "_b", false, -22);
  pointNumberA_ = ExNumber::createWithSpriteFrameName(6, "ui_point_num0", "_a", false, -22);
  place(pointNumberB_, Vec2::ANCHOR_MIDDLE, g.cx - 270, g.top - 78 - g.TI);
  place(pointNumberA_, Vec2::ANCHOR_MIDDLE, g.cx - 270, g.top - 78 - g.TI);
  starNumberB_ = ExNumber::createWithSpriteFrameName(4, "ui_star_num0", "_b01", false, -22);
  starNumberA_ = ExNumber::createWithSpriteFrameName(4, "ui_star_num0", "_a01", false, -22);
  place(starNumberB_, Vec2::ANCHOR_MIDDLE, g.cx + 160, g.top - 78 - g.TI);
  place(starNumberA_, Vec2::ANCHOR_MIDDLE, g.cx + 160, g.top - 78 - g.TI);
  place(Sprite::createWithSpriteFrameName("ui_star_slash_b.png"), Vec2::ANCHOR_MIDDLE, g.cx + 320, g.top - 78 - g.TI);
  place(Sprite::createWithSpriteFrameName("ui_star_slash_a.png"), Vec2::ANCHOR_MIDDLE, g.cx + 320, g.top - 78 - g.TI);
  auto* maxB = ExNumber::createWithSpriteFrameName(4, "ui_star_max_num0", "_b", false, -13);
  auto* maxA = ExNumber::createWithSpriteFrameName(4, "ui_star_max_num0", "_a", false, -13);
  maxB->setNum(kStarMax);
  maxA->setNum(kStarMax);
  place(maxB, Vec2::ANCHOR_MIDDLE, g.cx + 384, g.top - 88 - g.TI);
  place(maxA, Vec2::ANCHOR_MIDDLE, g.cx + 384, g.top - 88 - g.TI);

  catPanel_ = Node::create();
  catPanel_->setPosition(0, 0);
  if (auto* bg = Sprite::createWithSpriteFrameName("ui_top_cat_bg.png")) {
    bg->setAnchorPoint(Vec2(0, 1));
    bg->setPosition(g.cx - 495, g.top - 148 - g.TI);
    catPanel_->addChild(bg);
  }
  // The kittens get no cat number or place here; the first showInfo that finds them off screen
  // gives them both through reset.
  for (int i = 0; i < 3; ++i) {
    Kitten* k = Kitten::create();
    catPanel_->addChild(k, 1);
    kittens_.push_back(k);
  }
  header_->addChild(catPanel_);

  // At start the saved values are set at once. Later changes go through updateInfo, which counts
  // up or down to them.
  const double points = SaveData::getPoint();
  const double stars = SaveData::getStar();
  pointNumberB_->setNum(points);
  pointNumberA_->setNum(points);
  starNumberB_->setNum(stars);
  starNumberA_->setNum(stars);
}

void MainScene::showInfo(float delay, bool showCats) {
  const Geometry g;
  catPanel_->setVisible(showCats);
  // Deal the cats anew whenever they were off screen: three different cats.
  if (!header_->isVisible() || (!kittens_.empty() && !kittens_[0]->isVisible())) {
    std::vector<int> cats = {0, 1, 2, 3, 4};
    float offset = 300;
    for (Kitten* k : kittens_) {
      // The upper bound must be a valid index, hence size - 1: the draws are from 0 to 4, then 0
      // to 3, then 0 to 2.
      const int pick = Helper::getRand(0, static_cast<int>(cats.size()) - 1);
      k->reset(cats[static_cast<size_t>(pick)], Vec2(g.cx - 495 + offset, g.top - 180 - g.TI));
      // A number that was drawn leaves the pool, so the next kitten cannot get it. The offsets
      // 300, 550 and 800 place the three side by side in the panel.
      cats.erase(cats.begin() + pick);
      offset += 250;
    }
  }
  // Drops a hideInfo that is still running; its final Hide would otherwise take the header away
  // again after this Show.
  header_->stopAllActions();
  header_->runAction(Sequence::create(Show::create(), DelayTime::create(delay),
                                     MoveTo::create(0.2f, Vec2(0, 0)), nullptr));
}

// The header slides up by 220 and is then hidden. The Hide also matters for showInfo, which takes
// an invisible header as its sign to deal new cats.
void MainScene::hideInfo() {
  header_->stopAllActions();
  header_->runAction(Sequence::create(MoveTo::create(0.2f, Vec2(0, 220)), Hide::create(), nullptr));
}

// Lets the header count from the numbers it shows to the saved ones, with a ticking sound for
// about as long as the longer of the two counts.
void MainScene::updateInfo() {
  const int points = SaveData::getPoint();
  const int stars = SaveData::getStar();
  const int dp = std::abs(points - static_cast<int>(pointNumberA_->getNum()));
  const int ds = std::abs(stars - static_cast<int>(starNumberA_->getNum()));
  // Points and stars run at the same speed, so the larger difference ends last and sets how long
  // the sound goes on.
  const int d = dp >= ds ? dp : ds;
  if (d > 0) {
    // 0.0025 seconds for each unit, one tick every 0.1 seconds: a difference of 100 takes 0.25
    // seconds and gives 2 ticks. Below 40 the result is 0 and the count is silent.
    const int ticks = static_cast<int>(static_cast<float>(d) * 0.0025f / 0.1f);
    if (ticks > 0)
      runAction(Repeat::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([] {
                                 ExSound::getInstance()->playEffect(game::sound::kCount);
                               }),
                                                nullptr),
                               static_cast<unsigned>(ticks)));
  }
  pointNumberB_->setNumGradually(points, 0.0025f, false);
  pointNumberA_->setNumGradually(points, 0.0025f, false);
  starNumberB_->setNumGradually(stars, 0.0025f, false);
  starNumberA_->setNumGradually(stars, 0.0025f, false);
}

// Buttons are enabled after the fade, so they take no taps while they are still appearing.
void MainScene::showMenu(float delay) {
  // Also cancels an enabling step left from an earlier call. hideMenu does the same, otherwise a
  // menu due to appear in 0.3 seconds could become active under the next screen.
  titleMenu_->stopAllActions();
  titleMenu_->runAction(Sequence::create(DelayTime::create(delay), FadeIn::create(0.2f),
                                        CallFunc::create([this] { titleMenu_->setEnabled(true); }), nullptr));
}

void MainScene::hideMenu() {
  titleMenu_->stopAllActions();
  titleMenu_->runAction(FadeOut::create(0.2f));
  titleMenu_->setEnabled(false);
}

// Drops a can from the given spot onto the cat panel and sends the kittens after it.
void MainScene::runLifeEffect(const Vec2& worldPosition) {
  const Geometry g;
  auto* can = Sprite::createWithSpriteFrameName("ui_top_can.png");
  // The header may be sliding while this runs, so the world position is converted to its space.
  // The cat panel sits at 0, 0 in the header, which lets the same coordinates serve for a child of
  // the panel.
  can->setPosition(header_->convertToNodeSpace(worldPosition));
  catPanel_->addChild(can);
  const Vec2 target(g.cx - 433, g.top - 190 - g.TI);
  // The can takes 0.5 seconds to land and waits 2.0, then leaves to the left in 1.5. The kittens
  // get the matching 2.5 and 1.5 with the same shift of -200, so they and the can move off
  // together. A change of one timing needs the other.
  can->runAction(Sequence::create(EaseBackIn::create(MoveTo::create(0.5f, target)), DelayTime::create(2.0f),
                                  MoveBy::create(1.5f, Vec2(-200, 0)), RemoveSelf::create(), nullptr));
  // The kittens stop 48 apart, at x 72, 120 and 168, each at the height it already has.
  for (size_t k = 0; k < kittens_.size(); ++k)
    kittens_[k]->getFood(Vec2(72 + 48.0f * static_cast<float>(k), kittens_[k]->getPositionY()), Vec2(-200, 0), 2.5f,
                        1.5f);
}

// ---------------------------------------------------------------- title

void MainScene::buildTitleMenu() {
  const Geometry g;
  const float BI = g.TI;
  std::vector<ExMenuItem*> items;
  // Makes one button and appends it to the list, so items.back() right after a call is the button
  // just added. An empty action is allowed: the button then does nothing when pressed.
  auto add = [&](const char* frame, float x, float y, bool zoom, const std::function<void()>& action) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(frame);
    auto* item = ExMenuItem::create(sprite, [action](Ref*) {
      if (action) action();
    });
    if (zoom) item->setZoomScale(0.9f);
    item->setPosition(x, y);
    item->setDefPosition(Vec2(x, y));
    items.push_back(item);
  };
  // Play and the collection hang from the title box (its centre is where
  // boxDown puts it): 192 and 382 below it, which is 758 and 568 up from the
  // bottom on a 9:16 screen; on shorter screens they come down with the box
  // instead of landing on its logo.
  const float boxY = g.cy - 10;
  add("ui_btn_stage.png", g.cx, boxY - 192, true, [this] { runStageSelect(); });
  items.back()->setFocusDefault(true);
  add("ui_btn_zukan.png", g.cx, boxY - 382, true, [this] { runShop(); });
  // Under them, as wide as the two together: the player's own stages and
  // today's stage (its streak written under it). A screen too short for a
  // row between COLLECTION and HOW TO PLAY (4:3, landscape) has them a size
  // smaller on either side of COLLECTION.
  const float rowTop = boxY - 382 - 75, rowBottom = g.oy + 188 + BI + 65;
  // A row needs 188 of height: the buttons' 124 plus gaps of 40 and 24. With a 1920 high area, its
  // bottom at 0 and no inset, boxY is 950, rowTop 493 and rowBottom 253; the 240 between them is
  // enough.
  const bool row = rowTop - rowBottom >= 124 + 40 + 24;
  // In the same example the row lands at min(398, 419) = 398. Without room for a row, the buttons
  // share the height of the collection button.
  const float rowY = row ? std::min(boxY - 552, rowTop - 12 - 62) : boxY - 382;
  // 152 puts the two next to each other about the centre; 405 moves them out far enough to leave
  // the collection button between them.
  const float rowDx = row ? 152 : 405;
  add("ui_btn_make.png", g.cx - rowDx, rowY, true, [this] { runMyStages(); });
  if (!row) items.back()->setDefScale(0.72f), items.back()->setScale(0.72f);
  add("ui_btn_daily.png", g.cx + rowDx, rowY, true, [this] { runDaily(); });
  if (!row) items.back()->setDefScale(0.72f), items.back()->setScale(0.72f);
  streakLabel_ = Label::createWithTTF("", kCaptionFont, row ? 34 : 30);
  streakLabel_->setTextColor(Color4B(90, 63, 46, 255));
  streakLabel_->enableOutline(Color4B(255, 250, 236, 255), 4);
  streakLabel_->setAlignment(TextHAlignment::CENTER);
  streakLabel_->setPosition(g.cx + rowDx, rowY - (row ? 88 : 72));
  // Stays hidden until updateStreak finds at least one day to show.
  streakLabel_->setVisible(false);
  add("ui_btn_option.png", g.ox + g.W - 120 - g.SI, g.top - 360 - g.TI, true, [this] { runOption(); });
  add("ui_btn_tutorial.png", g.cx, g.oy + 188 + BI, true, [this] {
    // An empty file and -1 mean that no stage was chosen, in contrast to onRunStagePlay, which
    // hands over the stage the player picked.
    tutorialLayer_->reset("", -1, -1);
    runTutorial();
  });
  add("ui_btn_privacy01.png", g.ox + 80 + g.SI, g.oy + 60 + BI, true, [this] {
    Ad::getInstance()->setOnVideoFinishedFunc([] {});
    Ad::getInstance()->showPrivacyPolicy(this);
  });
  add("ui_btn_privacy02.png", g.ox + 320 + g.SI, g.oy + 66 + BI, false, nullptr);
  // Language 9 is Japanese. It adds a second store button at the upper place, and the first one
  // moves 230 lower, from 374 to 604 below the top.
  const bool japanese = Helper::getCurrentLanguage() == 9;
  auto openStore = [](const char* url) {
    // Keeps the pointer, not a copy of the text, so the address passed in has to live as long as
    // the menu. Without a host the button does nothing.
    return [url] {
      if (platform::Host* host = platform::getHost()) host->openURL(url);
    };
  };
  if (japanese)
    add("ui_btn_app02.png", g.ox + 149 + g.SI, g.top - 374 - g.TI, true,
        openStore(neko::deployment::kSISTER_APP2_URL));
  add("ui_btn_app01.png", g.ox + 149 + g.SI, japanese ? g.top - 604 - g.TI : g.top - 374 - g.TI, true,
      openStore(neko::deployment::kSISTER_APP1_URL));
  titleMenu_ = ExMenu::createWithArray(items);
  titleMenu_->addChild(streakLabel_, 1);  // fades with the buttons
}

// Replaces the title's theme in four steps that must keep their order: the old nodes go, their
// frames and textures are unloaded, the new file is loaded and the background is built from it.
// With animated set the same steps run behind a white flash.
void MainScene::resetTextureSet(bool animated) {
  auto removeOld = [this] {
    if (titleBackground_) {
      titleBackground_->removeFromParent();
      titleBackground_ = nullptr;
    }
  };
  auto unload = [this] {
    auto* cache = SpriteFrameCache::getInstance();
    // The pages go too: a theme's pictures are only ever shown by the title.
    if (textureSetFile_.size() > 2) cache->removeSpriteFramesAndTexturesFromFile(textureSetFile_);
    // Themes use the same frame names, so the old entries are removed by name as well; the names
    // run from ui_bg_deco00.png to ui_bg_deco11.png.
    cache->removeSpriteFrameByName("ui_bg.png");
    char name[32];
    for (int i = 0; i < 12; ++i) {
      std::snprintf(name, sizeof name, "ui_bg_deco%02d.png", i);
      cache->removeSpriteFrameByName(name);
    }
  };
  auto load = [this] {
    // The shop layer names the file of the theme; the fixed file serves when there is no shop
    // layer yet.
    textureSetFile_ = shopLayer_ ? shopLayer_->getTextureSetFileName(-1) : "texture/tp_textureset_00.dat";
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(textureSetFile_);
    // The theme's page inflates on a worker while the rest is built.
    if (SpriteFrame* base = SpriteFrameCache::getInstance()->getSpriteFrameByName("ui_bg.png"))
      if (Texture2D* page = base->getTexture()) page->prefetch();
  };
  auto build = [this] { buildBackground(SaveData::getTextureSet()); };
  // Without the flash all four steps happen within this call, so the new background exists when it
  // returns.
  if (!animated) {
    removeOld();
    unload();
    load();
    build();
    return;
  }
  // Made on first use and kept. At z 8 it covers the background (0), the title box (5) and the cat
  // (6), while the menu (20) stays visible above it.
  if (!flashLayer_) {
    const Geometry g;
    flashLayer_ = LayerColor::create(Color4B(255, 255, 255, 255), g.W, g.H);
    flashLayer_->setPosition(0, 0);
    flashLayer_->setOpacity(0);
    addChild(flashLayer_, 8);
  }
  // A second change during a flash starts the sequence over. Each step copes with being run again:
  // removeOld, for one, finds a null pointer and does nothing.
  flashLayer_->stopAllActions();
  // The swap begins once the white is opaque, and the pauses of 0.1 seconds let frames pass
  // between removing the nodes, unloading and loading. The steps capture this alone, so they
  // remain valid after this function has returned.
  flashLayer_->runAction(Sequence::create(Show::create(), FadeIn::create(0.5f), CallFunc::create(removeOld),
                                         DelayTime::create(0.1f), CallFunc::create(unload), DelayTime::create(0.1f),
                                         CallFunc::create(load), CallFunc::create(build), FadeOut::create(0.5f),
                                         Hide::create(), nullptr));
}

void MainScene::buildBackground(int textureSet) {
  const Geometry g;
  titleBackground_ = Node::create();
  titleBackground_->setPosition(0, 0);
  addChild(titleBackground_, 0);
  TitleBackground::build(titleBackground_, textureSet);
  // The box is made with the first background and survives theme changes, because other functions
  // move it and use titleBox_ without a null check.
  if (!titleBox_) {
    titleBox_ = Sprite::createWithSpriteFrameName("ui_top_box.png");
    titleBox_->setPosition(g.cx, g.cy - 10);
    addChild(titleBox_, 5);
  }
}

// The notices (the unlock alert, the review prompt) are cards among rays and
// ornaments: over the title box its logo would show through them, so the box
// rises out of the way; the next screen brings it down again (boxDown).
void MainScene::boxOutOfTheWay() {
  const Geometry g;
  // The last request wins: a movement still under way would otherwise go on pulling the box to its
  // old target.
  titleBox_->stopAllActions();
  titleBox_->runAction(Spawn::create(MoveTo::create(0.2f, Vec2(g.cx, g.top - g.TI)), FadeOut::create(0.2f), nullptr));
}

void MainScene::boxDown() {
  const Geometry g;
  titleBox_->stopAllActions();
  titleBox_->runAction(
      Spawn::create(FadeIn::create(0.2f), MoveTo::create(0.2f, Vec2(g.cx, g.cy - 10)), nullptr));
}

// ---------------------------------------------------------------- title cat

void MainScene::showCat() {
  const Geometry g;
  // Not every switch away from the title calls hideCat (the review prompt and the daily wait do
  // not), so a cat may still be there; without this a second one would be added over it.
  if (titleCat_) titleCat_->removeFromParent();
  titleCat_ = Player::create();
  if (!titleCat_) return;
  titleCat_->setScale(3.375f);
  addChild(titleCat_, 6);
  if (Helper::getRand(0.5f)) {
    titleCat_->setPosition(g.cx, g.cy + 260);
    titleCat_->setState(Player::SIT);
    return;
  }
  // Round one isometric cell for ever: 108 across, 54 up or down per leg.
  titleCat_->setPosition(g.cx, g.cy + 314);
  titleCat_->setState(Player::WALK_IN_PLACE);
  // The steps keep their own pointer because hideCat clears titleCat_ while the cat still walks
  // for half a second.
  Player* cat = titleCat_;
  auto face = [cat](Player::eDirection d) { return CallFunc::create([cat, d] { cat->setDirection(d); }); };
  titleCat_->runAction(RepeatForever::create(Sequence::create(
      face(Player::FRONT_LEFT), MoveTo::create(1.2f, Vec2(g.cx - 108, g.cy + 260)), face(Player::FRONT_RIGHT),
      MoveTo::create(1.2f, Vec2(g.cx, g.cy + 206)), face(Player::BACK_RIGHT),
      MoveTo::create(1.2f, Vec2(g.cx + 108, g.cy + 260)), face(Player::BACK_LEFT),
      MoveTo::create(1.2f, Vec2(g.cx, g.cy + 314)), nullptr)));
}

void MainScene::hideCat() {
  if (!titleCat_) return;
  // Still visible during the screen change; gone half a second later.
  titleCat_->runAction(Sequence::create(DelayTime::create(0.5f), RemoveSelf::create(), nullptr));
  // Forgotten at once, so a quick return to the title makes a new cat and leaves the old one to
  // remove itself.
  titleCat_ = nullptr;
}
// Draws a finished board straight to the renderer, apart from the normal scene drawing: the
// background and play layer, then the clear lettering and, for a campaign stage, its level and
// stage numbers. The lettering and labels are built for this one drawing and never join the scene.
void MainScene::visitPlayLayer() {
  const Geometry g;
  Renderer* renderer = Director::getInstance()->getRenderer();
  if (!renderer) return;
  // Nodes in the scene graph are drawn with the transform they have on screen.
  auto drawInPlace = [renderer](Node* n) {
    if (!n) return;
    const Node* parent = n->getParent();
    // A node without a parent is drawn with the identity transform.
    n->visit(renderer, parent ? parent->getNodeToWorldTransform() : Affine(), true);
  };
  drawInPlace(titleBackground_);
  drawInPlace(playLayer_);

  // The clear lettering, one shadow and one face per letter.
  struct Letter { int frame; float x, y; };
  std::vector<Letter> letters;
  const int lang = Helper::getCurrentLanguage();
  if (lang == 9) {
    // Seven letters: the first three form the upper row, the other four the lower one.
    const float xs[] = {-170, 0, 170, -255, -85, 85, 255};
    for (int i = 0; i < 7; ++i) letters.push_back({i + 1, xs[i], i < 3 ? 130.0f : -130.0f});
  } else {
    // Fifteen letters: five in the upper row and ten in the lower one.
    const float xs[] = {-216, -112, -2, 111, 216, -461, -347, -225, -114, -16, 79, 181, 283, 385, 485};
    for (int i = 0; i < 15; ++i) {
      int frame = i + 1;
      float x = xs[i];
      // The last position differs by language: 485 holds for the Spanish caption with frame 7, the
      // others use frame 15 at 464.
      if (i == 14) {
        if (lang == 5)
          frame = 7;  // the Spanish caption reuses its seventh letter
        else
          x = 464;
      }
      letters.push_back({frame, x, i < 5 ? 130.0f : -130.0f});
    }
  }
  Node* lettering = Node::create();
  // Lowers both rows by 64, so their centres come to 66 above and 194 below the middle of the
  // screen.
  lettering->setPosition(0, -64);
  char name[40];
  for (const auto& l : letters) {
    std::snprintf(name, sizeof name, "gameclear_word%02d_b.png", l.frame);
    if (Sprite* shadow = Sprite::createWithSpriteFrameName(name)) {
      shadow->setPosition(g.cx + l.x, g.cy + l.y);
      lettering->addChild(shadow, 0);
    }
    std::snprintf(name, sizeof name, "gameclear_word%02d_a.png", l.frame);
    if (Sprite* face = Sprite::createWithSpriteFrameName(name)) {
      face->setPosition(g.cx + l.x, g.cy + l.y);
      lettering->addChild(face, 5);
    }
  }
  lettering->visit(renderer, Affine(), true);
  // A free stage has no level and stage to show.
  if (!playLayer_->isCampaign()) return;

  Node* labels = Node::create();
  if (Sprite* s = Sprite::createWithSpriteFrameName("tweet_level.png")) {
    s->setPosition(g.cx - 285, g.cy + 340);
    labels->addChild(s);
  }
  if (Sprite* s = Sprite::createWithSpriteFrameName("tweet_stage.png")) {
    s->setPosition(g.cx + 120, g.cy + 340);
    labels->addChild(s);
  }
  auto number = [&](int value, const char* suffix, float x) {
    ExNumber* n = ExNumber::createWithSpriteFrameName(2, "ui_stage_num0", suffix, true, -22);
    n->setNum(value);
    n->setPosition(x, g.cy + 350);
    labels->addChild(n);
  };
  // Both are counted from zero inside the game and from one on screen: stage 0 is shown as 1.
  const int stageNo = playLayer_->getStage() + 1;
  const int levelNo = playLayer_->getLevel() + 1;
  // The "_b" numbers are added before the "_a" ones at the same place, so they lie underneath as a
  // shadow.
  number(stageNo, "_b", g.cx + 280);
  number(levelNo, "_b", g.cx - 150);
  number(stageNo, "_a", g.cx + 280);
  number(levelNo, "_a", g.cx - 150);
  labels->visit(renderer, Affine(), true);
}

// ---------------------------------------------------------------- screens

void MainScene::runIfStillCurrent(float delay, const std::function<void()>& step) {
  // Taken when the step is armed. The action itself still runs after the delay, but the step is
  // skipped if any switch has raised the epoch in the meantime.
  const unsigned armed = screenEpoch_;
  runAction(Sequence::create(DelayTime::create(delay), CallFunc::create([this, armed, step] {
                               if (armed == screenEpoch_) step();
                             }),
                             nullptr));
}

void MainScene::runTitleMenu() {
  if (state_ == TITLE) return;
  switchTo(TITLE);
  // The player may come from the daily wait, whose card would otherwise stay over the title.
  dailyNotice_->setVisible(false);
  updateStreak();
  boxDown();
  showMenu(0.3f);
  showInfo(0.3f, true);
  showCat();
  state_ = TITLE;
}

// Second half of entering stage select: opens the list, or puts the unlock alert first when a
// level has just been unlocked. Closing the alert through the back key calls runStageSelect again,
// which asks the same question anew.
void MainScene::stageSelectEntryStep() {
  showUnlockLevel_ = stageSelectLayer_->getUnlockedLevel();
  if (showUnlockLevel_ <= 0) {
    stageSelectLayer_->open();
    alertLayer_->close();
    hideCat();
    state_ = STAGE_SELECT;
  } else {
    boxOutOfTheWay();
    alertLayer_->resetForUnlock(showUnlockLevel_);
    alertLayer_->open();
    // The level has been handed to the alert, so it is cleared here.
    showUnlockLevel_ = -1;
    // The switch to STAGE_SELECT has already closed the other screens, so the alert takes over the
    // state directly, without a switch of its own.
    state_ = ALERT;
  }
}

void MainScene::runStageSelect() {
  if (state_ == STAGE_SELECT) return;
  // A second call while the entry step is still pending (a double tap during
  // the closing animation) does nothing.
  if (stageSelectPending_) return;
  // After a board or the alert the entry step waits 0.2 seconds while the closing layers leave;
  // from the other screens it runs at once.
  const bool fromBoard = state_ == PLAY || state_ == ALERT;
  switchTo(STAGE_SELECT);
  boxDown();
  hideMenu();
  showInfo(0.3f, true);
  // Left early (back during a clear's lettering, before the result): the
  // header still shows the numbers from before that clear.
  updateInfo();
  if (fromBoard) {
    stageSelectPending_ = true;
    runIfStillCurrent(0.2f, [this] {
      // Cleared before the step, because from here on state_ is what tells a repeated call that
      // the work is done.
      stageSelectPending_ = false;
      stageSelectEntryStep();
    });
  } else {
    stageSelectEntryStep();
  }
}

void MainScene::runOption() {
  if (state_ == OPTION) return;
  switchTo(OPTION);
  hideMenu();
  showInfo(0.3f, true);
  optionLayer_->open();
  hideCat();
  state_ = OPTION;
}

void MainScene::runShop() {
  if (state_ == SHOP) return;
  // Read before state_ changes below; the shop is told where the player came from.
  const bool fromStageSelect = state_ == STAGE_SELECT;
  switchTo(SHOP);
  hideMenu();
  showInfo(0.3f, true);
  shopLayer_->open(fromStageSelect);
  hideCat();
  state_ = SHOP;
}

// Starts a campaign stage. The board is rebuilt by reset before open shows it, and the title box
// waits 0.3 seconds before it rises and fades.
void MainScene::runStagePlay(const std::string& file, int level, int stage) {
  if (state_ == PLAY) return;
  switchTo(PLAY);
  const Geometry g;
  playLayer_->reset(file, level, stage);
  playLayer_->open();
  titleBox_->stopAllActions();
  titleBox_->runAction(Sequence::create(DelayTime::create(0.3f), MoveTo::create(0.5f, Vec2(g.cx, g.top - g.TI)),
                                       FadeOut::create(0.2f), nullptr));
  hideMenu();
  hideInfo();
  hideCat();
  state_ = PLAY;
}

// Plays a board again, from the play screen or from its result. The title box comes down as a
// curtain, the board is rebuilt behind it after 0.5 seconds and opened after 1.0, and the box
// starts to lift at 1.2.
void MainScene::retry(const std::string& file, int level, int stage) {
  if (state_ != PLAY && state_ != RESULT) return;
  switchTo(PLAY);
  const Geometry g;
  // The PLAY row does not close the play layer itself, so it is closed here.
  playLayer_->close();
  // The rebuild and reopening happen behind the curtain, and only if the
  // player is still on this retry (not gone home meanwhile).
  const unsigned armed = screenEpoch_;
  PlayLayer* play = playLayer_;
  // A free stage (no file) is played again from what the screen was given.
  const bool replay = file.empty() && !playLayer_->isCampaign();
  playLayer_->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this, armed, play, file, level, stage, replay] {
                                          if (armed != screenEpoch_) return;
                                          // The stage is copied first, since getStageData refers
                                          // to data inside the very layer that reset is about to
                                          // fill.
                                          if (replay)
                                            play->reset(puzzle::StageData(play->getStageData()), play->getOrigin());
                                          else
                                            play->reset(file, level, stage);
                                        }),
                                        DelayTime::create(0.5f), CallFunc::create([this, armed, play] {
                                          if (armed == screenEpoch_) play->open();
                                        }),
                                        nullptr));
  titleBox_->stopAllActions();
  titleBox_->runAction(Sequence::create(
      Spawn::create(FadeIn::create(0.2f), MoveTo::create(0.2f, Vec2(g.cx, g.cy - 10)), nullptr),
      DelayTime::create(1.0f), MoveTo::create(0.5f, Vec2(g.cx, g.top - g.TI)), FadeOut::create(0.2f), nullptr));
  hideInfo();
  state_ = PLAY;
}

// Shows the result of the board just played; in other states the call is ignored. The first
// argument is unused. Campaign stages show the points passed in, free stages the ones onFreeClear
// stored.
void MainScene::runResult(bool, int points, int rank, int level, int stage) {
  if (state_ != PLAY) return;
  switchTo(RESULT);
  showInfo(0.3f, true);
  updateInfo();
  if (playLayer_->isCampaign()) {
    resultLayer_->reset(level, stage, points, rank);
  } else {
    const int lang = Helper::getCurrentLanguage();
    const puzzle::StageData& played = playLayer_->getStageData();
    const std::string code = puzzle::encodeStageCode(played);
    std::string share, note;
    if (playLayer_->getOrigin() == PlayLayer::ePlayOrigin::DAILY) {
      SaveData::DailyResult best;
      // The date is the one the daily stage was started for, not today's, so a clear after
      // midnight still counts for the stage that was on the board.
      const int64_t day = puzzle::daysFromCivil(dailyDate_.year, dailyDate_.month, dailyDate_.day);
      // If the save has no best for that day, the clear just made stands in for it.
      if (!SaveData::getDailyBest(day, best)) best = SaveData::DailyResult{day, freeRank_, freeSteps_, 0};
      note = free_text::dailyBest(lang, best.stars, best.steps, SaveData::getDailyStreak(day));
      share = free_text::dailyShareText(lang, dailyDate_, freeRank_, code);
    } else {
      share = free_text::codeShareText(lang, playLayer_->getOrigin() == PlayLayer::ePlayOrigin::USER_STAGE
                                                 ? playLayer_->getFreeTitle()
                                                 : std::string(),
                                       code);
    }
    resultLayer_->resetFree(freePoints_, rank, share, note, code);
  }
  resultLayer_->open();
  state_ = RESULT;
}

void MainScene::runTutorial() {
  if (state_ == TUTORIAL) return;
  switchTo(TUTORIAL);
  hideMenu();
  showInfo(0.3f, true);
  tutorialLayer_->open();
  hideCat();
  state_ = TUTORIAL;
}

void MainScene::runReview() {
  if (state_ == REVIEW) return;
  switchTo(REVIEW);
  boxOutOfTheWay();
  showInfo(0.3f, true);
  reviewLayer_->open();
  hideMenu();
  state_ = REVIEW;
}

// Opens a draw over the result. If reset reports that there is nothing to draw, endGacha brings
// the result back at once.
void MainScene::runGacha() {
  if (state_ == GACHA) return;
  switchTo(GACHA);
  if (gachaLayer_->reset()) {
    showInfo(0.3f, true);
    gachaLayer_->open();
    state_ = GACHA;
  } else {
    endGacha();
  }
}

void MainScene::endGacha() {
  gachaLayer_->close();
  // Only a draw hands back to the result; a late call from elsewhere must not
  // pop the result over another screen.
  if (state_ != GACHA && state_ != RESULT) return;
  // This return does not pass through switchTo, so the steps armed during the draw are voided by
  // hand. The result layer is opened again without a reset and keeps what it showed.
  ++screenEpoch_;
  resultLayer_->open();
  state_ = RESULT;
}

// ---------------------------------------------------------------- free stages

void MainScene::runMyStages(const std::string& showId) {
  if (state_ == MY_STAGES) return;
  switchTo(MY_STAGES);
  boxDown();
  hideMenu();
  showInfo(0.3f, true);
  // The numbers may have changed on the board the player returns from, so the header counts to the
  // saved ones.
  updateInfo();
  myStagesLayer_->openShowing(showId);
  hideCat();
  state_ = MY_STAGES;
}

void MainScene::runEditor(const std::string& id) {
  if (state_ == EDITOR) return;
  switchTo(EDITOR);
  const Geometry g;
  // An empty id, for a new stage, leaves the last one in place; leaving the editor without saving
  // then returns to that entry.
  if (!id.empty()) lastUserStage_ = id;
  editorLayer_->edit(id);
  editorLayer_->open();
  titleBox_->stopAllActions();
  titleBox_->runAction(Spawn::create(MoveTo::create(0.3f, Vec2(g.cx, g.top - g.TI)), FadeOut::create(0.2f), nullptr));
  hideMenu();
  hideInfo();
  hideCat();
  state_ = EDITOR;
}

void MainScene::runCodeEntry() {
  if (state_ == CODE) return;
  if (state_ != MY_STAGES) runMyStages();
  // runMyStages has set the state in the line above. Opening the field is reported through
  // onCodeField, and that callback sets CODE.
  if (state_ == MY_STAGES) myStagesLayer_->openCodeField();
}

// Plays a stage that is not part of the campaign: one of the player's own, one from a code or the
// daily one.
void MainScene::runFreeStage(const puzzle::StageData& stage, PlayLayer::ePlayOrigin origin, const std::string& title) {
  if (state_ == PLAY) return;
  // Tested before switchTo, so a refused stage leaves the current screen as it is.
  if (stage.isEmpty()) {
    NEKO_LOGW("play: an empty stage was chosen; nothing to play");
    return;
  }
  switchTo(PLAY);
  const Geometry g;
  // Cleared so that the result cannot show the figures of an earlier free stage.
  freeRank_ = freeSteps_ = freePoints_ = 0;
  playLayer_->setFreeTitle(title);
  // The play layer gets a copy of its own; the caller's stage, such as dailyStage_, remains usable
  // for another round.
  playLayer_->reset(puzzle::StageData(stage), origin);
  playLayer_->open();
  titleBox_->stopAllActions();
  titleBox_->runAction(Sequence::create(DelayTime::create(0.3f), MoveTo::create(0.5f, Vec2(g.cx, g.top - g.TI)),
                                       FadeOut::create(0.2f), nullptr));
  dailyNotice_->setVisible(false);
  hideMenu();
  hideInfo();
  hideCat();
  state_ = PLAY;
}

// Decides by the origin of the board, not by state_, so it works the same from the play screen and
// from the result.
void MainScene::leavePlay() {
  switch (playLayer_->getOrigin()) {
    case PlayLayer::ePlayOrigin::CAMPAIGN: runStageSelect(); break;
    case PlayLayer::ePlayOrigin::USER_STAGE:
    case PlayLayer::ePlayOrigin::CODE: runMyStages(lastUserStage_); break;
    case PlayLayer::ePlayOrigin::DAILY: runTitleMenu(); break;
  }
}

bool MainScene::playCode(const std::string& code) {
  puzzle::StageData stage;
  std::string error;
  puzzle::eCodeRefusal why = puzzle::eCodeRefusal::NONE;
  // Decoded before any screen changes: a bad code shows the notice and the player stays where they
  // are.
  if (!puzzle::decodeStageCode(code, stage, &error, &why)) {
    NEKO_LOGW("stage code refused: %s", error.c_str());
    showTitleNotice(free_text::codeRefusal(Helper::getCurrentLanguage(),
                                           why == puzzle::eCodeRefusal::NONE ? puzzle::eCodeRefusal::NOT_A_CODE : why));
    return false;
  }
  // Goes through the title because its row closes the options, the collection and the editor,
  // which the PLAY row leaves open. It also ends a running board, for which runFreeStage would
  // return at once.
  if (state_ != TITLE) runTitleMenu();
  runFreeStage(stage, PlayLayer::ePlayOrigin::CODE, free_text::codeTitle(Helper::getCurrentLanguage()));
  return true;
}

void MainScene::showTitleNotice(const std::string& text) {
  titleNoticeText_ = text;
  titleNoticeLabel_->setString(text);
  // A second notice may arrive while the first is fading, so its sequence is stopped and the
  // opacity restored. Each notice then gets its full 4 seconds before the half second of fading.
  titleNotice_->stopAllActions();
  titleNotice_->setOpacity(255);
  titleNotice_->setVisible(true);
  titleNotice_->runAction(Sequence::create(DelayTime::create(4.0f), FadeOut::create(0.5f), Hide::create(),
                                          CallFunc::create([this] { titleNoticeText_.clear(); }), nullptr));
}

void MainScene::onFreeClear(int rank, int steps) {
  freeRank_ = rank;
  freeSteps_ = steps;
  freePoints_ = 0;
  // Other free stages, and a clear without a rank, earn nothing and leave the streak alone.
  if (playLayer_->getOrigin() != PlayLayer::ePlayOrigin::DAILY || rank <= 0) return;
  // The day's first clear earns a clear's points, once; later ones only
  // better the day's best.
  const int64_t day = puzzle::daysFromCivil(dailyDate_.year, dailyDate_.month, dailyDate_.day);
  if (SaveData::recordDaily(day, rank, steps, puzzle::kDailyVersion)) {
    // Rank 3 gives 30 points. runResult reads freePoints_ later, so a repeated clear, which leaves
    // it at 0, shows no points.
    freePoints_ = rank * 10;
    SaveData::addPoint(freePoints_);
  }
  updateStreak();
}

void MainScene::updateStreak() {
  // Does nothing while the menu that holds the label has not been built.
  if (!streakLabel_) return;
  // Counts up to the current day, not to dailyDate_, which stays on the day last played.
  const puzzle::CivilDate d = today();
  const int days = SaveData::getDailyStreak(puzzle::daysFromCivil(d.year, d.month, d.day));
  streakLabel_->setString(free_text::streak(Helper::getCurrentLanguage(), days));
  streakLabel_->setVisible(days > 0);
}

bool MainScene::setToday(const std::string& date) {
  puzzle::CivilDate d;
  // A text that is not a date leaves an earlier override in force.
  if (!puzzle::parseDate(date, d)) return false;
  g_todayOverride = d;
  return true;
}

puzzle::CivilDate MainScene::today() {
  // Year 0 means that no date was fixed. Otherwise the day is taken in UTC, so it changes at the
  // same moment in every time zone.
  if (g_todayOverride.year > 0) return g_todayOverride;
  return puzzle::utcDateOf(static_cast<int64_t>(std::time(nullptr)));
}

// Has to be called before the root is created, since init is where the code is read.
void MainScene::setStartCode(const std::string& code) { g_startCode = code; }

void MainScene::runDaily() {
  if (state_ == DAILY || state_ == PLAY) return;
  const puzzle::CivilDate day = today();
  switchTo(DAILY);
  hideMenu();
  // Set before the stage is started or awaited: pollDaily takes any other state as a sign that the
  // player has left.
  state_ = DAILY;
  dailyDate_ = day;
  // A stage already made for this day is played at once, without the notice or a worker.
  if (dailyMadeFor_ == day && !dailyStage_.isEmpty()) {
    runFreeStage(dailyStage_, PlayLayer::ePlayOrigin::DAILY, free_text::dailyTitle(Helper::getCurrentLanguage(), day));
    return;
  }
  dailyLabel_->setString(free_text::dailyMaking(Helper::getCurrentLanguage()));
  dailyNotice_->setVisible(true);
  dailyWaitFrames_ = 0;
  // Made off the frame loop; a run without worker threads makes it at the
  // first poll instead.
  if (!dailyWorker_.valid()) {
#ifdef NEKO_NO_WORKER_THREADS
    dailyWorker_ = std::async(std::launch::deferred, [day] { return puzzle::dailyStage(day); });
#else
    // Reached when no future is pending. Assigning over one from std::async would block the frame
    // loop until its task ended, so a worker left from an earlier visit is polled further instead.
    dailyWorker_ = std::async(std::launch::async, [day] { return puzzle::dailyStage(day); });
#endif
  }
  // Removes a poll from an earlier visit, so a return during the wait does not leave two running.
  // An interval of 0 polls on each frame.
  unschedule("daily.poll");
  schedule([this](float) { pollDaily(); }, 0.0f, "daily.poll");
}

void MainScene::pollDaily() {
  if (!dailyWorker_.valid()) {
    unschedule("daily.poll");
    return;
  }
  ++dailyWaitFrames_;
  // A headless run joins at a fixed frame, so its scripts see the stage at
  // the same moment on every machine; a window takes it once it is ready.
  bool ready;
  // The window's test is for "not timeout" rather than "ready", because a deferred future reports
  // neither: it counts as done here and does its work inside get.
  if (engine::currentRunOptions().headless)
    ready = dailyWaitFrames_ >= kDailyJoinFrames;
  else
    ready = dailyWorker_.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
  if (!ready) return;
  unschedule("daily.poll");
  const puzzle::CivilDate made = dailyDate_;
  // get waits if the worker is not finished, which can happen at the fixed frame of a headless
  // run. It also leaves the future invalid, and that is what allows runDaily to start another.
  dailyStage_ = dailyWorker_.get();
  dailyMadeFor_ = made;
  if (state_ != DAILY) return;  // left while it was being made: kept for the next visit
  dailyNotice_->setVisible(false);
  if (dailyStage_.isEmpty()) {
    NEKO_LOGW("daily stage: none could be made for %s", puzzle::formatDate(made).c_str());
    // The notice node is a child of the root, not of a screen, so it stays visible through the
    // return to the title below.
    showTitleNotice(free_text::dailyUnavailable(Helper::getCurrentLanguage()));
    runTitleMenu();
    return;
  }
  runFreeStage(dailyStage_, PlayLayer::ePlayOrigin::DAILY, free_text::dailyTitle(Helper::getCurrentLanguage(), made));
}

// On a first play the tutorial comes before the board and is handed the chosen stage. The level is
// remembered on both ways.
void MainScene::onRunStagePlay(const std::string& file, int level, int stage) {
  if (SaveData::isFirstPlay()) {
    tutorialLayer_->reset(file, level, stage);
    runTutorial();
  } else {
    runStagePlay(file, level, stage);
  }
  SaveData::setLastPlayLevel(level);
}

// Offers a key to one receiver after another and stops at the first that uses it: back keys, the
// code field, editor or board, the page keys, the focus ring and last Backspace as a back key.
void MainScene::onKey(EventKeyboard::KeyCode code) {
  using K = EventKeyboard::KeyCode;
  if (code == K::KEY_ESCAPE || code == K::KEY_BACK) {
    onBackKey();
    return;
  }
  if (state_ == CODE && myStagesLayer_->onCodeKey(code)) return;
  if (state_ == EDITOR && editorLayer_->onKey(code)) return;
  if (state_ == PLAY && playLayer_->onKey(code)) {
    // The play screen shows its own cursor and picked block; the hint dialog
    // a key opened shows the ring on it at once.
    if (keyboardFocus_ && playLayer_->getHintPanel()) keyboardFocus_->showRing();
    else if (keyboardFocus_) keyboardFocus_->hideRing();
    return;
  }
  // Pages of stage select and the collection: PageUp/PageDown, Q/E.
  const int page = (code == K::KEY_PG_UP || code == K::KEY_Q) ? -1 : (code == K::KEY_PG_DOWN || code == K::KEY_E) ? 1 : 0;
  // Checked after the code field, editor and board, so Q and E remain ordinary keys for them.
  if (page != 0 && (state_ == STAGE_SELECT || state_ == SHOP || state_ == MY_STAGES)) {
    ExSound::getInstance()->playEffect(game::sound::kPage);
    if (state_ == STAGE_SELECT)
      stageSelectLayer_->turnPage(page);
    else if (state_ == MY_STAGES)
      myStagesLayer_->turnPage(page);
    else
      shopLayer_->turnPage(page);
    return;
  }
  if (keyboardFocus_ && keyboardFocus_->onKey(code)) return;
  // Comes last, so Backspace acts as back only if neither the screen nor the focus ring had a use
  // for it.
  if (code == K::KEY_BACKSPACE) onBackKey();
}

// Handles what lies over a screen first, then does what the state's row says. A new state
// therefore needs a back entry in kStates, and a change here only for a new kind of step.
void MainScene::onBackKey() {
  // The privacy page is a page over the screen: back closes it first.
  if (platform::PrivacyPolicyPage::pressBack(this)) return;
  // The delete question over the list: back keeps the stage.
  if (state_ == MY_STAGES && myStagesLayer_->isDeleteAsked()) {
    myStagesLayer_->cancelDelete();
    return;
  }
  switch (rowOf(state_).back) {
    case Back::QUIT:
      // A desktop asks first; the back key then answers "keep playing".
      if (quitLayer_ && quitLayer_->isOpen())
        quitLayer_->close();
      else if (quitLayer_ && platform::getHost() && platform::getHost()->confirmsQuit())
        quitLayer_->open();
      else
        Director::getInstance()->end();
      break;
    case Back::TO_TITLE:
      runTitleMenu();
      break;
    case Back::TO_STAGE_SELECT:
      runStageSelect();
      break;
    case Back::NOTHING:
      break;
    case Back::LEAVE_PLAY:
      leavePlay();
      break;
    case Back::LEAVE_EDITOR:
      // The editor is asked to leave instead of being switched away from; it answers through
      // onLeave or onSaved, which open the list.
      editorLayer_->leave();
      break;
    case Back::CLOSE_CODE:
      // The state returns to MY_STAGES through the onCodeField callback, not here.
      myStagesLayer_->closeCodeField();
      break;
  }
}
