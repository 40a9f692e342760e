#include "engine/asset/SpriteFrameCache.h"

#include <gtest/gtest.h>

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
  std::string pngBytes(int w, int h, Rgba c) {
    const std::string path = writePng("tmp_page.png", w, h, [c](int, int) { return c; });
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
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
