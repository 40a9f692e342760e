// What the title background of every theme builds, on three screen shapes,
// with the theme's real atlas and a fixed seed: the node tree (kind, frame,
// position, anchor, rotation, scale, z, visibility, opacity, colour, blend,
// number of running actions) at rest and after a few simulated seconds, long
// enough for every mover to restart itself at least once. The expectation is
// the file beside this test; NEKO_WRITE_TITLE_LAYOUT=1 writes it afresh
// (only when the title is meant to look different).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Extension/ExLoopLayer.h"
#include "Helper.h"
#include "ScratchFiles.h"
#include "TitleBackground.h"
#include "ToolkitFixture.h"
#include "engine/asset/SpriteFrameCache.h"
#include "engine/base/GLView.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "neko_deployment.h"

namespace {

using namespace engine;

std::string themeAtlas(int index) {
  char name[48];
  std::snprintf(name, sizeof name, "texture/tp_textureset_%02d.dat", index);
  return name;
}

std::vector<std::string> themeFrameNames() {
  std::vector<std::string> names = {"ui_bg.png"};
  for (int i = 0; i < 12; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "ui_bg_deco%02d.png", i);
    names.push_back(name);
  }
  return names;
}

std::string fmt(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", static_cast<double>(v));
  std::string s = b;
  return s == "-0.000" ? "0.000" : s;
}

// The frame a sprite shows, by name among the theme's frames (a sprite whose
// frame was changed by name shows the cached frame's texture and rectangle).
std::string frameOf(const Sprite* s) {
  if (!s->getTexture()) return "-";
  auto* cache = SpriteFrameCache::getInstance();
  for (const auto& name : themeFrameNames()) {
    SpriteFrame* f = cache->getSpriteFrameByName(name);
    if (f && f->getTexture() == s->getTexture() && f->getRect() == s->getTextureRect()) return name;
  }
  return "?";
}

// One line a node, leaving out what every node has by default.
void dump(const Node* n, int depth, std::ostringstream& out) {
  out << std::string(static_cast<size_t>(depth) * 2, ' ');
  if (auto* l = dynamic_cast<const ExLoopLayer*>(n)) {
    out << "loop tile=" << fmt(l->getTileSize().width) << "x" << fmt(l->getTileSize().height)
        << " speed=" << fmt(l->getSpeedX()) << "," << fmt(l->getSpeedY()) << " state=" << l->getState();
  } else if (auto* c = dynamic_cast<const LayerColor*>(n)) {
    out << "color size=" << fmt(c->getContentSize().width) << "x" << fmt(c->getContentSize().height);
  } else if (auto* b = dynamic_cast<const SpriteBatchNode*>(n)) {
    out << "batch blend=" << static_cast<int>(b->getBlendMode());
  } else if (auto* s = dynamic_cast<const Sprite*>(n)) {
    out << "sprite " << frameOf(s);
    if (s->getBlendMode() != BlendMode::NORMAL) out << " blend=" << static_cast<int>(s->getBlendMode());
  } else {
    out << "node";
  }
  out << " p=" << fmt(n->getPositionX()) << "," << fmt(n->getPositionY());
  const Vec2& a = n->getAnchorPoint();
  if (a.x != 0.5f || a.y != 0.5f) out << " a=" << fmt(a.x) << "," << fmt(a.y);
  if (n->getRotation() != 0) out << " r=" << fmt(n->getRotation());
  if (n->getScaleX() != 1 || n->getScaleY() != 1) out << " s=" << fmt(n->getScaleX()) << "," << fmt(n->getScaleY());
  if (n->getLocalZOrder() != 0) out << " z=" << n->getLocalZOrder();
  if (!n->isVisible()) out << " hidden";
  if (n->getOpacity() != 255) out << " o=" << static_cast<int>(n->getOpacity());
  const Color3B& col = n->getColor();
  if (col.r != 255 || col.g != 255 || col.b != 255) out << " c=" << int(col.r) << "," << int(col.g) << "," << int(col.b);
  if (n->getNumberOfRunningActions() != 0) out << " acts=" << n->getNumberOfRunningActions();
  out << "\n";
  for (const Node* child : n->getChildren()) dump(child, depth + 1, out);
}

struct Shape {
  const char* name;
  float w, h;
  bool fixedWidth;
};
// A phone (the design's own 9:16), a tablet (wider than the content, shorter
// than 1920) and a tall phone (taller than 1920).
const Shape kShapes[] = {{"540x960", 540, 960, true}, {"1536x2048", 1536, 2048, false}, {"1080x2340", 1080, 2340, true}};
// Seconds after the build at which the tree is written down.
const float kTimes[] = {0, 1.5f, 37, 150};

