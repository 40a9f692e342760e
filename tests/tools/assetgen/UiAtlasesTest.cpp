// The UI atlases as the game loads them: the packaged resource folder,
// read back through the same scramble the file layer undoes.
#include <gtest/gtest.h>
#include <picojson.h>

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <unistd.h>

#include "Generator.h"
#include "Manifest.h"
#include "Output.h"

namespace fs = std::filesystem;

namespace {

// The environment wins over the path compiled in, so the same binary can be pointed at another
// source tree.
std::string sourceDir() {
  const char* s = std::getenv("NEKO_SOURCE_DIR");
  return s ? s : NEKO_TEST_SOURCE;
}

// Read callback for cairo's PNG loader. The closure pairs the bytes with a read position that
// moves on with each call. Cairo expects exactly the requested length or an error, so a request
// past the end fails instead of delivering a part.
cairo_status_t readFromVector(void* closure, unsigned char* data, unsigned int length) {
  auto* p = static_cast<std::pair<const std::vector<uint8_t>*, size_t>*>(closure);
  if (p->second + length > p->first->size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, p->first->data() + p->second, length);
  p->second += length;
  return CAIRO_STATUS_SUCCESS;
}

// Cairo reports a failed decode through an error surface, not a null pointer. That surface is
// released here and turned into nullptr; otherwise the caller owns the result.
cairo_surface_t* decodePng(const std::vector<uint8_t>& bytes) {
  std::pair<const std::vector<uint8_t>*, size_t> c{&bytes, 0};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readFromVector, &c);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

// The rectangle is in pixels of one page, and the page number counts within the named atlas, so
// both are needed to find the pixels.
struct FrameRect {
  std::string atlas;
  int page, x, y, w, h;
};

// Gives the tests the packaged texture folder and a merged view of a language's atlases. Nothing
// is cached: each framesOf call reads and parses the files again.
class UiAtlases : public ::testing::Test {
 protected:
  static fs::path texture() { return fs::path(NEKO_TEST_RESOURCES) / "texture"; }

