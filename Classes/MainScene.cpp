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

constexpr int kStarMax = 1392;
constexpr const char* kTitleMusic = game::sound::kTitleMusic;
constexpr const char* kPlayMusic = game::sound::kPlayMusic;
constexpr const char* kButtonSound = game::sound::kButton;

// The screens a switch closes.
enum Closes : unsigned {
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
  Ad::eScreen screen;
  const char* music;
  unsigned closes;
  Back back;
};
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
    // The screens around the player's own stages and the daily stage have
    // no screen of their own in analytics.
    {"MY_STAGES", false, Ad::eScreen::TITLE, kTitleMusic, PLAYING | RESULTS | EDITING | SELECT, Back::TO_TITLE},
    {"EDITOR", false, Ad::eScreen::TITLE, kTitleMusic, MY_LIST, Back::LEAVE_EDITOR},
    {"CODE", false, Ad::eScreen::TITLE, nullptr, NONE, Back::CLOSE_CODE},
    {"DAILY", false, Ad::eScreen::TITLE, nullptr, NONE, Back::TO_TITLE},
};
static_assert(sizeof kStates / sizeof kStates[0] == MainScene::kStateCount, "one row per state");

const StateRow& rowOf(MainScene::eState s) {
  const int i = static_cast<int>(s);
  return kStates[(i >= 0 && i < MainScene::kStateCount) ? i : 0];
}

constexpr const char* kCaptionFont = "fonts/rounded-mplus-2p-bold.ttf";
// The date of the daily stage when a run fixes it, and a code to play at start.
puzzle::CivilDate g_todayOverride{0, 0, 0};
std::string g_startCode;
}  // namespace

const char* MainScene::stateName(eState s) {
  const int i = static_cast<int>(s);
  return (i >= 0 && i < kStateCount) ? kStates[i].name : "?";
}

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
void MainScene::resetInstanceForTests() { s_instance = nullptr; }

MainScene::~MainScene() {
  if (s_instance == this) s_instance = nullptr;
}

// A switch to `to`, as the table says: every delayed step of the screen left
// behind is void, analytics hears the new screen, the screens it closes close
// and its tune plays. The run* function does what is particular to it.
void MainScene::switchTo(eState to) {
  const StateRow& row = rowOf(to);
  ++screenEpoch;
  if (to != STAGE_SELECT) stageSelectPending = false;
  if (row.logged) Ad::getInstance()->logScreen(row.screen);
  const std::pair<unsigned, ScreenLayer*> screens[] = {
      {PLAYING, playLayer},        {SELECT, stageSelectLayer},      {OPTIONS, optionLayer},
      {COLLECTION, shopLayer},     {RESULTS, resultLayer},          {TUTORIAL_PAGES, tutorialLayer},
      {NOTICE, alertLayer},        {REVIEW_PROMPT, reviewLayer},    {MY_LIST, myStagesLayer},
      {EDITING, editorLayer},
  };
  for (const auto& [bit, layer] : screens)
    if ((row.closes & bit) && layer) layer->close();
  if (row.music) ExSound::getInstance()->playBackgroundMusic(row.music, true);
  // The play screen draws its own keyboard cursor instead of the ring.
  if (to == PLAY && keyboardFocus) keyboardFocus->hideRing();
}

