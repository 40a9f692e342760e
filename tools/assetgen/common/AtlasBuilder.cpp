/*
 * Collects named cairo surfaces, packs them onto shelves in one or more pages, and writes the
 * pages and a JSON frame list at full and half size. Frames sit in a map by name, with a second
 * map under the same keys holding how each is to be halved. A layout from pack() drives everything
 * after it: renderPages() copies pixels to the places it gives, the JSON lists those places, and
 * halvePage() uses them to find the frames that need nearest sampling. The layout must therefore
 * come from the same builder, with its frames unchanged. Rendered and halved surfaces belong to
 * the caller, who destroys them.
 */
#include "AtlasBuilder.h"

#include <picojson.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace assetgen {

AtlasBuilder::AtlasBuilder(std::string name) : name_(std::move(name)) {}

AtlasBuilder::~AtlasBuilder() {
  for (auto& [n, s] : frames_) cairo_surface_destroy(s);
}

// The surface references move along with the map, so no reference count changes. Clearing the
// source map guarantees that its destructor has nothing left to release a second time.
AtlasBuilder::AtlasBuilder(AtlasBuilder&& o) noexcept
    : name_(std::move(o.name_)), frames_(std::move(o.frames_)), resample_(std::move(o.resample_)) {
  o.frames_.clear();
}

AtlasBuilder& AtlasBuilder::operator=(AtlasBuilder&& o) noexcept {
  // Without this test a self-assignment would destroy the very surfaces it is about to keep.
  if (this != &o) {
    for (auto& [n, s] : frames_) cairo_surface_destroy(s);
    name_ = std::move(o.name_);
    frames_ = std::move(o.frames_);
    resample_ = std::move(o.resample_);
    o.frames_.clear();
  }
  return *this;
}

// Every check runs before either map is touched, so a refused frame leaves the builder as it was.
// pack() relies on the size check, and the copy loops rely on sides of at least one pixel.
bool AtlasBuilder::addFrame(const std::string& frameName, cairo_surface_t* image, Resample resample) {
  if (!image || cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE) {
    std::fprintf(stderr, "assetgen: %s: frame %s is not an image surface\n", name_.c_str(), frameName.c_str());
    return false;
  }
  const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
  // The gutter counts towards the page limit: with 2 pixels on each side, the longest side
  // accepted is 2048 - 4 = 2044.
  if (w <= 0 || h <= 0 || w + 2 * kPadding > kMaxPageSize || h + 2 * kPadding > kMaxPageSize) {
    std::fprintf(stderr, "assetgen: %s: frame %s has unusable size %dx%d\n", name_.c_str(), frameName.c_str(), w, h);
    return false;
  }
  if (frames_.count(frameName)) {
    std::fprintf(stderr, "assetgen: %s: duplicate frame %s\n", name_.c_str(), frameName.c_str());
    return false;
  }
  // The reference shares the surface and does not copy its pixels. The caller may drop its own
  // reference afterwards, but anything it draws on the surface before rendering will show up in
  // the atlas.
  frames_[frameName] = cairo_surface_reference(image);
  resample_[frameName] = resample;
  return true;
}

std::vector<std::string> AtlasBuilder::frameNames() const {
  std::vector<std::string> out;
  for (auto& [n, s] : frames_) out.push_back(n);
  return out;
}

namespace {
struct Item {
  std::string name;
  int w, h;  // including the gutter on every side
};

// Shelf packing at a fixed page width; returns placements and page heights.
void shelfPack(const std::vector<Item>& items, int pageW, std::vector<FramePlacement>& out,
               std::vector<std::pair<int, int>>& pages) {
  out.clear();
  pages.clear();
  int page = 0, x = 0, y = 0, shelfH = 0, usedW = 0;
  for (const auto& it : items) {
    // With pageW 256 and three items 104 wide, the third would end at 312, so it starts a new
    // shelf at x = 0, below the tallest item of the last one.
    if (x + it.w > pageW) {  // next shelf
      y += shelfH;
      x = 0;
      shelfH = 0;
    }
    // As heights never increase, an item that joins a started shelf is no taller than the one that
    // opened it, so this can only be true at the start of a shelf. That is why y alone is the full
    // height of the finished page.
    if (y + it.h > AtlasBuilder::kMaxPageSize) {  // next page
      pages.push_back({usedW, y});
      ++page;
      x = y = shelfH = usedW = 0;
    }
    FramePlacement p;
    p.name = it.name;
    p.page = page;
    // Items include the gutter but placements do not: a 100x50 frame is packed as 104x54, and in
    // the page corner its own pixels start at (2, 2).
    p.x = x + AtlasBuilder::kPadding;
    p.y = y + AtlasBuilder::kPadding;
    p.w = it.w - 2 * AtlasBuilder::kPadding;
    p.h = it.h - 2 * AtlasBuilder::kPadding;
    out.push_back(p);
    x += it.w;
    // Pages are recorded at the width really filled, not at pageW, so unused space on the right is
    // trimmed off.
    usedW = std::max(usedW, x);
    shelfH = std::max(shelfH, it.h);
  }
  // The last page is still open when the loop ends. With no items this records a single 0x0 page,
  // which pack() replaces.
  pages.push_back({usedW, y + shelfH});
}
}  // namespace

