#include "engine/asset/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "engine/asset/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "support/HeadlessFixture.h"

namespace engine::testing {
namespace {

constexpr const char* kKey = "0123456789abcdefghijABCDEFGHIJkl";

class AtlasTest : public HeadlessFixture {
 protected:
  // Writes a scrambled file the way the packager does.
  void writeScrambled(const std::string& name, std::string bytes) {
    scrambleBytes(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), kKey);
    writeFile(name, bytes);
  }
  static std::string fileBytes(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
  }
  std::string pngBytes(int w, int h, Rgba c) {
    return fileBytes(writePng("tmp_page.png", w, h, [c](int, int) { return c; }));
  }
  void useScramble() {
    FileUtils::getInstance()->setEncryptKey(kKey);
    FileUtils::getInstance()->setEncryptExtension(".dat");
  }
};

const char* kGoodAtlas = R"({"format":"neko-atlas-1","pages":["ui.0.png.dat"],"frames":{
  "ui_btn_stage.png":{"page":0,"x":0,"y":0,"w":30,"h":12,"rotated":false,"ox":0,"oy":0,"sw":30,"sh":12},
  "ui_dot.png":{"page":0,"x":30,"y":4,"w":8,"h":8,"rotated":false,"ox":0,"oy":0,"sw":8,"sh":8}}})";

TEST_F(AtlasTest, ScrambledAtlasLoadsFramesOfItsPages) {
  useScramble();
  writeScrambled("texture/ui.0.png.dat", pngBytes(64, 32, Rgba{255, 0, 0, 255}));
  writeScrambled("texture/ui.dat", kGoodAtlas);
  auto* cache = SpriteFrameCache::getInstance();
  ASSERT_TRUE(cache->addSpriteFramesWithFile("texture/ui.dat"));
  EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("texture/ui.dat"));
  SpriteFrame* f = cache->getSpriteFrameByName("ui_dot.png");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->getRect(), Rect(30, 4, 8, 8));
  EXPECT_EQ(f->getOriginalSize(), Size(8, 8));
  EXPECT_TRUE(f->getTexture()->isAntiAliased());  // atlas pages are linear
  Sprite* s = Sprite::createWithSpriteFrameName("ui_btn_stage.png");
  EXPECT_EQ(s->getContentSize(), Size(30, 12));
  EXPECT_TRUE(s->isFrameDisplayed(cache->getSpriteFrameByName("ui_btn_stage.png")));
  EXPECT_TRUE(logs_.empty());

  cache->removeSpriteFramesFromFile("texture/ui.dat");
  EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("texture/ui.dat"));
  EXPECT_EQ(cache->findSpriteFrame("ui_dot.png"), nullptr);
  // The sprite keeps its frame alive.
  EXPECT_EQ(s->getContentSize(), Size(30, 12));
}

TEST_F(AtlasTest, MissingFrameWarnsOnceByNameAndGivesAnEmptySprite) {
  useScramble();
  writeScrambled("texture/ui.0.png.dat", pngBytes(64, 32, Rgba{255, 0, 0, 255}));
  writeScrambled("texture/ui.dat", kGoodAtlas);
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("texture/ui.dat"));
  EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("ui_nothing.png"), nullptr);
  Sprite* s = Sprite::createWithSpriteFrameName("ui_nothing.png");
  EXPECT_EQ(s->getContentSize(), Size::ZERO);
  ASSERT_EQ(logs_.size(), 1u);
  EXPECT_NE(logs_[0].find("ui_nothing.png"), std::string::npos);
  // A sprite asked to switch to a missing frame keeps the one it shows.
  Sprite* t = Sprite::createWithSpriteFrameName("ui_dot.png");
  t->setSpriteFrame("ui_nothing.png");
  EXPECT_EQ(t->getContentSize(), Size(8, 8));
}

