// Process-wide table of named sprite frames read from packaged atlases.
// Atlas format "neko-atlas-1": JSON {"format", "pages": [file names relative
// to the atlas's directory], "frames": {name: {page, x, y, w, h, rotated,
// ox, oy, sw, sh}}}; x/y/w/h in page pixels, y down. Atlas pages draw with
// linear filtering. Rotated frames are not supported (logged and skipped).
// Bad input (missing file, broken JSON, bad entries) logs and loads what it
// can; a frame asked for but absent logs one warning naming it.
//
// Page sizes. Every atlas "DIR/NAME.dat" also comes at half size as
// "DIR/half/NAME.dat" (its figures in half-size texels, "scale": 0.5). Frames
// are kept in design units whichever is read, so a sprite's size never
// depends on it. While fitting pages to the output, the half pages are read
// when the output shows the design at half size or less (a 540-wide window
// of the 1080-wide design), the full ones above that; when the output grows
// past the pages' size (a resize, full screen) the pages of every loaded
// atlas are read again at full size, under the same frames and sprites. An
// atlas without its half-size variant loads its full pages with one log line.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/asset/SpriteFrame.h"

namespace engine {

class SpriteFrameCache {
 public:
  static SpriteFrameCache* getInstance();
  static void destroyInstance();

  // The page size (texels per design unit) for an output that shows the
  // design at `outputScale` pixels per unit: the smallest made at or above it.
  static float pageScaleFor(float outputScale);
  // The half-size variant's file of an atlas ("texture/half/tp_main.dat").
  static std::string halfVariantOf(const std::string& atlasFile);
  // Off (the default): full pages only. On: pages fitted to the output.
  void setFitPagesToOutput(bool on);
  // Fitting on, for an output whose scale is known before the view exists
  // (benchmarks loading atlases first).
  void fitPagesTo(float outputScale);
  bool fitsPagesToOutput() const { return fit_; }
  // The page size atlases load at now (1 unless fitting pages to the output).
  float pageScale();
  // Once a frame: when the output has grown past the pages' size, reads the
  // pages of every loaded atlas again at the larger size.
  void fitPagesToOutput();
  // The page size an atlas was read at (0 when it is not loaded).
  float pageScaleOf(const std::string& atlasFile) const;
  // Full pages that are not there yet (a browser fetches them only once the
  // canvas grows past the half pages): the atlas stays at half size, and
  // `func` is called once to ask for them. fullPagesArrived() says they came;
  // the next frame then reads them.
  void setFullPagesWantedFunc(std::function<void()> func) { fullPagesWanted_ = std::move(func); }
  void fullPagesArrived() { waitingForFull_ = false; }
  bool isWaitingForFullPages() const { return waitingForFull_; }

  // Returns false when the file could not be read or parsed.
  bool addSpriteFramesWithFile(const std::string& atlasFile);
  bool isSpriteFramesWithFileLoaded(const std::string& atlasFile) const;
  void removeSpriteFramesFromFile(const std::string& atlasFile);
  // Also drops the atlas's pages from the TextureCache (a page another loaded
  // atlas names stays). For atlases that come and go during a run, such as
  // the title themes: without it every page ever shown stays decoded in the
  // TextureCache. Sprites still showing one of its frames keep their texture.
  void removeSpriteFramesAndTexturesFromFile(const std::string& atlasFile);
  void addSpriteFrame(SpriteFrame* frame, const std::string& name);
  void removeSpriteFrameByName(const std::string& name);
  void removeSpriteFrames();
  SpriteFrame* getSpriteFrameByName(const std::string& name) const;
  // Like getSpriteFrameByName but silent when missing.
  SpriteFrame* findSpriteFrame(const std::string& name) const;
  size_t size() const { return frames_.size(); }
  // The name a frame is kept under, "" when it is none of ours (a linear
  // search: for layout dumps and messages).
  std::string nameOf(const SpriteFrame* frame) const;

 private:
  std::unordered_map<std::string, SpriteFrame*> frames_;  // retained
  std::unordered_map<std::string, std::vector<std::string>> framesOfFile_;
  std::unordered_map<std::string, std::vector<std::string>> pagesOfFile_;  // TextureCache keys
  struct Variant {
    float scale = 1;
    std::vector<std::string> fullPages;  // the full-size page of each page, to grow into
  };
  std::unordered_map<std::string, Variant> variantOf_;
  mutable std::unordered_set<std::string> warned_;
  bool fit_ = false;
  float pageScale_ = 0;  // chosen once the output's scale is known; only ever grows
  std::function<void()> fullPagesWanted_;
  bool waitingForFull_ = false;
  // `fullMissing` (full pages only, fitting on): set when a full page file
  // is not there, and nothing is loaded.
  bool loadAtlas(const std::string& atlasFile, bool half, bool* fullMissing = nullptr);
  bool fullPagesPresent(const Variant& v) const;
  void waitForFullPages();
};

}  // namespace engine
