#include "engine/scene/Label.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/scene/ClippingNode.h"
#include "engine/scene/Layer.h"
#include "support/HeadlessFixture.h"

namespace engine::testing {
namespace {

constexpr const char* kFont = "/usr/share/fonts/opentype/mplus/Mplus2-Bold.otf";

class LabelTest : public HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "fonts-mplus not installed";
  }
};

TEST_F(LabelTest, RendersOnlyWhenTextOrStyleChanges) {
  Label* l = Label::createWithTTF("ネコミチ", kFont, 40);
  ASSERT_NE(l->getTexture(), nullptr);
  const int first = l->getRenderCount();
  const Size size = l->getContentSize();
  EXPECT_GT(size.width, 100);  // four wide glyphs at 40 units
  EXPECT_GT(size.height, 30);
  l->setString("ネコミチ");
  l->setTextColor(Color4B(255, 255, 255, 255));
  EXPECT_EQ(l->getRenderCount(), first);
  l->enableOutline(Color4B(0, 0, 0, 255), 3);
  EXPECT_EQ(l->getRenderCount(), first + 1);
  EXPECT_EQ(l->getContentSize().width, size.width + 6);
}

TEST_F(LabelTest, WrapsAtTheMaxLineWidthWithOrWithoutSpaces) {
  Label* en = Label::createWithTTF("one two three four five six", kFont, 30);
  EXPECT_EQ(en->getStringNumLines(), 1);
  en->setMaxLineWidth(150);
  EXPECT_GT(en->getStringNumLines(), 2);
  EXPECT_LE(en->getContentSize().width, 150);
  Label* ja = Label::createWithTTF("あいうえおかきくけこさしすせそ", kFont, 30, Size(160, 0));
  EXPECT_GE(ja->getStringNumLines(), 3);
  EXPECT_EQ(ja->getContentSize().width, 160);
  Label* lines = Label::createWithTTF("a\nb\nc", kFont, 30);
  EXPECT_EQ(lines->getStringNumLines(), 3);
}

TEST_F(LabelTest, MissingFontLogsAndFallsBack) {
  Label* l = Label::createWithTTF("abc", "fonts/none.ttf", 30);
  EXPECT_TRUE(logged("fonts/none.ttf"));
  EXPECT_GT(l->getContentSize().width, 0);
  Label* empty = Label::createWithTTF("", kFont, 30);
  EXPECT_EQ(empty->getContentSize(), Size::ZERO);
}

// The picture is drawn when first needed, after any number of changes: it
// must show the last text and style, at the size the layout reported.
TEST_F(LabelTest, PictureDrawnLateShowsTheLastTextAndStyle) {
  Label* l = Label::createWithTTF("a", kFont, 40);
  l->setString("a much longer line");
  l->enableOutline(Color4B(0, 0, 0, 255), 4);
  l->setTextColor(Color4B(255, 0, 0, 255));
  const Size size = l->getContentSize();
  Texture2D* t = l->getTexture();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(static_cast<float>(t->getPixelsWide()), size.width);
  EXPECT_EQ(static_cast<float>(t->getPixelsHigh()), size.height);
  l->setString("");
  EXPECT_EQ(l->getTexture(), nullptr);
  EXPECT_EQ(l->getContentSize(), Size::ZERO);
}

// Lines pulled together (negative spacing, as the tutorial captions have)
// move up by the spacing and keep every descender: the ink of two lines is
// exactly the spacing shorter, never cut at the bottom of the picture.
TEST_F(LabelTest, TightLinesKeepTheirDescenders) {
  for (const char* text : {"Ag\nAg", "agote\ngirará", "ネコ\ngjpqy"}) {
    SCOPED_TRACE(text);
    Label* loose = Label::createWithTTF(text, kFont, 40);
    Label* tight = Label::createWithTTF(text, kFont, 40);
    tight->setLineSpacing(-10);
    const Rect a = loose->getInkRect(), b = tight->getInkRect();
    ASSERT_GT(a.size.height, 0);
    EXPECT_NEAR(b.size.height, a.size.height - 10, 1.0);
    // Inside the label's own box.
    EXPECT_GE(b.getMinY(), 0);
    EXPECT_LE(b.getMaxY(), tight->getContentSize().height);
  }
}