bool MainScene::init() {
  if (!Layer::init()) return false;
  s_instance = this;
  const Geometry g;

  // Black side bars on screens wider than the content area.
  if (g.W > 1080) {
    const float barW = (g.W - 1080) / 2;
    auto* left = LayerColor::create(Color4B(0, 0, 0, 255), barW, g.H);
    left->setPosition(0, 0);
    addChild(left, 100);
    auto* right = LayerColor::create(Color4B(0, 0, 0, 255), barW, g.H);
    right->setPosition(g.W - barW, 0);
    addChild(right, 100);
    barCount = 2;
  }
  // Bands above and below on screens taller than it.
  if (g.H > 1920) {
    const float bandH = (g.H - 1920) / 2;
    auto* bottom = Sprite::createWithSpriteFrameName("band.png");
    bottom->setAnchorPoint(Vec2(0, 1));
    bottom->setPosition(0, bandH);
    addChild(bottom, 100);
    auto* topBand = Sprite::createWithSpriteFrameName("band.png");
    topBand->setAnchorPoint(Vec2(0, 0));
    topBand->setPosition(0, g.H - bandH);
    addChild(topBand, 100);
    bandCount = 2;
  }

  buildHeader();
  addChild(header, 50);
  buildTitleMenu();
  titleMenu->setActivateSoundFileName(kButtonSound);
  titleMenu->setPosition(0, 0);
  addChild(titleMenu, 20);

  // The content lists, before any screen: reading them also tells the save
  // model the content's sizes and grants the shop's free items.
  catalog.stages.load();
  catalog.shop.load();

  playLayer = PlayLayer::create(&catalog);
  playLayer->setPosition(0, 0);
  addChild(playLayer, 1);
  stageSelectLayer = StageSelectLayer::create(&catalog);
  stageSelectLayer->setPosition(0, 0);
  addChild(stageSelectLayer, 25);
  stageSelectLayer->setRunStagePlayFunc(
      [this](const std::string& file, int level, int stage) { onRunStagePlay(file, level, stage); });
  resultLayer = ResultLayer::create(&catalog);
  resultLayer->setPosition(0, 0);
  addChild(resultLayer, 25);
  alertLayer = AlertLayer::create(&catalog);
  alertLayer->setPosition(0, 0);
  addChild(alertLayer, 30);
  reviewLayer = ReviewLayer::create(&catalog);
  reviewLayer->setPosition(0, 0);
  addChild(reviewLayer, 30);
  shopLayer = ShopLayer::create(&catalog);
  // Every cat drawn from now on looks itself up in the shop list once.
  Player::setLookFunc([](int character) {
    Player::Look look;
    if (MainScene* root = MainScene::getInstance()) {
      const ShopListReader& shop = root->getCatalog().shop;
      look.file = shop.getCharacterFileName(character);
      look.offset = shop.getCharacterOffset(character);
      look.uniqueAnime = shop.isCharacterUniqueAnime(character);
    }
    return look;
  });
  shopLayer->setPosition(0, 0);
  addChild(shopLayer, 25);
  optionLayer = OptionLayer::create(&catalog);
  optionLayer->setPosition(0, 0);
  addChild(optionLayer, 25);
  tutorialLayer = TutorialLayer::create(&catalog);
  tutorialLayer->setPosition(0, 0);
  addChild(tutorialLayer, 30);
  quitLayer = QuitLayer::create(&catalog);
  quitLayer->setPosition(0, 0);
  addChild(quitLayer, 30);
  gachaLayer = GachaLayer::create(&catalog);
  gachaLayer->setPosition(0, 0);
  addChild(gachaLayer, 30);

  myStagesLayer = MyStagesLayer::create(&catalog);
  myStagesLayer->setPosition(0, 0);
  addChild(myStagesLayer, 25);
  myStagesLayer->onBack = [this] { runTitleMenu(); };
  myStagesLayer->onEdit = [this](const std::string& id) { runEditor(id); };
  myStagesLayer->onPlay = [this](const UserStages::Entry& e) {
    lastUserStage = e.id;
    runFreeStage(e.stage, PlayLayer::ePlayOrigin::USER_STAGE,
                 e.name.empty() ? free_text::unnamed(Helper::getCurrentLanguage()) : e.name);
  };
  myStagesLayer->onPlayCode = [this](const puzzle::StageData& stage) {
    runFreeStage(stage, PlayLayer::ePlayOrigin::CODE, free_text::codeTitle(Helper::getCurrentLanguage()));
  };
  myStagesLayer->onCodeField = [this](bool open) {
    if (open && state == MY_STAGES) state = CODE;
    if (!open && state == CODE) state = MY_STAGES;
  };
  editorLayer = EditorLayer::create(&catalog);
  editorLayer->setPosition(0, 0);
  addChild(editorLayer, 25);
  editorLayer->onSaved = [this](const std::string& id) {
    lastUserStage = id;
    runMyStages(id);
  };
  editorLayer->onLeave = [this] { runMyStages(lastUserStage); };
  playLayer->onFreeClear = [this](int rank, int steps) { onFreeClear(rank, steps); };

  // A cloud save that replaced the local one changes points and stars (and
  // may bring the daily streak of another device).
  SaveData::setAfterCloudLoadFunc([] {
    if (MainScene* root = MainScene::getInstance()) {
      root->updateInfo();
      root->updateStreak();
    }
  });

  textureSetFile.clear();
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
  keyboardFocus = KeyboardFocus::create();
  addChild(keyboardFocus, 99990);
  auto* keys = EventListenerKeyboard::create();
  keys->onKeyPressed = [this](EventKeyboard::KeyCode code, Event*) { onKey(code); };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

  ExSound::getInstance()->preloadBackgroundMusic(kTitleMusic);
  ExSound::getInstance()->playBackgroundMusic(kTitleMusic, true);

  // Said over the title while the daily stage is being made.
  dailyLabel = Label::createWithTTF("", kCaptionFont, 44);
  dailyLabel->setTextColor(Color4B(90, 63, 46, 255));
  dailyLabel->enableOutline(Color4B(255, 250, 236, 255), 5);
  dailyLabel->setAlignment(TextHAlignment::CENTER);
  dailyLabel->setMaxLineWidth(900);
  dailyNotice = Node::create();
  dailyNotice->setPosition(g.cx, g.cy - 10 - 380);
  dailyNotice->setVisible(false);
  addChild(dailyNotice, 40);
  if (auto* card = platform::NineSliceSprite::create("ui_simple_bg.png", Size(780, 130))) dailyNotice->addChild(card);
  dailyLabel->setPosition(0, 0);
  dailyNotice->addChild(dailyLabel, 1);
  // A notice on a card between the header and the title box (a bad code).
  titleNotice = Node::create();
  titleNotice->setPosition(g.cx, g.cy - 10 + 440);
  titleNotice->setVisible(false);
  titleNotice->setCascadeOpacityEnabled(true);
  addChild(titleNotice, 40);
  if (auto* card = platform::NineSliceSprite::create("ui_simple_bg.png", Size(800, 150))) titleNotice->addChild(card);
  titleNoticeLabel = Label::createWithTTF("", kCaptionFont, 38);
  titleNoticeLabel->setTextColor(Color4B(196, 72, 60, 255));
  titleNoticeLabel->setAlignment(TextHAlignment::CENTER);
  titleNoticeLabel->setMaxLineWidth(740);
  titleNotice->addChild(titleNoticeLabel, 1);
  updateStreak();

  if (!g_startCode.empty()) {
    const std::string code = g_startCode;
    g_startCode.clear();
    runIfStillCurrent(0.0f, [this, code] { playCode(code); });
  }
  return true;
}

// ---------------------------------------------------------------- header