TEST_F(AtlasTest, BrokenInputLogsAndLoadsWhatItCan) {
  struct Case {
    const char* name;
    std::string json;
    bool loads;
    size_t frames;
    const char* logNeedle;
  };
  writeFile("texture/p.png", pngBytes(16, 16, Rgba{0, 0, 255, 255}));
  const std::string frame = R"("ok.png":{"page":0,"x":0,"y":0,"w":4,"h":4})";
  const Case cases[] = {
      {"texture/missing.json", "", false, 0, "texture/missing.json"},
      {"texture/broken.json", "{\"format\": \"neko-atlas-1\", \"pages\": [", false, 0, "not valid JSON"},
      {"texture/wrongfmt.json", R"({"format":"other","pages":[],"frames":{}})", false, 0, "unknown format"},
      {"texture/nopage.json", R"({"format":"neko-atlas-1","pages":["gone.png"],"frames":{)" + frame + "}}", true, 0,
       "gone.png"},
      {"texture/badrect.json",
       R"({"format":"neko-atlas-1","pages":["p.png"],"frames":{)" + frame +
           R"(,"big.png":{"page":0,"x":10,"y":10,"w":40,"h":4},"rot.png":{"page":0,"x":0,"y":0,"w":4,"h":4,"rotated":true},"neg.png":{"page":3,"x":0,"y":0,"w":4,"h":4}}})",
       true, 1, "big.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteFrameCache::destroyInstance();
    logs_.clear();
    if (!c.json.empty()) writeFile(c.name, c.json);
    EXPECT_EQ(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(c.name), c.loads);
    EXPECT_EQ(SpriteFrameCache::getInstance()->size(), c.frames);
    EXPECT_TRUE(logged(c.logNeedle));
  }
}

// Pages are decoded when first drawn, not when the atlas loads; their size
// (for frame bounds and layout) comes from the PNG header.
TEST_F(AtlasTest, PagesDecodeOnFirstDrawNotOnLoad) {
  useScramble();
  writeScrambled("texture/ui.0.png.dat", pngBytes(64, 32, Rgba{255, 0, 0, 255}));
  writeScrambled("texture/ui.dat", kGoodAtlas);
  auto* cache = SpriteFrameCache::getInstance();
  ASSERT_TRUE(cache->addSpriteFramesWithFile("texture/ui.dat"));
  Texture2D* page = TextureCache::getInstance()->getTextureForKey("texture/ui.0.png.dat");
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->isDecoded());
  EXPECT_EQ(page->getPixelsWide(), 64);
  EXPECT_EQ(page->getPixelsHigh(), 32);

  Scene* scene = Scene::create();
  Sprite* s = Sprite::createWithSpriteFrameName("ui_btn_stage.png");
  s->setScale(10);  // 300x120 design units -> 150x60 pixels around (270, 480)
  s->setPosition(540, 960);
  scene->addChild(s);
  runAndDraw(scene);
  EXPECT_TRUE(page->isDecoded());
  const Rgba c = pixel(270, 480);
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.g, 0);
  EXPECT_TRUE(logs_.empty());
}

// A page whose header reads but whose data is broken: the frames load (their
// rectangles are known), the first draw logs one line naming the page, and
// the sprites draw nothing, then and on every later frame.
TEST_F(AtlasTest, PageWithBrokenDataLogsOnceOnFirstDrawAndDrawsNothing) {
  useScramble();
  std::string png = pngBytes(64, 32, Rgba{255, 0, 0, 255});
  png.resize(40);  // header and the start of IHDR only
  writeScrambled("texture/ui.0.png.dat", png);
  writeScrambled("texture/ui.dat", kGoodAtlas);
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("texture/ui.dat"));
  EXPECT_EQ(SpriteFrameCache::getInstance()->size(), 2u);
  Scene* scene = Scene::create();
  Sprite* s = Sprite::createWithSpriteFrameName("ui_btn_stage.png");
  EXPECT_EQ(s->getContentSize(), Size(30, 12));
  s->setScale(10);
  s->setPosition(540, 960);
  scene->addChild(s);
  runAndDraw(scene);
  Director::getInstance()->stepFrame(1.0f / 60, true);
  ASSERT_EQ(logs_.size(), 1u);
  EXPECT_NE(logs_[0].find("texture/ui.0.png.dat"), std::string::npos);
  EXPECT_NE(pixel(270, 480).r, 255);
  Texture2D* page = TextureCache::getInstance()->getTextureForKey("texture/ui.0.png.dat");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->getSurface(), nullptr);
  EXPECT_EQ(page->alphaAt(1, 1), 0);
}

