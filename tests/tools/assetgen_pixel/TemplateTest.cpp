// Malformed sources must stop the build with the file and line at fault.
#include <gtest/gtest.h>

#include "Blocks.h"
#include "Catalog.h"
#include "Cats.h"
#include "Template.h"
#include "Themes.h"

using namespace pixel;

namespace {

// One malformed source and the error it must cause. line counts from 1 over the whole text given
// to the parser, so lines a test puts in front of text count too.
struct BadSource {
  const char* what;
  const char* text;
  int line;
  const char* message;  // part of the error text
};

// Runs f and returns the line carried by the SourceError it throws, with the error text stored in
// message. Without a throw the result is -1, which matches no expected line, so an accepted source
// fails the caller's comparison.
int lineOf(const std::function<void()>& f, std::string* message) {
  try {
    f();
  } catch (const SourceError& e) {
    *message = e.what();
    return e.line();
  }
  return -1;
}

}  // namespace

TEST(TemplateParse, ReadsPalettesGridsAndRecords) {
  auto tf = parseTemplate(
      "# comment\n"
      "palette p\n"
      "a #ff000080\n"
      "b #00ff00\n"
      "end\n"
      "grid g 3 2\n"
      "a.b\n"
      "...\n"
      "end\n"
      "block 1 plain stone\n",
      "t.txt");
  ASSERT_EQ(tf.palettes.count("p"), 1u);
  // Eight hex digits carry alpha last, 80 being 128; six digits mean opaque, as for b.
  EXPECT_EQ(tf.palettes["p"].colours['a'], (Rgba{255, 0, 0, 128}));
  EXPECT_EQ(tf.palettes["p"].colours['b'], (Rgba{0, 255, 0, 255}));
  ASSERT_EQ(tf.grids.count("g"), 1u);
  // Column first, then row, both from 0: (2, 0) is the last cell of a.b.
  EXPECT_EQ(tf.grids["g"].at(2, 0), 'b');
  ASSERT_EQ(tf.records.size(), 1u);
  EXPECT_EQ(tf.records[0].where.line, 10);
  EXPECT_EQ(tf.records[0].intArg(0), 1);
}

TEST(TemplateParse, MalformedSourcesNameTheirLine) {
  // A palette or grid without its end is blamed at its opening line. A grid with too few rows is
  // blamed at its end line, and a duplicate at the second definition. The stray end after two
  // blank lines checks that blank lines are counted.
  const BadSource cases[] = {
      {"bad colour", "palette p\na #12345\nend\n", 2, "not a colour"},
      {"two characters", "palette p\nab #123456\nend\n", 2, "CHAR"},
      {"duplicate colour", "palette p\na #123456\na #654321\nend\n", 3, "twice"},
      {"palette without end", "palette p\na #123456\n", 1, "no 'end'"},
      {"short grid row", "grid g 3 2\nabc\nab\nend\n", 3, "2 characters wide"},
      {"too few rows", "grid g 2 3\nab\nab\nend\n", 4, "2 rows"},
      {"grid without end", "grid g 2 1\nab\n", 1, "no 'end'"},
      {"bad grid size", "grid g x 2\n", 1, "whole numbers"},
      {"stray end", "\n\nend\n", 3, "without"},
      {"duplicate grid", "grid g 1 1\na\nend\ngrid g 1 1\nb\nend\n", 4, "twice"},
  };
  for (const auto& c : cases) {
    std::string msg;
    int line = lineOf([&] { parseTemplate(c.text, "bad.txt"); }, &msg);
    EXPECT_EQ(line, c.line) << c.what << ": " << msg;
    EXPECT_NE(msg.find("bad.txt:"), std::string::npos) << c.what;
    EXPECT_NE(msg.find(c.message), std::string::npos) << c.what << ": " << msg;
  }
}

TEST(TemplateParse, BadRecordsFailAtTheirLine) {
  const std::string head =
      "palette m\nt #ffffff\nl #eeeeee\nr #dddddd\no #111111\nend\n"   // lines 1-6
      "palette accent\no #111111\nW #ffffff\nend\n"                     // lines 7-10
      "material stone m - -\n";                                         // line 11
  const BadSource blocks[] = {
      {"unknown kind", "block 3 pyramid stone\n", 12, "unknown block kind"},
      {"start cell", "block 7 plain stone\n", 12, "not 7"},
      {"hole shade off the start cell", "block 8 hole_shade\n", 12, "only the hole_shade"},
      {"out of range", "block 56 plain stone\n", 12, "1..55"},
      {"unknown material", "block 3 plain cheese\n", 12, "unknown material"},
      {"bad direction", "block 16 arrow up stone A\n", 12, "unknown direction"},
      {"missing colour", "block 16 arrow back_left stone Z\n", 12, "not in the palette"},
      {"twice", "block 3 plain stone\nblock 3 plain stone\n", 13, "twice"},
      {"not a number", "block three plain stone\n", 12, "whole number"},
  };
  for (const auto& c : blocks) {
    std::string msg;
    // Parsing and building share one call because a fault may surface in either, and both must
    // report the source line.
    int line = lineOf([&] { buildBlockSheet(parseTemplate(head + c.text, "b.txt")); }, &msg);
    EXPECT_EQ(line, c.line) << c.what << ": " << msg;
    EXPECT_NE(msg.find(c.message), std::string::npos) << c.what << ": " << msg;
  }
  const std::string pal = "palette p\nB #808080\nend\n";  // lines 1-3
  const BadSource cats[] = {
      {"unknown coat", "cat 1 hairless solid p\n", 4, "unknown coat"},
      {"unknown pattern", "cat 1 short plaid p\n", 4, "unknown pattern"},
      {"unknown palette", "cat 1 short solid q\n", 4, "no palette"},
      {"unknown accessory", "cat 1 short solid p crown\n", 4, "unknown accessory"},
      {"sixth kitten", "kitten 6 round solid p\n", 4, "1..5"},
      {"twice", "cat 2 short solid p\ncat 2 long solid p\n", 5, "twice"},
      {"unknown record", "dog 1 short solid p\n", 4, "unknown record"},
  };
  for (const auto& c : cats) {
    std::string msg;
    int line = lineOf([&] { loadCatSources(parseTemplate(pal + c.text, "c.txt")); }, &msg);
    EXPECT_EQ(line, c.line) << c.what << ": " << msg;
    EXPECT_NE(msg.find(c.message), std::string::npos) << c.what << ": " << msg;
  }
}

