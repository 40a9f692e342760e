// The title theme and the board cat picked in the collection, on the root
// layer with the packaged pictures of this build: the atlases, pages and cat
// sheets are the ones the game loads, so the texture cache can be counted and
// sprites can be matched to the file they draw from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ScratchFiles.h"
#include "Ad.h"
#include "AppDelegate.h"
#include "Extension/ExMenu.h"
#include "Extension/ExMenuItem.h"
#include "Extension/ExSaveData.h"
#include "Helper.h"
#include "MainScene.h"
#include "Native.h"
#include "PlayLayer.h"
#include "Player.h"
#include "SaveData.h"
#include "ScreenFixture.h"
#include "ShopLayer.h"
#include "StageSelectLayer.h"
#include "ToolkitFixture.h"
#include "engine/asset/FileUtils.h"
#include "engine/asset/SpriteFrameCache.h"
#include "engine/asset/TextureCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "neko_deployment.h"
#include "platform/Host.h"
#include "platform/HostCallbacks.h"

namespace {

namespace fs = std::filesystem;
using engine::SpriteFrameCache;
using engine::TextureCache;
using S = MainScene::eState;

class ChoiceTest : public ToolkitFixture {
 protected:
  screentest::TestApp app;
  screentest::RecordingHost host;
  MainScene* root = nullptr;
  fs::path dir;

  void SetUp() override {
    ToolkitFixture::SetUp();
    dir = testfiles::freshDir("choice");
    auto* fu = testfiles::useFiles(dir, neko::deployment::kSCRAMBLE_KEY, true);
    ExSaveData::destroyInstanceForTests();
    SaveData::resetForTests();
    Native::resetForTests();
    Ad::resetForTests();
    platform::HostCallbacks::resetForTests();
    platform::setHost(&host);
    TextureCache::getInstance()->resetForTests();
    app.setLanguageOverride("en");
    // What the start-up loads before the root layer.
    ASSERT_TRUE(fu->isFileExist("texture/tp_textureset_00.dat")) << "no packaged resources in the search paths";
    auto* frames = SpriteFrameCache::getInstance();
    for (const char* const* atlas = AppDelegate::atlasesForLanguage(Helper::getCurrentLanguage()); *atlas; ++atlas)
      ASSERT_TRUE(frames->addSpriteFramesWithFile(*atlas)) << *atlas;
    ASSERT_TRUE(frames->addSpriteFramesWithFile("texture/tp_thumbnail.dat"));
    SaveData::load();
  }
  void TearDown() override {
    platform::setHost(nullptr);
    platform::HostCallbacks::resetForTests();
    Ad::resetForTests();
    Native::resetForTests();
    ToolkitFixture::TearDown();
    MainScene::resetInstanceForTests();
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::AudioEngine::stopAll();
    engine::AudioEngine::uncacheAll();
    TextureCache::getInstance()->resetForTests();
    ExSaveData::destroyInstanceForTests();
    SaveData::resetForTests();
    engine::FileUtils::destroyInstance();
    fs::remove_all(dir);
  }

