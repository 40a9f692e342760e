#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

#include "engine/asset/SpriteFrameCache.h"
#include "engine/asset/TextureCache.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {
unsigned g_nextId = 1;
std::set<unsigned>& alive() {
  static std::set<unsigned> s;
  return s;
}
SDL_BlendMode sdlBlend(BlendMode b) {
  switch (b) {
    case BlendMode::ADDITIVE: return SDL_BLENDMODE_ADD;
    case BlendMode::NONE: return SDL_BLENDMODE_NONE;
    case BlendMode::MULTIPLY: return SDL_BLENDMODE_MOD;
    default: return SDL_BLENDMODE_BLEND;
  }
}
}  // namespace

BlendMode blendModeFor(const BlendFunc& f) {
  if (f.dst == GL_ONE) return BlendMode::ADDITIVE;
  if ((f.src == GL_ZERO && f.dst == GL_SRC_COLOR) || (f.src == GL_DST_COLOR && f.dst == GL_ZERO))
    return BlendMode::MULTIPLY;
  if (f.src == GL_ONE && f.dst == GL_ZERO) return BlendMode::NONE;
  return BlendMode::NORMAL;
}

Renderer::Renderer(SDL_Renderer* sdl) : sdl_(sdl), id_(g_nextId++) {
  alive().insert(id_);
  SDL_RendererInfo info;
  software_ = sdl && SDL_GetRendererInfo(sdl, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  const char* noCopies = std::getenv("NEKO_NO_SCALED_COPIES");
  scaledCopies_ = software_ && !(noCopies && *noCopies && *noCopies != '0');
  verts_.reserve(4096);
  indices_.reserve(6144);
}

Renderer::~Renderer() {
  // The copies are the SDL renderer's textures and go with it; it may be
  // gone already.
  scaled_.clear();
  scaledUse_.clear();
  alive().erase(id_);
  if (Director::getInstance()->getRenderer() == this) Director::getInstance()->setRenderer(nullptr);
}

bool Renderer::isAlive(unsigned id) { return id != 0 && alive().count(id) != 0; }

Affine Renderer::getViewTransform() const {
  Affine v;
  if (GLView* view = Director::getInstance()->getOpenGLView()) {
    const Rect vp = view->getViewportRect();
    v.a = view->getScaleX();
    v.d = -view->getScaleY();
    v.tx = vp.origin.x;
    v.ty = vp.origin.y + view->getDesignResolutionSize().height * view->getScaleY();
    return v;
  }
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_, &w, &h);
  const Size vis = Director::getInstance()->getVisibleSize();
  v.a = w / vis.width;
  v.d = -h / vis.height;
  v.ty = static_cast<float>(h);
  return v;
}

void Renderer::getOutputSize(int& w, int& h) const {
  w = h = 0;
  if (SDL_Texture* t = SDL_GetRenderTarget(sdl_)) {
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    return;
  }
  SDL_GetRendererOutputSize(sdl_, &w, &h);
}

