/*
 * Keeps one retained texture per name and remembers the names that failed. addImage goes from
 * cheap to costly: the table, the failure list, a PNG header alone, then the whole file. trimPages
 * works on the same table but frees only pixels, so entries and the pointers held by sprite frames
 * stay valid. It needs lastDrawn() and its `now` to be on one clock.
 */
#include "engine/asset/TextureCache.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "engine/asset/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/SdlExtras.h"

namespace engine {

TextureCache* TextureCache::getInstance() {
  static TextureCache* cache = new TextureCache();
  return cache;
}

Texture2D* TextureCache::addImage(const std::string& name) {
  if (name.empty()) return nullptr;
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second;
  // Checked after the table, so a texture registered with addTexture under a name that once failed
  // is still found.
  if (failed_.count(name)) return nullptr;
  // A PNG is read for its header alone now, and whole when it decodes: the
  // pages of screens not yet shown hold no bytes.
  {
    const std::vector<uint8_t> head = FileUtils::getInstance()->getDataPrefix(name, Texture2D::kPngHeaderBytes);
    int w = 0, h = 0;
    if (Texture2D::readPngSize(head.data(), head.size(), w, h)) {
      Texture2D* t = Texture2D::createWithPngFile(name, w, h, name);
      t->retain();
      textures_[name] = t;
      return t;
    }
  }
  // Reached when the prefix gave no PNG size: the file is absent, is another format or has a
  // broken header.
  std::vector<uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(name);
  if (bytes.empty()) {
    NEKO_LOGE("image '%s' not found (or empty)", name.c_str());
    failed_.insert(name);
    return nullptr;
  }
  // PNGs are decoded when first drawn; anything else (or a PNG with a broken
  // header) is decoded now, so that its failure shows here.
  Texture2D* t = nullptr;
  int w = 0, h = 0;
  if (Texture2D::readPngSize(bytes.data(), bytes.size(), w, h)) t = Texture2D::createWithPngData(std::move(bytes), name);
  if (t) {
    t->retain();
    textures_[name] = t;
    return t;
  }
  // SDL_RWFromConstMem reads the bytes in place without copying, so they must outlive the
  // decoding.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* s = rw ? sdlx::loadImage(rw) : nullptr;
  if (!s) {
    NEKO_LOGE("image '%s' cannot be decoded: %s", name.c_str(), SDL_GetError());
    failed_.insert(name);
    return nullptr;
  }
  t = Texture2D::createWithSurface(s, name);
  if (!t) {
    failed_.insert(name);
    return nullptr;
  }
  t->retain();
  textures_[name] = t;
  return t;
}

void TextureCache::addTexture(Texture2D* tex, const std::string& key) {
  if (!tex) return;
  // Retain comes before release, so registering the same texture again under its key cannot free
  // it.
  tex->retain();
  auto it = textures_.find(key);
  if (it != textures_.end()) it->second->release();
  textures_[key] = tex;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
  auto it = textures_.find(key);
  return it == textures_.end() ? nullptr : it->second;
}

// Searches by pointer and drops the first entry found; the same texture under another key stays
// there.
void TextureCache::removeTexture(Texture2D* tex) {
  for (auto it = textures_.begin(); it != textures_.end(); ++it) {
    if (it->second == tex) {
      tex->release();
      textures_.erase(it);
      return;
    }
  }
}

void TextureCache::removeTextureForKey(const std::string& key) {
  auto it = textures_.find(key);
  if (it == textures_.end()) return;
  it->second->release();
  textures_.erase(it);
}

// Names in failed_ are kept, so addImage still refuses them afterwards.
void TextureCache::removeAllTextures() {
  auto old = std::move(textures_);
  textures_.clear();
  for (auto& [k, t] : old) t->release();
}

size_t TextureCache::pageBytes() const {
  size_t total = 0;
  for (const auto& [k, t] : textures_)
    if (t->isReleasable()) total += t->residentBytes();
  return total;
}

// With a budget of 64 MB, 80 MB held and idle pages of 10 MB each, the first release leaves 70 and
// the second 60, so it stops there and returns 20 MB. If too few pages are idle, the total stays
// over budget.
size_t TextureCache::trimPages(double now, size_t budget) {
  size_t held = pageBytes();
  if (held <= budget) return 0;
  std::vector<Texture2D*> idle;
  // Pages without resident bytes are left out, as releasing them would gain nothing.
  for (const auto& [k, t] : textures_)
    if (t->isReleasable() && t->canRelease() && t->residentBytes() > 0 && now - t->lastDrawn() >= kPageIdleSeconds)
      idle.push_back(t);
  std::sort(idle.begin(), idle.end(), [](const Texture2D* a, const Texture2D* b) {
    if (a->lastDrawn() != b->lastDrawn()) return a->lastDrawn() < b->lastDrawn();
    return a->getName() < b->getName();  // the same order on every run
  });
  size_t freed = 0;
  for (Texture2D* t : idle) {
    if (held <= budget) break;
    const size_t got = t->releasePixels();
    // min keeps the unsigned subtraction from wrapping round if a page reports more bytes than
    // held has left.
    held -= std::min(held, got);
    freed += got;
  }
  return freed;
}

void TextureCache::resetForTests() {
  removeAllTextures();
  failed_.clear();
}

}  // namespace engine
