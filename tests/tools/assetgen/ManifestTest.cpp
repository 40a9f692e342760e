#include <gtest/gtest.h>

#include "Frames.h"
#include "Manifest.h"

namespace {
using assetgen::ui::FrameSpec;
using assetgen::ui::TextTable;

const char* kTexts =
    "[hello]\n"
    "ja = こんにちは\n"
    "en = Hello\n"
    "es = Hola\n";

TEST(TextTable, ReadsEveryLanguageAndEscapes) {
  TextTable t;
  std::string err;
  ASSERT_TRUE(t.parse("[a]\nja = 一\\n二\nen = one\nes = ~\n", "texts.txt", &err)) << err;
  EXPECT_EQ(*t.get("a", "ja"), "一\n二");
  EXPECT_EQ(*t.get("a", "es"), "");
  EXPECT_FALSE(t.get("b", "en").has_value());
}

struct BadCase {
  const char* text;
  const char* expected;  // start of the message after the file name
};

TEST(TextTable, MalformedInputNamesFileAndLine) {
  const BadCase cases[] = {
      {"[a]\nja = x\nen = y\n", "texts.txt:1: text [a] has no 'es' line"},
      {"[a]\nfr = x\n", "texts.txt:2: unknown language 'fr'"},
      {"ja = x\n", "texts.txt:1: text line outside a [section]"},
      {"[a]\nja = x\nja = y\n", "texts.txt:3: language 'ja' given twice"},
      {"[a\n", "texts.txt:1: malformed section header"},
      {"[a]\nja =\n", "texts.txt:2: empty text"},
      {"[a]\nja = 1\nen = 1\nes = 1\n[a]\n", "texts.txt:5: text [a] is defined twice"},
  };
  for (const auto& c : cases) {
    TextTable t;
    std::string err;
    EXPECT_FALSE(t.parse(c.text, "texts.txt", &err)) << c.text;
    EXPECT_EQ(err.rfind(c.expected, 0), 0u) << "got: " << err;
  }
}

TEST(Manifest, ExpandsRangesSizesAndOverrides) {
  TextTable t;
  std::string err;
  ASSERT_TRUE(t.parse(kTexts, "texts.txt", &err));
  std::vector<FrameSpec> frames;
  ASSERT_TRUE(assetgen::ui::parseManifest(
      "# comment\n"
      "n{08-11}_a.png main 20x30 - digit layer=face\n"
      "w.png game ja=200x100,*=120x90 L label text=@hello\n",
      "frames.txt", t, &frames, &err))
      << err;
  ASSERT_EQ(frames.size(), 5u);
  EXPECT_EQ(frames[0].name, "n08_a.png");
  EXPECT_EQ(frames[0].index, 8);
  EXPECT_EQ(frames[3].name, "n11_a.png");
  EXPECT_EQ(frames[4].sizeFor("ja"), std::make_pair(200, 100));
  EXPECT_EQ(frames[4].sizeFor("es"), std::make_pair(120, 90));
  EXPECT_TRUE(frames[4].localised);
  EXPECT_EQ(frames[4].source, "frames.txt:3");
}

TEST(Manifest, MalformedEntriesNameFileAndLine) {
  TextTable t;
  std::string err;
  ASSERT_TRUE(t.parse(kTexts, "texts.txt", &err));
  const BadCase cases[] = {
      {"a.png nowhere 10x10 - digit\n", "frames.txt:1: unknown atlas 'nowhere'"},
      {"\na.png main 10by10 - digit\n", "frames.txt:2: malformed size '10by10'"},
      {"a.png main 10x10 X digit\n", "frames.txt:1: language column must be"},
      {"a.png main 10x10 L label text=@nope\n", "frames.txt:1: unknown text '@nope'"},
      {"a.png main 10x10 - label text=@hello\n", "frames.txt:1: frame uses text '@hello' but is not marked 'L'"},
      {"a.png main 10x10 - digit\na.png main 10x10 - digit\n", "frames.txt:2: frame 'a.png' is listed twice"},
      {"a{3-1}.png main 10x10 - digit\n", "frames.txt:1: bad range"},
      {"a.jpg main 10x10 - digit\n", "frames.txt:1: frame name must end in .png"},
      {"a.png main 10x10 - digit oops\n", "frames.txt:1: expected key=value"},
      {"a.png main 10x10 -\n", "frames.txt:1: expected: name atlas size lang kind"},
      {"a.png main ja=10x10 L digit\n", "frames.txt:1: no size for language 'en'"},
      {"a.png main 10x10 - label text=\"open\n", "frames.txt:1: unterminated quote"},
  };
  for (const auto& c : cases) {
    std::vector<FrameSpec> frames;
    EXPECT_FALSE(assetgen::ui::parseManifest(c.text, "frames.txt", t, &frames, &err)) << c.text;
    EXPECT_EQ(err.rfind(c.expected, 0), 0u) << "got: " << err;
  }
}

// Entries that parse but cannot be drawn fail with their line too: an
// unknown kind, icon or colour, and a text that cannot fit its frame.
TEST(FrameDrawing, UndrawableEntriesNameTheirLine) {
  TextTable t;
  std::string err;
  ASSERT_TRUE(t.parse("[long]\nja = とてもとてもながいながいテキストです\nen = A very very long text indeed\n"
                      "es = Un texto muy muy largo de verdad\n",
                      "texts.txt", &err));
  auto font = assetgen::Font::load(NEKO_TEST_FONT);
  ASSERT_TRUE(font);
  const char* cases[] = {
      "a.png main 100x100 - sparkle\n",
      "a.png main 100x100 - icon icon=unicorn\n",
      "a.png main 100x100 - button colour=chartreuse\n",
      "a.png main 60x30 L button text=@long\n",
      "a.png main 100x100 - stars count=x\n",
  };
  for (const char* c : cases) {
    std::vector<FrameSpec> frames;
    ASSERT_TRUE(assetgen::ui::parseManifest(c, "frames.txt", t, &frames, &err)) << err;
    const std::string lang = "en";
    assetgen::ui::DrawContext ctx{frames[0], lang, *font, t};
    cairo_surface_t* s = assetgen::ui::drawFrame(ctx, &err);
    EXPECT_EQ(s, nullptr) << c;
    if (s) cairo_surface_destroy(s);
    EXPECT_EQ(err.rfind("frames.txt:1:", 0), 0u) << "got: " << err;
  }
}

}  // namespace
