/*
 * Maps a design space with y up onto a window frame in pixels with y down. Choosing a policy
 * derives the design size, scale and viewport from the current frame; later frame changes keep
 * that design size and only refit it. The coordinate conversions read the resulting scale and
 * viewport, so these must be updated together.
 */
#include "engine/base/GLView.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
GLContextAttrs g_attrs;

// ceil that ignores float noise (1080 * 1920 / 1080 must stay 1920).
float ceilTolerant(double v) { return static_cast<float>(std::ceil(v - 1e-3)); }
}  // namespace

GLView* GLView::create(const std::string& viewName) {
  return createWithRect(viewName, Rect(0, 0, 540, 960));
}

GLView* GLView::createWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor) {
  auto* v = new GLView();
  v->viewName_ = viewName;
  v->frameSize_ = Size(rect.size.width * frameZoomFactor, rect.size.height * frameZoomFactor);
  // Until a policy is chosen, one design unit is one pixel and the design follows the frame.
  v->designSize_ = v->frameSize_;
  v->viewport_ = Rect(0, 0, v->frameSize_.width, v->frameSize_.height);
  v->autorelease();
  return v;
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { g_attrs = attrs; }
GLContextAttrs GLView::getGLContextAttrs() { return g_attrs; }

void GLView::setFrameSize(float width, float height) {
  if (width <= 0 || height <= 0) return;  // minimised windows report 0
  frameSize_ = Size(width, height);
  if (!designChosen_) {
    designSize_ = frameSize_;
    viewport_ = Rect(0, 0, width, height);
    return;
  }
  // Keep the visible design area; fit it into the new frame, letterboxed.
  const float s = std::min(width / designSize_.width, height / designSize_.height);
  scaleX_ = scaleY_ = s;
  const float vw = designSize_.width * s, vh = designSize_.height * s;
  // The spare space is split evenly. A 1080 x 1920 design in a 1920 x 1080 frame gets scale
  // 0.5625, a width of 607.5 and bars of 656.25 pixels on the left and right.
  viewport_ = Rect((width - vw) / 2, (height - vh) / 2, vw, vh);
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
  // Both values are used as divisors later; a rejected call leaves the earlier design and policy
  // in force.
  if (width <= 0 || height <= 0) return;
  requestedDesign_ = Size(width, height);
  policy_ = policy;
  designChosen_ = true;
  updateDesignResolution();
}

void GLView::updateDesignResolution() {
  const double fw = frameSize_.width, fh = frameSize_.height;
  designSize_ = requestedDesign_;
  scaleX_ = static_cast<float>(fw / designSize_.width);
  scaleY_ = static_cast<float>(fh / designSize_.height);
  switch (policy_) {
    case ResolutionPolicy::NO_BORDER:
      scaleX_ = scaleY_ = std::max(scaleX_, scaleY_);
      break;
    case ResolutionPolicy::SHOW_ALL:
      scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
      break;
    case ResolutionPolicy::FIXED_HEIGHT:
      // A 540 x 960 frame with a requested height of 1620 gives 911.25, rounded up to 912.
      // Rounding up means the design never falls short of the frame; the sliver left over hangs
      // outside, half on each side.
      designSize_.width = ceilTolerant(fw * requestedDesign_.height / fh);
      scaleX_ = scaleY_ = static_cast<float>(fh / requestedDesign_.height);
      break;
    case ResolutionPolicy::FIXED_WIDTH:
      designSize_.height = ceilTolerant(fh * requestedDesign_.width / fw);
      scaleX_ = scaleY_ = static_cast<float>(fw / requestedDesign_.width);
      break;
    default:
      break;
  }
  const float vw = designSize_.width * scaleX_, vh = designSize_.height * scaleY_;
  viewport_ = Rect((frameSize_.width - vw) / 2, (frameSize_.height - vh) / 2, vw, vh);
}

Size GLView::getVisibleSize() const {
  // Cropping hides part of the design. A 1080 x 1620 design in a 540 x 960 frame takes the larger
  // scale, 0.5926, so about 911 x 1620 is visible and the origin's x is about 84.
  if (policy_ == ResolutionPolicy::NO_BORDER)
    return Size(frameSize_.width / scaleX_, frameSize_.height / scaleY_);
  return designSize_;
}

Vec2 GLView::getVisibleOrigin() const {
  if (policy_ == ResolutionPolicy::NO_BORDER) {
    const Size vs = getVisibleSize();
    return Vec2((designSize_.width - vs.width) / 2, (designSize_.height - vs.height) / 2);
  }
  return Vec2::ZERO;
}

Vec2 GLView::convertWindowToWorld(const Vec2& pixel) const {
  // Nothing is clamped: a pixel in a letterbox bar gives a point outside the design area.
  const float x = (pixel.x - viewport_.origin.x) / scaleX_;
  const float yDown = (pixel.y - viewport_.origin.y) / scaleY_;
  return Vec2(x, designSize_.height - yDown);
}

Vec2 GLView::convertWorldToWindow(const Vec2& world) const {
  return Vec2(viewport_.origin.x + world.x * scaleX_,
              viewport_.origin.y + (designSize_.height - world.y) * scaleY_);
}

}  // namespace engine
