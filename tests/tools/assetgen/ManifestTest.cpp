/*
 * Checks the text side of the UI art: parsing the table of translated texts, parsing the frame
 * manifest that refers to it, and drawing single frames from parsed entries. The steps build on
 * each other, since parseManifest looks up @names in a TextTable filled beforehand and drawFrame
 * takes a parsed FrameSpec together with that table, a font and a language. Failures at each step
 * are reported through an error string that starts with file and line, and the table-driven tests
 * compare that start.
 */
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

// The two characters \n in a value become a line break, and a lone ~ means a deliberately empty
// text. A value left blank is an error instead, so a forgotten translation cannot pass for an
// intended gap.
TEST(TextTable, ReadsEveryLanguageAndEscapes) {
  TextTable t;
  std::string err;
  ASSERT_TRUE(t.parse("[a]\nja = 一\\n二\nen = one\nes = ~\n", "texts.txt", &err)) << err;
  EXPECT_EQ(*t.get("a", "ja"), "一\n二");
  EXPECT_EQ(*t.get("a", "es"), "");
  // An unknown name gives an empty optional, which differs from the present but empty text above.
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
    // A fresh table for each case, because the cases reuse the name [a] and would otherwise
    // collide as duplicates.
    TextTable t;
    std::string err;
    EXPECT_FALSE(t.parse(c.text, "texts.txt", &err)) << c.text;
    // rfind with position 0 can match only at the very start, so this is a prefix test that leaves
    // the rest of the message free to change.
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
  // The range 08-11 includes both ends and gives four frames; w.png makes five. The numbers keep
  // the two digits they were written with, so 8 becomes n08.
  ASSERT_EQ(frames.size(), 5u);
  EXPECT_EQ(frames[0].name, "n08_a.png");
  // The index is the number from the range, not the position within it.
  EXPECT_EQ(frames[0].index, 8);
  EXPECT_EQ(frames[3].name, "n11_a.png");
  EXPECT_EQ(frames[4].sizeFor("ja"), std::make_pair(200, 100));
  // The * size serves the languages without one of their own: es gets 120x90 while ja keeps its
  // 200x100.
  EXPECT_EQ(frames[4].sizeFor("es"), std::make_pair(120, 90));
  EXPECT_TRUE(frames[4].localised);
  EXPECT_EQ(frames[4].source, "frames.txt:3");
}

TEST(Manifest, MalformedEntriesNameFileAndLine) {
  TextTable t;
  std::string err;
  ASSERT_TRUE(t.parse(kTexts, "texts.txt", &err));
  // Blank lines count towards the line number, as the second case shows. A size list without *
  // must name each language, so ja=10x10 alone fails on en. A frame listed twice is reported at
  // its second entry.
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
    // The frame list starts empty for each case, but err is shared: a failure that left it
    // untouched would show the previous case's message and not match.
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
    // Parsing has to succeed here, which shows that kinds, icons, colours and counts are not
    // judged until the frame is drawn.
    ASSERT_TRUE(assetgen::ui::parseManifest(c, "frames.txt", t, &frames, &err)) << err;
    const std::string lang = "en";
    assetgen::ui::DrawContext ctx{frames[0], lang, *font, t};
    cairo_surface_t* s = assetgen::ui::drawFrame(ctx, &err);
    // A failed drawing returns null and fills err; a surface that comes back against expectation
    // is still released.
    EXPECT_EQ(s, nullptr) << c;
    if (s) cairo_surface_destroy(s);
    // The prefix has the same form as the source position that the parser stores in each frame.
    EXPECT_EQ(err.rfind("frames.txt:1:", 0), 0u) << "got: " << err;
  }
}

// Where a frame's texts go, measured on the placements drawFrame reports:
// each case is a button or label and what its text must come out as.
TEST(FrameDrawing, TextsKeepTheirInkInTheirBoxAndWrapBeforeShrinking) {
  TextTable t;
  std::string err;
  ASSERT_TRUE(t.parse("[word]\nja = つぎへ\nen = NEXT\nes = SIGUIENTE\n"
                      "[two]\nja = ふたつの ことば\nen = HOW TO PLAY\nes = CÓMO JUGAR\n"
                      "[low]\nja = gauge\nen = gauge\nes = agote\n",
                      "texts.txt", &err))
      << err;
  auto font = assetgen::Font::load(NEKO_TEST_FONT);
  ASSERT_TRUE(font);
  struct Case {
    const char* entry;
    const char* lang;
    bool wrapped;     // drawn on two lines
    double minSize;   // at least this size
  };
  // The smallest sizes allow shrinking to 0.8 of the requested size: 56 * 0.8 = 44.8 and 58 * 0.8
  // = 46.4. The English word beside the icon must keep its full 56, while the low boxes may go
  // down to 14.
  const Case cases[] = {
      // A word too long beside the icon: the icon gives way, the type keeps its scale.
      {"a.png other 340x150 L button colour=mint icon=right text=@word textsize=56\n", "es", false, 56 * 0.8},
      {"a.png other 340x150 L button colour=mint icon=right text=@word textsize=56\n", "en", false, 56},
      // Two words that do not fit on one line at the scale go on two.
      {"a.png main 300x150 L button colour=butter text=@two textsize=58\n", "en", true, 58 * 0.8},
      // Descenders in a low box: the size is chosen with them inside.
      {"a.png game 240x210 L gamebutton colour=pink icon=play text=@low\n", "es", false, 14},
      {"a.png main 200x44 L label text=@low size=60\n", "en", false, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + c.lang);
    std::vector<FrameSpec> frames;
    ASSERT_TRUE(assetgen::ui::parseManifest(c.entry, "frames.txt", t, &frames, &err)) << err;
    const std::string lang = c.lang;
    assetgen::ui::DrawContext ctx{frames[0], lang, *font, t};
    std::vector<assetgen::ui::TextPlacement> texts;
    cairo_surface_t* s = assetgen::ui::drawFrame(ctx, &err, &texts);
    ASSERT_NE(s, nullptr) << err;
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    cairo_surface_destroy(s);
    // Must hold before the first placement is used, and a frame that drew its text twice would
    // fail here.
    ASSERT_EQ(texts.size(), 1u);
    const auto& p = texts[0];
    EXPECT_EQ(p.text.find('\n') != std::string::npos, c.wrapped) << p.text;
    EXPECT_GE(p.size, c.minSize);
    // Box and ink are both x, y, width, height. Half a pixel of slack on each side absorbs
    // rounding in the measured ink.
    EXPECT_GE(p.ink[0], p.box[0] - 0.5);
    EXPECT_GE(p.ink[1], p.box[1] - 0.5);
    EXPECT_LE(p.ink[0] + p.ink[2], p.box[0] + p.box[2] + 0.5);
    EXPECT_LE(p.ink[1] + p.ink[3], p.box[1] + p.box[3] + 0.5) << "the bottom of the ink is cut by its box";
    // The box is itself a reported value, so the ink is also held against the real picture, this
    // time without slack.
    EXPECT_LE(p.ink[1] + p.ink[3], h);
    EXPECT_LE(p.ink[0] + p.ink[2], w);
  }
}

}  // namespace