void MainScene::buildHeader() {
  const Geometry g;
  header = Node::create();
  header->setPosition(0, 0);
  auto place = [&](Node* n, const Vec2& anchor, float x, float y) {
    if (!n) return;
    n->setAnchorPoint(anchor);
    n->setPosition(x, y);
    header->addChild(n);
  };
  place(Sprite::createWithSpriteFrameName("ui_top_point_bg.png"), Vec2(0, 1), g.cx - 495, g.top - 30 - g.TI);
  place(Sprite::createWithSpriteFrameName("ui_top_star_bg.png"), Vec2(0, 1), g.cx - 25, g.top - 23 - g.TI);
  pointNumberB = ExNumber::createWithSpriteFrameName(6, "ui_point_num0", "_b", false, -22);
  pointNumberA = ExNumber::createWithSpriteFrameName(6, "ui_point_num0", "_a", false, -22);
  place(pointNumberB, Vec2::ANCHOR_MIDDLE, g.cx - 270, g.top - 78 - g.TI);
  place(pointNumberA, Vec2::ANCHOR_MIDDLE, g.cx - 270, g.top - 78 - g.TI);
  starNumberB = ExNumber::createWithSpriteFrameName(4, "ui_star_num0", "_b01", false, -22);
  starNumberA = ExNumber::createWithSpriteFrameName(4, "ui_star_num0", "_a01", false, -22);
  place(starNumberB, Vec2::ANCHOR_MIDDLE, g.cx + 160, g.top - 78 - g.TI);
  place(starNumberA, Vec2::ANCHOR_MIDDLE, g.cx + 160, g.top - 78 - g.TI);
  place(Sprite::createWithSpriteFrameName("ui_star_slash_b.png"), Vec2::ANCHOR_MIDDLE, g.cx + 320, g.top - 78 - g.TI);
  place(Sprite::createWithSpriteFrameName("ui_star_slash_a.png"), Vec2::ANCHOR_MIDDLE, g.cx + 320, g.top - 78 - g.TI);
  auto* maxB = ExNumber::createWithSpriteFrameName(4, "ui_star_max_num0", "_b", false, -13);
  auto* maxA = ExNumber::createWithSpriteFrameName(4, "ui_star_max_num0", "_a", false, -13);
  maxB->setNum(kStarMax);
  maxA->setNum(kStarMax);
  place(maxB, Vec2::ANCHOR_MIDDLE, g.cx + 384, g.top - 88 - g.TI);
  place(maxA, Vec2::ANCHOR_MIDDLE, g.cx + 384, g.top - 88 - g.TI);

  catPanel = Node::create();
  catPanel->setPosition(0, 0);
  if (auto* bg = Sprite::createWithSpriteFrameName("ui_top_cat_bg.png")) {
    bg->setAnchorPoint(Vec2(0, 1));
    bg->setPosition(g.cx - 495, g.top - 148 - g.TI);
    catPanel->addChild(bg);
  }
  for (int i = 0; i < 3; ++i) {
    Kitten* k = Kitten::create();
    catPanel->addChild(k, 1);
    kittens.push_back(k);
  }
  header->addChild(catPanel);

  const double points = SaveData::getPoint();
  const double stars = SaveData::getStar();
  pointNumberB->setNum(points);
  pointNumberA->setNum(points);
  starNumberB->setNum(stars);
  starNumberA->setNum(stars);
}

void MainScene::showInfo(float delay, bool showCats) {
  const Geometry g;
  catPanel->setVisible(showCats);
  // Deal the cats anew whenever they were off screen: three different cats.
  if (!header->isVisible() || (!kittens.empty() && !kittens[0]->isVisible())) {
    std::vector<int> cats = {0, 1, 2, 3, 4};
    float offset = 300;
    for (Kitten* k : kittens) {
      const int pick = Helper::getRand(0, static_cast<int>(cats.size()) - 1);
      k->reset(cats[static_cast<size_t>(pick)], Vec2(g.cx - 495 + offset, g.top - 180 - g.TI));
      cats.erase(cats.begin() + pick);
      offset += 250;
    }
  }
  header->stopAllActions();
  header->runAction(Sequence::create(Show::create(), DelayTime::create(delay),
                                     MoveTo::create(0.2f, Vec2(0, 0)), nullptr));
}

void MainScene::hideInfo() {
  header->stopAllActions();
  header->runAction(Sequence::create(MoveTo::create(0.2f, Vec2(0, 220)), Hide::create(), nullptr));
}

void MainScene::updateInfo() {
  const int points = SaveData::getPoint();
  const int stars = SaveData::getStar();
  const int dp = std::abs(points - static_cast<int>(pointNumberA->getNum()));
  const int ds = std::abs(stars - static_cast<int>(starNumberA->getNum()));
  const int d = dp >= ds ? dp : ds;
  if (d > 0) {
    const int ticks = static_cast<int>(static_cast<float>(d) * 0.0025f / 0.1f);
    if (ticks > 0)
      runAction(Repeat::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([] {
                                 ExSound::getInstance()->playEffect(game::sound::kCount);
                               }),
                                                nullptr),
                               static_cast<unsigned>(ticks)));
  }
  pointNumberB->setNumGradually(points, 0.0025f, false);
  pointNumberA->setNumGradually(points, 0.0025f, false);
  starNumberB->setNumGradually(stars, 0.0025f, false);
  starNumberA->setNumGradually(stars, 0.0025f, false);
}

