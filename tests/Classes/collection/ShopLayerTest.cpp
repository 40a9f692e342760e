/*
 * Checks the collection screen by its visible state and by what ends up in SaveData. The page
 * arithmetic is tested on its own first; after that a list of themes and cats is booted, the shop
 * is opened on the root layer, and taps and drags are sent at world positions. Each input is
 * followed by some simulated time, because pages, folds and theme changes are checked only once
 * they have had time to finish. Boot, open, then press is the order nearly every test relies on.
 */
#include "CollectionFixture.h"
#include "engine/scene/Label.h"

using namespace collectiontest;
using S = MainScene::eState;
using engine::Vec2;

TEST(ShopRules, PagesCountWrapAndSwipesTurnBeyondThreeHundredPoints) {
  struct Count { int items, perPage, pages; };
  // A partly filled page counts as a page: 14 items by 6 fill two and leave 2 over, so 3. No items
  // give 0 pages.
  for (const Count& c : {Count{14, 6, 3}, Count{12, 6, 2}, Count{1, 6, 1}, Count{0, 6, 0}, Count{9, 4, 3}})
    EXPECT_EQ(ShopLayer::pageCount(c.items, c.perPage), c.pages) << c.items << " by " << c.perPage;
  struct Wrap { int page, count, expected; };
  // One step past either end comes round to the other, so -1 of 3 is page 2. With no pages the
  // answer is 0 whatever page was asked for.
  for (const Wrap& c : {Wrap{-1, 3, 2}, Wrap{3, 3, 0}, Wrap{1, 3, 1}, Wrap{-1, 0, 0}, Wrap{5, 0, 0}})
    EXPECT_EQ(ShopLayer::wrapPage(c.page, c.count), c.expected) << c.page << " of " << c.count;
  struct Swipe { int distance, turn; };
  // Leftward drags are negative and turn forward. The limit itself does not count: 300 stays, 301
  // turns.
  for (const Swipe& c : {Swipe{-301, 1}, Swipe{-300, 0}, Swipe{0, 0}, Swipe{300, 0}, Swipe{301, -1}})
    EXPECT_EQ(ShopLayer::turnForSwipe(c.distance), c.turn) << c.distance;
}

namespace {
struct ShopTest : CollectionFixture {
  // Buttons are found by their position among the menu's children, and the cast is unchecked, so a
  // new child order in the shop means changing the indices below.
  ExMenuItem* menuButton(int i) const {
    return static_cast<ExMenuItem*>(shop()->getMenu()->getChildren()[static_cast<size_t>(i)]);
  }
  ExMenuItem* themeTab() const { return menuButton(0); }
  ExMenuItem* catTab() const { return menuButton(1); }
  ExMenuItem* leftArrow() const { return menuButton(2); }
  ExMenuItem* rightArrow() const { return menuButton(3); }
  ExMenuItem* backButton() const { return menuButton(4); }
  // Needs a page menu, which is null when the list is empty. Only the cells of the page on show
  // are returned.
  std::vector<ExMenuItem*> cells() const {
    std::vector<ExMenuItem*> out;
    for (engine::Node* n : shop()->getPageMenu()->getChildren()) out.push_back(static_cast<ExMenuItem*>(n));
    return out;
  }
  // The tag is the item's index in the whole list, not its place on the page: the second page of
  // cats starts at 6. An item on another page gives null.
  ExMenuItem* cell(int index) const {
    for (ExMenuItem* c : cells())
      if (c->getTag() == index) return c;
    return nullptr;
  }
  std::string name(int index) const {
    ExMenuItem* c = cell(index);
    engine::Label* l = c ? labelOf(c) : nullptr;
    return l ? l->getString() : "<none>";
  }
  void enterFromTitle() {
    root->runShop();
    seconds(0.3f);
    ASSERT_EQ(root->getState(), S::SHOP);
  }
  // Taps the place on screen instead of activating the item directly, so a disabled or locked cell
  // can be pressed too and shown to ignore it.
  void press(ExMenuItem* item) {
    tapAt(worldCentre(item));
    seconds(0.3f);
  }
};
}  // namespace