// A page prefetched on a worker thread draws exactly as one decoded on first
// draw; a broken one fails the same way (one line naming it, nothing drawn);
// a page dropped while its decode is still running goes without a leak.
TEST_F(AtlasTest, PrefetchedPagesDrawOrFailLikePagesDecodedOnDraw) {
  struct Case {
    const char* name;
    size_t cut;  // 0: whole PNG
    bool draws;
  };
  const Case cases[] = {{"whole page", 0, true}, {"page cut after its header", 40, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteFrameCache::destroyInstance();
    TextureCache::getInstance()->removeAllTextures();
    logs_.clear();
    useScramble();
    std::string png = pngBytes(64, 32, Rgba{255, 0, 0, 255});
    if (c.cut) png.resize(c.cut);
    writeScrambled("texture/ui.0.png.dat", png);
    writeScrambled("texture/ui.dat", kGoodAtlas);
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("texture/ui.dat"));
    Texture2D* page = TextureCache::getInstance()->getTextureForKey("texture/ui.0.png.dat");
    ASSERT_NE(page, nullptr);
    page->prefetch();
    page->prefetch();  // once only
    Scene* scene = Scene::create();
    Sprite* s = Sprite::createWithSpriteFrameName("ui_btn_stage.png");
    s->setScale(10);
    s->setPosition(540, 960);
    scene->addChild(s);
    runAndDraw(scene);
    Director::getInstance()->stepFrame(1.0f / 60, true);
    EXPECT_EQ(page->isDecoded(), c.draws);
    EXPECT_EQ(pixel(270, 480).r == 255, c.draws);
    if (c.draws) {
      EXPECT_TRUE(logs_.empty());
    } else {
      ASSERT_EQ(logs_.size(), 1u);
      EXPECT_NE(logs_[0].find("texture/ui.0.png.dat"), std::string::npos);
    }
  }

  SpriteFrameCache::destroyInstance();
  TextureCache::getInstance()->removeAllTextures();
  writeScrambled("texture/ui.0.png.dat", pngBytes(512, 512, Rgba{0, 255, 0, 255}));
  writeScrambled("texture/ui.dat", kGoodAtlas);
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("texture/ui.dat"));
  TextureCache::getInstance()->getTextureForKey("texture/ui.0.png.dat")->prefetch();
  SpriteFrameCache::destroyInstance();
  TextureCache::getInstance()->removeAllTextures();  // the last reference, decode possibly still running
}

// Once the renderer has its copy, a page lets its own pixels go and keeps
// drawing from the renderer's; what needs the pixels again (a recoloured
// variant, alphaAt) gets them decoded anew, right, and kept from then on.
TEST_F(AtlasTest, APageDrawnLetsItsPixelsGoAndDecodesThemAgainWhenNeeded) {
  useScramble();
  writeScrambled("texture/ui.0.png.dat", pngBytes(64, 32, Rgba{255, 0, 0, 255}));
  writeScrambled("texture/ui.dat", kGoodAtlas);
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("texture/ui.dat"));
  Texture2D* page = TextureCache::getInstance()->getTextureForKey("texture/ui.0.png.dat");
  ASSERT_NE(page, nullptr);
  Scene* scene = Scene::create();
  Sprite* s = Sprite::createWithSpriteFrameName("ui_btn_stage.png");
  s->setScale(10);
  s->setPosition(540, 960);
  scene->addChild(s);
  runAndDraw(scene);
  EXPECT_TRUE(page->isDecoded());
  EXPECT_FALSE(page->holdsPixels());
  Director::getInstance()->stepFrame(1.0f / 60, true);
  EXPECT_EQ(pixel(270, 480).r, 255);  // still drawn, from the renderer's copy

  s->setHSV(HSV{120, 1, 1});  // red turned green: needs the pixels
  Director::getInstance()->stepFrame(1.0f / 60, true);
  EXPECT_GT(pixel(270, 480).g, 200);
  EXPECT_LT(pixel(270, 480).r, 40);
  EXPECT_TRUE(page->holdsPixels());
  EXPECT_EQ(page->alphaAt(1, 1), 255);
  EXPECT_TRUE(logs_.empty());
}

// Bytes that are not a PNG at all still fail when the atlas loads.
TEST_F(AtlasTest, PageThatIsNotAPngFailsAtLoad) {
  useScramble();
  writeScrambled("texture/ui.0.png.dat", "this is not an image at all, not even close to one");
  writeScrambled("texture/ui.dat", kGoodAtlas);
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("texture/ui.dat"));
  EXPECT_EQ(SpriteFrameCache::getInstance()->size(), 0u);
  EXPECT_TRUE(logged("texture/ui.0.png.dat"));
  EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("texture/ui.0.png.dat"), nullptr);
}