void MainScene::showMenu(float delay) {
  titleMenu->stopAllActions();
  titleMenu->runAction(Sequence::create(DelayTime::create(delay), FadeIn::create(0.2f),
                                        CallFunc::create([this] { titleMenu->setEnabled(true); }), nullptr));
}

void MainScene::hideMenu() {
  titleMenu->stopAllActions();
  titleMenu->runAction(FadeOut::create(0.2f));
  titleMenu->setEnabled(false);
}

void MainScene::runLifeEffect(const Vec2& worldPosition) {
  const Geometry g;
  auto* can = Sprite::createWithSpriteFrameName("ui_top_can.png");
  can->setPosition(header->convertToNodeSpace(worldPosition));
  catPanel->addChild(can);
  const Vec2 target(g.cx - 433, g.top - 190 - g.TI);
  can->runAction(Sequence::create(EaseBackIn::create(MoveTo::create(0.5f, target)), DelayTime::create(2.0f),
                                  MoveBy::create(1.5f, Vec2(-200, 0)), RemoveSelf::create(), nullptr));
  for (size_t k = 0; k < kittens.size(); ++k)
    kittens[k]->getFood(Vec2(72 + 48.0f * static_cast<float>(k), kittens[k]->getPositionY()), Vec2(-200, 0), 2.5f,
                        1.5f);
}

// ---------------------------------------------------------------- title

void MainScene::buildTitleMenu() {
  const Geometry g;
  const float BI = g.TI;
  std::vector<ExMenuItem*> items;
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
  const bool row = rowTop - rowBottom >= 124 + 40 + 24;
  const float rowY = row ? std::min(boxY - 552, rowTop - 12 - 62) : boxY - 382;
  const float rowDx = row ? 152 : 405;
  add("ui_btn_make.png", g.cx - rowDx, rowY, true, [this] { runMyStages(); });
  if (!row) items.back()->setDefScale(0.72f), items.back()->setScale(0.72f);
  add("ui_btn_daily.png", g.cx + rowDx, rowY, true, [this] { runDaily(); });
  if (!row) items.back()->setDefScale(0.72f), items.back()->setScale(0.72f);
  streakLabel = Label::createWithTTF("", kCaptionFont, row ? 34 : 30);
  streakLabel->setTextColor(Color4B(90, 63, 46, 255));
  streakLabel->enableOutline(Color4B(255, 250, 236, 255), 4);
  streakLabel->setAlignment(TextHAlignment::CENTER);
  streakLabel->setPosition(g.cx + rowDx, rowY - (row ? 88 : 72));
  streakLabel->setVisible(false);
  add("ui_btn_option.png", g.ox + g.W - 120 - g.SI, g.top - 360 - g.TI, true, [this] { runOption(); });
  add("ui_btn_tutorial.png", g.cx, g.oy + 188 + BI, true, [this] {
    tutorialLayer->reset("", -1, -1);
    runTutorial();
  });
  add("ui_btn_privacy01.png", g.ox + 80 + g.SI, g.oy + 60 + BI, true, [this] {
    Ad::getInstance()->setOnVideoFinishedFunc([] {});
    Ad::getInstance()->showPrivacyPolicy(this);
  });
  add("ui_btn_privacy02.png", g.ox + 320 + g.SI, g.oy + 66 + BI, false, nullptr);
  const bool japanese = Helper::getCurrentLanguage() == 9;
  auto openStore = [](const char* url) {
    return [url] {
      if (platform::Host* host = platform::getHost()) host->openURL(url);
    };
  };
  if (japanese)
    add("ui_btn_app02.png", g.ox + 149 + g.SI, g.top - 374 - g.TI, true,
        openStore(neko::deployment::kSISTER_APP2_URL));
  add("ui_btn_app01.png", g.ox + 149 + g.SI, japanese ? g.top - 604 - g.TI : g.top - 374 - g.TI, true,
      openStore(neko::deployment::kSISTER_APP1_URL));
  titleMenu = ExMenu::createWithArray(items);
  titleMenu->addChild(streakLabel, 1);  // fades with the buttons
}

void MainScene::resetTextureSet(bool animated) {
  auto removeOld = [this] {
    if (titleBackground) {
      titleBackground->removeFromParent();
      titleBackground = nullptr;
    }
  };
  auto unload = [this] {
    auto* cache = SpriteFrameCache::getInstance();
    // The pages go too: a theme's pictures are only ever shown by the title.
    if (textureSetFile.size() > 2) cache->removeSpriteFramesAndTexturesFromFile(textureSetFile);
    cache->removeSpriteFrameByName("ui_bg.png");
    char name[32];
    for (int i = 0; i < 12; ++i) {
      std::snprintf(name, sizeof name, "ui_bg_deco%02d.png", i);
      cache->removeSpriteFrameByName(name);
    }
  };
  auto load = [this] {
    textureSetFile = shopLayer ? shopLayer->getTextureSetFileName(-1) : "texture/tp_textureset_00.dat";
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(textureSetFile);
    // The theme's page inflates on a worker while the rest is built.
    if (SpriteFrame* base = SpriteFrameCache::getInstance()->getSpriteFrameByName("ui_bg.png"))
      if (Texture2D* page = base->getTexture()) page->prefetch();
  };
  auto build = [this] { buildBackground(SaveData::getTextureSet()); };
  if (!animated) {
    removeOld();
    unload();
    load();
    build();
    return;
  }
  if (!flashLayer) {
    const Geometry g;
    flashLayer = LayerColor::create(Color4B(255, 255, 255, 255), g.W, g.H);
    flashLayer->setPosition(0, 0);
    flashLayer->setOpacity(0);
    addChild(flashLayer, 8);
  }
  flashLayer->stopAllActions();
  flashLayer->runAction(Sequence::create(Show::create(), FadeIn::create(0.5f), CallFunc::create(removeOld),
                                         DelayTime::create(0.1f), CallFunc::create(unload), DelayTime::create(0.1f),
                                         CallFunc::create(load), CallFunc::create(build), FadeOut::create(0.5f),
                                         Hide::create(), nullptr));
}