AtlasLayout AtlasBuilder::pack() const {
  std::vector<Item> items;
  for (auto& [n, s] : frames_) {
    items.push_back({n, cairo_image_surface_get_width(s) + 2 * kPadding,
                     cairo_image_surface_get_height(s) + 2 * kPadding});
  }
  // Names are unique map keys, so the last comparison leaves no ties and the order does not depend
  // on how std::sort treats equal items. Tallest first is also what shelfPack() needs.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.h != b.h) return a.h > b.h;
    if (a.w != b.w) return a.w > b.w;
    return a.name < b.name;
  });
  int maxW = 1;
  for (auto& it : items) maxW = std::max(maxW, it.w);
  AtlasLayout best;
  long long bestArea = -1;
  for (int pageW = 256; pageW <= kMaxPageSize; pageW *= 2) {
    // A page narrower than the widest item cannot hold it. addFrame() caps items at 2048, so the
    // widest setting always qualifies and some layout is always chosen.
    if (pageW < maxW) continue;
    AtlasLayout l;
    shelfPack(items, pageW, l.frames, l.pageSizes);
    // A full page is 2048 * 2048 = 2^22 pixels, so 512 of them would overflow a 32-bit sum.
    long long area = 0;
    for (auto& [w, h] : l.pageSizes) area += static_cast<long long>(w) * h;
    // Fewer pages first, then less area.
    if (bestArea < 0 || l.pageSizes.size() < best.pageSizes.size() ||
        (l.pageSizes.size() == best.pageSizes.size() && area < bestArea)) {
      best = std::move(l);
      bestArea = area;
    }
  }
  // An empty atlas still gets one 1x1 page, so the output has a page file and a valid page list.
  if (items.empty()) best.pageSizes = {{1, 1}};
  // Packing order is by size, so the list is sorted again to keep the by-name order the layout
  // promises.
  std::sort(best.frames.begin(), best.frames.end(),
            [](const FramePlacement& a, const FramePlacement& b) { return a.name < b.name; });
  return best;
}

// Returns one surface per entry of pageSizes, in the same order, so a placement's page number
// indexes the result directly. A layout naming a frame this builder lacks makes at() throw.
std::vector<cairo_surface_t*> AtlasBuilder::renderPages(const AtlasLayout& layout) const {
  std::vector<cairo_surface_t*> pages;
  for (auto& [w, h] : layout.pageSizes) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, w), std::max(1, h));
    pages.push_back(s);  // image surfaces start fully transparent
  }
  for (const auto& p : layout.frames) {
    cairo_surface_t* src = frames_.at(p.name);
    cairo_surface_t* dst = pages[p.page];
    // Pixels are read and written directly, so cairo must first finish any pending drawing on both
    // surfaces, and be told afterwards that the page has changed.
    cairo_surface_flush(src);
    cairo_surface_flush(dst);
    const int sstride = cairo_image_surface_get_stride(src);
    const int dstride = cairo_image_surface_get_stride(dst);
    const int dw = cairo_image_surface_get_width(dst), dh = cairo_image_surface_get_height(dst);
    const unsigned char* sdata = cairo_image_surface_get_data(src);
    unsigned char* ddata = cairo_image_surface_get_data(dst);
    // Copy with the edge pixels repeated into the gutter, so linear
    // filtering at a frame's border never picks up a neighbour.
    for (int y = -kPadding; y < p.h + kPadding; ++y) {
      // Clamping is what fills the gutter: rows -2 and -1 read row 0, and the two rows past the
      // end read the last one. Columns do the same, so each corner of the gutter repeats the
      // corner pixel.
      const int sy = std::clamp(y, 0, p.h - 1);
      const int ty = p.y + y;
      if (ty < 0 || ty >= dh) continue;
      for (int x = -kPadding; x < p.w + kPadding; ++x) {
        const int sx = std::clamp(x, 0, p.w - 1);
        const int tx = p.x + x;
        if (tx < 0 || tx >= dw) continue;
        std::memcpy(ddata + ty * dstride + tx * 4, sdata + sy * sstride + sx * 4, 4);
      }
    }
    cairo_surface_mark_dirty(dst);
  }
  return pages;
}

