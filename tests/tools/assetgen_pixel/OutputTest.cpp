// What the game loads: every catalogue file and frame exists, every output
// descrambles to a real PNG or atlas JSON, and two runs agree byte for byte.
#include <gtest/gtest.h>
#include <picojson.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "Catalog.h"
#include "Generator.h"
#include "Output.h"
#include "Themes.h"

using namespace pixel;
namespace fs = std::filesystem;

namespace {

// Without the variable the path falls back to the current directory, so the tests then find
// `content` only when run from the directory that holds it.
std::string sourceDir() {
  const char* s = std::getenv("NEKO_SOURCE_DIR");
  return s ? s : ".";
}

// Zero by zero is also what a failed decode leaves behind, so an unreadable picture shows up as a
// size mismatch in the caller.
struct PngSize {
  int w = 0, h = 0;
};

// Decodes from memory through cairo's stream reader. Cairo takes a plain function pointer, so the
// lambda captures nothing and its read position travels through the closure pointer instead.
PngSize decodePng(const std::vector<uint8_t>& bytes) {
  struct Reader {
    const std::vector<uint8_t>* b;
    size_t at = 0;
  } r{&bytes};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(
      [](void* c, unsigned char* data, unsigned int len) {
        auto* rd = static_cast<Reader*>(c);
        // Cairo wants exactly `len` bytes. A truncated file must end in a read error here, or the
        // copy would run past the end of the vector.
        if (rd->at + len > rd->b->size()) return CAIRO_STATUS_READ_ERROR;
        std::copy(rd->b->begin() + static_cast<long>(rd->at), rd->b->begin() + static_cast<long>(rd->at + len), data);
        rd->at += len;
        return CAIRO_STATUS_SUCCESS;
      },
      &r);
  PngSize out;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) out = {cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
  // Cairo hands back a surface object even on failure, so it is destroyed on both paths.
  cairo_surface_destroy(s);
  return out;
}

// Descrambles and parses one atlas, returning its frames keyed by name and appending its page
// names to `pages` when given. A parse failure is recorded without stopping the test, and a
// non-object gives an empty map, so later frame lookups fail too.
picojson::object atlasFrames(const std::string& path, std::vector<std::string>* pages = nullptr) {
  auto bytes = assetgen::readScrambledFile(path);
  picojson::value v;
  std::string err = picojson::parse(v, std::string(bytes.begin(), bytes.end()));
  EXPECT_TRUE(err.empty()) << path << ": " << err;
  if (!v.is<picojson::object>()) return {};
  EXPECT_EQ(v.get("format").to_str(), "neko-atlas-1") << path;
  if (pages)
    for (const auto& p : v.get("pages").get<picojson::array>()) pages->push_back(p.get<std::string>());
  return v.get("frames").get<picojson::object>();
}

// The full generation runs once for the suite and its results are shared through statics. Tests
// must therefore leave directory `a` and the lists unchanged, or the outcome would depend on their
// order.
class Generated : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps test processes running side by side apart; clearing the directory first
    // removes leftovers of an earlier process with the same id.
    dir_ = fs::temp_directory_path() / ("neko_pixel_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    GenerateOptions opt{sourceDir() + "/content", (dir_ / "a").string(), "", 4};
    files_ = generateAll(opt);
    catalog_ = loadCatalog(sourceDir() + "/content/catalog.json");
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }
  static std::string out(const std::string& rel) { return (dir_ / "a" / rel).string(); }

  static fs::path dir_;
  static std::vector<std::string> files_;
  static Catalog catalog_;
};
fs::path Generated::dir_;
std::vector<std::string> Generated::files_;
Catalog Generated::catalog_;

}  // namespace

TEST_F(Generated, EveryCatalogueEntryHasItsFileAndThumbnail) {
  ASSERT_EQ(catalog_.textures.size(), 24u);
  ASSERT_GE(catalog_.characters.size(), 40u);
  auto thumbs = atlasFrames(out("texture/tp_thumbnail.dat"));
  for (const auto* list : {&catalog_.textures, &catalog_.characters})
    for (const auto& item : *list) {
      EXPECT_TRUE(fs::exists(out(item.file))) << item.file;
      EXPECT_EQ(thumbs.count(item.thumb), 1u) << item.thumb;
    }
  // A sheet is three columns by seven rows of 34-texel cells: 3 * 34 = 102 and 7 * 34 = 238.
  for (const auto& item : catalog_.characters) {
    PngSize p = decodePng(assetgen::readScrambledFile(out(item.file)));
    EXPECT_EQ(p.w, 102) << item.file;
    EXPECT_EQ(p.h, 238) << item.file;
  }
}