TEST_F(ShopTest, FreshInstallOpensOnTheFirstCatPageWithOnlyFreeItemsNamed) {
  // Nine themes and fourteen cats, of which the first theme and the first two cats are free. Six
  // cats to a page make the three pages in the label.
  bootShop(9, 14, 1, 2);
  enterFromTitle();
  EXPECT_TRUE(shop()->isCatTabShown());
  EXPECT_EQ(shop()->getCurrentPage(), 0);
  EXPECT_EQ(shop()->getPageLabel()->getString(), "1/3");
  ASSERT_EQ(cells().size(), 6u);
  EXPECT_EQ(name(0), "Cat 0");
  EXPECT_EQ(name(1), "Cat 1");
  // The chosen cat has the ticked background, one that is merely owned the plain one, and locked
  // cats show no marker.
  EXPECT_TRUE(shows(shop()->getMarkers()[0], "ui_zukan_catbg_check.png"));
  EXPECT_TRUE(shows(shop()->getMarkers()[1], "ui_zukan_catbg.png"));
  for (int i = 2; i < 6; ++i) {
    EXPECT_EQ(name(i), ShopLayer::kLockedName) << i;
    EXPECT_FALSE(cell(i)->isEnabled()) << i;
    EXPECT_FALSE(shop()->getMarkers()[static_cast<size_t>(i)]->isVisible()) << i;
  }
  EXPECT_TRUE(cell(0)->isEnabled());
  EXPECT_TRUE(cell(1)->isEnabled());
  // The free items are owned and stored from the first start.
  EXPECT_FALSE(SaveData::isLockCharacter(1));
  EXPECT_TRUE(SaveData::isLockCharacter(2));
  EXPECT_FALSE(SaveData::isLockTextureSet(0));
  EXPECT_TRUE(SaveData::isLockTextureSet(1));
}

TEST_F(ShopTest, ArrowsAndSwipesTurnPagesAndWrapAround) {
  bootShop(9, 14);
  enterFromTitle();
  // An arrow of 2 or 3 is a menu index, and -1 means swipe instead. Pages count from 0 but labels
  // from 1. Each step starts on the page the one before it left, so their order matters.
  struct Step { const char* what; int arrow; float swipe; int page; size_t cells; const char* label; };
  const Step steps[] = {
      {"left arrow on page 1 shows the last", 2, 0, 2, 2, "3/3"},
      {"right arrow on the last shows page 1", 3, 0, 0, 6, "1/3"},
      {"swipe 301 left turns on", -1, -301, 1, 6, "2/3"},
      {"swipe 300 left springs back", -1, -300, 1, 6, "2/3"},
      {"swipe 301 right turns back", -1, 301, 0, 6, "1/3"},
      {"swipe 300 right springs back", -1, 300, 0, 6, "1/3"},
  };
  for (const Step& s : steps) {
    if (s.arrow >= 0)
      press(menuButton(s.arrow));
    else
      dragBy(worldCentre(cell(shop()->getCurrentPage() * 6 + 2)), s.swipe);
    seconds(0.3f);
    EXPECT_EQ(shop()->getCurrentPage(), s.page) << s.what;
    EXPECT_EQ(cells().size(), s.cells) << s.what;
    EXPECT_EQ(shop()->getPageLabel()->getString(), s.label) << s.what;
    EXPECT_FLOAT_EQ(shop()->getPageNode()->getPositionX(), 0) << s.what;
    EXPECT_EQ(root->getState(), S::SHOP) << s.what;
  }
}

TEST_F(ShopTest, ASwipeThatBeginsOnACatDoesNotPickIt) {
  // All six cats are free, so the unchanged choice after the drag cannot be put down to a lock.
  // The press that follows proves the same cell does respond.
  bootShop(1, 6, 1, 6);
  enterFromTitle();
  dragBy(worldCentre(cell(3)), -120);
  seconds(0.3f);
  EXPECT_EQ(SaveData::getCharacter(), 0);
  press(cell(3));
  EXPECT_EQ(SaveData::getCharacter(), 3);
}