namespace {
// The frame list at `scale` texels per design unit: every figure scaled, so
// that dividing by "scale" gives the design rectangle back exactly (a frame
// of odd design size ends on a half texel).
std::string jsonAtScale(const std::string& name, const AtlasLayout& layout, double scale) {
  picojson::array pages;
  for (size_t i = 0; i < layout.pageSizes.size(); ++i) {
    pages.emplace_back(name + "." + std::to_string(i) + ".png.dat");
  }
  picojson::object frames;
  for (const auto& p : layout.frames) {
    picojson::object f;
    f["page"] = picojson::value(static_cast<double>(p.page));
    f["x"] = picojson::value(p.x * scale);
    f["y"] = picojson::value(p.y * scale);
    f["w"] = picojson::value(p.w * scale);
    f["h"] = picojson::value(p.h * scale);
    f["rotated"] = picojson::value(false);
    f["ox"] = picojson::value(0.0);
    f["oy"] = picojson::value(0.0);
    f["sw"] = picojson::value(p.w * scale);
    f["sh"] = picojson::value(p.h * scale);
    frames[p.name] = picojson::value(f);
  }
  picojson::object root;
  root["format"] = picojson::value(std::string("neko-atlas-1"));
  // The key is left out at full size, so a reader has to take a missing "scale" as 1.
  if (scale != 1.0) root["scale"] = picojson::value(scale);
  root["pages"] = picojson::value(pages);
  root["frames"] = picojson::value(frames);
  return picojson::value(root).serialize();
}

// Copying the four bytes avoids alignment and aliasing trouble. The channels stay in native byte
// order, which suits callers that treat all four alike or move the texel whole.
uint32_t pixelAt(const unsigned char* data, int stride, int x, int y) {
  uint32_t v;
  std::memcpy(&v, data + static_cast<ptrdiff_t>(y) * stride + static_cast<ptrdiff_t>(x) * 4, 4);
  return v;
}
}  // namespace

std::string AtlasBuilder::atlasJson(const AtlasLayout& layout) const { return jsonAtScale(name_, layout, 1.0); }

std::string AtlasBuilder::halfAtlasJson(const AtlasLayout& layout) const { return jsonAtScale(name_, layout, 0.5); }

// Box-filters the whole page first, then overwrites the areas of the nearest-sampled frames, so
// the second pass must come after the first.
cairo_surface_t* AtlasBuilder::halvePage(cairo_surface_t* page, int pageIndex, const AtlasLayout& layout) const {
  cairo_surface_flush(page);
  const int W = cairo_image_surface_get_width(page), H = cairo_image_surface_get_height(page);
  const int sstride = cairo_image_surface_get_stride(page);
  const unsigned char* src = cairo_image_surface_get_data(page);
  // Rounding up keeps the last column or row of an odd page: a width of 5 gives 3, and the third
  // texel reads column 4 twice.
  const int hw = (W + 1) / 2, hh = (H + 1) / 2;
  cairo_surface_t* half = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, hw, hh);
  cairo_surface_flush(half);
  const int dstride = cairo_image_surface_get_stride(half);
  unsigned char* dst = cairo_image_surface_get_data(half);
  // A box of two by two on premultiplied texels: what a filter at exactly
  // 2:1 does, with no ringing or blur beyond the box. The row or column past
  // an odd side repeats the last one.
  for (int y = 0; y < hh; ++y) {
    const int y0 = 2 * y, y1 = std::min(2 * y + 1, H - 1);
    for (int x = 0; x < hw; ++x) {
      const int x0 = 2 * x, x1 = std::min(2 * x + 1, W - 1);
      const uint32_t q[4] = {pixelAt(src, sstride, x0, y0), pixelAt(src, sstride, x1, y0),
                             pixelAt(src, sstride, x0, y1), pixelAt(src, sstride, x1, y1)};
      uint32_t out = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        // Starting at 2 rounds the quarter to nearest: 255, 255, 0, 0 gives 512 / 4 = 128. Four
        // times 255 gives 1022 / 4 = 255, so a channel never spills into the next one.
        uint32_t sum = 2;
        for (uint32_t v : q) sum += (v >> shift) & 255;
        out |= (sum / 4) << shift;
      }
      std::memcpy(dst + static_cast<ptrdiff_t>(y) * dstride + static_cast<ptrdiff_t>(x) * 4, &out, 4);
    }
  }
  // Pixel art keeps hard edges: one texel of each two by two, the one at an
  // even place in the frame, so that art drawn at an even scale halves exactly.
  for (const auto& p : layout.frames) {
    if (p.page != pageIndex) continue;
    auto mode = resample_.find(p.name);
    if (mode == resample_.end() || mode->second != Resample::Nearest) continue;
    const int left = p.x - kPadding, right = p.x + p.w + kPadding;  // the frame and its gutter, in page pixels
    const int top = p.y - kPadding, bottom = p.y + p.h + kPadding;
    // The bounds round outwards so that half texels only partly covered by the gutter are written
    // too.
    for (int y = std::max(0, top / 2); y < std::min(hh, (bottom + 1) / 2); ++y) {
      const int sy = std::clamp(2 * y + (p.y & 1), std::max(0, top), std::min(H, bottom) - 1);
      for (int x = std::max(0, left / 2); x < std::min(hw, (right + 1) / 2); ++x) {
        // Adding the parity of p.x lands on even offsets within the frame. With p.x = 7, half
        // texel 3 reads column 7, offset 0, and the next reads column 9, offset 2. The clamp keeps
        // samples at the rim inside this frame's own gutter, not in a neighbour's.
        const int sx = std::clamp(2 * x + (p.x & 1), std::max(0, left), std::min(W, right) - 1);
        const uint32_t v = pixelAt(src, sstride, sx, sy);
        std::memcpy(dst + static_cast<ptrdiff_t>(y) * dstride + static_cast<ptrdiff_t>(x) * 4, &v, 4);
      }
    }
  }
  cairo_surface_mark_dirty(half);
  return half;
}