  // Frame name -> rect, for one language, from the seven atlas files.
  static std::map<std::string, FrameRect> framesOf(const std::string& lang) {
    std::map<std::string, FrameRect> out;
    for (auto& atlas : assetgen::ui::atlasNames(lang)) {
      const auto bytes = assetgen::readScrambledFile((texture() / (atlas + ".dat")).string());
      picojson::value v;
      const std::string err = picojson::parse(v, std::string(bytes.begin(), bytes.end()));
      EXPECT_TRUE(err.empty()) << atlas << ": " << err;
      // A file that failed to parse has no frames to read, so it is skipped after the failure is
      // recorded and the other atlases are still checked.
      if (!err.empty()) continue;
      for (auto& [name, f] : v.get("frames").get<picojson::object>()) {
        // emplace keeps the first entry and returns false for a repeated name, which is how a
        // frame present in two atlases is noticed. JSON numbers arrive as doubles, hence the
        // casts.
        const bool fresh = out.emplace(name, FrameRect{atlas, int(f.get("page").get<double>()), int(f.get("x").get<double>()),
                                                       int(f.get("y").get<double>()), int(f.get("w").get<double>()),
                                                       int(f.get("h").get<double>())})
                               .second;
        EXPECT_TRUE(fresh) << name << " is in two atlases of " << lang;
      }
    }
    return out;
  }
};

// The texts must be loaded before the frames, whose entries refer to them by name. Errors are only
// recorded, so the returned list may be empty and a loop over it would then check nothing.
std::vector<assetgen::ui::FrameSpec> manifest() {
  assetgen::ui::TextTable texts;
  std::vector<assetgen::ui::FrameSpec> frames;
  std::string err;
  EXPECT_TRUE(texts.load(sourceDir() + "/content/ui/texts.txt", &err)) << err;
  EXPECT_TRUE(assetgen::ui::loadManifest(sourceDir() + "/content/ui/frames.txt", texts, &frames, &err)) << err;
  return frames;
}

TEST_F(UiAtlases, EveryLanguageHoldsTheSameFrameNames) {
  std::set<std::string> reference;
  for (auto& [name, r] : framesOf("ja")) reference.insert(name);
  // Three empty sets would be equal as well, so the comparison means something only with names in
  // the reference.
  ASSERT_FALSE(reference.empty());
  for (const char* lang : {"en", "es"}) {
    std::set<std::string> names;
    for (auto& [name, r] : framesOf(lang)) names.insert(name);
    EXPECT_EQ(names, reference) << lang;
  }
}

TEST_F(UiAtlases, EveryManifestFrameExistsWithItsSize) {
  const auto frames = manifest();
  ASSERT_FALSE(frames.empty());
  for (auto& lang : assetgen::ui::languages()) {
    const auto got = framesOf(lang);
    // Equal counts together with the lookup of each manifest name below rule out surplus frames in
    // the atlases, not just missing ones.
    EXPECT_EQ(got.size(), frames.size()) << lang;
    for (auto& spec : frames) {
      auto it = got.find(spec.name);
      ASSERT_NE(it, got.end()) << spec.name << " missing in " << lang;
      EXPECT_EQ(std::make_pair(it->second.w, it->second.h), spec.sizeFor(lang)) << spec.name << " in " << lang;
      // The manifest holds a short atlas name; the file name for a language is derived from it.
      EXPECT_EQ(it->second.atlas, assetgen::ui::atlasFileName(spec.atlas, lang)) << spec.name;
    }
  }
}

// The frames the game reads by fixed names: digit families and the
// per-letter captions, which no single screen test would notice missing.
TEST_F(UiAtlases, DigitFamiliesAndCaptionLettersAreComplete) {
  // One language is enough, as another test holds the set of names equal across all of them.
  const auto got = framesOf("en");
  // The prefix ends in the leading zero of a two-digit number: ui_point_num0, digit 7 and _a make
  // ui_point_num07_a.png.
  const std::pair<const char*, const char*> families[] = {
      {"ui_point_num0", "_a"},     {"ui_point_num0", "_b"},   {"ui_point_g_num0", "_a"}, {"ui_star_num0", "_a01"},
      {"ui_star_num0", "_b01"},    {"ui_star_max_num0", "_a"}, {"ui_star_max_num0", "_b"}, {"ui_stage_num0", "_a"},
      {"ui_stage_num0", "_b"},     {"ui_result_num0", "_a"},  {"ui_result_num0", "_b"},  {"ui_gauge_num0", ""},
  };
  for (auto& [prefix, suffix] : families) {
    // -1 marks that no width is known yet; digit 0 sets it and the other nine are compared with
    // it.
    int width = -1;
    for (int d = 0; d < 10; ++d) {
      const std::string name = std::string(prefix) + std::to_string(d) + suffix + ".png";
      auto it = got.find(name);
      ASSERT_NE(it, got.end()) << name;
      if (width < 0) width = it->second.w;
      EXPECT_EQ(it->second.w, width) << name << ": digits of one family share a width";
    }
  }
  char buf[64];
  for (int i = 1; i <= 15; ++i) {
    for (const char* layer : {"a", "b"}) {
      std::snprintf(buf, sizeof buf, "gameclear_word%02d_%s.png", i, layer);
      EXPECT_TRUE(got.count(buf)) << buf;
      // The game over caption has 8 letters against 15 for the cleared one, so both share the loop
      // and the shorter stops early.
      if (i <= 8) {
        std::snprintf(buf, sizeof buf, "gameover_word%02d_%s.png", i, layer);
        EXPECT_TRUE(got.count(buf)) << buf;
      }
    }
  }
}

TEST_F(UiAtlases, JsonParsesAndFramesLieInsideTheirPages) {
  for (auto& lang : assetgen::ui::languages()) {
    for (auto& atlas : assetgen::ui::atlasNames(lang)) {
      const auto raw = assetgen::readScrambledFile((texture() / (atlas + ".dat")).string(), "");
      ASSERT_FALSE(raw.empty()) << atlas;
      EXPECT_NE(raw[0], '{') << atlas << " is stored unscrambled";
      const auto bytes = assetgen::readScrambledFile((texture() / (atlas + ".dat")).string());
      picojson::value v;
      ASSERT_TRUE(picojson::parse(v, std::string(bytes.begin(), bytes.end())).empty()) << atlas;
      EXPECT_EQ(v.get("format").get<std::string>(), "neko-atlas-1");
      // Filled in page order, so a frame's page number indexes it directly.
      std::vector<std::pair<int, int>> sizes;
      for (auto& p : v.get("pages").get<picojson::array>()) {
        const auto pageRaw = assetgen::readScrambledFile((texture() / p.get<std::string>()).string(), "");
        ASSERT_GT(pageRaw.size(), 8u);
        EXPECT_NE(std::memcmp(pageRaw.data(), "\x89PNG", 4), 0) << p.get<std::string>() << " is stored unscrambled";
        cairo_surface_t* s = decodePng(assetgen::readScrambledFile((texture() / p.get<std::string>()).string()));
        ASSERT_NE(s, nullptr) << p.get<std::string>();
        sizes.push_back({cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)});
        EXPECT_LE(sizes.back().first, 2048);
        EXPECT_LE(sizes.back().second, 2048);
        cairo_surface_destroy(s);
      }
      for (auto& [name, f] : v.get("frames").get<picojson::object>()) {
        const int page = int(f.get("page").get<double>());
        // Both bounds are fatal checks, because sizes[page] below would otherwise read outside the
        // vector.
        ASSERT_GE(page, 0);
        ASSERT_LT(page, int(sizes.size())) << name;
        const int x = int(f.get("x").get<double>()), y = int(f.get("y").get<double>());
        const int w = int(f.get("w").get<double>()), h = int(f.get("h").get<double>());
        EXPECT_TRUE(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= sizes[page].first && y + h <= sizes[page].second)
            << name << " in " << atlas;
        EXPECT_FALSE(f.get("rotated").get<bool>());
        // The source size equals the packed size, so frames are stored whole, with no transparent
        // border trimmed off.
        EXPECT_EQ(f.get("sw").get<double>(), w);
        EXPECT_EQ(f.get("sh").get<double>(), h);
      }
    }
  }
}

