/*
 * Checks that the files and atlas frames named in the game's code exist in the built resources.
 * literalsInCode collects quoted names from the sources, notPackaged drops those that are not
 * shipped under that name, and expand turns number formats into concrete names. The results are
 * looked up among the frame names that framesOf reads from the scrambled atlases, or directly on
 * disk. Both directories come in as macros, and the resources must be built before the tests run.
 */
#include <gtest/gtest.h>
#include <picojson.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/asset/FileUtils.h"
#include "neko_deployment.h"

namespace fs = std::filesystem;

namespace {
const fs::path kSource = NEKO_COVERAGE_SOURCE_DIR;
const fs::path kResources = NEKO_COVERAGE_RESOURCES;

std::string readDescrambled(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The bytes are turned back in place with the deployment key, because framesOf needs plain JSON.
  // A file that cannot be opened leaves an empty string.
  engine::scrambleBytes(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), neko::deployment::kSCRAMBLE_KEY);
  return bytes;
}

std::set<std::string> framesOf(const std::string& atlas) {
  std::set<std::string> names;
  picojson::value v;
  const std::string err = picojson::parse(v, readDescrambled(kResources / atlas));
  // The type is tested before get, which asserts on a value that is not an object. A broken atlas
  // yields an empty set here, and the test reports it by name.
  if (!err.empty() || !v.is<picojson::object>()) return names;
  const auto& frames = v.get("frames");
  if (!frames.is<picojson::object>()) return names;
  for (const auto& [name, _] : frames.get<picojson::object>()) names.insert(name);
  return names;
}

// Every string literal naming a packaged file in the game's code: a quoted
// run of name characters that ends in ".<extension>".
std::set<std::string> literalsInCode(const std::string& extension) {
  std::set<std::string> out;
  const std::string suffix = "." + extension;
  auto nameChar = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '/' ||
           c == '%' || c == '.';
  };
  for (const auto& e : fs::recursive_directory_iterator(kSource / "Classes")) {
    if (!e.is_regular_file()) continue;
    const auto ext = e.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(e.path());
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    // Every quote is tried as an opening one. If the run stops at some other character, as at the
    // space in "a b.png", the scan moves on to the next quote.
    for (size_t open = text.find('"'); open != std::string::npos; open = text.find('"', open + 1)) {
      size_t end = open + 1;
      while (end < text.size() && nameChar(text[end])) ++end;
      if (end >= text.size() || text[end] != '"') continue;
      const std::string name = text.substr(open + 1, end - open - 1);
      // The name must be longer than the suffix, so a bare ".png" does not count.
      if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        out.insert(name);
      open = end;  // the closing quote is not the start of another literal
    }
  }
  return out;
}

// Name families built with a number: each format and the numbers the game uses.
const std::map<std::string, std::pair<int, int>> kFamilies = {
    {"gameclear_word%02d_a.png", {1, 15}}, {"gameclear_word%02d_b.png", {1, 15}},
    {"gameover_word%02d_a.png", {1, 8}},   {"gameover_word%02d_b.png", {1, 8}},
    {"ui_stage_on%02d.png", {1, 16}},      {"ui_stage_off%02d.png", {1, 16}},
    {"ui_stage_star%02d.png", {1, 3}},     {"gacha_bk%02d.png", {1, 10}},
    {"cat/top_cat_%02d.dat", {1, 5}},
};

// A plain name stands for itself. A format not listed in kFamilies gives an empty list, which the
// tests report, so a new family cannot go unchecked.
std::vector<std::string> expand(const std::string& name) {
  if (name.find('%') == std::string::npos) return {name};
  auto it = kFamilies.find(name);
  if (it == kFamilies.end()) return {};
  std::vector<std::string> out;
  // Both ends are included: ui_stage_star%02d.png with 1 and 3 gives 01, 02 and 03.
  for (int i = it->second.first; i <= it->second.second; ++i) {
    char buf[96];
    std::snprintf(buf, sizeof buf, name.c_str(), i);
    out.push_back(buf);
  }
  return out;
}

// Theme frames come from whichever theme atlas is loaded; the writable-dir
// files are made at run time.
bool notPackaged(const std::string& n) {
  return n == "ss.png" || n == "save.dat" || n.rfind("ui_bg", 0) == 0 || n == ".dat";
}
}  // namespace

TEST(ContentCoverage, EveryFrameTheCodeNamesIsInEveryLanguage) {
  const char* prefixes[] = {"tp_", "tp_sp_", "tp_en_"};
  const char* atlases[] = {"main", "game", "stage", "option", "shop", "gacha", "other"};
  ASSERT_GT(literalsInCode("png").size(), 100u);  // the scanner still sees the code's names
  const std::set<std::string> thumbs = framesOf("texture/tp_thumbnail.dat");
  for (const char* lang : prefixes) {
    // Each language starts afresh from the shared thumbnails, so a frame found in one language
    // cannot hide its absence from another.
    std::set<std::string> frames = thumbs;
    for (const char* a : atlases) {
      const auto f = framesOf(std::string("texture/") + lang + a + ".dat");
      EXPECT_FALSE(f.empty()) << lang << a;
      frames.insert(f.begin(), f.end());
    }
    for (const auto& literal : literalsInCode("png")) {
      if (notPackaged(literal)) continue;
      const auto names = expand(literal);
      EXPECT_FALSE(names.empty()) << "add the numbers of the family " << literal << " to this test";
      for (const auto& n : names) EXPECT_TRUE(frames.count(n)) << lang << ": frame " << n << " is missing";
    }
  }
}

TEST(ContentCoverage, EveryFileTheCodeNamesIsPackaged) {
  for (const char* ext : {"dat", "ogg", "ttf"}) {
    for (const auto& literal : literalsInCode(ext)) {
      // A name without a directory is skipped, because the lookup below takes the name as a path
      // from the resource root.
      if (notPackaged(literal) || literal.find('/') == std::string::npos) continue;
      const auto names = expand(literal);
      EXPECT_FALSE(names.empty()) << "add the numbers of the family " << literal << " to this test";
      for (const auto& n : names) EXPECT_TRUE(fs::is_regular_file(kResources / n)) << n << " is not packaged";
    }
  }
  // Checked outright, whether or not the scan finds a literal for the font.
  EXPECT_TRUE(fs::is_regular_file(kResources / "fonts/rounded-mplus-2p-bold.ttf"));
}
