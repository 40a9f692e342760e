/*
 * Turns PNG data, a PNG file or a ready surface into SDL textures, putting off the costly steps
 * until the pixels are needed. Encoded bytes are decoded to an RGBA surface, on demand or ahead of
 * time on a worker thread, and the surface is then uploaded to the renderer that draws it.
 * Hue-shifted variants are computed from the same surface and cached beside the plain texture.
 * Surface, textures and encoded bytes can be dropped and rebuilt separately, so the methods share
 * flags for decoded, failed and must-keep pixels. Textures belong to one renderer id, and pending
 * draws are flushed before they are destroyed.
 */
#include "engine/render/Texture2D.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/asset/FileUtils.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/SdlExtras.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
// Takes ownership of `surface`; RGBA32 or nullptr (logged).
SDL_Surface* toRgba(SDL_Surface* surface, const std::string& name) {
  // A null surface passes through without a log line. When a conversion is needed the input is
  // freed even if it fails, so callers go on with the returned pointer only. RGBA32 means the
  // bytes lie in memory as R, G, B, A on either endianness, which the byte indexing further down
  // relies on.
  if (!surface || surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(surface);
  if (!rgba) NEKO_LOGE("texture '%s': cannot convert pixels: %s", name.c_str(), SDL_GetError());
  return rgba;
}

// Each byte is widened before the shift, since a plain uint8_t would promote to int and a high
// first byte would reach the sign bit. Bytes 00 00 04 00 give 1024.
uint32_t bigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
}  // namespace

// Looks at the header only and leaves w and h untouched when it returns false. The 33 bytes are
// the 8 of the signature plus a whole IHDR chunk: 4 length, 4 type, 13 data and 4 checksum.
bool Texture2D::readPngSize(const uint8_t* data, size_t n, int& w, int& h) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Signature, then the IHDR chunk: length, "IHDR", width, height.
  if (!data || n < 33 || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
    return false;
  const uint32_t pw = bigEndian32(data + 16), ph = bigEndian32(data + 20);
  // Beyond this no renderer takes it, and the pixel buffer size would overflow.
  constexpr uint32_t kMaxSide = 16384;
  // Compared while still unsigned, so a huge value such as 0x80000000 is refused here instead of
  // turning negative in the cast.
  if (pw == 0 || ph == 0 || pw > kMaxSide || ph > kMaxSide) return false;
  w = static_cast<int>(pw);
  h = static_cast<int>(ph);
  return true;
}

// Only the size is read now; the pixels wait for decode() or prefetch(). The bytes sit behind a
// shared pointer so that a worker can hold them without a copy. Bad data gives nullptr.
Texture2D* Texture2D::createWithPngData(std::vector<uint8_t> png, const std::string& name) {
  int w = 0, h = 0;
  if (!readPngSize(png.data(), png.size(), w, h)) return nullptr;
  auto* t = new Texture2D();
  t->png_ = std::make_shared<const std::vector<uint8_t>>(std::move(png));
  t->width_ = w;
  t->height_ = h;
  t->name_ = name;
  t->autorelease();
  return t;
}

// The file is not opened here: the size is the caller's word. loadBytes() compares it with the
// header later and marks the texture failed if they differ.
Texture2D* Texture2D::createWithPngFile(const std::string& path, int w, int h, const std::string& name) {
  if (w <= 0 || h <= 0 || path.empty()) return nullptr;
  auto* t = new Texture2D();
  t->sourcePath_ = path;
  t->width_ = w;
  t->height_ = h;
  t->name_ = name;
  t->autorelease();
  return t;
}

namespace {
// Encoded bytes to RGBA pixels; touches nothing shared, so it may run on a
// worker thread. Null (logged) on failure.
SDL_Surface* decodePixels(const std::vector<uint8_t>& bytes, const std::string& name) {
  // The stream reads straight from `bytes` without copying, so the vector must outlive the load.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* s = rw ? sdlx::loadImage(rw) : nullptr;
  if (!s) {
    NEKO_LOGE("image '%s' cannot be decoded: %s", name.c_str(), SDL_GetError());
    return nullptr;
  }
  return toRgba(s, name);
}
}  // namespace