// Removing a file's frames by name and adding the file again brings them back.
TEST_F(AtlasTest, AddingAFileAgainRestoresFramesRemovedByName) {
  useScramble();
  writeScrambled("texture/ui.0.png.dat", pngBytes(64, 32, Rgba{255, 0, 0, 255}));
  writeScrambled("texture/ui.dat", kGoodAtlas);
  auto* cache = SpriteFrameCache::getInstance();
  ASSERT_TRUE(cache->addSpriteFramesWithFile("texture/ui.dat"));
  cache->removeSpriteFrameByName("ui_dot.png");
  EXPECT_EQ(cache->findSpriteFrame("ui_dot.png"), nullptr);
  ASSERT_TRUE(cache->addSpriteFramesWithFile("texture/ui.dat"));
  EXPECT_NE(cache->findSpriteFrame("ui_dot.png"), nullptr);
  EXPECT_NE(cache->findSpriteFrame("ui_btn_stage.png"), nullptr);
  EXPECT_EQ(cache->size(), 2u);
  EXPECT_TRUE(logs_.empty());
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// The same atlas at half size, as the asset tools write it beside the full
// one: every figure halved (a half texel where the design size is odd).
const char* kHalfAtlas = R"({"format":"neko-atlas-1","scale":0.5,"pages":["ui.0.png.dat"],"frames":{
  "ui_btn_stage.png":{"page":0,"x":0,"y":0,"w":15,"h":6,"rotated":false,"ox":0,"oy":0,"sw":15,"sh":6},
  "ui_dot.png":{"page":0,"x":15,"y":2,"w":4,"h":4,"rotated":false,"ox":0,"oy":0,"sw":4,"sh":4},
  "ui_odd.png":{"page":0,"x":20,"y":8.5,"w":5.5,"h":3.5,"rotated":false,"ox":0,"oy":0,"sw":5.5,"sh":3.5}}})";
const char* kFullAtlas = R"({"format":"neko-atlas-1","pages":["ui.0.png.dat"],"frames":{
  "ui_btn_stage.png":{"page":0,"x":0,"y":0,"w":30,"h":12,"rotated":false,"ox":0,"oy":0,"sw":30,"sh":12},
  "ui_dot.png":{"page":0,"x":30,"y":4,"w":8,"h":8,"rotated":false,"ox":0,"oy":0,"sw":8,"sh":8},
  "ui_odd.png":{"page":0,"x":40,"y":17,"w":11,"h":7,"rotated":false,"ox":0,"oy":0,"sw":11,"sh":7}}})";

class PageSizeTest : public AtlasTest {
 protected:
  // A page whose right half (from x = 32 design units on, where the dot
  // starts) is blue: a sprite of the button frame shows no blue unless its
  // texels are looked up at the wrong scale.
  std::string splitPng(int w, int h, Rgba left) {
    return fileBytes(writePng("tmp_split.png", w, h, [w, left](int x, int) {
      return x < w / 2 ? left : Rgba{0, 0, 255, 255};
    }));
  }
  // Full pages red, half pages green, so a draw tells which was read.
  void writeBoth(bool halfJson = true, bool halfPage = true) {
    useScramble();
    writeScrambled("texture/ui.0.png.dat", splitPng(64, 32, Rgba{255, 0, 0, 255}));
    writeScrambled("texture/ui.dat", kFullAtlas);
    if (halfPage) writeScrambled("texture/half/ui.0.png.dat", splitPng(32, 16, Rgba{0, 255, 0, 255}));
    if (halfJson) writeScrambled("texture/half/ui.dat", kHalfAtlas);
  }
  struct Seen {
    Rect rect;
    Size original, sprite;
  };
  std::map<std::string, Seen> frames() {
    std::map<std::string, Seen> out;
    for (const char* n : {"ui_btn_stage.png", "ui_dot.png", "ui_odd.png"}) {
      SpriteFrame* f = SpriteFrameCache::getInstance()->findSpriteFrame(n);
      if (!f) continue;
      out[n] = {f->getRect(), f->getOriginalSize(), Sprite::createWithSpriteFrame(f)->getContentSize()};
    }
    return out;
  }
  // The pixel at the sprite's centre; `right`: near its right end (27 of
  // the button's 30 design units), where a wrong texel scale reads blue.
  Rgba drawFrame(const char* name, bool right = false) {
    Scene* scene = Scene::create();
    Sprite* s = Sprite::createWithSpriteFrameName(name);
    s->setScale(10);
    s->setPosition(540, 960);
    scene->addChild(s);
    runAndDraw(scene);
    return pixel(right ? 330 : 270, 480);
  }
};

