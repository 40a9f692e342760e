// An image in memory plus its GPU-side copy. The RGBA surface is kept so the
// texture can be recreated for another renderer and so HSV-shifted variants
// can be made on the CPU (SDL_RenderGeometry can only multiply texels by a
// vertex colour; it cannot rotate hue). Variants are cached per quantised
// (hue 1 degree, saturation/value 1/64) shift.
#pragma once

#include <map>
#include <string>
#include <tuple>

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
  ~Texture2D() override;

  int getPixelsWide() const { return width_; }
  int getPixelsHigh() const { return height_; }
  Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
  const std::string& getName() const { return name_; }
  SDL_Surface* getSurface() const { return surface_; }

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

  SDL_Surface* surface_ = nullptr;
  int width_ = 0, height_ = 0;
  std::string name_;
  bool linear_ = false;
  SDL_Texture* texture_ = nullptr;
  unsigned rendererId_ = 0;
  std::map<std::tuple<int, int, int>, SDL_Texture*> variants_;
};

}  // namespace engine