void Texture2D::prefetch() const {
#ifdef NEKO_NO_WORKER_THREADS
  // No threads in this build (a page without SharedArrayBuffer): the pixels
  // are decoded on first use, on the engine thread.
  return;
#endif
  // decoded_ stays true after an upload has freed the surface, so an image already on the renderer
  // is not decoded again. releasePixels() clears it and makes a new prefetch possible.
  if (surface_ || decoded_ || failed_ || decoding_.valid()) return;
  if (!loadBytes()) return;
  // The file has been read on the calling thread by now. The lambda holds its own reference to the
  // bytes and a copy of the name rather than `this`, so the worker touches no member of the
  // texture.
  decoding_ = std::async(std::launch::async, [png = png_, name = name_] {
    SDL_Surface* s = decodePixels(*png, name);
    // SDL keeps per-thread data (its error text) that only its own threads
    // free on exit.
    SDL_TLSCleanup();
    return s;
  });
}

// Makes sure png_ is filled, reading the file again if it was dropped. A texture made from a
// surface has neither bytes nor path and gets false without being marked failed.
bool Texture2D::loadBytes() const {
  if (png_) return true;
  if (sourcePath_.empty() || failed_) return false;
  std::vector<uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(sourcePath_);
  int w = 0, h = 0;
  if (!readPngSize(bytes.data(), bytes.size(), w, h) || w != width_ || h != height_) {
    NEKO_LOGE("image '%s' cannot be read again from '%s' (missing, or no longer a %dx%d PNG)", name_.c_str(),
              sourcePath_.c_str(), width_, height_);
    failed_ = true;
    return false;
  }
  png_ = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  return true;
}

// Leaves surface_ set on success. A failure to read or decode sets failed_, which stops further
// attempts, so a broken image is not retried at each draw; setSource() clears it.
void Texture2D::decode() const {
  if (surface_ || failed_) return;
  SDL_Surface* s = nullptr;
  // get() blocks until the worker is done and leaves the future invalid, so a later decode takes
  // the direct path.
  if (decoding_.valid()) {
    s = decoding_.get();
  } else {
    if (!loadBytes()) return;
    s = decodePixels(*png_, name_);
  }
  // Other code walks the surface by width_ and height_, so a surface of another size must not be
  // kept.
  if (s && (s->w != width_ || s->h != height_)) {
    NEKO_LOGE("image '%s': decoded %dx%d, header said %dx%d", name_.c_str(), s->w, s->h, width_, height_);
    SDL_FreeSurface(s);
    s = nullptr;
  }
  if (!s) {
    failed_ = true;
    return;
  }
  surface_ = s;
  decoded_ = true;
  // A page read from a file reads it again if ever its pixels are needed anew.
  if (!sourcePath_.empty()) png_.reset();
  NEKO_LOGD("image '%s' decoded (%dx%d)", name_.c_str(), width_, height_);
}

// The new file is read and checked before anything old is torn down, which is what lets a failure
// leave the page intact. Unlike a reload in loadBytes(), the size may change here.
bool Texture2D::setSource(const std::string& path, float texelScale) {
  std::vector<uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(path);
  int w = 0, h = 0;
  if (!readPngSize(bytes.data(), bytes.size(), w, h)) {
    NEKO_LOGE("image '%s': '%s' is missing or not a PNG; the page stays as it was", name_.c_str(), path.c_str());
    return false;
  }
  dropTextures();
  // The future holds a bare pointer, so an unclaimed result would leak. Claiming it waits for the
  // worker to finish.
  if (decoding_.valid())
    if (SDL_Surface* old = decoding_.get()) SDL_FreeSurface(old);
  if (surface_) SDL_FreeSurface(surface_);
  surface_ = nullptr;
  decoded_ = failed_ = false;
  png_ = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  sourcePath_ = path;
  width_ = w;
  height_ = h;
  setTexelScale(texelScale);
  return true;
}

// An estimate at 4 bytes per pixel: a 2048x2048 page with both texture and surface counts 32 MiB.
// Encoded bytes and a decode still in progress are not included.
size_t Texture2D::residentBytes() const {
  const size_t page = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
  return (texture_ ? page : 0) + (surface_ ? page : 0) + variants_.size() * page;
}

