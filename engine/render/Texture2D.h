// An image in memory plus its GPU-side copy. The RGBA surface is kept so the
// texture can be recreated for another renderer and so HSV-shifted variants
// can be made on the CPU (SDL_RenderGeometry can only multiply texels by a
// vertex colour; it cannot rotate hue). Variants are cached per quantised
// (hue 1 degree, saturation/value 1/64) shift.
//
// A texture can also be made from still-encoded PNG bytes: its size comes
// from the PNG header at once, and the pixels are decoded on the engine
// thread the first time something needs them (drawing, alphaAt, getSurface).
// Start-up loads far more atlas pages than the first screen shows, and
// inflating them all was most of the start-up time. prefetch() starts that
// decoding on a worker thread as soon as a sprite takes the texture, so the
// pages of a screen being built inflate side by side while the engine
// thread goes on building it; the first draw then only waits for what is
// not done yet.
//
// A texture made from PNG bytes keeps those bytes (a few hundred KB) and lets
// its pixels (12 MB for a full page) go once the renderer has its own copy:
// the renderer's texture is all that drawing needs. Whatever needs the
// pixels again (a recoloured variant, alphaAt, getSurface, another renderer)
// decodes them once more and from then on keeps them.
#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace engine {

class Texture2D : public Ref {
 public:
  // Takes ownership of `surface` (converted to RGBA32 if needed). nullptr on failure.
  static Texture2D* createWithSurface(SDL_Surface* surface, const std::string& name = "");
  // Keeps `png` and decodes it on first use. nullptr (nothing logged) when
  // the bytes do not start with a readable PNG header.
  static Texture2D* createWithPngData(std::vector<uint8_t> png, const std::string& name = "");
  // Width and height from a PNG header; false when it is not one.
  static bool readPngSize(const uint8_t* data, size_t n, int& w, int& h);
  ~Texture2D() override;

  int getPixelsWide() const { return width_; }
  int getPixelsHigh() const { return height_; }
  Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
  const std::string& getName() const { return name_; }
  // Decodes deferred pixels first; nullptr when they cannot be decoded.
  SDL_Surface* getSurface() const;
  // Whether the pixels have been decoded (false while deferred or after a
  // failed decode). They may since have been let go for the renderer's copy.
  bool isDecoded() const { return decoded_; }
  // Whether the pixels themselves are in memory right now.
  bool holdsPixels() const { return surface_ != nullptr; }
  // Starts decoding deferred pixels on a worker thread (once; nothing when
  // there is nothing left to decode). Whatever needs the pixels next waits
  // for that decode instead of starting its own.
  void prefetch() const;

  // Nearest (pixel art) or linear filtering.
  void setAliasTexParameters();
  void setAntiAliasTexParameters();
  bool isAntiAliased() const { return linear_; }

  // The texture for this renderer (made on first use). `hsv` picks a
  // recoloured variant when not identity.
  SDL_Texture* getSDLTexture(SDL_Renderer* renderer, unsigned rendererId, const HSV& hsv = HSV{});

  // Alpha of a texel (0 outside), for alpha-threshold stencils.
  uint8_t alphaAt(int x, int y) const;

 private:
  Texture2D() = default;
  SDL_Texture* makeTexture(SDL_Renderer* r, SDL_Surface* s) const;
  void dropTextures();
  // Decodes the PNG when the pixels are not in memory; a failure is logged
  // once and leaves no pixels for good.
  void decode() const;

  mutable SDL_Surface* surface_ = nullptr;
  std::shared_ptr<const std::vector<uint8_t>> png_;  // the source of a texture made from PNG bytes
  mutable std::future<SDL_Surface*> decoding_;  // a prefetch in flight
  mutable bool decoded_ = false;
  mutable bool failed_ = false;
  mutable bool keepPixels_ = false;  // set once something other than drawing needed them
  int width_ = 0, height_ = 0;
  std::string name_;
  bool linear_ = false;
  SDL_Texture* texture_ = nullptr;
  unsigned rendererId_ = 0;
  std::map<std::tuple<int, int, int>, SDL_Texture*> variants_;
};

}  // namespace engine
