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
// decodes them once more and from then on keeps them. A texture read from a
// file (an atlas page) does not even keep the bytes: they are let go once
// decoded and read again from the file whenever the pixels are needed anew.
//
// Atlas pages come at more than one size (full, and half for a window that
// shows the design at half size or less). A page's texel scale is its texels
// per design unit; everything outside the texture (frame rectangles, content
// size, alphaAt) speaks design units, so a page can change size (setSource)
// under the sprites that show it, and only the texels per unit change.
//
// An atlas page can also be released (releasePixels): its renderer copy and
// pixels go, and the next draw decodes it again from its file.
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
  // A PNG file of that size (from its header), read when first needed and
  // let go once decoded.
  static Texture2D* createWithPngFile(const std::string& path, int w, int h, const std::string& name = "");
  // Bytes enough for readPngSize.
  static constexpr size_t kPngHeaderBytes = 33;
  // Width and height from a PNG header; false when it is not one.
  static bool readPngSize(const uint8_t* data, size_t n, int& w, int& h);
  ~Texture2D() override;

  // Texels.
  int getPixelsWide() const { return width_; }
  int getPixelsHigh() const { return height_; }
  // Design units: the texels divided by the texel scale.
  Size getContentSize() const {
    return Size(static_cast<float>(width_) / texelScale_, static_cast<float>(height_) / texelScale_);
  }
  float getTexelScale() const { return texelScale_; }
  void setTexelScale(float s) { texelScale_ = s > 0 ? s : 1.0f; }
  // Where the PNG bytes came from; set, the bytes are let go once decoded and
  // read again from there when the pixels are needed anew.
  void setSourceFile(const std::string& path) { sourcePath_ = path; }
  const std::string& getSourceFile() const { return sourcePath_; }
  // Another file for the same page at another texel scale (an atlas page at
  // a larger size after the window grew). Everything decoded goes; the new
  // file decodes when next needed (or prefetched). False (logged, the
  // texture as it was) when the file cannot be read or is not a PNG.
  bool setSource(const std::string& path, float texelScale);
  // Lets go of the renderer's copies and the pixels of a page read from a
  // file (or still holding its PNG bytes); the next use decodes it again.
  // Returns the bytes given back (0 when it cannot be released).
  size_t releasePixels();
  bool canRelease() const { return png_ != nullptr || !sourcePath_.empty(); }
  // Atlas pages are; the TextureCache's page budget releases only those.
  void setReleasable(bool on) { releasable_ = on; }
  bool isReleasable() const { return releasable_; }
  // Bytes held now: the renderer's copies and the pixels in memory.
  size_t residentBytes() const;
  // The Director's clock when it was last drawn (by identity or a variant).
  double lastDrawn() const { return lastDrawn_; }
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
  // Whether a prefetch is decoding on a worker thread now (or done and not
  // yet taken).
  bool isPrefetching() const { return decoding_.valid(); }

  // Nearest (pixel art) or linear filtering.
  void setAliasTexParameters();
  void setAntiAliasTexParameters();
  bool isAntiAliased() const { return linear_; }

  // The texture for this renderer (made on first use). `hsv` picks a
  // recoloured variant when not identity.
  SDL_Texture* getSDLTexture(SDL_Renderer* renderer, unsigned rendererId, const HSV& hsv = HSV{});

  // Alpha at a point in design units (0 outside), for alpha-threshold
  // stencils and ink measurement.
  uint8_t alphaAt(int x, int y) const;

 private:
  Texture2D() = default;
  SDL_Texture* makeTexture(SDL_Renderer* r, SDL_Surface* s) const;
  void dropTextures();
  // Decodes the PNG when the pixels are not in memory; a failure is logged
  // once and leaves no pixels for good.
  void decode() const;

  mutable SDL_Surface* surface_ = nullptr;
  // Reads the PNG bytes again from the source file when they were let go.
  bool loadBytes() const;
  mutable std::shared_ptr<const std::vector<uint8_t>> png_;  // the source of a texture made from PNG bytes
  mutable std::future<SDL_Surface*> decoding_;  // a prefetch in flight
  mutable bool decoded_ = false;
  mutable bool failed_ = false;
  mutable bool keepPixels_ = false;  // set once something other than drawing needed them
  int width_ = 0, height_ = 0;
  float texelScale_ = 1.0f;
  std::string sourcePath_;
  double lastDrawn_ = 0;
  bool releasable_ = false;
  std::string name_;
  bool linear_ = false;
  SDL_Texture* texture_ = nullptr;
  unsigned rendererId_ = 0;
  std::map<std::tuple<int, int, int>, SDL_Texture*> variants_;
};

}  // namespace engine