TEST_F(ShopTest, SwitchingTabsKeepsEachTabsPage) {
  bootShop(9, 14);
  enterFromTitle();
  press(rightArrow());
  press(rightArrow());
  ASSERT_EQ(shop()->getCurrentPage(), 2);

  press(themeTab());
  EXPECT_FALSE(shop()->isCatTabShown());
  EXPECT_FALSE(themeTab()->isEnabled());
  EXPECT_TRUE(catTab()->isEnabled());
  EXPECT_EQ(shop()->getCurrentPage(), 0);  // the page of the selected theme
  EXPECT_EQ(shop()->getPageLabel()->getString(), "1/3");
  // Themes are laid out four to a page, so nine of them also make three pages.
  EXPECT_EQ(cells().size(), 4u);
  EXPECT_EQ(name(0), "Theme 0");
  EXPECT_EQ(name(1), ShopLayer::kLockedName);
  press(rightArrow());
  ASSERT_EQ(shop()->getCurrentPage(), 1);

  press(catTab());
  EXPECT_TRUE(shop()->isCatTabShown());
  EXPECT_EQ(shop()->getCurrentPage(), 2);
  EXPECT_EQ(cells().size(), 2u);
  // The theme tab comes back on the page it was left at, not on page 0 where the selected theme
  // is.
  press(themeTab());
  EXPECT_EQ(shop()->getCurrentPage(), 1);
}

TEST_F(ShopTest, PickingACatMovesTheMarkerAndSavesOnlyAChange) {
  bootShop(1, 6, 1, 3);
  enterFromTitle();
  press(cell(2));
  EXPECT_EQ(SaveData::getCharacter(), 2);
  EXPECT_TRUE(shows(shop()->getMarkers()[2], "ui_zukan_catbg_check.png"));
  EXPECT_TRUE(shows(shop()->getMarkers()[0], "ui_zukan_catbg.png"));
  // A locked cat cannot be picked.
  press(cell(4));
  EXPECT_EQ(SaveData::getCharacter(), 2);
  // The choice survives a restart.
  SaveData::resetForTests();
  // The test never calls save itself, so the value read back here must have been stored by the
  // pick.
  SaveData::load();
  EXPECT_EQ(SaveData::getCharacter(), 2);
}

TEST_F(ShopTest, PickingAnotherThemeRestylesTheTitleButTheSameOneDoesNot) {
  // Four themes fit on one page: 0 is selected, 1 is owned and 2 is locked, so no page has to be
  // turned.
  bootShop(4, 1, 2, 1);
  enterFromTitle();
  press(themeTab());
  // Long enough for a theme change to finish, so the file name compared afterwards is a settled
  // one.
  seconds(1.5f);
  const std::string before = root->getTextureSetFile();

  press(cell(0));  // the theme already selected
  seconds(1.5f);
  EXPECT_EQ(root->getTextureSetFile(), before);
  EXPECT_EQ(SaveData::getTextureSet(), 0);

  press(cell(1));
  // Theme markers differ from cat markers: an owned theme that is not selected has its marker
  // hidden.
  EXPECT_TRUE(shop()->getMarkers()[1]->isVisible());
  EXPECT_FALSE(shop()->getMarkers()[0]->isVisible());
  seconds(1.5f);
  EXPECT_EQ(SaveData::getTextureSet(), 1);
  EXPECT_EQ(root->getTextureSetFile(), "texture/tp_textureset_1.dat");

  press(cell(2));  // locked
  EXPECT_EQ(SaveData::getTextureSet(), 1);
}

TEST_F(ShopTest, OpeningAgainShowsItemsWonMeanwhile) {
  bootShop(1, 6);
  enterFromTitle();
  EXPECT_EQ(name(4), ShopLayer::kLockedName);
  press(backButton());
  ASSERT_EQ(root->getState(), S::TITLE);
  // Unlocked while the shop is closed, so the name and enabled state must be brought up to date on
  // the next opening.
  SaveData::unlockCharacter(4, true);
  enterFromTitle();
  EXPECT_EQ(name(4), "Cat 4");
  EXPECT_TRUE(cell(4)->isEnabled());
}

