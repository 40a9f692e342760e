// A packaged atlas ("neko-atlas-1" JSON beside its PNG pages). The input is
// the atlas text; two real pages (64 x 32 and 16 x 16) sit beside it, so
// frames can land inside, across and outside them. Loading never crashes,
// every frame kept lies inside its page, and unloading the atlas leaves
// nothing behind.
#include <SDL.h>
#include <SDL_image.h>
#include <picojson.h>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "engine/asset/FileUtils.h"
#include "engine/asset/SpriteFrameCache.h"
#include "engine/asset/TextureCache.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"

namespace {

constexpr const char* kKey = "f0zzK3yf0zzK3yf0zzK3yf0zzK3y0123";
constexpr const char* kAtlas = "texture/fuzz.dat";

std::string pngBytes(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 120, 40, 255));
  std::string out;
  // Through a temp file, the way the asset tool writes its pages.
  const std::string tmp = (nekofuzz::scratchDir("atlas") / "page.tmp").string();
  IMG_SavePNG(s, tmp.c_str());
  SDL_FreeSurface(s);
  FILE* f = std::fopen(tmp.c_str(), "rb");
  if (f) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

void writeScrambled(const std::string& name, std::string bytes) {
  engine::scrambleBytes(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), kKey);
  const auto p = nekofuzz::scratchDir("atlas") / name;
  std::filesystem::create_directories(p.parent_path());
  nekofuzz::writeWholeFile(p, bytes);
}

// Every run: another target may have changed the file settings.
void useAtlasFiles() {
  nekofuzz::quietLogs();
  auto* fu = engine::FileUtils::getInstance();
  fu->setSearchPaths({nekofuzz::scratchDir("atlas").string()});
  fu->setEncryptExtension(".dat");
  fu->setEncryptKey(kKey);
}

bool writePages() {
  useAtlasFiles();
  writeScrambled("texture/fuzz.0.png.dat", pngBytes(64, 32));
  writeScrambled("texture/fuzz.1.png.dat", pngBytes(16, 16));
  return true;
}

}  // namespace

NEKO_FUZZ_TARGET(atlas) {
  static const bool ready = writePages();
  (void)ready;
  useAtlasFiles();
  writeScrambled(kAtlas, nekofuzz::asText(data, size));
  auto* cache = engine::SpriteFrameCache::getInstance();
  if (cache->addSpriteFramesWithFile(kAtlas)) {
    NEKO_FUZZ_CHECK(cache->isSpriteFramesWithFileLoaded(kAtlas));
    // Every frame that was kept can be drawn: it lies inside its page.
    picojson::value root;
    bool parsed = false;
    try {
      parsed = picojson::parse(root, nekofuzz::asText(data, size)).empty();
    } catch (const std::exception&) {  // out-of-range numbers: nothing to compare
    }
    if (parsed && root.is<picojson::object>() &&
        root.contains("frames") && root.get("frames").is<picojson::object>()) {
      for (const auto& [name, v] : root.get("frames").get<picojson::object>()) {
        const engine::SpriteFrame* f = cache->findSpriteFrame(name);
        if (!f) continue;
        const engine::Texture2D* t = f->getTexture();
        const engine::Rect r = f->getRect();
        NEKO_FUZZ_CHECK(t != nullptr);
        if (!t) continue;
        NEKO_FUZZ_CHECK(r.origin.x >= 0 && r.origin.y >= 0 && r.size.width >= 0 && r.size.height >= 0);
        NEKO_FUZZ_CHECK(r.origin.x + r.size.width <= t->getPixelsWide());
        NEKO_FUZZ_CHECK(r.origin.y + r.size.height <= t->getPixelsHigh());
      }
    }
  } else {
    NEKO_FUZZ_CHECK(cache->size() == 0);
  }
  cache->removeSpriteFramesFromFile(kAtlas);
  NEKO_FUZZ_CHECK(!cache->isSpriteFramesWithFileLoaded(kAtlas));
  NEKO_FUZZ_CHECK(cache->size() == 0);
  engine::SpriteFrameCache::destroyInstance();
  engine::AutoreleasePool::getInstance()->clear();
}