void MainScene::buildBackground(int textureSet) {
  const Geometry g;
  titleBackground = Node::create();
  titleBackground->setPosition(0, 0);
  addChild(titleBackground, 0);
  TitleBackground::build(titleBackground, textureSet);
  if (!titleBox) {
    titleBox = Sprite::createWithSpriteFrameName("ui_top_box.png");
    titleBox->setPosition(g.cx, g.cy - 10);
    addChild(titleBox, 5);
  }
}

// The notices (the unlock alert, the review prompt) are cards among rays and
// ornaments: over the title box its logo would show through them, so the box
// rises out of the way; the next screen brings it down again (boxDown).
void MainScene::boxOutOfTheWay() {
  const Geometry g;
  titleBox->stopAllActions();
  titleBox->runAction(Spawn::create(MoveTo::create(0.2f, Vec2(g.cx, g.top - g.TI)), FadeOut::create(0.2f), nullptr));
}

void MainScene::boxDown() {
  const Geometry g;
  titleBox->stopAllActions();
  titleBox->runAction(
      Spawn::create(FadeIn::create(0.2f), MoveTo::create(0.2f, Vec2(g.cx, g.cy - 10)), nullptr));
}

// ---------------------------------------------------------------- title cat

void MainScene::showCat() {
  const Geometry g;
  if (titleCat) titleCat->removeFromParent();
  titleCat = Player::create();
  if (!titleCat) return;
  titleCat->setScale(3.375f);
  addChild(titleCat, 6);
  if (Helper::getRand(0.5f)) {
    titleCat->setPosition(g.cx, g.cy + 260);
    titleCat->setState(Player::SIT);
    return;
  }
  // Round one isometric cell for ever: 108 across, 54 up or down per leg.
  titleCat->setPosition(g.cx, g.cy + 314);
  titleCat->setState(Player::WALK_IN_PLACE);
  Player* cat = titleCat;
  auto face = [cat](Player::eDirection d) { return CallFunc::create([cat, d] { cat->setDirection(d); }); };
  titleCat->runAction(RepeatForever::create(Sequence::create(
      face(Player::FRONT_LEFT), MoveTo::create(1.2f, Vec2(g.cx - 108, g.cy + 260)), face(Player::FRONT_RIGHT),
      MoveTo::create(1.2f, Vec2(g.cx, g.cy + 206)), face(Player::BACK_RIGHT),
      MoveTo::create(1.2f, Vec2(g.cx + 108, g.cy + 260)), face(Player::BACK_LEFT),
      MoveTo::create(1.2f, Vec2(g.cx, g.cy + 314)), nullptr)));
}

