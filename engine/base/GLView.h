// The drawing surface as the game sees it: the window's frame size in pixels,
// the design resolution and the policy that maps one onto the other.
// Pure bookkeeping: the backends own the real window/renderer and keep the
// frame size up to date.
//
// Policies (scale = frame / design):
// - FIXED_WIDTH: the whole design width is visible; the visible height follows
//   the frame (1080 x 1080*h/w).
// - FIXED_HEIGHT: the whole design height is visible; the width follows
//   (1620*w/h x 1620).
// - SHOW_ALL: letterboxed, EXACT_FIT: stretched, NO_BORDER: cropped.
// Visible origin is (0,0) for FIXED_*/SHOW_ALL/EXACT_FIT.
// When the frame changes after the policy was chosen (window resize), the
// visible size is kept (the game laid itself out for it) and the picture is
// letterboxed into the new frame.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, FIXED_HEIGHT, FIXED_WIDTH, UNKNOWN };

// Surface attributes the application asks for (kept for the record: SDL's
// 2D renderer has no depth/stencil buffers to configure).
struct GLContextAttrs {
  int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
  int multisamplingCount = 0;
};

class GLView : public Ref {
 public:
  static GLView* create(const std::string& viewName);
  static GLView* createWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor = 1.0f);

  static void setGLContextAttrs(const GLContextAttrs& attrs);
  static GLContextAttrs getGLContextAttrs();

  const std::string& getViewName() const { return viewName_; }
  void setViewName(const std::string& n) { viewName_ = n; }

  // Window size in pixels. Changing it keeps the chosen visible size and
  // recomputes scale and letterbox (see the header comment).
  void setFrameSize(float width, float height);
  const Size& getFrameSize() const { return frameSize_; }

  void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
  // The design size after the policy adjusted it (e.g. 1080 x 1920 on 9:16).
  const Size& getDesignResolutionSize() const { return designSize_; }
  ResolutionPolicy getResolutionPolicy() const { return policy_; }

  Size getVisibleSize() const;
  Vec2 getVisibleOrigin() const;
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // Where the design area lands in the window, in pixels (y down from top).
  Rect getViewportRect() const { return viewport_; }

  // Window pixel (y down) -> world design units (y up), and back.
  Vec2 convertWindowToWorld(const Vec2& pixel) const;
  Vec2 convertWorldToWindow(const Vec2& world) const;

  // The backend sets this when the user closes the window etc.
  bool windowShouldClose() const { return shouldClose_; }
  void setWindowShouldClose(bool c) { shouldClose_ = c; }
  // Fullscreen request (the SDL backend applies it; F11 toggles).
  void setFullscreen(bool f) { fullscreen_ = f; }
  bool isFullscreen() const { return fullscreen_; }

 private:
  GLView() = default;
  void updateDesignResolution();

  std::string viewName_;
  Size frameSize_;
  Size requestedDesign_;
  Size designSize_;
  ResolutionPolicy policy_ = ResolutionPolicy::UNKNOWN;
  float scaleX_ = 1, scaleY_ = 1;
  Rect viewport_;
  bool designChosen_ = false;
  bool shouldClose_ = false;
  bool fullscreen_ = false;
};

}  // namespace engine