namespace {
// A quad's box in pixels.
SDL_FRect boxOf(const Vec2 c[4]) {
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, c[i].x), x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y), y1 = std::max(y1, c[i].y);
  }
  return SDL_FRect{x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

bool Renderer::drawnArea(SDL_Rect& area) const {
  if (!clips_.empty()) {
    area = clips_.back();
    return true;
  }
  area = SDL_Rect{0, 0, 0, 0};
  getOutputSize(area.w, area.h);
  return area.w > 0 && area.h > 0;
}

bool Renderer::mayShow(const Vec2 c[4]) const {
  SDL_Rect area;
  if (!drawnArea(area)) return true;  // size unknown: assume it shows
  const SDL_FRect b = boxOf(c);
  // A pixel's margin either way: rounding never hides an edge that shows.
  return b.x + b.w >= static_cast<float>(area.x) - 1 && b.x <= static_cast<float>(area.x + area.w) + 1 &&
         b.y + b.h >= static_cast<float>(area.y) - 1 && b.y <= static_cast<float>(area.y + area.h) + 1;
}

bool Renderer::fillsOutput(const Vec2 c[4]) const {
  SDL_Rect area;
  if (!drawnArea(area)) return false;
  const SDL_FRect b = boxOf(c);
  return b.x <= static_cast<float>(area.x) && b.y <= static_cast<float>(area.y) &&
         b.x + b.w >= static_cast<float>(area.x + area.w) && b.y + b.h >= static_cast<float>(area.y + area.h);
}

Affine Renderer::getRootTransform() const { return roots_.empty() ? getViewTransform() : roots_.back(); }

void Renderer::renderScene(Node* root, const Color4B& clear) {
  drawCalls_ = 0;
  // A window grown past its pages' size (a resize, full screen) gets the
  // larger pages before it draws.
  SpriteFrameCache* frames = SpriteFrameCache::getInstance();
  frames->fitPagesToOutput();
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(sdl_, clear.r, clear.g, clear.b, clear.a);
  SDL_RenderClear(sdl_);
  if (!root) return;
  // Letterboxed (after a window resize): keep the bars clear.
  bool clipped = false;
  if (GLView* view = Director::getInstance()->getOpenGLView()) {
    const Rect vp = view->getViewportRect();
    if (vp.origin.x > 0.5f || vp.origin.y > 0.5f) {
      pushClipRect(SDL_Rect{static_cast<int>(vp.origin.x + 0.5f), static_cast<int>(vp.origin.y + 0.5f),
                            static_cast<int>(vp.size.width + 0.5f), static_cast<int>(vp.size.height + 0.5f)});
      clipped = true;
    }
  }
  renderTree(root, getViewTransform());
  if (clipped) popClipRect();
  // Pages of screens no longer shown go after a while, within the budget
  // (a quarter of it for half-size pages, the same pages in a quarter of
  // the texels).
  const float scale = frames->pageScale();
  TextureCache::getInstance()->trimPages(
      Director::getInstance()->getTotalTime(),
      static_cast<size_t>(static_cast<double>(TextureCache::kPageBudgetBytes) * scale * scale));
}

void Renderer::renderTree(Node* root, const Affine& rootTransform) {
  root->visit(this, rootTransform, true);
  flush();
}

void Renderer::drawQuad(Texture2D* tex, const HSV& hsv, const Vec2 c[4], float u0, float v0, float u1, float v1,
                        const Color4B& color, BlendMode blend) {
  SDL_Texture* t = nullptr;
  if (tex) {
    t = tex->getSDLTexture(sdl_, id_, hsv);
    if (!t) return;
  }
  if (t && scaledCopies_ && !tex->isAntiAliased() && color.a != 0) {
    // Only upright, unmirrored quads: SDL copies those as the rectangle from
    // the first corner (bottom-left on the output) to the last, truncating
    // its float position, size and texel coordinates to integers.
    const bool upright = std::fabs(c[0].y - c[1].y) < 1e-3f && std::fabs(c[2].y - c[3].y) < 1e-3f &&
                         std::fabs(c[0].x - c[2].x) < 1e-3f && std::fabs(c[1].x - c[3].x) < 1e-3f;
    if (upright && c[1].x > c[0].x && c[0].y > c[2].y && u1 > u0 && v1 > v0) {
      int tw = 0, th = 0;
      SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
      SDL_Rect src{static_cast<int>(u0 * static_cast<float>(tw)), static_cast<int>(v0 * static_cast<float>(th)), 0, 0};
      src.w = static_cast<int>(u1 * static_cast<float>(tw)) - src.x;
      src.h = static_cast<int>(v1 * static_cast<float>(th)) - src.y;
      const int dw = static_cast<int>(c[1].x - c[0].x), dh = static_cast<int>(c[0].y - c[2].y);
      const size_t bytes = static_cast<size_t>(dw) * static_cast<size_t>(std::max(dh, 0)) * 4;
      // A few pixels cost less scaled than a draw call of their own (each
      // copy is a texture of its own, so it ends the batch).
      constexpr size_t kMinBytes = 256 * 4;
      if (src.w > 0 && src.h > 0 && dw > 0 && dh > 0 && (src.w != dw || src.h != dh) && bytes >= kMinBytes &&
          bytes <= kScaledCopyBudgetBytes / 8) {
        // Untinted and blended, SDL's fast unscaled blender rounds
        // half-transparent texels a level or two off its scaled one: those
        // stay scaled, so the picture is the same either way.
        const bool plain = blend == BlendMode::NORMAL && !hasOverride_ && color.r == 255 && color.g == 255 &&
                           color.b == 255 && color.a == 255;
        bool partialAlpha = false;
        SDL_Texture* copy = scaledCopy(t, src, dw, dh, partialAlpha);
        if (copy && !(plain && partialAlpha)) {
          drawQuad(copy, c, 0.0f, 0.0f, 1.0f, 1.0f, color, blend);
          return;
        }
      }
    }
  }
  drawQuad(t, c, u0, v0, u1, v1, color, blend);
}

SDL_Texture* Renderer::scaledCopy(SDL_Texture* t, const SDL_Rect& src, int dw, int dh, bool& partialAlpha) {
  const ScaledKey key{t, src.x, src.y, src.w, src.h, dw, dh};
  if (auto it = scaled_.find(key); it != scaled_.end()) {
    scaledUse_.splice(scaledUse_.begin(), scaledUse_, it->second.use);
    partialAlpha = it->second.partialAlpha;
    return it->second.texture;
  }
  // Making a copy costs more than one scaled draw: it is made the second
  // time the same picture is drawn at the same size, so what is shown for a
  // single frame (the launch frame, a screen's first frame of a transition)
  // never pays for one.
  partialAlpha = false;
  if (scaledSeen_.insert(key).second) {
    if (scaledSeen_.size() > kScaledSeenMax) {
      scaledSeen_.clear();
      scaledSeen_.insert(key);
    }
    return nullptr;
  }
  scaledSeen_.erase(key);
  flush();
  // The screen's own layout, so the unscaled blend is SDL's fast one.
  SDL_Texture* copy = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, dw, dh);
  if (!copy) {
    NEKO_LOGW("scaled copy %dx%d cannot be made (%s); drawing scaled from now on", dw, dh, SDL_GetError());
    setScaledCopies(false);
    return nullptr;
  }
  // SDL's own nearest scaling, as its scaled blit would pick the texels: a
  // plain copy (no blending, no tint) of the rectangle onto the whole copy.
  SDL_Texture* previous = SDL_GetRenderTarget(sdl_);
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_GetTextureBlendMode(t, &mode);
  SDL_GetTextureColorMod(t, &r, &g, &b);
  SDL_GetTextureAlphaMod(t, &a);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(t, 255, 255, 255);
  SDL_SetTextureAlphaMod(t, 255);
  const SDL_Rect whole{0, 0, dw, dh};
  bool ok = SDL_SetRenderTarget(sdl_, copy) == 0 && SDL_RenderCopy(sdl_, t, &src, &whole) == 0;
  std::vector<Uint32> pixels(static_cast<size_t>(dw) * static_cast<size_t>(dh));
  ok = ok && SDL_RenderReadPixels(sdl_, &whole, SDL_PIXELFORMAT_ARGB8888, pixels.data(), dw * 4) == 0;
  partialAlpha = false;
  for (Uint32 p : pixels) {
    const Uint32 alpha = p >> 24;
    if (alpha != 0 && alpha != 255) {
      partialAlpha = true;
      break;
    }
  }
  SDL_SetRenderTarget(sdl_, previous);
  SDL_SetTextureBlendMode(t, mode);
  SDL_SetTextureColorMod(t, r, g, b);
  SDL_SetTextureAlphaMod(t, a);
  applyClip();
  if (!ok) {
    NEKO_LOGW("scaled copy %dx%d cannot be drawn (%s); drawing scaled from now on", dw, dh, SDL_GetError());
    SDL_DestroyTexture(copy);
    setScaledCopies(false);
    return nullptr;
  }
  SDL_SetTextureScaleMode(copy, SDL_ScaleModeNearest);
  const size_t bytes = static_cast<size_t>(dw) * static_cast<size_t>(dh) * 4;
  while (!scaledUse_.empty() && scaledBytes_ + bytes > kScaledCopyBudgetBytes) {
    auto old = scaled_.find(scaledUse_.back());
    SDL_DestroyTexture(old->second.texture);
    scaledBytes_ -= old->second.bytes;
    scaled_.erase(old);
    scaledUse_.pop_back();
  }
  scaledUse_.push_front(key);
  scaled_.emplace(key, ScaledCopy{copy, bytes, partialAlpha, scaledUse_.begin()});
  scaledBytes_ += bytes;
  return copy;
}

