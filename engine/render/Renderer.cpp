#include "engine/render/Renderer.h"

#include <algorithm>
#include <set>

#include "engine/base/Director.h"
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
  verts_.reserve(4096);
  indices_.reserve(6144);
}

Renderer::~Renderer() {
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

Affine Renderer::getRootTransform() const { return roots_.empty() ? getViewTransform() : roots_.back(); }

void Renderer::renderScene(Node* root, const Color4B& clear) {
  drawCalls_ = 0;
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
  drawQuad(t, c, u0, v0, u1, v1, color, blend);
}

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
  drawTriangles(t, blend, v, 4, idx, 6);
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
