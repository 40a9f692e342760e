// Draws a node tree through SDL_Renderer with batched SDL_RenderGeometry
// calls: consecutive triangles that share a texture and blend mode go out as
// one call. Nodes receive from visit() a transform straight to target pixels
// (the view transform from the design resolution is the root), so their
// vertices are final window coordinates.
//
// On SDL's software renderer quads are laid out for its two drawing paths:
// upright rectangles (any flip or mirror) in the corner order it copies as a
// rectangle, everything else as triangles cut small enough for its integer
// maths (large quarter turns go through SDL_RenderCopyEx instead).
//
// Blending is straight (non-premultiplied) alpha: SDL_image loads straight
// alpha, SDL_BLENDMODE_BLEND expects it. The vertex colour carries colour,
// tint and opacity.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <list>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "engine/base/Types.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

enum class BlendMode { NORMAL, ADDITIVE, MULTIPLY, NONE };

// The SDL blend mode closest to a GL factor pair: (x, 1) adds, (0, src colour)
// or (dst colour, 0) multiplies, (1, 0) is opaque, anything else blends.
BlendMode blendModeFor(const BlendFunc& f);

class Renderer {
 public:
  explicit Renderer(SDL_Renderer* sdl);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  SDL_Renderer* getSDLRenderer() const { return sdl_; }
  unsigned getId() const { return id_; }
  static bool isAlive(unsigned id);

  // Clears to `clear` and draws the tree with the Director's view transform.
  void renderScene(Node* root, const Color4B& clear = Color4B(0, 0, 0, 255));
  // Draws a tree with an explicit root transform into the current target.
  void renderTree(Node* root, const Affine& rootTransform);
  // World (design units) -> pixels of the current output.
  Affine getViewTransform() const;

  // Quad with corners given in pixels: bl, br, tl, tr; uv in 0..1.
  void drawQuad(Texture2D* tex, const HSV& hsv, const Vec2 corners[4], float u0, float v0, float u1, float v1,
                const Color4B& color, BlendMode blend = BlendMode::NORMAL);
  void drawQuad(SDL_Texture* tex, const Vec2 corners[4], float u0, float v0, float u1, float v1,
                const Color4B& color, BlendMode blend = BlendMode::NORMAL);
  void drawTriangles(SDL_Texture* tex, BlendMode blend, const SDL_Vertex* verts, int nVerts, const int* idx,
                     int nIdx);
  void flush();

  // Whether a quad (corners in pixels, as drawQuad takes them) may touch a
  // pixel of the current output inside the current clip. False only when it
  // surely cannot, so a node may skip the work of preparing what it draws.
  bool mayShow(const Vec2 corners[4]) const;

  // Clip in pixels; nested clips intersect.
  void pushClipRect(const SDL_Rect& pixels);
  void popClipRect();

  // Redirect drawing into a target texture (RenderTexture, masks). Nested.
  void pushTarget(SDL_Texture* target, int w, int h);
  void popTarget();

  // Pixel size of the current output (the target texture when one is set).
  void getOutputSize(int& w, int& h) const;
  // Root transform for Node::visit() without arguments: the view transform,
  // or the one of the RenderTexture being drawn into.
  Affine getRootTransform() const;
  void pushRootTransform(const Affine& t) { roots_.push_back(t); }
  void popRootTransform() { if (!roots_.empty()) roots_.pop_back(); }

  // While set, every batch is drawn with this SDL blend mode instead of its
  // own (ClippingNode draws its stencil as a mask this way).
  void setBlendOverride(SDL_BlendMode mode) { flush(); override_ = mode; hasOverride_ = true; }
  void clearBlendOverride() { flush(); hasOverride_ = false; }
  // Whether this renderer can do custom blend modes (GPU renderers; the
  // software renderer cannot). Probed once.
  bool supportsCustomBlend();

  // Number of SDL_RenderGeometry calls since the last renderScene (tests, bench).
  int getDrawCalls() const { return drawCalls_; }