void Renderer::forgetScaledCopies(SDL_Texture* source) {
  constexpr int kMin = std::numeric_limits<int>::min();
  const ScaledKey first{source, kMin, kMin, kMin, kMin, kMin, kMin};
  for (auto seen = scaledSeen_.lower_bound(first); seen != scaledSeen_.end() && std::get<0>(*seen) == source;)
    seen = scaledSeen_.erase(seen);
  auto it = scaled_.lower_bound(ScaledKey{source, kMin, kMin, kMin, kMin, kMin, kMin});
  if (it == scaled_.end() || std::get<0>(it->first) != source) return;
  flush();  // the pending batch may be drawn with one of them
  while (it != scaled_.end() && std::get<0>(it->first) == source) {
    SDL_DestroyTexture(it->second.texture);
    scaledBytes_ -= it->second.bytes;
    scaledUse_.erase(it->second.use);
    it = scaled_.erase(it);
  }
}

void Renderer::clearScaledCopies() {
  flush();
  for (auto& [key, copy] : scaled_) SDL_DestroyTexture(copy.texture);
  scaled_.clear();
  scaledUse_.clear();
  scaledSeen_.clear();
  scaledBytes_ = 0;
}

void Renderer::setScaledCopies(bool on) {
  if (!on) clearScaledCopies();
  scaledCopies_ = on && software_;
}