bool AtlasBuilder::write(const std::string& dir, const char* key) const {
  const AtlasLayout layout = pack();
  auto pages = renderPages(layout);
  const std::string halfDir = dir + "/" + kHalfFolder;
  bool ok = true;
  for (size_t i = 0; i < pages.size(); ++i) {
    const std::string file = name_ + "." + std::to_string(i) + ".png.dat";
    // The call stands before "&& ok" so that it runs even after an earlier failure: every file is
    // attempted, and the result is true only if all succeeded.
    ok = writeScrambledPng(pages[i], dir + "/" + file, key) && ok;
    cairo_surface_t* half = halvePage(pages[i], static_cast<int>(i), layout);
    ok = writeScrambledPng(half, halfDir + "/" + file, key) && ok;
    cairo_surface_destroy(half);
    cairo_surface_destroy(pages[i]);
  }
  const std::string json = atlasJson(layout);
  ok = writeScrambledFile(std::vector<uint8_t>(json.begin(), json.end()), dir + "/" + name_ + ".dat", key) && ok;
  const std::string halfJson = halfAtlasJson(layout);
  ok = writeScrambledFile(std::vector<uint8_t>(halfJson.begin(), halfJson.end()), halfDir + "/" + name_ + ".dat",
                          key) &&
       ok;
  return ok;
}

bool AtlasBuilder::writeContactSheet(const std::string& path, double scale) const {
  const AtlasLayout layout = pack();
  auto pages = renderPages(layout);
  double totalW = 0, maxH = 0;
  const double gap = 16;
  for (auto& [w, h] : layout.pageSizes) {
    totalW += w * scale + gap;
    maxH = std::max(maxH, h * scale);
  }
  // Each page adds its own width plus a gap, and one more gap closes the row: two pages 512 wide
  // at scale 0.5 give 2 * (256 + 16) + 16 = 560.
  const int W = std::max(1, static_cast<int>(totalW + gap)), H = std::max(1, static_cast<int>(maxH + 2 * gap));
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  cairo_t* cr = cairo_create(sheet);
  // Checkerboard so that transparency and pale art both read.
  for (int y = 0; y < H; y += 16) {
    for (int x = 0; x < W; x += 16) {
      const bool dark = ((x / 16) + (y / 16)) % 2;
      cairo_set_source_rgb(cr, dark ? 0.62 : 0.72, dark ? 0.64 : 0.74, dark ? 0.68 : 0.78);
      cairo_rectangle(cr, x, y, 16, 16);
      cairo_fill(cr);
    }
  }
  double x = gap;
  for (size_t i = 0; i < pages.size(); ++i) {
    cairo_save(cr);
    // Translating before scaling keeps the offset in sheet pixels, so the gaps stay 16 wide at any
    // scale. Save and restore stop one page's transform from adding to the next.
    cairo_translate(cr, x, gap);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, pages[i], 0, 0);
    // The filter belongs to the current source pattern, so it has to be set again after each new
    // source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    x += layout.pageSizes[i].first * scale + gap;
    cairo_surface_destroy(pages[i]);
  }
  cairo_destroy(cr);
  const bool ok = writePng(sheet, path);
  cairo_surface_destroy(sheet);
  return ok;
}

}  // namespace assetgen
