// Builds the UI atlases of every language from the manifest.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AtlasBuilder.h"
#include "Frames.h"
#include "Font.h"
#include "Manifest.h"

namespace assetgen::ui {

class Generator {
 public:
  // Loads content/ui (frames.txt, texts.txt) and the font. Returns null and
  // fills `error` on any malformed entry.
  static std::unique_ptr<Generator> create(const std::string& contentDir, const std::string& fontPath,
                                           std::string* error);

  const std::vector<FrameSpec>& frames() const { return frames_; }

  // Draws every frame of one language into its seven atlases, keyed by the
  // atlas file base name ("tp_en_main").
  bool build(const std::string& lang, std::map<std::string, AtlasBuilder>* atlases, std::string* error);

  // Everything: all languages, written under outDir/texture/.
  bool writeAll(const std::string& outDir, std::string* error);
  bool writeContactSheets(const std::string& dir, std::string* error);
  // Where every frame's texts went, per language (see TextPlacement), as
  // JSON: {lang: {frame: {"kind", "w", "h", "texts": [{"text", "size",
  // "design_size", "box", "ink"}]}}}, after build() ran for the languages.
  bool writeTextLayout(const std::string& file, std::string* error) const;

 private:
  Generator() = default;
  std::vector<FrameSpec> frames_;
  TextTable texts_;
  std::unique_ptr<Font> font_;
  // Frames that are the same in every language are drawn once.
  std::map<std::string, cairo_surface_t*> shared_;
  // lang -> frame -> its texts, filled by build().
  std::map<std::string, std::map<std::string, std::vector<TextPlacement>>> placements_;

 public:
  ~Generator();
};

}  // namespace assetgen::ui