void MainScene::hideCat() {
  if (!titleCat) return;
  // Still visible during the screen change; gone half a second later.
  titleCat->runAction(Sequence::create(DelayTime::create(0.5f), RemoveSelf::create(), nullptr));
  titleCat = nullptr;
}
void MainScene::visitPlayLayer() {
  const Geometry g;
  Renderer* renderer = Director::getInstance()->getRenderer();
  if (!renderer) return;
  // Nodes in the scene graph are drawn with the transform they have on screen.
  auto drawInPlace = [renderer](Node* n) {
    if (!n) return;
    const Node* parent = n->getParent();
    n->visit(renderer, parent ? parent->getNodeToWorldTransform() : Affine(), true);
  };
  drawInPlace(titleBackground);
  drawInPlace(playLayer);

  // The clear lettering, one shadow and one face per letter.
  struct Letter { int frame; float x, y; };
  std::vector<Letter> letters;
  const int lang = Helper::getCurrentLanguage();
  if (lang == 9) {
    const float xs[] = {-170, 0, 170, -255, -85, 85, 255};
    for (int i = 0; i < 7; ++i) letters.push_back({i + 1, xs[i], i < 3 ? 130.0f : -130.0f});
  } else {
    const float xs[] = {-216, -112, -2, 111, 216, -461, -347, -225, -114, -16, 79, 181, 283, 385, 485};
    for (int i = 0; i < 15; ++i) {
      int frame = i + 1;
      float x = xs[i];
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
  if (!playLayer->isCampaign()) return;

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
  const int stageNo = playLayer->getStage() + 1;
  const int levelNo = playLayer->getLevel() + 1;
  number(stageNo, "_b", g.cx + 280);
  number(levelNo, "_b", g.cx - 150);
  number(stageNo, "_a", g.cx + 280);
  number(levelNo, "_a", g.cx - 150);
  labels->visit(renderer, Affine(), true);
}

// ---------------------------------------------------------------- screens

void MainScene::runIfStillCurrent(float delay, const std::function<void()>& step) {
  const unsigned armed = screenEpoch;
  runAction(Sequence::create(DelayTime::create(delay), CallFunc::create([this, armed, step] {
                               if (armed == screenEpoch) step();
                             }),
                             nullptr));
}

void MainScene::runTitleMenu() {
  if (state == TITLE) return;
  switchTo(TITLE);
  dailyNotice->setVisible(false);
  updateStreak();
  boxDown();
  showMenu(0.3f);
  showInfo(0.3f, true);
  showCat();
  state = TITLE;
}

void MainScene::stageSelectEntryStep() {
  showUnlockLevel = stageSelectLayer->getUnlockedLevel();
  if (showUnlockLevel <= 0) {
    stageSelectLayer->open();
    alertLayer->close();
    hideCat();
    state = STAGE_SELECT;
  } else {
    boxOutOfTheWay();
    alertLayer->resetForUnlock(showUnlockLevel);
    alertLayer->open();
    showUnlockLevel = -1;
    state = ALERT;
  }
}

void MainScene::runStageSelect() {
  if (state == STAGE_SELECT) return;
  // A second call while the entry step is still pending (a double tap during
  // the closing animation) does nothing.
  if (stageSelectPending) return;
  const bool fromBoard = state == PLAY || state == ALERT;
  switchTo(STAGE_SELECT);
  boxDown();
  hideMenu();
  showInfo(0.3f, true);
  // Left early (back during a clear's lettering, before the result): the
  // header still shows the numbers from before that clear.
  updateInfo();
  if (fromBoard) {
    stageSelectPending = true;
    runIfStillCurrent(0.2f, [this] {
      stageSelectPending = false;
      stageSelectEntryStep();
    });
  } else {
    stageSelectEntryStep();
  }
}

void MainScene::runOption() {
  if (state == OPTION) return;
  switchTo(OPTION);
  hideMenu();
  showInfo(0.3f, true);
  optionLayer->open();
  hideCat();
  state = OPTION;
}

void MainScene::runShop() {
  if (state == SHOP) return;
  const bool fromStageSelect = state == STAGE_SELECT;
  switchTo(SHOP);
  hideMenu();
  showInfo(0.3f, true);
  shopLayer->open(fromStageSelect);
  hideCat();
  state = SHOP;
}

void MainScene::runStagePlay(const std::string& file, int level, int stage) {
  if (state == PLAY) return;
  switchTo(PLAY);
  const Geometry g;
  playLayer->reset(file, level, stage);
  playLayer->open();
  titleBox->stopAllActions();
  titleBox->runAction(Sequence::create(DelayTime::create(0.3f), MoveTo::create(0.5f, Vec2(g.cx, g.top - g.TI)),
                                       FadeOut::create(0.2f), nullptr));
  hideMenu();
  hideInfo();
  hideCat();
  state = PLAY;
}

void MainScene::retry(const std::string& file, int level, int stage) {
  if (state != PLAY && state != RESULT) return;
  switchTo(PLAY);
  const Geometry g;
  playLayer->close();
  // The rebuild and reopening happen behind the curtain, and only if the
  // player is still on this retry (not gone home meanwhile).
  const unsigned armed = screenEpoch;
  PlayLayer* play = playLayer;
  // A free stage (no file) is played again from what the screen was given.
  const bool replay = file.empty() && !playLayer->isCampaign();
  playLayer->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this, armed, play, file, level, stage, replay] {
                                          if (armed != screenEpoch) return;
                                          if (replay)
                                            play->reset(puzzle::StageData(play->getStageData()), play->getOrigin());
                                          else
                                            play->reset(file, level, stage);
                                        }),
                                        DelayTime::create(0.5f), CallFunc::create([this, armed, play] {
                                          if (armed == screenEpoch) play->open();
                                        }),
                                        nullptr));
  titleBox->stopAllActions();
  titleBox->runAction(Sequence::create(
      Spawn::create(FadeIn::create(0.2f), MoveTo::create(0.2f, Vec2(g.cx, g.cy - 10)), nullptr),
      DelayTime::create(1.0f), MoveTo::create(0.5f, Vec2(g.cx, g.top - g.TI)), FadeOut::create(0.2f), nullptr));
  hideInfo();
  state = PLAY;
}

void MainScene::runResult(bool, int points, int rank, int level, int stage) {
  if (state != PLAY) return;
  switchTo(RESULT);
  showInfo(0.3f, true);
  updateInfo();
  if (playLayer->isCampaign()) {
    resultLayer->reset(level, stage, points, rank);
  } else {
    const int lang = Helper::getCurrentLanguage();
    const puzzle::StageData& played = playLayer->getStageData();
    const std::string code = puzzle::encodeStageCode(played);
    std::string share, note;
    if (playLayer->getOrigin() == PlayLayer::ePlayOrigin::DAILY) {
      SaveData::DailyResult best;
      const int64_t day = puzzle::daysFromCivil(dailyDate.year, dailyDate.month, dailyDate.day);
      if (!SaveData::getDailyBest(day, best)) best = SaveData::DailyResult{day, freeRank, freeSteps, 0};
      note = free_text::dailyBest(lang, best.stars, best.steps, SaveData::getDailyStreak(day));
      share = free_text::dailyShareText(lang, dailyDate, freeRank, code);
    } else {
      share = free_text::codeShareText(lang, playLayer->getOrigin() == PlayLayer::ePlayOrigin::USER_STAGE
                                                 ? playLayer->getFreeTitle()
                                                 : std::string(),
                                       code);
    }
    resultLayer->resetFree(freePoints, rank, share, note, code);
  }
  resultLayer->open();
  state = RESULT;
}

void MainScene::runTutorial() {
  if (state == TUTORIAL) return;
  switchTo(TUTORIAL);
  hideMenu();
  showInfo(0.3f, true);
  tutorialLayer->open();
  hideCat();
  state = TUTORIAL;
}