std::string expectationPath() {
  const char* src = std::getenv("NEKO_SOURCE_DIR");
  return std::string(src ? src : ".") + "/tests/Classes/TitleBackgroundLayout.expected.txt";
}

// "== SHAPE theme NN" blocks, each the dumps at every time.
std::map<std::string, std::string> readExpectation(const std::string& path) {
  std::map<std::string, std::string> blocks;
  std::ifstream in(path);
  std::string line, key, body;
  while (std::getline(in, line)) {
    if (line.rfind("== ", 0) == 0) {
      if (!key.empty()) blocks[key] = body;
      key = line.substr(3);
      body.clear();
    } else {
      body += line + "\n";
    }
  }
  if (!key.empty()) blocks[key] = body;
  return blocks;
}

// The first line where two dumps part, with its neighbours, for the message.
std::string firstDifference(const std::string& want, const std::string& got) {
  std::istringstream a(want), b(got);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool ha = static_cast<bool>(std::getline(a, la)), hb = static_cast<bool>(std::getline(b, lb));
    if (!ha && !hb) return "identical";
    if (!ha || !hb || la != lb)
      return "line " + std::to_string(line) + ":\n  expected: " + (ha ? la : "<end>") + "\n  built:    " +
             (hb ? lb : "<end>");
  }
}

struct TitleBackgroundLayout : ToolkitFixture {
  void SetUp() override {
    ToolkitFixture::SetUp();
    dir = testfiles::freshDir("title_layout");
    testfiles::useFiles(dir, neko::deployment::kSCRAMBLE_KEY, true);
  }
  void TearDown() override {
    Director::getInstance()->setOpenGLView(nullptr);
    unloadTheme();
    Helper::setSeedOverride(false, 0);
    ToolkitFixture::TearDown();
  }
  void useShape(const Shape& s) {
    auto* view = GLView::createWithRect("t", Rect(0, 0, s.w, s.h));
    view->setDesignResolutionSize(1080, 1620,
                                  s.fixedWidth ? ResolutionPolicy::FIXED_WIDTH : ResolutionPolicy::FIXED_HEIGHT);
    Director::getInstance()->setOpenGLView(view);
  }
  bool loadTheme(int index) {
    unloadTheme();
    loaded = themeAtlas(index);
    return SpriteFrameCache::getInstance()->addSpriteFramesWithFile(loaded);
  }
  void unloadTheme() {
    if (loaded.empty()) return;
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(loaded);
    for (const auto& name : themeFrameNames()) SpriteFrameCache::getInstance()->removeSpriteFrameByName(name);
    loaded.clear();
  }
  // The dumps of one theme on the current shape at every time of kTimes.
  std::string record(int index) {
    Helper::setSeedOverride(true, 11);
    Helper::initRand();
    auto* root = Node::create();
    scene->addChild(root);
    TitleBackground::build(root, index);
    std::ostringstream out;
    float now = 0;
    for (float t : kTimes) {
      frames(static_cast<int>((t - now) * 60 + 0.5f));
      now = t;
      out << "-- t=" << t << "\n";
      dump(root, 0, out);
    }
    root->removeFromParent();
    frames(1);
    return out.str();
  }
  std::filesystem::path dir;
  std::string loaded;
};

}  // namespace

// Every theme's title, as built, matches what was written down for it.
TEST_F(TitleBackgroundLayout, EveryThemeBuildsWhatWasWrittenDown) {
  const bool write = std::getenv("NEKO_WRITE_TITLE_LAYOUT") != nullptr;
  const auto expected = write ? std::map<std::string, std::string>{} : readExpectation(expectationPath());
  if (!write) {
    ASSERT_FALSE(expected.empty()) << "no expectation at " << expectationPath();
  }
  std::ostringstream written;
  for (const Shape& shape : kShapes) {
    useShape(shape);
    for (int index = 0; index < 24; ++index) {
      ASSERT_TRUE(loadTheme(index)) << "no packaged atlas for theme " << index;
      char key[64];
      std::snprintf(key, sizeof key, "%s theme %02d", shape.name, index);
      const std::string got = record(index);
      if (write) {
        written << "== " << key << "\n" << got;
        continue;
      }
      auto it = expected.find(key);
      ASSERT_NE(it, expected.end()) << "nothing written down for " << key;
      EXPECT_EQ(it->second, got) << key << ": " << firstDifference(it->second, got);
    }
  }
  if (write) {
    std::ofstream(expectationPath()) << written.str();
    GTEST_SKIP() << "wrote " << expectationPath();
  }
}