TEST(CatalogParse, MalformedEntriesNameTheirLine) {
  // Builds one theme entry without a line break, so that it takes up one line of the catalog.
  // Index 2 gives texture/tp_textureset_02.dat and tt2.png.
  auto theme = [](int i, const char* extra = "") {
    char b[400];
    std::snprintf(b, sizeof b,
                  "{\"name\":\"t\",\"nameEn\":\"t\",\"nameSp\":\"t\",\"index\":%d,\"file\":\"texture/"
                  "tp_textureset_%02d.dat\",\"thumb\":\"tt%d.png\",\"price\":0%s}",
                  i, i, i, extra);
    return std::string(b);
  };
  const std::string cat0 =
      "{\"name\":\"c\",\"nameEn\":\"c\",\"nameSp\":\"c\",\"index\":0,\"file\":\"cat/cat_01.dat\","
      "\"thumb\":\"c1.png\",\"price\":0,\"offset\":0,\"anime\":false}";
  const std::string good = "{\n\"texture\":[\n" + theme(0) + "\n],\n\"character\":[\n" + cat0 + "\n]\n}\n";
  // Shows that the unaltered entries are accepted, so a failure below comes from the change made
  // to them.
  EXPECT_NO_THROW(parseCatalog(good, "cat.json"));

  struct Case {
    const char* what;
    std::string text;
    int line;
    const char* message;
  };
  std::string noThumb = cat0;
  // 17 is the length of the removed text with its trailing comma. Taking the comma too keeps the
  // JSON valid, so the absent field is what fails.
  noThumb.replace(noThumb.find("\"thumb\":\"c1.png\","), 17, "");
  std::string badFile = cat0;
  badFile.replace(badFile.find("cat/cat_01.dat"), 14, "cats/one.png");
  const Case cases[] = {
      {"bad json", "{\n\"texture\": [\n,\n]}", 3, "not valid JSON"},
      {"no thumb", "{\n\"texture\":[\n" + theme(0) + "\n],\n\"character\":[\n" + noThumb + "\n]\n}\n", 6, "\"thumb\""},
      {"bad cat file", "{\n\"texture\":[\n" + theme(0) + "\n],\n\"character\":[\n" + badFile + "\n]\n}\n", 6,
       "cat/cat_NN.dat"},
      {"theme out of order",
       "{\n\"texture\":[\n" + theme(0) + ",\n" + theme(2) + "\n],\n\"character\":[\n" + cat0 + "\n]\n}\n", 4,
       "tp_textureset_01"},
      {"first theme not free",
       "{\n\"texture\":[\n" + theme(0).replace(theme(0).find("\"price\":0"), 9, "\"price\":5") +
           "\n],\n\"character\":[\n" + cat0 + "\n]\n}\n",
       3, "free"},
  };
  for (const auto& c : cases) {
    std::string msg;
    int line = lineOf([&] { parseCatalog(c.text, "cat.json"); }, &msg);
    EXPECT_EQ(line, c.line) << c.what << ": " << msg;
    EXPECT_NE(msg.find(c.message), std::string::npos) << c.what << ": " << msg;
  }
}

TEST(ThemePalettes, NeedFiveToSevenColoursWithTheirRoles) {
  std::string msg;
  // Two colours are too few, and the blame goes to the palette's own line, 3 after two blank ones.
  int line = lineOf([&] { buildTheme(0, parseTemplate("\n\npalette theme_00\na #ffffff\nb #000000\nend\n", "t.txt")); },
                    &msg);
  EXPECT_EQ(line, 3) << msg;
  EXPECT_NE(msg.find("5 to 7"), std::string::npos) << msg;
  // Six colours pass the count, but with g in place of f one role is unfilled.
  line = lineOf([&] {
    buildTheme(0, parseTemplate("palette theme_00\na #ffffff\nb #000000\nc #111111\nd #222222\ne #333333\n"
                                "g #444444\nend\n",
                                "t.txt"));
  }, &msg);
  EXPECT_EQ(line, 1) << msg;
  EXPECT_NE(msg.find("'f'"), std::string::npos) << "the outline colour is required: " << msg;
  line = lineOf([&] { buildTheme(5, parseTemplate("palette theme_00\nend\n", "t.txt")); }, &msg);
  EXPECT_NE(msg.find("theme_05"), std::string::npos) << msg;
}