void MainScene::runReview() {
  if (state == REVIEW) return;
  switchTo(REVIEW);
  boxOutOfTheWay();
  showInfo(0.3f, true);
  reviewLayer->open();
  hideMenu();
  state = REVIEW;
}

void MainScene::runGacha() {
  if (state == GACHA) return;
  switchTo(GACHA);
  if (gachaLayer->reset()) {
    showInfo(0.3f, true);
    gachaLayer->open();
    state = GACHA;
  } else {
    endGacha();
  }
}

void MainScene::endGacha() {
  gachaLayer->close();
  // Only a draw hands back to the result; a late call from elsewhere must not
  // pop the result over another screen.
  if (state != GACHA && state != RESULT) return;
  ++screenEpoch;
  resultLayer->open();
  state = RESULT;
}

// ---------------------------------------------------------------- free stages

void MainScene::runMyStages(const std::string& showId) {
  if (state == MY_STAGES) return;
  switchTo(MY_STAGES);
  boxDown();
  hideMenu();
  showInfo(0.3f, true);
  updateInfo();
  myStagesLayer->openShowing(showId);
  hideCat();
  state = MY_STAGES;
}

void MainScene::runEditor(const std::string& id) {
  if (state == EDITOR) return;
  switchTo(EDITOR);
  const Geometry g;
  if (!id.empty()) lastUserStage = id;
  editorLayer->edit(id);
  editorLayer->open();
  titleBox->stopAllActions();
  titleBox->runAction(Spawn::create(MoveTo::create(0.3f, Vec2(g.cx, g.top - g.TI)), FadeOut::create(0.2f), nullptr));
  hideMenu();
  hideInfo();
  hideCat();
  state = EDITOR;
}

void MainScene::runCodeEntry() {
  if (state == CODE) return;
  if (state != MY_STAGES) runMyStages();
  if (state == MY_STAGES) myStagesLayer->openCodeField();
}

void MainScene::runFreeStage(const puzzle::StageData& stage, PlayLayer::ePlayOrigin origin, const std::string& title) {
  if (state == PLAY) return;
  if (stage.isEmpty()) {
    NEKO_LOGW("play: an empty stage was chosen; nothing to play");
    return;
  }
  switchTo(PLAY);
  const Geometry g;
  freeRank = freeSteps = freePoints = 0;
  playLayer->setFreeTitle(title);
  playLayer->reset(puzzle::StageData(stage), origin);
  playLayer->open();
  titleBox->stopAllActions();
  titleBox->runAction(Sequence::create(DelayTime::create(0.3f), MoveTo::create(0.5f, Vec2(g.cx, g.top - g.TI)),
                                       FadeOut::create(0.2f), nullptr));
  dailyNotice->setVisible(false);
  hideMenu();
  hideInfo();
  hideCat();
  state = PLAY;
}

void MainScene::leavePlay() {
  switch (playLayer->getOrigin()) {
    case PlayLayer::ePlayOrigin::CAMPAIGN: runStageSelect(); break;
    case PlayLayer::ePlayOrigin::USER_STAGE:
    case PlayLayer::ePlayOrigin::CODE: runMyStages(lastUserStage); break;
    case PlayLayer::ePlayOrigin::DAILY: runTitleMenu(); break;
  }
}

bool MainScene::playCode(const std::string& code) {
  puzzle::StageData stage;
  std::string error;
  puzzle::eCodeRefusal why = puzzle::eCodeRefusal::NONE;
  if (!puzzle::decodeStageCode(code, stage, &error, &why)) {
    NEKO_LOGW("stage code refused: %s", error.c_str());
    showTitleNotice(free_text::codeRefusal(Helper::getCurrentLanguage(),
                                           why == puzzle::eCodeRefusal::NONE ? puzzle::eCodeRefusal::NOT_A_CODE : why));
    return false;
  }
  if (state != TITLE) runTitleMenu();
  runFreeStage(stage, PlayLayer::ePlayOrigin::CODE, free_text::codeTitle(Helper::getCurrentLanguage()));
  return true;
}

void MainScene::showTitleNotice(const std::string& text) {
  titleNoticeText = text;
  titleNoticeLabel->setString(text);
  titleNotice->stopAllActions();
  titleNotice->setOpacity(255);
  titleNotice->setVisible(true);
  titleNotice->runAction(Sequence::create(DelayTime::create(4.0f), FadeOut::create(0.5f), Hide::create(),
                                          CallFunc::create([this] { titleNoticeText.clear(); }), nullptr));
}

void MainScene::onFreeClear(int rank, int steps) {
  freeRank = rank;
  freeSteps = steps;
  freePoints = 0;
  if (playLayer->getOrigin() != PlayLayer::ePlayOrigin::DAILY || rank <= 0) return;
  // The day's first clear earns a clear's points, once; later ones only
  // better the day's best.
  const int64_t day = puzzle::daysFromCivil(dailyDate.year, dailyDate.month, dailyDate.day);
  if (SaveData::recordDaily(day, rank, steps, puzzle::kDailyVersion)) {
    freePoints = rank * 10;
    SaveData::addPoint(freePoints);
  }
  updateStreak();
}

void MainScene::updateStreak() {
  if (!streakLabel) return;
  const puzzle::CivilDate d = today();
  const int days = SaveData::getDailyStreak(puzzle::daysFromCivil(d.year, d.month, d.day));
  streakLabel->setString(free_text::streak(Helper::getCurrentLanguage(), days));
  streakLabel->setVisible(days > 0);
}

