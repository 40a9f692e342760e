// The theme folders (content/themes/theme_NN/) against the game: every title
// layout reads, names only frames its theme's atlas has, is packaged as
// written, and every catalogue theme has a folder and every folder a
// catalogue line. A broken layout logs one line and leaves the base picture
// alone on a plain ground.
#include <picojson.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ScratchFiles.h"
#include "TitleBackground.h"
#include "ToolkitFixture.h"
#include "engine/asset/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "neko_deployment.h"

namespace fs = std::filesystem;

namespace {

fs::path sourceDir() {
  const char* s = std::getenv("NEKO_SOURCE_DIR");
  return s ? fs::path(s) : fs::path(".");
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string two(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

// The theme indices of the catalogue and of the folders.
std::set<int> catalogueThemes() {
  std::set<int> out;
  picojson::value v;
  EXPECT_EQ(picojson::parse(v, readFile(sourceDir() / "content/catalog.json")), "");
  for (const auto& t : v.get("texture").get<picojson::array>()) out.insert(static_cast<int>(t.get("index").get<double>()));
  return out;
}

std::set<int> themeFolders() {
  std::set<int> out;
  for (const auto& e : fs::directory_iterator(sourceDir() / "content/themes")) {
    const std::string name = e.path().filename().string();
    if (!e.is_directory()) continue;
    EXPECT_EQ(name.rfind("theme_", 0), 0u) << "a folder that is not a theme: " << name;
    if (name.size() == 8 && name.rfind("theme_", 0) == 0) out.insert(std::stoi(name.substr(6)));
  }
  return out;
}

struct TitleThemeFolders : ToolkitFixture {
  void SetUp() override {
    ToolkitFixture::SetUp();
    dir = testfiles::freshDir("title_themes");
    // The title's own lines (no atlas is loaded here, so the base picture's
    // missing frame has its line too).
    engine::setLogSink([this](engine::LogLevel, const std::string& line) {
      if (line.find("title background") != std::string::npos) logged.push_back(line);
    });
  }
  void TearDown() override {
    engine::setLogSink({});
    ToolkitFixture::TearDown();
  }
  fs::path dir;
  std::vector<std::string> logged;
};

}  // namespace

TEST_F(TitleThemeFolders, EveryCatalogueThemeHasAFolderAndEveryFolderAnEntry) {
  const std::set<int> catalogue = catalogueThemes(), folders = themeFolders();
  ASSERT_FALSE(catalogue.empty());
  for (int i : catalogue) EXPECT_TRUE(folders.count(i)) << "catalogue theme " << i << " has no content/themes/theme_" << two(i);
  for (int i : folders) EXPECT_TRUE(catalogue.count(i)) << "content/themes/theme_" << two(i) << " is not in the catalogue";
  for (int i : folders)
    for (const char* file : {"palette.txt", "title.json"})
      EXPECT_TRUE(fs::is_regular_file(sourceDir() / "content/themes" / ("theme_" + two(i)) / file))
          << "theme_" << two(i) << " has no " << file;
}

// Each layout reads, every frame it names is in its own theme's packaged
// atlas, and the packaged copy is the folder's file.
TEST_F(TitleThemeFolders, EveryLayoutReadsAndNamesOnlyItsThemesFrames) {
  auto* fu = testfiles::useFiles(dir, neko::deployment::kSCRAMBLE_KEY, true);
  auto* cache = engine::SpriteFrameCache::getInstance();
  for (int i : themeFolders()) {
    const fs::path source = sourceDir() / "content/themes" / ("theme_" + two(i)) / "title.json";
    const std::string text = readFile(source);
    TitleBackground::Layout layout;
    std::string error;
    EXPECT_TRUE(TitleBackground::parseLayout(text, layout, error)) << source << ": " << error;
    EXPECT_EQ(fu->getStringFromFile(TitleBackground::layoutFile(i)), text) << "packaged copy of " << source;

    const std::string atlas = "texture/tp_textureset_" + two(i) + ".dat";
    ASSERT_TRUE(cache->addSpriteFramesWithFile(atlas)) << atlas;
    for (const auto& frame : TitleBackground::frameNames(layout))
      EXPECT_NE(cache->findSpriteFrame(frame), nullptr) << source << " names " << frame << ", not in " << atlas;
    cache->removeSpriteFramesFromFile(atlas);
  }
}

// A broken layout is refused whole, with one line naming the file and the
// fault, and the title shows the base picture as it is, alone on a plain
// ground: no layer of the part that did read.
TEST_F(TitleThemeFolders, ABrokenLayoutLogsOneLineAndLeavesTheBasePictureAlone) {
  struct Case {
    const char* name;
    const char* json;  // nullptr: no file at all
    const char* reason;
  };
  const char* good = R"({"kind": "bob", "frame": "ui_bg_deco00.png", "at": ["center", 0, "top", -100], "by": 16})";
  const std::string goodFirst = std::string(R"({"base": "white", "layers": [)") + good + ", ";
  const std::string badLoop = goodFirst + R"({"kind": "loop", "frame": "ui_bg.png", "speed": "fast", "gap": [0, 0]}]})";
  // An optional field misspelt would otherwise pass unnoticed.
  const std::string typo = goodFirst + R"({"kind": "swing", "frame": "ui_bg_deco00.png",
      "at": ["left", 0, "top", 0], "rotaton": 5}]})";
  const std::string missingBy =
      R"({"base": "stretched", "layers": [{"kind": "bob", "frame": "x.png", "at": ["left", 0, "top", 0]}]})";
  const std::string unknownKind = goodFirst + R"({"kind": "spiral", "frame": "x.png"}]})";
  const std::string badItem = R"({"base": "as_is", "layers": [{"kind": "sprite", "frame": "x.png", "items": [
      {"at": ["left", 0, "top", 0]}, {"at": ["middle", 0, "top", 0]}]}]})";
  const Case cases[] = {
      {"no file", nullptr, "missing"},
      {"empty file", "", "not JSON"},
      {"cut short", R"({"base": "white", "layers": [)", "not JSON"},
      {"not an object", "[1, 2]", "expected an object"},
      {"no base", R"({"layers": []})", "base: missing"},
      {"unknown base", R"({"base": "tiled", "layers": []})", "base: expected"},
      {"layers not a list", R"({"base": "white", "layers": {}})", "layers: expected a list"},
      {"unknown top-level field", R"({"base": "white", "layers": [], "speed": 3})", "unknown field \"speed\""},
      {"unknown kind", unknownKind.c_str(), "unknown kind \"spiral\""},
      {"wrong type", badLoop.c_str(), "layers[1].speed: expected [number, number]"},
      {"misspelt field", typo.c_str(), "layers[1]: unknown field \"rotaton\""},
      {"missing field", missingBy.c_str(), "layers[0].by: missing"},
      {"unknown reference line", badItem.c_str(), "layers[0].items[1].at: unknown line \"middle\""},
      {"no frames", R"({"base": "white", "layers": [{"kind": "risers", "frames": [], "count": 2,
          "scale": [0.5, 1], "speed": 96}]})", "frames: expected a list of frame names"},
      {"wings without pairs", R"({"base": "white", "layers": [{"kind": "risers", "frames": ["a.png"], "flap": 0.3,
          "count": 2, "scale": [0.5, 1], "speed": 96}]})", "frames: wings flap in pairs"},
      // The JSON reader throws on these; the title must not end the game.
      {"a number beyond a double", R"({"base": "white", "layers": [{"kind": "twinkles", "frame": "a.png",
          "spacing": 5e999}]})", "beyond a double's range at line 2"},
      {"a z beyond an int", R"({"base": "white", "layers": [{"kind": "sprite", "frame": "a.png",
          "at": ["left", 0, "top", 0], "z": 1e300}]})", "layers[0].z: expected a whole number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "themes");
    if (c.json) {
      fs::create_directories(dir / "themes/theme_05");
      std::ofstream(dir / "themes/theme_05/title.json") << c.json;
    }
    testfiles::useFiles(dir, neko::deployment::kSCRAMBLE_KEY, false);
    logged.clear();
    auto* root = engine::Node::create();
    scene->addChild(root);
    TitleBackground::build(root, 5);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("themes/theme_05/title.json"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find(c.reason), std::string::npos) << logged[0];
    // A plain ground, then the base picture as it is.
    ASSERT_EQ(root->getChildrenCount(), 2u);
    EXPECT_NE(dynamic_cast<engine::LayerColor*>(root->getChildren()[0]), nullptr);
    auto* base = dynamic_cast<engine::Sprite*>(root->getChildren()[1]);
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(base->isVisible());
    EXPECT_EQ(base->getScaleX(), 1.0f);
    seconds(1.0f);  // nothing runs that could trip over the refused file
    root->removeFromParent();
    frames(1);
  }
}