namespace {
bool near(float a, float b) { return std::fabs(a - b) < 1e-3f; }
}  // namespace

void Renderer::drawQuad(SDL_Texture* t, const Vec2 c[4], float u0, float v0, float u1, float v1,
                        const Color4B& color, BlendMode blend) {
  if (color.a == 0 && blend != BlendMode::NONE) return;
  const SDL_Color col{color.r, color.g, color.b, color.a};
  SDL_Vertex v[4];
  v[0] = {{c[0].x, c[0].y}, col, {u0, v1}};  // bottom-left: v grows downwards in the image
  v[1] = {{c[1].x, c[1].y}, col, {u1, v1}};
  v[2] = {{c[2].x, c[2].y}, col, {u0, v0}};
  v[3] = {{c[3].x, c[3].y}, col, {u1, v0}};
  static const int idx[6] = {0, 1, 2, 2, 1, 3};
  if (recorder_ && targets_.empty())
    recorder_->push_back({t, hasOverride_ ? override_ : sdlBlend(blend), {v[0], v[1], v[2], v[3]}});
  if (!software_) {
    drawTriangles(t, blend, v, 4, idx, 6);
    return;
  }
  // SDL's software renderer copies a quad as a rectangle only when its
  // corners come in the order (left-bottom, right-bottom, left-top,
  // right-top) on the output with exactly equal coordinates; anything else
  // goes to its triangle filler, whose texel maths overflows 32 bits on
  // large quads (that half of the quad samples the image from elsewhere).
  const bool upright = near(c[0].y, c[1].y) && near(c[2].y, c[3].y) && near(c[0].x, c[2].x) && near(c[1].x, c[3].x);
  if (upright && !t && color.a == 255 && blend == BlendMode::NORMAL && !hasOverride_ && fillsOutput(c)) {
    // An opaque colour over every pixel drawn (a backdrop): a plain fill,
    // the same pixels without the triangle filler's per-pixel work.
    flush();
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, col.r, col.g, col.b, 255);
    SDL_RenderFillRect(sdl_, clips_.empty() ? nullptr : &clips_.back());
    ++drawCalls_;
    return;
  }
  if (upright && !near(c[0].x, c[1].x) && !near(c[0].y, c[2].y)) {
    // Relabel the corners in output order (a flip or mirror of the node
    // only changes which corner is where) and make the edges exact.
    const bool mirrorX = c[1].x < c[0].x;  // the node's right edge lies left on the output
    const bool mirrorY = c[2].y > c[0].y;  // its top lies lower (output y grows downwards)
    const int left = mirrorX ? 1 : 0, right = 1 - left, bottom = mirrorY ? 2 : 0, top = 2 - bottom;
    SDL_Vertex w[4] = {v[left + bottom], v[right + bottom], v[left + top], v[right + top]};
    w[2].position.x = w[0].position.x;
    w[3].position.x = w[1].position.x;
    w[1].position.y = w[0].position.y;
    w[3].position.y = w[2].position.y;
    drawTriangles(t, blend, w, 4, idx, 6);
    return;
  }
  // Anything else is drawn as triangles, cut into cells small enough for the
  // filler's arithmetic (4 x cell area x texture size must stay well below
  // 2^31, and so must its edges squared); more cuts across the image's
  // longer texel run, since SDL maps each cell one texel short.
  int tw = 1, th = 1;
  if (t) SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
  const Vec2 ex{c[1].x - c[0].x, c[1].y - c[0].y}, ey{c[2].x - c[0].x, c[2].y - c[0].y};
  const double area = std::fabs(static_cast<double>(ex.x) * ey.y - static_cast<double>(ex.y) * ey.x);
  const double need = std::sqrt(4.0 * area * std::max({tw, th, 1}) / (1u << 30));
  const double runX = std::max(std::fabs(u1 - u0) * tw, 1.0f), runY = std::max(std::fabs(v1 - v0) * th, 1.0f);
  auto cuts = [](double n, double edge) {
    return std::clamp(static_cast<int>(std::ceil(std::max(n, edge / 8192.0))), 1, 64);
  };
  const int nx = cuts(need * std::sqrt(runX / runY), std::hypot(ex.x, ex.y));
  const int ny = cuts(need * std::sqrt(runY / runX), std::hypot(ey.x, ey.y));
  const bool quarter = near(c[0].x, c[1].x) && near(c[2].x, c[3].x) && near(c[0].y, c[2].y) && near(c[1].y, c[3].y);
  if (quarter && !near(c[0].y, c[1].y) && !near(c[0].x, c[2].x)) {
    if (!t) {
      // A plain colour: it is just an upright rectangle.
      const float x0 = std::min(c[0].x, c[2].x), x1 = std::max(c[0].x, c[2].x);
      const float y0 = std::min(c[0].y, c[1].y), y1 = std::max(c[0].y, c[1].y);
      const Vec2 r[4] = {{x0, y1}, {x1, y1}, {x0, y0}, {x1, y0}};
      drawQuad(t, r, u0, v0, u1, v1, color, blend);
      return;
    }
    // Too large for one cell: SDL turns the image exactly (one draw call of
    // its own). Otherwise triangles, which keep the batch.
    if (nx * ny > 1 && drawQuarterTurned(t, c, u0, v0, u1, v1, col, blend)) return;
  }
  // Unshared corners, so that SDL cannot take a quarter-turned cell for an
  // upright rectangle and copy it unturned.
  std::vector<SDL_Vertex>& cells = cellVerts_;
  cells.clear();
  auto at = [&](int i, int j) {
    const float s = static_cast<float>(i) / nx, r = static_cast<float>(j) / ny;
    SDL_Vertex p;
    p.position = {c[0].x + s * ex.x + r * ey.x, c[0].y + s * ex.y + r * ey.y};
    p.color = col;
    p.tex_coord = {u0 + s * (u1 - u0), v1 + r * (v0 - v1)};
    return p;
  };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const SDL_Vertex bl = at(i, j), br = at(i + 1, j), tl = at(i, j + 1), tr = at(i + 1, j + 1);
      cells.insert(cells.end(), {bl, br, tl, tl, br, tr});
    }
  std::vector<int>& flat = cellIndices_;
  flat.resize(cells.size());
  for (size_t i = 0; i < flat.size(); ++i) flat[i] = static_cast<int>(i);
  drawTriangles(t, blend, cells.data(), static_cast<int>(cells.size()), flat.data(), static_cast<int>(flat.size()));
}

