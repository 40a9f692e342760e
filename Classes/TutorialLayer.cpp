#include "TutorialLayer.h"

#include "Catalog.h"

#include <cstdio>
#include <cstdlib>

#include "Extension/ExMenu.h"
#include "Extension/ExMenuItem.h"
#include "Extension/ExSound.h"
#include "Gauge.h"
#include "Helper.h"
#include "KeyboardFocus.h"
#include "MainScene.h"
#include "Player.h"
#include "ScreenButton.h"
#include "ScreenGeometry.h"
#include "engine/action/Actions.h"
#include "engine/asset/TextureCache.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/PageView.h"
#include "puzzle/Board.h"

using namespace engine;

namespace {

constexpr int kLanguageSpanish = 5;
constexpr int kLanguageJapanese = 9;
const Color4B kTextColor(92, 76, 54, 255);

// The four boards, [page][y][x][z]. 7 is where the cat starts, 6 the can;
// page 1's 8 at (1, 0, 1) is the block the demonstration drops.
constexpr int kBoards[TutorialLayer::kPageCount][3][3][3] = {
    {{{9, 9, 9}, {9, 8, 9}, {9, 9, 9}}, {{0, 7, 0}, {0, 0, 0}, {0, 6, 0}}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    {{{19, 10, 16}, {10, 10, 10}, {18, 10, 17}},
     {{19, 13, 7}, {0, 0, 0}, {0, 0, 0}},
     {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    {{{8, 8, 8}, {8, 9, 9}, {9, 9, 9}}, {{9, 9, 9}, {9, 7, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    {{{10, 10, 10}, {10, 10, 10}, {10, 10, 10}},
     {{10, 10, 10}, {10, 7, 10}, {10, 10, 10}},
     {{10, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
};

// Captions: Japanese, English, Spanish.
constexpr const char* kCaptions[TutorialLayer::kPageCount][3] = {
    {"ブロックをおいて\nネコをネコ缶にみちびこう！", "Place the block to\nlead the cat to\nthe canned cat food!",
     "Utiliza los bloques\ny ayuda al gato\na encontrar su comida!"},
    {"矢印ブロックにのると\nその方向にまがります",
     "If the cat gets\non a block with an arrow,\nit will turn towards\nthat direction.",
     "Si el gato sube\na un bloque de flecha,\ngirará en esa dirección."},
    {"カベにあたると引き返します", "Cat turns back\nif there is a wall.",
     "Si choca contra\nuna pared,\nse devolverá."},
    {"すすめなくなったり\nゲージがなくなると\nゲームオーバー……",
     "The game will be over when\nthe cat can't move forward,\nor the gauge runs out.",
     "El juego terminará cuando\nel gato no pueda avanzar,\no la barra se agote."},
};

// Page 1's demonstration: where the cat starts and where the can stands.
constexpr float kCatStart[3] = {0, 1, 1};
constexpr float kCanCell[3] = {2, 1, 1};
constexpr float kDropCell[3] = {1, 0, 1};
constexpr float kDropFromLevel = 5;
const Vec2 kBoxRest(0, -5);
const Vec2 kBoxLifted(0, 500);
const Vec2 kCanAway(-300, 700);
constexpr int kBoxZorder = 100;
constexpr float kKeysLineSize = 32;
constexpr float kKeysLineGap = 24;     // between the caption's last line and the keys
constexpr float kKeysLineLift = 36;    // how far the caption moves up to make room

// What a page's keys line says in the player's way of playing; empty on the
// pages without one, and for the pointer (the pages show the touch's way).
std::string keysLineText(int page, InputWay way, int language) {
  if (page == 0) return dropKeysCaption(way, language);
  if (page == TutorialLayer::kPageCount - 1) return retryKeysCaption(way, language);
  return "";
}

Sprite* blockSprite(int id) {
  Texture2D* tex = TextureCache::getInstance()->addImage(TutorialLayer::kBlockSheet);
  if (!tex) {
    // The board still lays out; it just shows nothing where the cubes are.
    static bool logged = false;
    if (!logged) NEKO_LOGW("tutorial: block sheet %s missing, boards drawn empty", TutorialLayer::kBlockSheet);
    logged = true;
    return Sprite::create();
  }
  tex->setAliasTexParameters();
  return Sprite::createWithTexture(tex, TutorialLayer::getBlockRect(id));
}

Label* makeLabel(const std::string& text, TextHAlignment h) {
  Label* l = Label::createWithTTF(text, TutorialLayer::kFont, TutorialLayer::kFontSize, Size::ZERO, h,
                                  TextVAlignment::TOP);
  l->setTextColor(kTextColor);
  return l;
}

// Fades an arrow in or out only when it is not already there, so that a
// page turn in the middle of a fade does not restart it.
void showArrow(ExMenuItem* item, bool shown) {
  item->setEnabled(shown);
  if (shown && item->getOpacity() == 0) item->runAction(FadeIn::create(0.1f));
  if (!shown && item->getOpacity() == 255) item->runAction(FadeOut::create(0.1f));
}

}  // namespace

Vec2 TutorialLayer::getStagePosition(float x, float y, float z) {
  const puzzle::Point2 p = puzzle::getStagePosition(x, y, z);
  return Vec2(p.x, p.y);
}

// The page boards are never placed on, so one order serves throughout.
int TutorialLayer::getStageZorder(float x, float y, float z) { return int(x + y + z); }

Rect TutorialLayer::getBlockRect(int id) {
  const puzzle::Rect r = puzzle::getBlockRect(id);
  return Rect(float(r.x), float(r.y), float(r.w), float(r.h));
}

TutorialLayer::Grid TutorialLayer::getPageBoard(int page) {
  if (page < 0 || page >= kPageCount) return {};
  Grid g(3, std::vector<std::vector<int>>(3, std::vector<int>(3, 0)));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x)
      for (int z = 0; z < 3; ++z) g[y][x][z] = kBoards[page][y][x][z];
  return g;
}

std::string TutorialLayer::getCaption(int page, int language) {
  if (page < 0 || page >= kPageCount) return "";
  const int column = language == kLanguageJapanese ? 0 : language == kLanguageSpanish ? 2 : 1;
  return kCaptions[page][column];
}

bool TutorialLayer::init() {
  if (!ScreenLayer::init()) return false;
  auto* d = Director::getInstance();
  const ScreenGeometry g;

  panel_ = Sprite::createWithSpriteFrameName("ui_tutorial_bg.png");
  panel_->setPosition(g.cx, g.cy);
  addChild(panel_);

  pageLabel_ = makeLabel("1/4", TextHAlignment::LEFT);
  pageLabel_->setPosition(Helper::createCenterPointWithParent(340, 480, panel_));
  panel_->addChild(pageLabel_);

  pageView_ = ui::PageView::create();
  pageView_->setContentSize(Size(880, 1100));
  pageView_->setAnchorPoint(Vec2(0.5f, 0.5f));
  pageView_->setPosition(Helper::createCenterPointWithParent(0, 0, panel_));
  panel_->addChild(pageView_);

  backItem_ = screen::makeButton("ui_btn_back.png", 0, -440, panel_, [this] { leave(); });
  prevItem_ = screen::makeButton("ui_select_btn_left.png", -440, 0, panel_, [this] {
    if (curPage_ > 0) pageView_->scrollToPage(curPage_ - 1);
  });
  nextItem_ = screen::makeButton("ui_select_btn_right.png", 440, 0, panel_, [this] {
    if (curPage_ + 1 < kPageCount) pageView_->scrollToPage(curPage_ + 1);
  });
  menu_ = ExMenu::createWithArray({backItem_, prevItem_, nextItem_});
  menu_->setPosition(0, 0);
  menu_->setActivateSoundFileName(kButtonSound);
  panel_->addChild(menu_);

  // A tap beside the panel leaves, like the back button.
  auto* listener = EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(false);
  listener->onTouchBegan = [this](Touch* t, Event*) {
    if (!isVisible() || panel_->getScaleY() != 1.0f) return false;
    outsideTap_.began(!isOutsideBand(t));
    return true;
  };
  listener->onTouchMoved = [this](Touch* t, Event*) { outsideTap_.moved(!isOutsideBand(t)); };
  listener->onTouchEnded = [this](Touch* t, Event*) {
    if (outsideTap_.ended(!isOutsideBand(t))) leave();
  };
  listener->onTouchCancelled = [this](Touch*, Event*) { outsideTap_.cancelled(); };
  d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

  hide();
  scheduleUpdate();
  return true;
}

Rect TutorialLayer::getBand() const {
  const Rect box_ = panel_->getBoundingBox();
  return ScreenGeometry().band(box_.getMinY(), box_.size.height);
}

bool TutorialLayer::isOutsideBand(Touch* t) const {
  return !getBand().containsPoint(convertToNodeSpace(t->getLocation()));
}

void TutorialLayer::reset(const std::string& file, int lv, int st) {
  stageFile_ = file;
  level_ = lv;
  stage_ = st;
  // The keys go on to the stage when one waits, else through the pages.
  if (backItem_) backItem_->setFocusDefault(!file.empty());
  if (nextItem_) nextItem_->setFocusDefault(file.empty());
}

void TutorialLayer::leave() {
  if (MainScene* root = MainScene::getInstance()) {
    if (!stageFile_.empty()) root->runStagePlay(stageFile_, level_, stage_);
    else root->runTitleMenu();
  }
  close();
}

void TutorialLayer::open() {
  // A reopening before the last close finished must not keep (or later lose)
  // the old pages: they go now, and the pending clear is cancelled below.
  clearPages();
  pageGrids_.clear();
  cats_.clear();
  pageView_->setCurrentPageIndex(0);

  openPanel(panel_);
  menu_->setEnabled(true);
  prevItem_->stopAllActions();
  nextItem_->stopAllActions();
  prevItem_->setOpacity(0);
  nextItem_->setOpacity(255);
  outsideTap_.cancelled();

  for (int p = 0; p < kPageCount; ++p) buildPage(p);
  refreshKeysLines();
}

void TutorialLayer::buildPage(int p) {
  const Size size = pageView_->getContentSize();
  ui::Layout* page = ui::Layout::create();
  page->setContentSize(size);
  pageView_->insertPage(page, p);

  Label* caption = makeLabel(getCaption(p, Helper::getCurrentLanguage()), TextHAlignment::CENTER);
  caption->setLineSpacing(-10);
  caption->setPosition(Helper::createCenterPointWithParent(0, -150, page));
  page->addChild(caption);

  // Pages 1 and 4 name the keys or buttons under their caption: how to drop,
  // and what to do after a failure.
  if (!keysLineText(p, InputWay::KEYS, 0).empty()) {
    Label* line = Label::createWithTTF("", kFont, kKeysLineSize, Size::ZERO, TextHAlignment::CENTER, TextVAlignment::TOP);
    line->setTextColor(kTextColor);
    line->setAnchorPoint(Vec2(0.5f, 1.0f));
    line->setVisible(false);
    page->addChild(line);
    keysLines_.push_back({p, line, caption, caption->getPositionY()});
  }

  Node* board = Node::create();
  board->setPosition(Helper::createCenterPointWithParent(0, 150, page));
  page->addChild(board);

  const Grid grid = getPageBoard(p);
  // The cat asks the rules about this page's board and nothing else.
  const puzzle::Board rules = puzzle::Board::fromGrid(grid);
  Player* cat = Player::create();
  if (cat) {
    cat->setScale(kBlockScale);
    cat->setPosYFunc([rules](float x, float y, float z) { return puzzle::getLandingHeight(rules, x, y, z); });
    cat->setBlockIdFunc([rules](int x, int y, int z) { return rules.getId(x, y, z); });
    cat->setEndFunc([](bool) {});
    cat->setWalkCountUpFunc([] {});
  } else {
    NEKO_LOGE("tutorial: the cat of page %d could not be created; the page shows its board only", p + 1);
  }
  // One entry per page, so that index i is always page i's cat.
  cats_.push_back(cat);

  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x)
      for (int z = 0; z < 3; ++z) {
        const int id = grid[y][x][z];
        const float fx = float(x), fy = float(y), fz = float(z);
        if (id == puzzle::EMPTY) continue;
        if (id == puzzle::START) {
          if (!cat) continue;
          cat->setPos(fx, fy, fz);
          cat->setPosition(getStagePosition(fx, fy, fz));
          board->addChild(cat, getStageZorder(fx, fy, fz));
          continue;
        }
        Sprite* block = blockSprite(id);
        block->setScale(kBlockScale);
        block->setPosition(getStagePosition(fx, fy, fz));
        board->addChild(block, getStageZorder(fx, fy, fz));
        if (p == 0 && x == 1 && y == 0 && z == 1) dropBlock_ = block;
        if (p == 0 && id == puzzle::GOAL) can_ = block;
      }
  pageGrids_.push_back(grid);

  switch (p) {
    case 1:
    case 2:
      if (cat) cat->walk();
      break;
    case 3:
      if (Gauge* gauge = Gauge::create(500)) {
        gauge->setThumbIndex(catalog().shop.getCharacterIndex(-1));
        gauge->setStarRank({10, 20, 30});
        gauge->addNum(30);
        gauge->update(1.0f);  // full at once
        gauge->setPosition(Helper::createCenterPointWithParent(0, 50, page));
        page->addChild(gauge);
        gauge->hideNum();
      }
      break;
    case 0: {
      box_ = Sprite::createWithSpriteFrameName("ui_tutorial_box.png");
      box_->setPosition(kBoxRest);
      board->addChild(box_, kBoxZorder);
      if (cat) cat->setEndFunc([this](bool) { restartDemonstration(); });
      box_->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { startDemonstration(); }),
                                      nullptr));
      break;
    }
    default:
      break;
  }
}

void TutorialLayer::startDemonstration() {
  Player* cat = cats_.empty() ? nullptr : cats_[0];
  if (!cat || !box_) return;
  cat->setState(Player::IDLE);
  cat->setPos(kCatStart[0], kCatStart[1], kCatStart[2]);
  cat->setPosition(getStagePosition(kCatStart[0], kCatStart[1], kCatStart[2]));
  if (can_) {
    can_->stopAllActions();
    can_->setPosition(getStagePosition(kCanCell[0], kCanCell[1], kCanCell[2]));
    can_->setLocalZOrder(getStageZorder(kCanCell[0], kCanCell[1], kCanCell[2]));
  }
  box_->runAction(Spawn::create(MoveTo::create(1.0f, kBoxLifted), FadeOut::create(1.0f), nullptr));
  if (dropBlock_) {
    dropBlock_->stopAllActions();
    dropBlock_->setPosition(getStagePosition(kDropCell[0], kDropFromLevel, kDropCell[2]));
    dropBlock_->setOpacity(0);
    dropBlock_->runAction(Sequence::create(
        DelayTime::create(0.8f), FadeIn::create(0.2f),
        MoveTo::create(0.8f, getStagePosition(kDropCell[0], kDropCell[1], kDropCell[2])), CallFunc::create([this] {
          if (curPage_ == 0 && isVisible()) ExSound::getInstance()->playEffect(kDropSound);
        }),
        DelayTime::create(0.2f), CallFunc::create([this] {
          if (!cats_.empty() && cats_[0]) cats_[0]->walk();
        }),
        nullptr));
  }
}

void TutorialLayer::restartDemonstration() {
  if (can_) {
    can_->setLocalZOrder(getStageZorder(3, 3, 3));  // in front of the whole board
    can_->runAction(EaseBackIn::create(MoveTo::create(0.5f, kCanAway)));
  }
  if (box_)
    box_->runAction(Sequence::create(DelayTime::create(1.0f), FadeIn::create(0.2f), MoveTo::create(0.5f, kBoxRest),
                                    DelayTime::create(1.0f), CallFunc::create([this] { startDemonstration(); }),
                                    nullptr));
}

Label* TutorialLayer::getKeysLine(int page) const {
  for (const KeysLine& k : keysLines_)
    if (k.page == page) return k.line;
  return nullptr;
}

void TutorialLayer::refreshKeysLines() {
  const InputWay way = currentInputWay();
  if (int(way) == keysWay_) return;
  keysWay_ = int(way);
  const int language = Helper::getCurrentLanguage();
  const float room = pageView_->getContentSize().width - 40;
  for (const KeysLine& k : keysLines_) {
    std::string text = keysLineText(k.page, way, language);
    const bool shown = !text.empty();
    k.line->setVisible(shown);
    k.caption->setPositionY(k.captionY + (shown ? kKeysLineLift : 0));
    if (!shown) continue;
    k.line->setString(text);
    if (k.line->getContentSize().width > room) {
      // Too wide for one line: two, broken between two key-and-word pairs
      // (never inside one), the one nearest the middle.
      size_t best = std::string::npos;
      size_t bestLen = 0;
      for (const char* gap : {"   ", "\u3000"}) {
        const size_t len = std::string(gap).size();
        for (size_t at = text.find(gap); at != std::string::npos; at = text.find(gap, at + len)) {
          const long off = long(at) - long(text.size() / 2);
          if (best == std::string::npos || std::labs(off) < std::labs(long(best) - long(text.size() / 2))) {
            best = at;
            bestLen = len;
          }
        }
      }
      if (best != std::string::npos) {
        text = text.substr(0, best) + "\n" + text.substr(best + bestLen);
        k.line->setString(text);
      }
    }
    const float captionBottom =
        k.caption->getPositionY() - k.caption->getContentSize().height * k.caption->getAnchorPoint().y;
    k.line->setPosition(k.caption->getPositionX(), captionBottom - kKeysLineGap);
  }
}

void TutorialLayer::clearPages() {
  pageView_->removeAllPages();
  // The pages held the cats and page 1's pieces; forget them with the pages.
  cats_.clear();
  keysLines_.clear();
  keysWay_ = -1;
  dropBlock_ = can_ = box_ = nullptr;
}

void TutorialLayer::close() {
  if (!closePanel(panel_)) return;
  // closePanel() queued a plain hide; the tutorial also lets its pages go.
  stopActionByTag(kCloseActionTag);
  Action* later = Sequence::create(DelayTime::create(kHideDelay), CallFunc::create([this] {
                                     hide();
                                     clearPages();
                                   }),
                                   nullptr);
  later->setTag(kCloseActionTag);
  runAction(later);
  menu_->setEnabled(false);
}

void TutorialLayer::hide() {
  ScreenLayer::hide();
  // Pages that outlive the screen for a moment keep walking; none is heard.
  for (Player* cat : cats_)
    if (cat) cat->setMute(true);
}

void TutorialLayer::update(float) {
  if (!isVisible()) return;
  // The player may put the mouse down or pick up a controller on any page.
  refreshKeysLines();
  const int count = int(pageView_->getPageCount());
  const int index = int(pageView_->getCurrentPageIndex());
  if (count > 0 && index != curPage_) {
    if (curPage_ >= 0) ExSound::getInstance()->playEffect(kPageSound);
    curPage_ = index;
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", curPage_ + 1, count);
    pageLabel_->setString(text);
    showArrow(prevItem_, curPage_ != 0);
    showArrow(nextItem_, curPage_ + 1 != count);
  }
  for (size_t i = 0; i < cats_.size(); ++i) {
    Player* cat = cats_[i];
    if (!cat) continue;
    cat->setMute(int(i) != curPage_);
    const puzzle::Vec3f pos = cat->getPos();
    cat->setPosition(getStagePosition(pos.x, pos.y, pos.z) + cat->getOffset());
    // Page 1's waiting cat sorts as if on the floor, so the falling block
    // passes in front of it.
    const bool waiting = i == 0 && cat->getState() == Player::IDLE;
    cat->setLocalZOrder(getStageZorder(pos.x, waiting ? 0.0f : pos.y, pos.z));
  }
}