size_t Texture2D::releasePixels() {
  if (!canRelease()) return 0;
  // Measured first, because the drops below would bring the count to zero.
  const size_t held = residentBytes();
  dropTextures();
  if (decoding_.valid())
    if (SDL_Surface* s = decoding_.get()) SDL_FreeSurface(s);
  if (surface_) SDL_FreeSurface(surface_);
  surface_ = nullptr;
  decoded_ = false;
  keepPixels_ = false;  // whatever needs them next says so again
  if (!sourcePath_.empty()) png_.reset();
  NEKO_LOGD("image '%s' released (%zu bytes)", name_.c_str(), held);
  return held;
}

// Setting keepPixels_ stops getSDLTexture() from freeing the surface after an upload. The texture
// still owns the result, which goes with releasePixels(), setSource() or destruction; it is null
// if decoding failed.
SDL_Surface* Texture2D::getSurface() const {
  keepPixels_ = true;
  decode();
  return surface_;
}

// Takes over `surface`, which may already be freed on return if it had to be converted. With no
// PNG behind it, loadBytes() cannot bring these pixels back.
Texture2D* Texture2D::createWithSurface(SDL_Surface* surface, const std::string& name) {
  if (!surface) return nullptr;
  SDL_Surface* rgba = toRgba(surface, name);
  if (!rgba) return nullptr;
  auto* t = new Texture2D();
  t->surface_ = rgba;
  t->decoded_ = true;
  t->width_ = rgba->w;
  t->height_ = rgba->h;
  t->name_ = name;
  t->autorelease();
  return t;
}

Texture2D::~Texture2D() {
  dropTextures();
  if (decoding_.valid())
    if (SDL_Surface* s = decoding_.get()) SDL_FreeSurface(s);
  if (surface_) SDL_FreeSurface(surface_);
}

namespace {
// Draws what the renderer still holds back before one of our textures goes:
// its pending batch may be waiting to be drawn with it.
void flushBefore(unsigned rendererId) {
  Renderer* r = Director::getInstance()->getRenderer();
  if (r && r->getId() == rendererId) r->flush();
}

// The renderer's scaled copies of a texture go before it does.
void forgetCopiesOf(unsigned rendererId, SDL_Texture* t) {
  Renderer* r = Director::getInstance()->getRenderer();
  if (t && r && r->getId() == rendererId) r->forgetScaledCopies(t);
}
}  // namespace

// Order matters: flush the pending batch, forget the scaled copies, then destroy. The copies are
// keyed by texture pointer, so a new texture at a reused address could otherwise match a stale
// one.
void Texture2D::dropTextures() {
  // Textures of a destroyed renderer were freed with it.
  if (Renderer::isAlive(rendererId_)) {
    if (texture_ || !variants_.empty()) flushBefore(rendererId_);
    forgetCopiesOf(rendererId_, texture_);
    for (auto& [k, v] : variants_) forgetCopiesOf(rendererId_, v);
    if (texture_) SDL_DestroyTexture(texture_);
    for (auto& [k, v] : variants_) SDL_DestroyTexture(v);
  }
  texture_ = nullptr;
  variants_.clear();
}

void Texture2D::setAliasTexParameters() {
  // Remembered as well as applied, because makeTexture() gives this filter to textures created
  // later.
  linear_ = false;
  if (texture_ && Renderer::isAlive(rendererId_)) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  for (auto& [k, v] : variants_) SDL_SetTextureScaleMode(v, SDL_ScaleModeNearest);
}

void Texture2D::setAntiAliasTexParameters() {
  linear_ = true;
  if (texture_ && Renderer::isAlive(rendererId_)) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
  for (auto& [k, v] : variants_) SDL_SetTextureScaleMode(v, SDL_ScaleModeLinear);
}