bool MainScene::setToday(const std::string& date) {
  puzzle::CivilDate d;
  if (!puzzle::parseDate(date, d)) return false;
  g_todayOverride = d;
  return true;
}

puzzle::CivilDate MainScene::today() {
  if (g_todayOverride.year > 0) return g_todayOverride;
  return puzzle::utcDateOf(static_cast<int64_t>(std::time(nullptr)));
}

void MainScene::setStartCode(const std::string& code) { g_startCode = code; }

void MainScene::runDaily() {
  if (state == DAILY || state == PLAY) return;
  const puzzle::CivilDate day = today();
  switchTo(DAILY);
  hideMenu();
  state = DAILY;
  dailyDate = day;
  if (dailyMadeFor == day && !dailyStage.isEmpty()) {
    runFreeStage(dailyStage, PlayLayer::ePlayOrigin::DAILY, free_text::dailyTitle(Helper::getCurrentLanguage(), day));
    return;
  }
  dailyLabel->setString(free_text::dailyMaking(Helper::getCurrentLanguage()));
  dailyNotice->setVisible(true);
  dailyWaitFrames = 0;
  // Made off the frame loop; a run without worker threads makes it at the
  // first poll instead.
  if (!dailyWorker.valid()) {
#ifdef NEKO_NO_WORKER_THREADS
    dailyWorker = std::async(std::launch::deferred, [day] { return puzzle::dailyStage(day); });
#else
    dailyWorker = std::async(std::launch::async, [day] { return puzzle::dailyStage(day); });
#endif
  }
  unschedule("daily.poll");
  schedule([this](float) { pollDaily(); }, 0.0f, "daily.poll");
}

void MainScene::pollDaily() {
  if (!dailyWorker.valid()) {
    unschedule("daily.poll");
    return;
  }
  ++dailyWaitFrames;
  // A headless run joins at a fixed frame, so its scripts see the stage at
  // the same moment on every machine; a window takes it once it is ready.
  bool ready;
  if (engine::currentRunOptions().headless)
    ready = dailyWaitFrames >= kDailyJoinFrames;
  else
    ready = dailyWorker.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
  if (!ready) return;
  unschedule("daily.poll");
  const puzzle::CivilDate made = dailyDate;
  dailyStage = dailyWorker.get();
  dailyMadeFor = made;
  if (state != DAILY) return;  // left while it was being made: kept for the next visit
  dailyNotice->setVisible(false);
  if (dailyStage.isEmpty()) {
    NEKO_LOGW("daily stage: none could be made for %s", puzzle::formatDate(made).c_str());
    showTitleNotice(free_text::dailyUnavailable(Helper::getCurrentLanguage()));
    runTitleMenu();
    return;
  }
  runFreeStage(dailyStage, PlayLayer::ePlayOrigin::DAILY, free_text::dailyTitle(Helper::getCurrentLanguage(), made));
}

void MainScene::onRunStagePlay(const std::string& file, int level, int stage) {
  if (SaveData::isFirstPlay()) {
    tutorialLayer->reset(file, level, stage);
    runTutorial();
  } else {
    runStagePlay(file, level, stage);
  }
  SaveData::setLastPlayLevel(level);
}

void MainScene::onKey(EventKeyboard::KeyCode code) {
  using K = EventKeyboard::KeyCode;
  if (code == K::KEY_ESCAPE || code == K::KEY_BACK) {
    onBackKey();
    return;
  }
  if (state == CODE && myStagesLayer->onCodeKey(code)) return;
  if (state == EDITOR && editorLayer->onKey(code)) return;
  if (state == PLAY && playLayer->onKey(code)) {
    // The play screen shows its own cursor and picked block; the hint dialog
    // a key opened shows the ring on it at once.
    if (keyboardFocus && playLayer->getHintPanel()) keyboardFocus->showRing();
    else if (keyboardFocus) keyboardFocus->hideRing();
    return;
  }
  // Pages of stage select and the collection: PageUp/PageDown, Q/E.
  const int page = (code == K::KEY_PG_UP || code == K::KEY_Q) ? -1 : (code == K::KEY_PG_DOWN || code == K::KEY_E) ? 1 : 0;
  if (page != 0 && (state == STAGE_SELECT || state == SHOP || state == MY_STAGES)) {
    ExSound::getInstance()->playEffect(game::sound::kPage);
    if (state == STAGE_SELECT)
      stageSelectLayer->turnPage(page);
    else if (state == MY_STAGES)
      myStagesLayer->turnPage(page);
    else
      shopLayer->turnPage(page);
    return;
  }
  if (keyboardFocus && keyboardFocus->onKey(code)) return;
  if (code == K::KEY_BACKSPACE) onBackKey();
}

void MainScene::onBackKey() {
  // The privacy page is a page over the screen: back closes it first.
  if (platform::PrivacyPolicyPage::pressBack(this)) return;
  // The delete question over the list: back keeps the stage.
  if (state == MY_STAGES && myStagesLayer->isDeleteAsked()) {
    myStagesLayer->cancelDelete();
    return;
  }
  switch (rowOf(state).back) {
    case Back::QUIT:
      // A desktop asks first; the back key then answers "keep playing".
      if (quitLayer && quitLayer->isOpen())
        quitLayer->close();
      else if (quitLayer && platform::getHost() && platform::getHost()->confirmsQuit())
        quitLayer->open();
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
      editorLayer->leave();
      break;
    case Back::CLOSE_CODE:
      myStagesLayer->closeCodeField();
      break;
  }
}