bool Renderer::drawQuarterTurned(SDL_Texture* t, const Vec2 c[4], float u0, float v0, float u1, float v1,
                                 const SDL_Color& col, BlendMode blend) {
  // SDL draws an image turned by a multiple of 90 degrees exactly with
  // SDL_RenderCopyEx: the image is laid into an unturned rectangle about
  // the centre, flipped, then turned clockwise (output y grows downwards).
  // Find the turn and flips that send the image's axes where the quad has
  // them: texture x runs along the node's x when u1 > u0, texture y against
  // the node's y when v1 > v0.
  auto unit = [](float x, float y) {  // the axis (x, y) runs along, as a unit step
    return std::fabs(x) > std::fabs(y) ? SDL_Point{x > 0 ? 1 : -1, 0} : SDL_Point{0, y > 0 ? 1 : -1};
  };
  const Vec2 ex{c[1].x - c[0].x, c[1].y - c[0].y}, ey{c[2].x - c[0].x, c[2].y - c[0].y};
  const float su = u1 >= u0 ? 1.0f : -1.0f, sv = v1 >= v0 ? 1.0f : -1.0f;
  const SDL_Point wantU = unit(ex.x * su, ex.y * su), wantV = unit(-ey.x * sv, -ey.y * sv);
  for (int turn = 0; turn < 4; ++turn)
    for (int flip = 0; flip < 4; ++flip) {
      SDL_Point u{(flip & SDL_FLIP_HORIZONTAL) ? -1 : 1, 0}, v{0, (flip & SDL_FLIP_VERTICAL) ? -1 : 1};
      for (int k = 0; k < turn; ++k) {  // a quarter clockwise on the output: (x, y) -> (-y, x)
        u = SDL_Point{-u.y, u.x};
        v = SDL_Point{-v.y, v.x};
      }
      if (u.x != wantU.x || u.y != wantU.y || v.x != wantV.x || v.y != wantV.y) continue;
      int tw = 0, th = 0;
      SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
      const SDL_Rect src{static_cast<int>(std::min(u0, u1) * tw), static_cast<int>(std::min(v0, v1) * th),
                         static_cast<int>(std::fabs(u1 - u0) * tw + 0.5f),
                         static_cast<int>(std::fabs(v1 - v0) * th + 0.5f)};
      // Unturned, the rectangle is as wide as the node's x edge is long.
      const float w = std::hypot(ex.x, ex.y), h = std::hypot(ey.x, ey.y);
      const float cx = (c[1].x + c[2].x) * 0.5f, cy = (c[1].y + c[2].y) * 0.5f;
      const SDL_FRect dst{cx - w * 0.5f, cy - h * 0.5f, w, h};
      flush();
      Uint8 r = 255, g = 255, b = 255, a = 255;
      SDL_GetTextureColorMod(t, &r, &g, &b);
      SDL_GetTextureAlphaMod(t, &a);
      SDL_SetTextureColorMod(t, col.r, col.g, col.b);
      SDL_SetTextureAlphaMod(t, col.a);
      SDL_SetTextureBlendMode(t, hasOverride_ ? override_ : sdlBlend(blend));
      const int rc = SDL_RenderCopyExF(sdl_, t, &src, &dst, 90.0 * turn, nullptr, static_cast<SDL_RendererFlip>(flip));
      SDL_SetTextureColorMod(t, r, g, b);
      SDL_SetTextureAlphaMod(t, a);
      ++drawCalls_;
      return rc == 0;
    }
  return false;
}