// The surface stays the caller's. If the chosen route fails at any step, the half-made texture is
// destroyed and SDL_CreateTextureFromSurface is tried last.
SDL_Texture* Texture2D::makeTexture(SDL_Renderer* r, SDL_Surface* s) const {
  // The pixels go straight into the renderer's texture: a format it keeps
  // as it is takes one copy; another is converted on the way into the
  // locked texture. SDL_CreateTextureFromSurface converts a whole page into
  // a second surface first.
  SDL_RendererInfo info{};
  Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
  if (SDL_GetRendererInfo(r, &info) == 0) {
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
      if (info.texture_formats[i] == s->format->format) format = s->format->format;
    // Without an exact match, the first packed format with alpha is taken: FourCC formats are
    // mostly YUV, and one without alpha would lose transparency. For an RGBA32 surface and a list
    // of YV12, ARGB8888 this picks ARGB8888.
    for (Uint32 i = 0; i < info.num_texture_formats && format == SDL_PIXELFORMAT_UNKNOWN; ++i)
      if (!SDL_ISPIXELFORMAT_FOURCC(info.texture_formats[i]) && SDL_ISPIXELFORMAT_ALPHA(info.texture_formats[i]))
        format = info.texture_formats[i];
  }
  SDL_Texture* t = nullptr;
  if (format == s->format->format) {
    t = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STATIC, s->w, s->h);
    if (t && SDL_UpdateTexture(t, nullptr, s->pixels, s->pitch) != 0) {
      SDL_DestroyTexture(t);
      t = nullptr;
    }
  } else if (format != SDL_PIXELFORMAT_UNKNOWN) {
    t = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
    void* pixels = nullptr;
    int pitch = 0;
    if (t && SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0) {
      const int converted = SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, format, pixels, pitch);
      SDL_UnlockTexture(t);
      if (converted != 0) {
        SDL_DestroyTexture(t);
        t = nullptr;
      }
    } else if (t) {
      SDL_DestroyTexture(t);
      t = nullptr;
    }
  }
  if (!t) t = SDL_CreateTextureFromSurface(r, s);
  if (!t) {
    NEKO_LOGE("texture '%s': %s", name_.c_str(), SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, linear_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  return t;
}

namespace {
// RGB <-> HSV on 0..1 floats.
void rgb2hsv(float r, float g, float b, float& h, float& s, float& v) {
  // Hue comes out in degrees from 0 up to 360, the others in 0..1. Grey has no hue and leaves
  // early, before a division by zero. (1, 0.5, 0) gives hue 30; (1, 0, 0.5) gives -30, wrapped to
  // 330.
  const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
  v = mx;
  const float d = mx - mn;
  s = mx > 0 ? d / mx : 0;
  if (d <= 0) {
    h = 0;
    return;
  }
  if (mx == r)
    h = 60.0f * std::fmod((g - b) / d, 6.0f);
  else if (mx == g)
    h = 60.0f * ((b - r) / d + 2.0f);
  else
    h = 60.0f * ((r - g) / d + 4.0f);
  if (h < 0) h += 360.0f;
}

// Expects h from 0 up to 360. For h = 30, s = v = 1: c = 1, hp = 0.5, x = 0.5 and m = 0, which
// gives back (1, 0.5, 0).
void hsv2rgb(float h, float s, float v, float& r, float& g, float& b) {
  const float c = v * s;
  const float hp = h / 60.0f;
  const float x = c * (1.0f - std::fabs(std::fmod(hp, 2.0f) - 1.0f));
  float r1 = 0, g1 = 0, b1 = 0;
  if (hp < 1) { r1 = c; g1 = x; }
  else if (hp < 2) { r1 = x; g1 = c; }
  else if (hp < 3) { g1 = c; b1 = x; }
  else if (hp < 4) { g1 = x; b1 = c; }
  else if (hp < 5) { r1 = x; b1 = c; }
  else { r1 = c; b1 = x; }
  const float m = v - c;
  r = r1 + m;
  g = g1 + m;
  b = b1 + m;
}

uint8_t toByte(float f) { return static_cast<uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

SDL_Texture* Texture2D::getSDLTexture(SDL_Renderer* renderer, unsigned rendererId, const HSV& hsv) {
  if (!renderer) return nullptr;
  lastDrawn_ = Director::getInstance()->getTotalTime();
  // The usual path needs no surface, so it works after the pixels have been freed.
  if (hsv.isIdentity() && texture_ && rendererId == rendererId_) return texture_;
  if (!hsv.isIdentity()) keepPixels_ = true;  // variants keep coming while a hue moves
  decode();
  if (!surface_) return nullptr;
  if (rendererId != rendererId_) {
    // Must run before rendererId_ changes, since it uses the old id to decide whether the textures
    // still exist.
    dropTextures();
    rendererId_ = rendererId;
  }
  if (hsv.isIdentity()) {
    if (!texture_) texture_ = makeTexture(renderer, surface_);
    // The renderer holds its own copy now; the PNG can give the pixels back.
    if (texture_ && canRelease() && !keepPixels_) {
      // decode() tests surface_ and not decoded_, so it can still restore the pixels if a variant
      // or an alpha test asks for them.
      SDL_FreeSurface(surface_);
      surface_ = nullptr;
    }
    return texture_;
  }
  float hue = std::fmod(hsv.h, 360.0f);
  if (hue < 0) hue += 360.0f;
  // Rounding makes near-equal requests share a variant: hue 359.6 rounds to 360 and wraps to 0,
  // and a factor of 0.8 becomes 51/64. The pixels are computed from these rounded values, so a key
  // stands for one result.
  const auto key = std::make_tuple(static_cast<int>(std::lround(hue)) % 360, static_cast<int>(std::lround(hsv.s * 64)),
                                   static_cast<int>(std::lround(hsv.v * 64)));
  auto it = variants_.find(key);
  if (it != variants_.end()) return it->second;
  // Bound the cache: an animated hue could otherwise make 360 textures per image.
  if (variants_.size() >= 48) {
    // The variant dropped is the first in the container's order, not the least recently drawn.
    // Pointers returned earlier for it become invalid, so callers should ask again for each draw.
    flushBefore(rendererId_);
    forgetCopiesOf(rendererId_, variants_.begin()->second);
    SDL_DestroyTexture(variants_.begin()->second);
    variants_.erase(variants_.begin());
  }
  SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
  if (!copy) return nullptr;
  const float dh = static_cast<float>(std::get<0>(key));
  const float fs = std::get<1>(key) / 64.0f, fv = std::get<2>(key) / 64.0f;
  for (int y = 0; y < height_; ++y) {
    const auto* src = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
    auto* dst = static_cast<uint8_t*>(copy->pixels) + y * copy->pitch;
    for (int x = 0; x < width_; ++x) {
      const uint8_t* p = src + x * 4;
      uint8_t* q = dst + x * 4;
      q[3] = p[3];
      if (p[3] == 0) {
        q[0] = q[1] = q[2] = 0;
        continue;
      }
      float h, s, v;
      rgb2hsv(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, h, s, v);
      h = std::fmod(h + dh, 360.0f);
      float r, g, b;
      // The factors may exceed 1, so the products are clamped: saturation 0.8 times 1.5 becomes 1.
      // Grey pixels have saturation 0 and stay grey whatever the hue.
      hsv2rgb(h, std::clamp(s * fs, 0.0f, 1.0f), std::clamp(v * fv, 0.0f, 1.0f), r, g, b);
      q[0] = toByte(r);
      q[1] = toByte(g);
      q[2] = toByte(b);
    }
  }
  SDL_Texture* t = makeTexture(renderer, copy);
  SDL_FreeSurface(copy);
  // A failed upload is not cached, so the next request tries again.
  if (t) variants_[key] = t;
  return t;
}

// Points outside the image, and images that cannot be decoded, count as fully transparent. The
// pixels are kept from here on so that repeated tests do not decode again.
uint8_t Texture2D::alphaAt(int x, int y) const {
  keepPixels_ = true;
  decode();
  if (texelScale_ != 1.0f) {  // design units to the texel under them
    // floor keeps points just outside negative: at scale 0.5, x = -1 becomes -1 and is rejected,
    // where truncation would give texel 0. x = 101 becomes 50.
    x = static_cast<int>(std::floor(static_cast<float>(x) * texelScale_));
    y = static_cast<int>(std::floor(static_cast<float>(y) * texelScale_));
  }
  if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return static_cast<const uint8_t*>(surface_->pixels)[y * surface_->pitch + x * 4 + 3];
}

}  // namespace engine
