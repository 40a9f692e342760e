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

AtlasBuilder::AtlasBuilder(AtlasBuilder&& o) noexcept : name_(std::move(o.name_)), frames_(std::move(o.frames_)) {
  o.frames_.clear();
}

AtlasBuilder& AtlasBuilder::operator=(AtlasBuilder&& o) noexcept {
  if (this != &o) {
    for (auto& [n, s] : frames_) cairo_surface_destroy(s);
    name_ = std::move(o.name_);
    frames_ = std::move(o.frames_);
    o.frames_.clear();
  }
  return *this;
}

bool AtlasBuilder::addFrame(const std::string& frameName, cairo_surface_t* image) {
  if (!image || cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE) {
    std::fprintf(stderr, "assetgen: %s: frame %s is not an image surface\n", name_.c_str(), frameName.c_str());
    return false;
  }
  const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
  if (w <= 0 || h <= 0 || w + 2 * kPadding > kMaxPageSize || h + 2 * kPadding > kMaxPageSize) {
    std::fprintf(stderr, "assetgen: %s: frame %s has unusable size %dx%d\n", name_.c_str(), frameName.c_str(), w, h);
    return false;
  }
  if (frames_.count(frameName)) {
    std::fprintf(stderr, "assetgen: %s: duplicate frame %s\n", name_.c_str(), frameName.c_str());
    return false;
  }
  frames_[frameName] = cairo_surface_reference(image);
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
    if (x + it.w > pageW) {  // next shelf
      y += shelfH;
      x = 0;
      shelfH = 0;
    }
    if (y + it.h > AtlasBuilder::kMaxPageSize) {  // next page
      pages.push_back({usedW, y});
      ++page;
      x = y = shelfH = usedW = 0;
    }
    FramePlacement p;
    p.name = it.name;
    p.page = page;
    p.x = x + AtlasBuilder::kPadding;
    p.y = y + AtlasBuilder::kPadding;
    p.w = it.w - 2 * AtlasBuilder::kPadding;
    p.h = it.h - 2 * AtlasBuilder::kPadding;
    out.push_back(p);
    x += it.w;
    usedW = std::max(usedW, x);
    shelfH = std::max(shelfH, it.h);
  }
  pages.push_back({usedW, y + shelfH});
}
}  // namespace

AtlasLayout AtlasBuilder::pack() const {
  std::vector<Item> items;
  for (auto& [n, s] : frames_) {
    items.push_back({n, cairo_image_surface_get_width(s) + 2 * kPadding,
                     cairo_image_surface_get_height(s) + 2 * kPadding});
  }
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
    if (pageW < maxW) continue;
    AtlasLayout l;
    shelfPack(items, pageW, l.frames, l.pageSizes);
    long long area = 0;
    for (auto& [w, h] : l.pageSizes) area += static_cast<long long>(w) * h;
    // Fewer pages first, then less area.
    if (bestArea < 0 || l.pageSizes.size() < best.pageSizes.size() ||
        (l.pageSizes.size() == best.pageSizes.size() && area < bestArea)) {
      best = std::move(l);
      bestArea = area;
    }
  }
  if (items.empty()) best.pageSizes = {{1, 1}};
  std::sort(best.frames.begin(), best.frames.end(),
            [](const FramePlacement& a, const FramePlacement& b) { return a.name < b.name; });
  return best;
}

std::vector<cairo_surface_t*> AtlasBuilder::renderPages(const AtlasLayout& layout) const {
  std::vector<cairo_surface_t*> pages;
  for (auto& [w, h] : layout.pageSizes) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, w), std::max(1, h));
    pages.push_back(s);  // image surfaces start fully transparent
  }
  for (const auto& p : layout.frames) {
    cairo_surface_t* src = frames_.at(p.name);
    cairo_surface_t* dst = pages[p.page];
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

std::string AtlasBuilder::atlasJson(const AtlasLayout& layout) const {
  picojson::array pages;
  for (size_t i = 0; i < layout.pageSizes.size(); ++i) {
    pages.emplace_back(name_ + "." + std::to_string(i) + ".png.dat");
  }
  picojson::object frames;
  for (const auto& p : layout.frames) {
    picojson::object f;
    f["page"] = picojson::value(static_cast<double>(p.page));
    f["x"] = picojson::value(static_cast<double>(p.x));
    f["y"] = picojson::value(static_cast<double>(p.y));
    f["w"] = picojson::value(static_cast<double>(p.w));
    f["h"] = picojson::value(static_cast<double>(p.h));
    f["rotated"] = picojson::value(false);
    f["ox"] = picojson::value(0.0);
    f["oy"] = picojson::value(0.0);
    f["sw"] = picojson::value(static_cast<double>(p.w));
    f["sh"] = picojson::value(static_cast<double>(p.h));
    frames[p.name] = picojson::value(f);
  }
  picojson::object root;
  root["format"] = picojson::value(std::string("neko-atlas-1"));
  root["pages"] = picojson::value(pages);
  root["frames"] = picojson::value(frames);
  return picojson::value(root).serialize();
}

bool AtlasBuilder::write(const std::string& dir, const char* key) const {
  const AtlasLayout layout = pack();
  auto pages = renderPages(layout);
  bool ok = true;
  for (size_t i = 0; i < pages.size(); ++i) {
    ok = writeScrambledPng(pages[i], dir + "/" + name_ + "." + std::to_string(i) + ".png.dat", key) && ok;
    cairo_surface_destroy(pages[i]);
  }
  const std::string json = atlasJson(layout);
  ok = writeScrambledFile(std::vector<uint8_t>(json.begin(), json.end()), dir + "/" + name_ + ".dat", key) && ok;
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
    cairo_translate(cr, x, gap);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, pages[i], 0, 0);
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