  // Benchmarks: every quad drawn to the screen (not into a target texture)
  // is also appended to `out` as laid out before the software renderer's
  // special cases, so a bare SDL loop can draw the very same quads.
  struct RecordedQuad {
    SDL_Texture* texture;
    SDL_BlendMode blend;
    SDL_Vertex v[4];
  };
  void setQuadRecorder(std::vector<RecordedQuad>* out) { recorder_ = out; }

  // Software renderer only: a nearest-filtered image drawn upright at another
  // size than its texels goes through SDL's per-pixel scaling blend loop every
  // frame. Instead it is drawn 1:1 from a copy of exactly that source
  // rectangle scaled once to exactly the pixel size SDL would fill (by SDL's
  // own nearest scaling, so the texels are the ones the scaled blit picks),
  // which SDL blends with its fast unscaled blitters, from the second time
  // the same picture is drawn at the same size (a picture shown for one
  // frame is cheaper scaled). Copies are kept least recently drawn first
  // within a byte budget. On by default where the
  // renderer is software; NEKO_NO_SCALED_COPIES=1 turns it off (benchmark
  // baselines).
  static constexpr size_t kScaledCopyBudgetBytes = size_t{8} << 20;
  void setScaledCopies(bool on);
  bool scaledCopiesEnabled() const { return scaledCopies_; }
  size_t scaledCopyBytes() const { return scaledBytes_; }
  size_t scaledCopyCount() const { return scaled_.size(); }
  // Drops the copies made from `source` (before it is destroyed or its
  // pixels change).
  void forgetScaledCopies(SDL_Texture* source);

 private:
  void applyClip();
  // Whether an upright quad covers every pixel of the current output and clip.
  bool fillsOutput(const Vec2 corners[4]) const;
  // The pixels drawing reaches now: the clip, else the whole output; false
  // when the output's size is not known.
  bool drawnArea(SDL_Rect& area) const;
  // The copy of `src` of `t` at dw x dh pixels (made on first use); nullptr
  // when it cannot be made. `partialAlpha`: whether it has texels neither
  // opaque nor clear.
  SDL_Texture* scaledCopy(SDL_Texture* t, const SDL_Rect& src, int dw, int dh, bool& partialAlpha);
  void clearScaledCopies();
  bool drawQuarterTurned(SDL_Texture* t, const Vec2 c[4], float u0, float v0, float u1, float v1,
                         const SDL_Color& col, BlendMode blend);
  SDL_Renderer* sdl_;
  unsigned id_;
  SDL_Texture* batchTex_ = nullptr;
  BlendMode batchBlend_ = BlendMode::NORMAL;
  std::vector<SDL_Vertex> verts_;
  std::vector<int> indices_;
  std::vector<SDL_Rect> clips_;
  std::vector<SDL_Vertex> cellVerts_;  // scratch for quads cut into cells
  std::vector<int> cellIndices_;
  struct TargetState {
    SDL_Texture* target;
    std::vector<SDL_Rect> clips;
  };
  std::vector<TargetState> targets_;
  std::vector<Affine> roots_;
  int drawCalls_ = 0;
  std::vector<RecordedQuad>* recorder_ = nullptr;
  SDL_BlendMode override_ = SDL_BLENDMODE_BLEND;
  bool hasOverride_ = false;
  int customBlend_ = -1;  // -1 unknown, 0 no, 1 yes
  bool software_ = false;  // SDL's software renderer: quads are laid out for its rectangle and triangle paths
  bool scaledCopies_ = false;
  using ScaledKey = std::tuple<SDL_Texture*, int, int, int, int, int, int>;  // source, src rect, dst size
  struct ScaledCopy {
    SDL_Texture* texture;
    size_t bytes;
    bool partialAlpha;
    std::list<ScaledKey>::iterator use;
  };
  std::map<ScaledKey, ScaledCopy> scaled_;
  std::list<ScaledKey> scaledUse_;  // most recently drawn first
  // Pictures drawn scaled once without a copy yet (the next draw makes one).
  static constexpr size_t kScaledSeenMax = 4096;
  std::set<ScaledKey> scaledSeen_;
  size_t scaledBytes_ = 0;
};

}  // namespace engine
