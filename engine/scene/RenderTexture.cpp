/*
 * Renders nodes into an SDL texture that the node owns, then shows it as a quad or writes it as
 * PNG. begin() pushes the texture as render target, with a root transform from world units to its
 * pixels; end() flushes and pops both, so the two must pair up. begun_ marks the open span and
 * keeps draw() from using the texture while it is being drawn into. The texture belongs to one
 * renderer, remembered by id: another renderer does not draw it.
 */
#include "engine/scene/RenderTexture.h"

#include <SDL.h>

#include "engine/asset/FileUtils.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/SdlExtras.h"
#include "engine/base/Scheduler.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace engine {

RenderTexture* RenderTexture::create(int w, int h) {
  auto* rt = new RenderTexture();
  rt->init();
  rt->autorelease();
  // The result is not checked: after a failure the caller still gets a node, but without a
  // texture, so draw() and begin() do nothing and saveToFile() returns false.
  rt->initWith(w, h);
  return rt;
}

bool RenderTexture::initWith(int w, int h) {
  w_ = w;
  h_ = h;
  setContentSize(Size(static_cast<float>(w), static_cast<float>(h)));
  Renderer* r = Director::getInstance()->getRenderer();
  if (!r || w <= 0 || h <= 0) {
    NEKO_LOGE("RenderTexture %dx%d: no renderer or bad size", w, h);
    return false;
  }
  target_ = SDL_CreateTexture(r->getSDLRenderer(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!target_) {
    NEKO_LOGE("RenderTexture %dx%d: %s", w, h, SDL_GetError());
    return false;
  }
  rendererId_ = r->getId();
  SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_BLEND);
  // The pixels of a new target texture are undefined until written, so start fully transparent.
  clear(0, 0, 0, 0);
  return true;
}

RenderTexture::~RenderTexture() {
  // SDL frees a renderer's textures together with the renderer, so destroying one after that would
  // touch freed memory.
  if (target_ && Renderer::isAlive(rendererId_)) SDL_DestroyTexture(target_);
}

void RenderTexture::draw(Renderer* r, const Affine& t) {
  if (!target_ || begun_ || r->getId() != rendererId_) return;
  const float w = static_cast<float>(w_), h = static_cast<float>(h_);
  const Vec2 c[4] = {t.apply({0, 0}), t.apply({w, 0}), t.apply({0, h}), t.apply({w, h})};
  r->drawQuad(target_, c, 0, 0, 1, 1, Color4B(displayedColor_, displayedOpacity_));
}

void RenderTexture::setWorldRect(const Vec2& origin, float scale) {
  worldOrigin_ = origin;
  worldScale_ = scale > 0 ? scale : 1.0f;
}

void RenderTexture::begin() {
  Renderer* r = Director::getInstance()->getRenderer();
  if (!target_ || !r || begun_) return;
  r->pushTarget(target_, w_, h_);
  // Pixel rows run down, the world runs up, hence the negative d. With h_ 100, origin (10, 20) and
  // scale 2, the world point (10, 20) lands at (0, 100), the bottom-left corner, and (15, 30) at
  // (10, 80).
  Affine view;
  view.a = worldScale_;
  view.d = -worldScale_;
  view.tx = -worldOrigin_.x * worldScale_;
  view.ty = static_cast<float>(h_) + worldOrigin_.y * worldScale_;
  r->pushRootTransform(view);
  begun_ = true;
}

void RenderTexture::beginWithClear(float rr, float g, float b, float a) {
  begin();
  // Still false when begin() found no texture or no renderer; clearing now would wipe whatever
  // target is current.
  if (!begun_) return;
  SDL_Renderer* sdl = Director::getInstance()->getRenderer()->getSDLRenderer();
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(sdl, static_cast<Uint8>(rr * 255), static_cast<Uint8>(g * 255), static_cast<Uint8>(b * 255),
                         static_cast<Uint8>(a * 255));
  SDL_RenderClear(sdl);
}

void RenderTexture::end() {
  if (!begun_) return;
  Renderer* r = Director::getInstance()->getRenderer();
  begun_ = false;
  if (!r) return;
  // Quads are batched, so send them out while the texture is still the target; the pops then undo
  // begin()'s pushes in reverse order.
  r->flush();
  r->popRootTransform();
  r->popTarget();
}

void RenderTexture::clear(float rr, float g, float b, float a) {
  const bool wasBegun = begun_;
  if (!wasBegun) beginWithClear(rr, g, b, a);
  if (!wasBegun) end();
}

// Call it outside begin() and end(): inside an open span its own end() would close that span.
void RenderTexture::drawNode(Node* node) {
  if (!node) return;
  begin();
  node->visit();
  end();
}

bool RenderTexture::saveToFile(const std::string& fileName,
                               const std::function<void(RenderTexture*, const std::string&)>& callback) {
  Renderer* r = Director::getInstance()->getRenderer();
  if (!target_ || !r) {
    NEKO_LOGE("RenderTexture: nothing to save to '%s'", fileName.c_str());
    return false;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  // SDL reads back from the current target, so the texture has to be it during the read.
  r->pushTarget(target_, w_, h_);
  const int rc = SDL_RenderReadPixels(r->getSDLRenderer(), nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch);
  r->popTarget();
  if (rc != 0) {
    NEKO_LOGE("RenderTexture: cannot read pixels: %s", SDL_GetError());
    SDL_FreeSurface(s);
    return false;
  }
  std::string full = fileName;
  if (full.empty() || full[0] != '/') {
    FileUtils* fu = FileUtils::getInstance();
    // Creates only the writable directory itself, not folders named inside fileName.
    FileUtils::createDirectories(fu->getWritablePath());
    full = fu->getWritablePath() + fileName;
  }
  const bool ok = sdlx::savePng(s, full.c_str()) == 0;
  SDL_FreeSurface(s);
  if (!ok) {
    NEKO_LOGE("RenderTexture: cannot write '%s': %s", full.c_str(), SDL_GetError());
    return false;
  }
  if (callback) {
    retain();  // alive until the callback ran
    auto* sched = Director::getInstance()->getScheduler();
    sched->schedule(
        [this, callback, full](float) {
          callback(this, full);
          release();
        },
        this, 0, 0, 0, false, "RenderTexture.saved:" + full);
  }
  return true;
}

bool RenderTexture::captureRunningScene(const std::string& fileName,
                                        const std::function<void(RenderTexture*, const std::string&)>& callback) {
  Director* d = Director::getInstance();
  Scene* scene = d->getRunningScene();
  const Size vs = d->getVisibleSize();
  // Fractions of the visible size are cut off: 480.5 becomes 480 pixels.
  RenderTexture* rt = create(static_cast<int>(vs.width), static_cast<int>(vs.height));
  if (!rt->target_) return false;
  // Opaque black, so areas the scene leaves empty are not transparent in the PNG; without a
  // running scene the whole picture is black.
  rt->beginWithClear(0, 0, 0, 1);
  if (scene) scene->visit();
  rt->end();
  return rt->saveToFile(fileName, callback);
}

}  // namespace engine