// The variant for an output: the smallest made at or above its scale. The
// fixture's design is 1080 wide; the output's width sets the scale.
TEST_F(PageSizeTest, PagesAreTheSmallestAtOrAboveTheOutputsScale) {
  struct Case {
    int w, h;
    float pages;
  };
  const Case cases[] = {{270, 480, 0.5f},  {540, 960, 0.5f},   {541, 962, 1.0f},
                        {720, 1280, 1.0f}, {1080, 1920, 1.0f}, {2160, 3840, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(SpriteFrameCache::pageScaleFor(static_cast<float>(c.w) / 1080.0f), c.pages);
    SpriteFrameCache::destroyInstance();
    Director::getInstance()->setOpenGLView(
        GLView::createWithRect("test", Rect(0, 0, static_cast<float>(c.w), static_cast<float>(c.h))));
    Director::getInstance()->getOpenGLView()->setDesignResolutionSize(1080, 1620, ResolutionPolicy::FIXED_WIDTH);
    auto* cache = SpriteFrameCache::getInstance();
    EXPECT_EQ(cache->pageScale(), 1.0f);  // full pages unless fitting them to the output
    cache->setFitPagesToOutput(true);
    EXPECT_EQ(cache->pageScale(), c.pages);
  }
}

// Half pages or full, a frame has the same design rectangle and a sprite of
// it the same size; only the texels per unit differ.
TEST_F(PageSizeTest, HalfPagesGiveEveryFrameItsDesignSize) {
  writeBoth();
  auto* cache = SpriteFrameCache::getInstance();
  ASSERT_TRUE(cache->addSpriteFramesWithFile("texture/ui.dat"));
  const auto full = frames();
  EXPECT_EQ(cache->pageScaleOf("texture/ui.dat"), 1.0f);
  ASSERT_EQ(full.size(), 3u);

  SpriteFrameCache::destroyInstance();
  TextureCache::getInstance()->removeAllTextures();
  cache = SpriteFrameCache::getInstance();
  cache->setFitPagesToOutput(true);  // the fixture's output is 540 wide
  ASSERT_TRUE(cache->addSpriteFramesWithFile("texture/ui.dat"));
  EXPECT_EQ(cache->pageScaleOf("texture/ui.dat"), 0.5f);
  const auto half = frames();
  ASSERT_EQ(half.size(), 3u);
  for (const auto& [name, f] : full) {
    SCOPED_TRACE(name);
    EXPECT_EQ(half.at(name).rect, f.rect);
    EXPECT_EQ(half.at(name).original, f.original);
    EXPECT_EQ(half.at(name).sprite, f.sprite);
  }
  Texture2D* page = cache->findSpriteFrame("ui_dot.png")->getTexture();
  EXPECT_EQ(page->getPixelsWide(), 32);
  EXPECT_EQ(page->getContentSize(), Size(64, 32));
  const Rgba c = drawFrame("ui_btn_stage.png");
  EXPECT_EQ(c.g, 255);  // the half page's texels
  EXPECT_EQ(c.r, 0);
  const Rgba end = drawFrame("ui_btn_stage.png", true);
  EXPECT_EQ(end.g, 255);
  EXPECT_EQ(end.b, 0);
  EXPECT_TRUE(logs_.empty());
}

// No half-size variant, or one with a page missing: the full pages, with one
// line naming the atlas, and the frames as ever.
TEST_F(PageSizeTest, AMissingHalfVariantFallsBackToTheFullPagesWithOneLine) {
  struct Case {
    const char* name;
    bool halfJson, halfPage;
  };
  const Case cases[] = {{"no half-size atlas", false, false}, {"its page missing", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteFrameCache::destroyInstance();
    TextureCache::getInstance()->resetForTests();
    std::filesystem::remove_all(dir_ / "texture");
    logs_.clear();
    writeBoth(c.halfJson, c.halfPage);
    auto* cache = SpriteFrameCache::getInstance();
    cache->setFitPagesToOutput(true);
    ASSERT_TRUE(cache->addSpriteFramesWithFile("texture/ui.dat"));
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_NE(logs_[0].find("texture/ui.dat"), std::string::npos);
    EXPECT_NE(logs_[0].find("full pages"), std::string::npos);
    EXPECT_EQ(cache->pageScaleOf("texture/ui.dat"), 1.0f);
    EXPECT_EQ(cache->findSpriteFrame("ui_odd.png")->getRect(), Rect(40, 17, 11, 7));
    EXPECT_EQ(drawFrame("ui_btn_stage.png").r, 255);
    EXPECT_EQ(logs_.size(), 1u);
  }
}

// A page released by the budget keeps its frames; it decodes again from its
// file on its next draw and draws as before. A page drawn within the idle
// time is never released, whatever the budget.
TEST_F(PageSizeTest, AReleasedPageDecodesAgainAndKeepsItsFrames) {
  writeBoth();
  auto* cache = SpriteFrameCache::getInstance();
  cache->setFitPagesToOutput(true);
  ASSERT_TRUE(cache->addSpriteFramesWithFile("texture/ui.dat"));
  const auto before = frames();
  SpriteFrame* dot = cache->findSpriteFrame("ui_dot.png");
  Texture2D* page = dot->getTexture();
  EXPECT_EQ(drawFrame("ui_btn_stage.png").g, 255);
  EXPECT_GT(page->residentBytes(), 0u);
  EXPECT_FALSE(page->holdsPixels());  // nor its file's bytes: read again when needed

  auto* textures = TextureCache::getInstance();
  const double drawn = page->lastDrawn();
  EXPECT_EQ(textures->trimPages(drawn + TextureCache::kPageIdleSeconds / 2, 0), 0u);
  EXPECT_TRUE(page->isDecoded());
  EXPECT_EQ(textures->trimPages(drawn + TextureCache::kPageIdleSeconds, 0), size_t{32} * 16 * 4);
  EXPECT_FALSE(page->isDecoded());
  EXPECT_EQ(page->residentBytes(), 0u);
  EXPECT_EQ(textures->pageBytes(), 0u);

  EXPECT_EQ(cache->findSpriteFrame("ui_dot.png"), dot);
  EXPECT_EQ(drawFrame("ui_btn_stage.png").g, 255);
  EXPECT_TRUE(page->isDecoded());
  const auto after = frames();
  for (const auto& [name, f] : before) {
    SCOPED_TRACE(name);
    EXPECT_EQ(after.at(name).rect, f.rect);
    EXPECT_EQ(after.at(name).sprite, f.sprite);
  }
  EXPECT_EQ(page->alphaAt(31, 5), 255);  // a design point on the page, read from the half texels
  EXPECT_TRUE(logs_.empty());
}

// Full pages not there yet (a browser fetches them later): the half ones
// are drawn meanwhile, and they are asked for once, whether the output is
// large from the start or grows; once they have come the next frame reads
// them under the same frames.
TEST_F(PageSizeTest, FullPagesThatAreNotThereYetAreAskedForAndReadWhenTheyCome) {
  for (const bool largeFromTheStart : {true, false}) {
    SCOPED_TRACE(largeFromTheStart ? "large from the start" : "grown");
    SpriteFrameCache::destroyInstance();
    TextureCache::getInstance()->resetForTests();
    std::filesystem::remove_all(dir_ / "texture");
    Director::getInstance()->getOpenGLView()->setFrameSize(largeFromTheStart ? 1080 : 540,
                                                           largeFromTheStart ? 1620 : 810);
    writeBoth();
    std::filesystem::remove(dir_ / "texture/ui.0.png.dat");
    auto* cache = SpriteFrameCache::getInstance();
    cache->setFitPagesToOutput(true);
    int asked = 0;
    cache->setFullPagesWantedFunc([&] { ++asked; });
    ASSERT_TRUE(cache->addSpriteFramesWithFile("texture/ui.dat"));
    EXPECT_EQ(cache->pageScaleOf("texture/ui.dat"), 0.5f);
    Texture2D* page = cache->findSpriteFrame("ui_dot.png")->getTexture();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getTexelScale(), 0.5f);
    runAndDraw(Scene::create());  // pages are fitted as a frame is drawn
    if (!largeFromTheStart) {
      EXPECT_EQ(asked, 0);
      Director::getInstance()->getOpenGLView()->setFrameSize(1080, 1620);
    }
    for (int i = 0; i < 3; ++i) Director::getInstance()->stepFrame(1.0f / 60, true);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(cache->isWaitingForFullPages());
    EXPECT_EQ(cache->pageScaleOf("texture/ui.dat"), 0.5f);

    writeScrambled("texture/ui.0.png.dat", splitPng(64, 32, Rgba{255, 0, 0, 255}));
    cache->fullPagesArrived();
    Director::getInstance()->stepFrame(1.0f / 60, true);
    EXPECT_FALSE(cache->isWaitingForFullPages());
    EXPECT_EQ(cache->pageScaleOf("texture/ui.dat"), 1.0f);
    EXPECT_EQ(cache->findSpriteFrame("ui_dot.png")->getTexture(), page);
    EXPECT_EQ(page->getTexelScale(), 1.0f);
    SDL_Surface* px = page->getSurface();
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(static_cast<const uint8_t*>(px->pixels)[0], 255);  // the full page's red
    EXPECT_EQ(cache->findSpriteFrame("ui_odd.png")->getRect(), Rect(40, 17, 11, 7));
    EXPECT_EQ(asked, 1);
  }
}

// The window grows past the half pages' size: the next draw reads the full
// pages under the same frames and sprites; a page on screen decodes at once,
// one of a screen not shown only when it is shown (not every page at once).
TEST_F(PageSizeTest, AGrownOutputReadsTheFullPagesUnderTheSameFrames) {
  writeBoth();
  std::string other = kFullAtlas, otherHalf = kHalfAtlas;
  for (std::string* json : {&other, &otherHalf})
    for (size_t at; (at = json->find("ui.0.png.dat")) != std::string::npos;) json->replace(at, 2, "gone");
  writeScrambled("texture/gone.dat", other);
  writeScrambled("texture/half/gone.dat", otherHalf);
  writeScrambled("texture/gone.0.png.dat", splitPng(64, 32, Rgba{255, 0, 0, 255}));
  writeScrambled("texture/half/gone.0.png.dat", splitPng(32, 16, Rgba{0, 255, 0, 255}));
  auto* cache = SpriteFrameCache::getInstance();
  cache->setFitPagesToOutput(true);
  ASSERT_TRUE(cache->addSpriteFramesWithFile("texture/gone.dat"));
  Texture2D* unseen = TextureCache::getInstance()->getTextureForKey("texture/half/gone.0.png.dat");
  ASSERT_NE(unseen, nullptr);
  ASSERT_TRUE(cache->addSpriteFramesWithFile("texture/ui.dat"));
  SpriteFrame* dot = cache->findSpriteFrame("ui_dot.png");
  Texture2D* page = dot->getTexture();
  Scene* scene = Scene::create();
  Sprite* s = Sprite::createWithSpriteFrame(dot);
  scene->addChild(s);
  runAndDraw(scene);
  EXPECT_EQ(page->getTexelScale(), 0.5f);

  Director::getInstance()->getOpenGLView()->setFrameSize(1080, 1620);
  Director::getInstance()->stepFrame(1.0f / 60, true);
  EXPECT_FALSE(unseen->isPrefetching());
  EXPECT_EQ(cache->pageScaleOf("texture/ui.dat"), 1.0f);
  EXPECT_EQ(cache->findSpriteFrame("ui_dot.png"), dot);
  EXPECT_EQ(dot->getTexture(), page);
  EXPECT_EQ(page->getTexelScale(), 1.0f);
  EXPECT_EQ(page->getPixelsWide(), 64);
  EXPECT_EQ(page->getContentSize(), Size(64, 32));
  EXPECT_EQ(s->getContentSize(), Size(8, 8));
  SDL_Surface* px = page->getSurface();
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(static_cast<const uint8_t*>(px->pixels)[0], 255);  // the full page's red
  EXPECT_EQ(cache->pageScaleOf("texture/gone.dat"), 1.0f);
  EXPECT_EQ(unseen->getPixelsWide(), 64);
  EXPECT_FALSE(unseen->isDecoded());
  // Shrinking again keeps the sharper pages.
  Director::getInstance()->getOpenGLView()->setFrameSize(540, 810);
  Director::getInstance()->stepFrame(1.0f / 60, true);
  EXPECT_EQ(page->getTexelScale(), 1.0f);
}

}  // namespace
}  // namespace engine::testing