TEST_F(ShopTest, BackLeadsToWhereTheScreenWasOpenedFrom) {
  bootShop(1, 6);
  // From the title: the back button returns there.
  enterFromTitle();
  EXPECT_FALSE(shop()->isFromStageSelect());
  press(backButton());
  EXPECT_EQ(root->getState(), S::TITLE);

  // From stage select (collection mode): a tap outside the panel returns there.
  root->runStageSelect();
  seconds(0.3f);
  ASSERT_EQ(root->getState(), S::STAGE_SELECT);
  root->runShop();
  seconds(0.3f);
  EXPECT_TRUE(shop()->isFromStageSelect());
  const engine::Rect area = shop()->getTouchArea();
  tap(area.getMidX(), area.getMinY() - 20);
  seconds(0.3f);
  EXPECT_EQ(root->getState(), S::STAGE_SELECT);
}

TEST_F(ShopTest, NamesFollowTheDeviceLanguage) {
  struct Case { const char* language; const char* cat; const char* theme; };
  // French has no names of its own in the list and falls back to English.
  for (const Case& c : {Case{"ja", "ネコ0", "テーマ0"}, Case{"es", "Gato 0", "Tema 0"}, Case{"fr", "Cat 0", "Theme 0"}}) {
    app.setLanguageOverride(c.language);
    ShopListReader list;
    list.setLanguageFunc([] { return Helper::getCurrentLanguage(); });
    ASSERT_TRUE(list.parse(shopListJson(1, 1, 1, 1)));
    EXPECT_EQ(list.getCharacterName(-1), c.cat) << c.language;
    EXPECT_EQ(list.getTextureSetName(0), c.theme) << c.language;
  }
}

TEST_F(ShopTest, AnEmptyOrBrokenListShowsAnEmptyScreenThatStillWorks) {
  boot({{0, 4}});
  // A valid list without items and text that does not parse must behave alike. Both run on the
  // same root layer, so each round has to end on the title for the next to begin there.
  for (const char* json : {"{\"texture\":[],\"character\":[]}", "not json"}) {
    shop()->resetShopList(json);
    enterFromTitle();
    // The label still reads one page although the page count for no items is 0.
    EXPECT_EQ(shop()->getPageLabel()->getString(), "1/1") << json;
    EXPECT_EQ(shop()->getPageMenu(), nullptr) << json;
    press(rightArrow());
    press(themeTab());
    press(leftArrow());
    EXPECT_EQ(shop()->getCurrentPage(), 0) << json;
    press(backButton());
    EXPECT_EQ(root->getState(), S::TITLE) << json;
    // The lookups fall back instead of failing.
    EXPECT_EQ(shop()->getTextureSetFileName(-1), "texture/tp_textureset_00.dat");
    EXPECT_EQ(shop()->getCharacterName(3), "");
  }
}

TEST_F(ShopTest, ReopeningWhileThePanelFoldsKeepsTheScreenUp) {
  bootShop(1, 6);
  enterFromTitle();
  root->runTitleMenu();
  // Three frames leave the panel partly folded when the shop is asked for again. The half second
  // after that gives a leftover fold time to hide the panel or shrink it, which the checks would
  // then catch.
  frames(3);
  root->runShop();
  seconds(0.5f);
  EXPECT_TRUE(shop()->isVisible());
  EXPECT_FLOAT_EQ(shop()->getBackground()->getScaleY(), 1);
  EXPECT_TRUE(shop()->getMenu()->isEnabled());
}

TEST_F(ShopTest, TapsWhileThePanelFoldsPickNothing) {
  bootShop(1, 6, 1, 6);
  enterFromTitle();
  // Taken while the panel is fully open, since folding changes its vertical scale and with it
  // where the cell is drawn.
  const Vec2 at = worldCentre(cell(3));
  root->runTitleMenu();  // folds the shop
  tap(at.x, at.y);
  seconds(0.3f);
  EXPECT_EQ(SaveData::getCharacter(), 0);
  EXPECT_FALSE(shop()->isVisible());
}
