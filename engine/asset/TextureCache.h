// Loads images once by name. Reads go through FileUtils (search paths,
// descrambling of ".dat" names) and SDL_image. A missing or broken file logs
// one line naming it and returns nullptr; it is not retried every frame.
// PNG pixels are decoded on first use (see Texture2D): a PNG whose header
// reads but whose data is broken gives a texture that logs once and draws
// nothing.
// Textures start with nearest filtering (pixel-art sheets); atlas pages are
// switched to linear by the SpriteFrameCache.
//
// The page budget: atlas pages (the SpriteFrameCache marks them releasable)
// that have not been drawn for kPageIdleSeconds are released, least recently
// drawn first, while the pages in memory take more than the budget; a page
// shown again decodes from its file on its next draw. The budget is
// kPageBudgetBytes for full-size pages and a quarter of it for half-size ones
// (the same pages in a quarter of the texels): at full size that is the
// title's and the play screen's pages of one language with a theme, so only
// screens left behind go.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/render/Texture2D.h"

namespace engine {

class TextureCache {
 public:
  static TextureCache* getInstance();

  Texture2D* addImage(const std::string& name);
  // Registers an image made in memory (labels, render textures) under a key.
  void addTexture(Texture2D* tex, const std::string& key);
  Texture2D* getTextureForKey(const std::string& key) const;
  void removeTexture(Texture2D* tex);
  void removeTextureForKey(const std::string& key);
  void removeAllTextures();
  // Forgets failures too (so a file written later can be loaded).
  void resetForTests();
  size_t size() const { return textures_.size(); }

  static constexpr size_t kPageBudgetBytes = size_t{64} << 20;
  static constexpr double kPageIdleSeconds = 2.0;
  // Releases idle pages over `budget` bytes, least recently drawn first;
  // `now` on the Director's clock. Returns the bytes given back.
  size_t trimPages(double now, size_t budget);
  // What the releasable pages hold now (renderer copies and pixels).
  size_t pageBytes() const;

 private:
  std::unordered_map<std::string, Texture2D*> textures_;  // retained
  std::unordered_set<std::string> failed_;
};

}  // namespace engine