  // The root layer on the save as prepared so far, past the privacy page.
  void boot() {
    SaveData::save();
    root = MainScene::create();
    ASSERT_NE(root, nullptr);
    scene->addChild(root);
    dismissPrivacyPage(root);
    frames(1);
    ASSERT_EQ(root->getState(), S::TITLE);
  }
  ShopLayer* shop() const { return root->getShopLayer(); }
  ExMenuItem* shopButton(size_t i) const { return static_cast<ExMenuItem*>(shop()->getMenu()->getChildren().at(i)); }
  ExMenuItem* cell(int index) const {
    for (engine::Node* n : shop()->getPageMenu()->getChildren())
      if (n->getTag() == index) return static_cast<ExMenuItem*>(n);
    return nullptr;
  }
  void press(const engine::Node* n) {
    const engine::Size c = n->getContentSize();
    const engine::Vec2 p = n->convertToWorldSpace(engine::Vec2(c.width / 2, c.height / 2));
    tap(p.x, p.y);
    seconds(0.3f);
  }
  void openCollection(bool themes) {
    root->runShop();
    seconds(0.3f);
    ASSERT_EQ(root->getState(), S::SHOP);
    if (themes != !shop()->isCatTabShown()) press(themes ? shop()->getThemeTab() : shop()->getCatTab());
    ASSERT_EQ(shop()->isCatTabShown(), !themes);
  }
  // Picks a theme or cat by tapping its cell, turning pages to the right
  // until it shows.
  void pickByTap(int index) {
    for (int turns = 0; !cell(index) && turns < 12; ++turns) press(shopButton(3));
    ExMenuItem* c = cell(index);
    ASSERT_NE(c, nullptr) << "no cell for " << index;
    ASSERT_TRUE(c->isEnabled()) << index;
    press(c);
  }

  // The textures every sprite of the title background draws from.
  static void collectTextures(const engine::Node* n, std::set<engine::Texture2D*>& out) {
    if (auto* s = dynamic_cast<const engine::Sprite*>(n))
      if (s->getTexture()) out.insert(s->getTexture());
    for (const engine::Node* c : n->getChildren()) collectTextures(c, out);
  }
  std::set<std::string> titlePages() const {
    std::set<engine::Texture2D*> textures;
    if (root->getTitleBackground()) collectTextures(root->getTitleBackground(), textures);
    std::set<std::string> names;
    for (engine::Texture2D* t : textures) names.insert(t->getName());
    return names;
  }
  // "texture/tp_textureset_01.dat" -> "texture/tp_textureset_01": its pages
  // are named after it.
  static std::string stem(const std::string& atlas) { return atlas.substr(0, atlas.rfind(".dat")); }
};

// ---------------------------------------------------------------- theme

TEST_F(ChoiceTest, AThemePickedInTheCollectionReplacesTheOldAtlasAndItsPages) {
  boot();
  SaveData::unlockTextureSet(1, true);  // won in a draw
  auto* frames = SpriteFrameCache::getInstance();
  auto* textures = TextureCache::getInstance();
  const std::string a = "texture/tp_textureset_00.dat", b = "texture/tp_textureset_01.dat";
  ASSERT_EQ(root->getTextureSetFile(), a);
  ASSERT_TRUE(frames->isSpriteFramesWithFileLoaded(a));
  const std::set<std::string> pagesA = titlePages();
  ASSERT_FALSE(pagesA.empty());
  for (const std::string& p : pagesA) EXPECT_EQ(p.rfind(stem(a), 0), 0u) << p;
  const size_t countWithA = textures->size();
  // The title's own pictures, which no theme change may take away.
  engine::SpriteFrame* box = frames->getSpriteFrameByName("ui_top_box.png");
  ASSERT_NE(box, nullptr);
  const std::string boxPage = box->getTexture()->getName();

  openCollection(true);
  pickByTap(1);
  EXPECT_EQ(SaveData::getTextureSet(), 1);
  // Behind the flash the old background stays until the screen is white.
  EXPECT_EQ(root->getTextureSetFile(), a);
  seconds(1.5f);

  EXPECT_EQ(root->getTextureSetFile(), b);
  EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded(b));
  EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded(a));
  const std::set<std::string> pagesB = titlePages();
  ASSERT_FALSE(pagesB.empty());
  for (const std::string& p : pagesB) EXPECT_EQ(p.rfind(stem(b), 0), 0u) << "title shows " << p;
  for (const std::string& p : pagesA) EXPECT_EQ(textures->getTextureForKey(p), nullptr) << p << " still cached";
  // Exactly A's pages went and B's came: nothing else was left behind.
  EXPECT_EQ(textures->size(), countWithA - pagesA.size() + pagesB.size());
  EXPECT_EQ(frames->findSpriteFrame("ui_top_box.png"), box);
  EXPECT_EQ(textures->getTextureForKey(boxPage), box->getTexture());
  for (const char* const* atlas = AppDelegate::atlasesForLanguage(Helper::getCurrentLanguage()); *atlas; ++atlas)
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded(*atlas)) << *atlas;

  // And back: the same pictures and the same count as at the start.
  pickByTap(0);
  seconds(1.5f);
  EXPECT_EQ(root->getTextureSetFile(), a);
  EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded(b));
  EXPECT_EQ(titlePages(), pagesA);
  for (const std::string& p : pagesB) EXPECT_EQ(textures->getTextureForKey(p), nullptr) << p << " still cached";
  EXPECT_EQ(textures->size(), countWithA);
}