TEST_F(Generated, ThemeAtlasesHoldTheFramesTheirBackgroundUses) {
  for (int i = 0; i < kThemeCount; ++i) {
    // Theme i is taken from position i of the catalogue's textures, so reordering those entries
    // breaks this test.
    const auto& item = catalog_.textures[static_cast<size_t>(i)];
    std::vector<std::string> pages;
    auto frames = atlasFrames(out(item.file), &pages);
    for (const auto& name : themeFrameNames(i)) EXPECT_EQ(frames.count(name), 1u) << item.file << " " << name;
    for (const auto& page : pages) {
      PngSize p = decodePng(assetgen::readScrambledFile(out("texture/" + page)));
      EXPECT_GT(p.w, 0) << page;
      EXPECT_LE(p.w, 2048) << page;
      EXPECT_LE(p.h, 2048) << page;
    }
  }
  // Picture themes fill the 1080 x 1920 content area.
  auto f0 = atlasFrames(out("texture/tp_textureset_00.dat"));
  EXPECT_EQ(f0["ui_bg.png"].get("w").get<double>(), 1080);
  EXPECT_EQ(f0["ui_bg.png"].get("h").get<double>(), 1920);
  // The dune band of theme 7 is stored upright, to be turned -90 degrees.
  auto f7 = atlasFrames(out("texture/tp_textureset_07.dat"));
  EXPECT_GT(f7["ui_bg_deco11.png"].get("h").get<double>(), 2000);
}

TEST_F(Generated, PlainSheetsDescrambleToPngsOfTheirLayout) {
  // The block sheet is 8 by 7 cells of 36, giving 288 by 252; a kitten sheet is 3 by 6 cells of
  // 32, giving 96 by 192.
  const std::map<std::string, PngSize> expected = {
      {"texture/block.dat", {288, 252}},     {"cat/top_cat_01.dat", {96, 192}}, {"cat/top_cat_05.dat", {96, 192}},
      {"cat/top_cat_zzz.dat", {128, 32}},    {"cat/top_cat_ex.dat", {32, 32}},
  };
  for (const auto& [rel, size] : expected) {
    PngSize p = decodePng(assetgen::readScrambledFile(out(rel)));
    EXPECT_EQ(p.w, size.w) << rel;
    EXPECT_EQ(p.h, size.h) << rel;
  }
  PngSize cursor = decodePng(assetgen::readScrambledFile(out("texture/dot_drop.dat")));
  EXPECT_GE(cursor.w, 320);
  EXPECT_GE(cursor.h, 320);
  // Ten 108-unit pictures per row, a row for every ten catalogue indices.
  int maxIndex = 0;
  for (const auto& c : catalog_.characters) maxIndex = std::max(maxIndex, c.index);
  PngSize g = decodePng(assetgen::readScrambledFile(out("texture/ui_game_cat.dat")));
  EXPECT_EQ(g.w, 1080);
  // The highest index counts, not the number of cats, so gaps still take up room: index 39 needs 4
  // rows (432), index 40 needs 5 (540).
  EXPECT_EQ(g.h, 108 * (maxIndex / 10 + 1));
  // Stored scrambled: the raw file is not a PNG.
  auto raw = assetgen::readScrambledFile(out("texture/block.dat"), "");
  // Stops the test on a short file, since the next line indexes into the bytes.
  ASSERT_GT(raw.size(), 8u);
  EXPECT_FALSE(raw[1] == 'P' && raw[2] == 'N' && raw[3] == 'G');
}

TEST_F(Generated, TwoRunsWriteIdenticalBytes) {
  // The last option is 2 here and 4 in the fixture's run, so the output must not depend on it
  // either.
  GenerateOptions opt{sourceDir() + "/content", (dir_ / "b").string(), "", 2};
  auto again = generateAll(opt);
  // Compared as sets, so the order in which files are reported is free to differ.
  ASSERT_EQ(std::set<std::string>(again.begin(), again.end()), std::set<std::string>(files_.begin(), files_.end()));
  size_t compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir_ / "a")) {
    if (!entry.is_regular_file()) continue;
    auto rel = fs::relative(entry.path(), dir_ / "a");
    auto a = assetgen::readScrambledFile(entry.path().string(), "");
    auto b = assetgen::readScrambledFile((dir_ / "b" / rel).string(), "");
    EXPECT_EQ(a, b) << rel;
    ++compared;
  }
  // Keeps the loop from passing on an empty or nearly empty directory.
  EXPECT_GT(compared, 70u);
}
