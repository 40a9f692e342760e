// Packs named frames into atlas pages and writes them in the house atlas
// format: a scrambled JSON frame list "NAME.dat" beside scrambled PNG pages
// "NAME.N.png.dat" (page names relative to the atlas's own folder), and the
// same atlas at half size in "half/": the pages resampled 2:1 and the frame
// list in their texels, with "scale": 0.5, so that a frame keeps its design
// size on screen and only its texels per unit change. A 540-wide window shows
// the design at half size: the half pages draw there texel for texel.
#pragma once

#include <cairo.h>

#include <map>
#include <string>
#include <vector>

#include "Output.h"

namespace assetgen {

// How a frame is resampled for the half-size pages: painted art with a box
// filter at exactly 2:1, pixel art by taking one texel of each two by two.
enum class Resample { Box, Nearest };

struct FramePlacement {
  std::string name;
  int page = 0;
  int x = 0, y = 0, w = 0, h = 0;
};

struct AtlasLayout {
  std::vector<FramePlacement> frames;  // sorted by name
  std::vector<std::pair<int, int>> pageSizes;
};

class AtlasBuilder {
 public:
  static constexpr int kMaxPageSize = 2048;
  static constexpr int kPadding = 2;  // transparent-free gutter, filled by edge extrusion
  // The folder (beside the atlas) of the half-size variant.
  static constexpr const char* kHalfFolder = "half";

  // `name` is the atlas's base name without folder or extension, e.g. "tp_main".
  explicit AtlasBuilder(std::string name);
  ~AtlasBuilder();
  AtlasBuilder(const AtlasBuilder&) = delete;
  AtlasBuilder& operator=(const AtlasBuilder&) = delete;
  AtlasBuilder(AtlasBuilder&&) noexcept;
  AtlasBuilder& operator=(AtlasBuilder&&) noexcept;

  const std::string& name() const { return name_; }

  // Adds a frame; the builder keeps its own reference to the surface, which
  // must be an image surface. Returns false for a duplicate name, an empty
  // surface or one larger than a page.
  bool addFrame(const std::string& frameName, cairo_surface_t* image, Resample resample = Resample::Box);
  bool hasFrame(const std::string& frameName) const { return frames_.count(frameName) != 0; }
  std::vector<std::string> frameNames() const;
  size_t frameCount() const { return frames_.size(); }
  // The frame's own surface (owned by the builder), or null.
  cairo_surface_t* frame(const std::string& frameName) const {
    auto it = frames_.find(frameName);
    return it == frames_.end() ? nullptr : it->second;
  }

  // Deterministic packing: frames sorted by height, then width, then name,
  // laid on shelves; the page width is the power of two (256 ... 2048)
  // that gives the smallest total page area.
  AtlasLayout pack() const;

  // Renders the pages of a layout (frames plus edge extrusion into the gutter).
  std::vector<cairo_surface_t*> renderPages(const AtlasLayout& layout) const;

  // The atlas JSON text for a layout.
  std::string atlasJson(const AtlasLayout& layout) const;

  // A full-size page at half size, each frame's texels (and its gutter)
  // resampled as the frame asks; an odd side rounds up. The caller owns it.
  cairo_surface_t* halvePage(cairo_surface_t* page, int pageIndex, const AtlasLayout& layout) const;
  // The half-size variant's JSON: every rectangle, offset and source size
  // halved (a half texel where the design size is odd), "scale": 0.5.
  std::string halfAtlasJson(const AtlasLayout& layout) const;

  // Writes "dir/NAME.dat" and "dir/NAME.N.png.dat", and the half-size
  // variant as "dir/half/NAME.dat" and "dir/half/NAME.N.png.dat", all
  // scrambled with `key`.
  bool write(const std::string& dir, const char* key = defaultKey()) const;

  // One review PNG: every page side by side on a checkerboard, at `scale`.
  bool writeContactSheet(const std::string& path, double scale = 0.5) const;

 private:
  std::string name_;
  std::map<std::string, cairo_surface_t*> frames_;
  std::map<std::string, Resample> resample_;
};

}  // namespace assetgen