TEST_F(ChoiceTest, EveryThemeInTurnKeepsOnlyItsOwnPagesCached) {
  // Many changes in a row, each before the last flash has cleared: the cache
  // never holds more than the title needs for the theme on screen.
  boot();
  const int themes = static_cast<int>(shop()->getShopList().getTextureSets().size());
  ASSERT_GT(themes, 4);
  for (int i = 0; i < themes; ++i) SaveData::unlockTextureSet(i, true);
  auto* textures = TextureCache::getInstance();
  const size_t base = textures->size() - titlePages().size();
  openCollection(true);
  for (int i = 1; i < themes; ++i) {
    pickByTap(i);
    // Some picks come before the old background went, some between its
    // removal and the unload, the rest once the flash has cleared.
    seconds(i % 3 == 0 ? 0.0f : i % 3 == 1 ? 0.25f : 1.5f);
  }
  seconds(1.5f);
  EXPECT_EQ(root->getTextureSetFile(), shop()->getTextureSetFileName(themes - 1));
  const std::set<std::string> pages = titlePages();
  ASSERT_FALSE(pages.empty());
  for (const std::string& p : pages) EXPECT_EQ(p.rfind(stem(root->getTextureSetFile()), 0), 0u) << p;
  EXPECT_EQ(textures->size(), base + pages.size());
}

// ---------------------------------------------------------------- cat

TEST_F(ChoiceTest, TheCatPickedInTheCollectionWalksTheNextBoardAndStaysChosen) {
  struct Case { int cat; const char* how; };
  for (const Case& c : {Case{2, "a free cat on the first page"}, Case{9, "a cat won in a draw, on page 2"}}) {
    TearDown();
    SetUp();
    boot();
    SaveData::unlockCharacter(9, true);  // won in a draw
    ASSERT_EQ(SaveData::getCharacter(), 0) << c.how;
    openCollection(false);
    pickByTap(c.cat);
    EXPECT_EQ(SaveData::getCharacter(), c.cat) << c.how;
    press(shopButton(4));  // back to the title
    ASSERT_EQ(root->getState(), S::TITLE) << c.how;

    root->runStageSelect();
    seconds(1.0f);
    root->runStagePlay(root->getStageSelectLayer()->getStageName(0, 0), 0, 0);
    seconds(1.5f);
    ASSERT_EQ(root->getState(), S::PLAY) << c.how;
    Player* cat = root->getPlayLayer()->getPlayer();
    ASSERT_NE(cat, nullptr) << c.how;
    const std::string sheet = shop()->getCharacterFileName(c.cat);
    EXPECT_NE(sheet, shop()->getCharacterFileName(0));
    ASSERT_NE(cat->getTexture(), nullptr) << c.how;
    EXPECT_EQ(cat->getTexture()->getName(), sheet) << c.how;
    EXPECT_EQ(cat->getTexture(), TextureCache::getInstance()->getTextureForKey(sheet)) << c.how;

    // A restart reads the same choice back.
    ExSaveData::destroyInstanceForTests();
    SaveData::resetForTests();
    SaveData::load();
    EXPECT_EQ(SaveData::getCharacter(), c.cat) << c.how;
  }
}

}  // namespace