TEST_F(LabelTest, FitToWidthWrapsAtSpacesBeforeItShrinks) {
  struct Case {
    const char* text;
    float width;
    bool fits;
    int lines;
    float size;  // the size it ends at (0: below 36 but at least 28)
  };
  const Case cases[] = {
      {"Tora", 240, true, 1, 36},           {"Sunny Meadow", 200, true, 2, 36},
      {"Supercalifragilistic", 330, true, 1, 0}, {"Otoño en el tejado viejo", 200, true, 2, 0},
      {"ネコミチのおうち", 280, true, 1, 0},    {"Supercalifragilisticexpialidocious", 200, false, 1, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Label* l = Label::createWithTTF(c.text, kFont, 36);
    l->setAlignment(TextHAlignment::CENTER);
    EXPECT_EQ(l->fitToWidth(c.width, 28), c.fits);
    EXPECT_EQ(l->getStringNumLines(), c.lines);
    if (c.size > 0) {
      EXPECT_EQ(l->getFontSize(), c.size);
    } else {
      EXPECT_LT(l->getFontSize(), 36);
      EXPECT_GE(l->getFontSize(), 28);
    }
    if (c.fits) {
      EXPECT_LE(l->getContentSize().width, c.width);
    }
    EXPECT_LE(l->getInkRect().getMaxX(), l->getContentSize().width);
  }
}

// Capitals with accents reach above the font's ascent and descenders below
// its descent: the picture holds every glyph whole (no ink on its first or
// last row, where a cut would show).
TEST_F(LabelTest, AccentsAndDescendersAreNotCutByThePicture) {
  for (const char* text : {"ÁÉÍÓÚÑ", "¡ÚSALO!", "gjpqy", "ÍÓ\nÑg", "ぎゅうにゅう"}) {
    for (float size : {36.0f, 56.0f}) {
      SCOPED_TRACE(std::string(text) + " at " + std::to_string(size));
      Label* l = Label::createWithTTF(text, kFont, size);
      const Rect ink = l->getInkRect(1);
      ASSERT_GT(ink.size.height, 0);
      EXPECT_GT(ink.getMinY(), 0) << "cut at the bottom";
      EXPECT_LT(ink.getMaxY(), l->getContentSize().height) << "cut at the top";
    }
  }
}

// The ink box is where the glyphs are, in the label's space (y up): a box
// wider than the text puts it by the alignment.
TEST_F(LabelTest, InkRectFollowsTheAlignmentInAFixedBox) {
  Label* l = Label::createWithTTF("ab", kFont, 40, Size(400, 100), TextHAlignment::RIGHT, TextVAlignment::BOTTOM);
  const Rect ink = l->getInkRect();
  EXPECT_GT(ink.getMinX(), 300);
  EXPECT_LE(ink.getMaxX(), 400);
  EXPECT_LT(ink.getMinY(), 30);
  EXPECT_EQ(Label::createWithTTF("", kFont, 40)->getInkRect(), Rect::ZERO);
}

// Text outside what is drawn (below a scrolled page's window, off the
// screen) is not rasterized; once it comes into view it is, and shows.
TEST_F(LabelTest, PictureWaitsUntilTheLabelCanBeSeen) {
  auto* scene = Scene::create();
  auto* offScreen = Label::createWithTTF("far below", kFont, 40);
  offScreen->setPosition(540, -400);
  scene->addChild(offScreen);
  auto* stencil = LayerColor::create(Color4B(255, 255, 255, 255), 1080, 400);
  auto* clip = ClippingNode::create(stencil);
  clip->setPosition(0, 1000);
  scene->addChild(clip);
  auto* clipped = Label::createWithTTF("under the clip", kFont, 40);
  clipped->setPosition(540, -200);  // below the clip's box
  clip->addChild(clipped);
  auto* shown = Label::createWithTTF("shown", kFont, 40);
  shown->setPosition(540, 200);
  clip->addChild(shown);
  runAndDraw(scene);
  EXPECT_FALSE(offScreen->hasPicture());
  EXPECT_FALSE(clipped->hasPicture());
  EXPECT_TRUE(shown->hasPicture());

  clipped->setPosition(540, 300);
  clipped->setTextColor(Color4B(255, 0, 0, 255));
  Director::getInstance()->stepFrame(1.0f / 60, true);
  ASSERT_TRUE(clipped->hasPicture());
  int red = 0;
  for (int y = 0; y < surface_->h; ++y)
    for (int x = 0; x < surface_->w; ++x) {
      const Rgba c = pixel(x, y);
      if (c.r > 200 && c.g < 80 && c.b < 80) ++red;
    }
  EXPECT_GT(red, 20);
}

}  // namespace
}  // namespace engine::testing