void Renderer::drawTriangles(SDL_Texture* tex, BlendMode blend, const SDL_Vertex* v, int nVerts, const int* idx,
                             int nIdx) {
  if (nVerts <= 0 || nIdx <= 0) return;
  if (tex != batchTex_ || blend != batchBlend_) {
    flush();
    batchTex_ = tex;
    batchBlend_ = blend;
  }
  const int base = static_cast<int>(verts_.size());
  verts_.insert(verts_.end(), v, v + nVerts);
  for (int i = 0; i < nIdx; ++i) indices_.push_back(base + idx[i]);
}

void Renderer::flush() {
  if (indices_.empty()) return;
  const SDL_BlendMode mode = hasOverride_ ? override_ : sdlBlend(batchBlend_);
  if (batchTex_) {
    SDL_SetTextureBlendMode(batchTex_, mode);
  } else {
    SDL_SetRenderDrawBlendMode(sdl_, mode);
  }
  SDL_RenderGeometry(sdl_, batchTex_, verts_.data(), static_cast<int>(verts_.size()), indices_.data(),
                     static_cast<int>(indices_.size()));
  ++drawCalls_;
  verts_.clear();
  indices_.clear();
}

bool Renderer::supportsCustomBlend() {
  if (customBlend_ < 0) {
    customBlend_ = 0;
    const SDL_BlendMode mask = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA,
                                                          SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                                          SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    if (SDL_Texture* t = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1)) {
      customBlend_ = SDL_SetTextureBlendMode(t, mask) == 0 ? 1 : 0;
      SDL_DestroyTexture(t);
    }
  }
  return customBlend_ == 1;
}

