// Process-wide table of named sprite frames read from packaged atlases.
// Atlas format "neko-atlas-1": JSON {"format", "pages": [file names relative
// to the atlas's directory], "frames": {name: {page, x, y, w, h, rotated,
// ox, oy, sw, sh}}}; x/y/w/h in page pixels, y down. Atlas pages draw with
// linear filtering. Rotated frames are not supported (logged and skipped).
// Bad input (missing file, broken JSON, bad entries) logs and loads what it
// can; a frame asked for but absent logs one warning naming it.
#pragma once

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
  mutable std::unordered_set<std::string> warned_;
};

}  // namespace engine
