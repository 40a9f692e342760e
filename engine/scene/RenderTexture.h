// An offscreen picture of w x h pixels, one pixel per design unit. Draw into
// it between begin() and end() with node->visit() (or drawNode(node)); show
// it by adding the node itself; write it as PNG with saveToFile().
// The world maps onto it with its origin at the bottom-left pixel row, so a
// scene visited into a texture of the visible size is a screenshot.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Sprite.h"

struct SDL_Texture;

namespace engine {

class RenderTexture : public Node {
 public:
  static RenderTexture* create(int w, int h);
  ~RenderTexture() override;

  // Which part of the world lands on the texture: `origin` (world) at the
  // bottom-left pixel, `scale` pixels per design unit. Default (0,0), 1.
  void setWorldRect(const Vec2& origin, float scale);

  void begin();
  // Same as begin(), cleared first to the colour.
  void beginWithClear(float r, float g, float b, float a);
  void end();
  void clear(float r, float g, float b, float a);
  // begin(); node->visit(); end(); in one call.
  void drawNode(Node* node);

  // Writes a PNG into the writable directory (or to `fileName` when it is an
  // absolute path). The callback gets the full path on the next logic step,
  // like the phone engine delivers it after the frame. Returns false (and
  // logs) when nothing could be written; the callback is then not called.
  bool saveToFile(const std::string& fileName,
                  const std::function<void(RenderTexture*, const std::string&)>& callback = nullptr);
  // Draws the running scene into a texture of the visible size and saves it.
  static bool captureRunningScene(const std::string& fileName,
                                  const std::function<void(RenderTexture*, const std::string&)>& callback = nullptr);

  // Shown like a sprite of its content size (bottom-left anchored).
  void draw(Renderer* renderer, const Affine& transform) override;
  int getPixelsWide() const { return w_; }
  int getPixelsHigh() const { return h_; }

 private:
  RenderTexture() = default;
  bool initWith(int w, int h);
  SDL_Texture* target_ = nullptr;
  unsigned rendererId_ = 0;
  int w_ = 0, h_ = 0;
  bool begun_ = false;
  Vec2 worldOrigin_;
  float worldScale_ = 1.0f;
};

}  // namespace engine