void Renderer::applyClip() {
  if (clips_.empty())
    SDL_RenderSetClipRect(sdl_, nullptr);
  else
    SDL_RenderSetClipRect(sdl_, &clips_.back());
}

void Renderer::pushClipRect(const SDL_Rect& r) {
  flush();
  SDL_Rect c = r;
  if (!clips_.empty()) {
    SDL_Rect out;
    if (!SDL_IntersectRect(&clips_.back(), &r, &out)) out = SDL_Rect{0, 0, 0, 0};
    c = out;
  }
  // SDL treats an empty clip rect as "no clipping": keep a 1-pixel-off rect instead.
  if (c.w <= 0 || c.h <= 0) c = SDL_Rect{-10, -10, 1, 1};
  clips_.push_back(c);
  applyClip();
}

void Renderer::popClipRect() {
  flush();
  if (!clips_.empty()) clips_.pop_back();
  applyClip();
}

void Renderer::pushTarget(SDL_Texture* target, int w, int h) {
  flush();
  targets_.push_back({SDL_GetRenderTarget(sdl_), clips_});
  clips_.clear();
  SDL_SetRenderTarget(sdl_, target);
  applyClip();
  (void)w;
  (void)h;
}

void Renderer::popTarget() {
  flush();
  if (targets_.empty()) return;
  SDL_SetRenderTarget(sdl_, targets_.back().target);
  clips_ = targets_.back().clips;
  targets_.pop_back();
  applyClip();
}

}  // namespace engine