TEST_F(UiAtlases, AFreshRunGivesIdenticalBytes) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const auto dir = fs::temp_directory_path() / ("neko_ui_atlases_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  std::string err;
  auto gen = assetgen::ui::Generator::create(sourceDir() + "/content/ui", NEKO_TEST_FONT, &err);
  ASSERT_TRUE(gen) << err;
  ASSERT_TRUE(gen->writeAll(dir.string(), &err)) << err;
  size_t files = 0;
  // The half-size variant in texture/half/ too.
  for (auto& e : fs::recursive_directory_iterator(dir / "texture")) {
    if (!e.is_regular_file()) continue;
    // The path relative to texture keeps the half folder in it, so each variant is compared with
    // its own counterpart. The walk covers the fresh files; a packaged file that is no longer
    // generated goes unnoticed here.
    const auto rel = fs::relative(e.path(), dir / "texture");
    const auto shipped = texture() / rel;
    ASSERT_TRUE(fs::exists(shipped)) << shipped;
    std::ifstream fa(e.path(), std::ios::binary), fb(shipped, std::ios::binary);
    const std::string a((std::istreambuf_iterator<char>(fa)), {}), b((std::istreambuf_iterator<char>(fb)), {});
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both binary files on a mismatch.
    EXPECT_TRUE(a == b) << rel << " differs between runs";
    ++files;
  }
  EXPECT_GE(files, 84u);  // 3 languages x 7 atlases, each a JSON and at least one page, at two sizes
  fs::remove_all(dir);
}

// A frame marked as the same in every language must really be the same
// picture, or a player would see different art after switching language.
TEST_F(UiAtlases, SharedFramesArePixelIdenticalAcrossLanguages) {
  std::map<std::string, std::vector<cairo_surface_t*>> pages;
  // Decodes all pages of an atlas the first time it is asked for and keeps them for later frames.
  // Pages are numbered without gaps, so the first missing file ends the search; at() throws for a
  // page beyond it.
  auto pageOf = [&](const std::string& atlas, int page) {
    auto& v = pages[atlas];
    if (v.empty()) {
      for (int i = 0;; ++i) {
        const auto p = texture() / (atlas + "." + std::to_string(i) + ".png.dat");
        if (!fs::exists(p)) break;
        v.push_back(decodePng(assetgen::readScrambledFile(p.string())));
      }
    }
    return v.at(page);
  };
  const auto ja = framesOf("ja"), en = framesOf("en"), es = framesOf("es");
  int checked = 0;
  for (auto& spec : manifest()) {
    if (spec.localised) continue;
    const FrameRect& a = ja.at(spec.name);
    for (const FrameRect* b : {&en.at(spec.name), &es.at(spec.name)}) {
      cairo_surface_t* pa = pageOf(a.atlas, a.page);
      cairo_surface_t* pb = pageOf(b->atlas, b->page);
      // The sizes are compared first, and the loop runs only while same holds, so unequal frames
      // are never read past their edge.
      bool same = a.w == b->w && a.h == b->h;
      for (int y = 0; same && y < a.h; ++y) {
        // Row by row, since the same frame may sit at another position, on another page and with
        // another stride in each language. Gutters are left out: exactly a.w * 4 bytes are
        // compared.
        same = std::memcmp(cairo_image_surface_get_data(pa) + (a.y + y) * cairo_image_surface_get_stride(pa) + a.x * 4,
                           cairo_image_surface_get_data(pb) + (b->y + y) * cairo_image_surface_get_stride(pb) + b->x * 4,
                           a.w * 4) == 0;
      }
      EXPECT_TRUE(same) << spec.name << " differs between ja and " << b->atlas;
    }
    ++checked;
  }
  // Guards against passing with nothing compared, for instance when the manifest failed to load.
  // It counts frames, not language pairs.
  EXPECT_GT(checked, 100);
  // The map owns the decoded pages, so they can be released only after the last comparison.
  for (auto& [n, v] : pages)
    for (auto* s : v) cairo_surface_destroy(s);
}

TEST(AssetgenCli, ListsEveryFrameName) {
  const std::string cmd = std::string(NEKO_TEST_ASSETGEN) + " --content " + sourceDir() + "/content/ui --list-frames";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::set<std::string> listed;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    // Line ends are stripped first, or no name would match the manifest. A set ignores the order
    // of the listing and any repeats.
    listed.insert(s);
  }
  EXPECT_EQ(pclose(p), 0);
  std::set<std::string> expected;
  for (auto& f : manifest()) expected.insert(f.name);
  EXPECT_EQ(listed, expected);
  // Both sides above come from the same manifest, so two names spelled out here catch an entry
  // lost from it.
  EXPECT_TRUE(listed.count("ui_btn_stage.png"));
  EXPECT_TRUE(listed.count("gameclear_word15_a.png"));
}

TEST(AssetgenCli, MalformedManifestFailsNamingFileAndLine) {
  const auto dir = fs::temp_directory_path() / ("neko_bad_manifest_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The texts are the real, valid ones, so the only thing left to fail is the manifest written
  // next.
  fs::copy_file(sourceDir() + "/content/ui/texts.txt", dir / "texts.txt", fs::copy_options::overwrite_existing);
  std::ofstream(dir / "frames.txt") << "ok.png main 10x10 - digit\nbad.png main 10x - digit\n";
  // popen captures standard output alone; 2>&1 brings in messages written to the error stream.
  const std::string cmd = std::string(NEKO_TEST_ASSETGEN) + " --content " + dir.string() + " --font " NEKO_TEST_FONT
                          " --out " + (dir / "out").string() + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  EXPECT_NE(pclose(p), 0);
  // Searched for anywhere in the output, as the tool may print other text before the message.
  EXPECT_NE(out.find("frames.txt:2: malformed size"), std::string::npos) << out;
  fs::remove_all(dir);
}

}  // namespace
