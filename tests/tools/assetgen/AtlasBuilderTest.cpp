/*
 * Builds small cairo surfaces in memory, feeds them to AtlasBuilder and checks what comes out at
 * each stage: the PNG encoder alone, frame admission, packing, rendered pages, written files and
 * the half-size variant. The in-memory tests go through addFrame, pack and renderPages in that
 * order, since rendering needs the layout that packing returns. The file tests call write instead,
 * then unscramble the results with the same key and parse them as JSON or PNG. Surfaces are plain
 * cairo objects that the tests destroy themselves, including the pages handed back by the builder.
 */
#include <gtest/gtest.h>
#include <picojson.h>
#include <png.h>

#include <cstring>
#include <filesystem>

#include "AtlasBuilder.h"
#include "Output.h"

namespace {

// The colour goes in as a raw premultiplied ARGB32 word, so a translucent value must already have
// its channels scaled by alpha. Direct pixel access needs the flush before and the mark_dirty
// after, or cairo may work from stale contents. The caller owns the surface.
cairo_surface_t* solid(int w, int h, uint32_t argb) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_flush(s);
  auto* d = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) std::memcpy(d + y * stride + x * 4, &argb, 4);
  cairo_surface_mark_dirty(s);
  return s;
}

// Reads the raw premultiplied word, with no bounds check: x and y must lie inside the surface. The
// row offset uses the stride, because cairo may pad rows beyond width * 4.
uint32_t pixel(cairo_surface_t* s, int x, int y) {
  uint32_t v;
  std::memcpy(&v, cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4, 4);
  return v;
}

// Pages are written by our own PNG writer: cairo's premultiplied pixels must
// read back as the straight colours they stand for, whatever the alpha.
TEST(PngOutput, ReadsBackAsStraightColour) {
  struct Case {
    uint32_t premultiplied;       // cairo ARGB32
    uint8_t r, g, b, a;           // expected straight RGBA
  };
  // Straight colour is channel * 255 / alpha, rounded. For half covered red 0x40 is 64, and 64 *
  // 255 / 128 = 127.5, which comes out as 0x80. At alpha 1 a channel of 1 becomes 255, the
  // steepest scaling there is.
  const Case cases[] = {
      {0xff102030, 0x10, 0x20, 0x30, 0xff},  // opaque
      {0x80400000, 0x80, 0x00, 0x00, 0x80},  // half covered red
      {0x01010101, 0xff, 0xff, 0xff, 0x01},  // nearly clear white
      {0x00000000, 0x00, 0x00, 0x00, 0x00},  // clear
  };
  // Column x holds case x, and the three equal rows make a mistake in row stepping show up as well
  // as one in colour.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 3);
  cairo_surface_flush(s);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      std::memcpy(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4,
                  &cases[x].premultiplied, 4);
  cairo_surface_mark_dirty(s);
  const std::vector<uint8_t> bytes = assetgen::encodePng(s);
  cairo_surface_destroy(s);
  ASSERT_FALSE(bytes.empty());

  // libpng's simplified API wants a zeroed struct with the version set before the first call. The
  // format is chosen after the header is read and before PNG_IMAGE_SIZE, which depends on it: 4 *
  // 3 pixels of 4 bytes give 48.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
  image.format = PNG_FORMAT_RGBA;
  ASSERT_EQ(image.width, 4u);
  ASSERT_EQ(image.height, 3u);
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, which the (y * 4 + x) * 4 index below relies on.
  // Finishing the read also releases libpng's own state.
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const uint8_t* p = &rgba[static_cast<size_t>((y * 4 + x) * 4)];
      SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
      EXPECT_EQ(p[3], cases[x].a);
      if (cases[x].a == 0) continue;  // colour of a clear pixel is not read
      EXPECT_EQ(p[0], cases[x].r);
      EXPECT_EQ(p[1], cases[x].g);
      EXPECT_EQ(p[2], cases[x].b);
    }
  // A null surface yields an empty vector rather than a crash, so callers can test for emptiness.
  EXPECT_TRUE(assetgen::encodePng(nullptr).empty());
}

TEST(AtlasBuilder, RejectsDuplicatesEmptyAndOversizedFrames) {
  assetgen::AtlasBuilder b("t");
  cairo_surface_t* ok = solid(10, 10, 0xff00ff00);
  // The gutter lies on both sides of a frame. The extrusion test reads two texels out, so 2046
  // needs at least 2046 + 4 = 2050, more than the 2048 a page may measure.
  cairo_surface_t* big = solid(2046, 10, 0xff00ff00);
  EXPECT_TRUE(b.addFrame("a.png", ok));
  EXPECT_FALSE(b.addFrame("a.png", ok));
  EXPECT_FALSE(b.addFrame("big.png", big));  // no room for the gutter
  EXPECT_FALSE(b.addFrame("null.png", nullptr));
  // Refused frames must leave no trace: after one success and three refusals the count is still
  // one.
  EXPECT_EQ(b.frameCount(), 1u);
  cairo_surface_destroy(ok);
  cairo_surface_destroy(big);
}

TEST(AtlasBuilder, PacksWithoutOverlapInsidePagesAndSpillsToNewPages) {
  assetgen::AtlasBuilder b("t");
  // 40 frames of mixed sizes, some large enough to need several pages.
  for (int i = 0; i < 40; ++i) {
    // The multipliers scatter the sizes without random numbers, so each run packs the same set.
    // Widths stay within 50 to 749 and heights within 40 to 939; frame 19, for example, is 50 +
    // 703 % 700 = 53 wide.
    const int w = 50 + (i * 37) % 700, h = 40 + (i * 53) % 900;
    cairo_surface_t* s = solid(w, h, 0xff000000u | static_cast<uint32_t>(i));
    ASSERT_TRUE(b.addFrame("f" + std::to_string(i) + ".png", s));
    // The surface is released before pack, so the builder must hold on to the pixels by itself
    // once addFrame has returned.
    cairo_surface_destroy(s);
  }
  const auto layout = b.pack();
  ASSERT_EQ(layout.frames.size(), 40u);
  // Without a second page the page comparison in the loop below would never be exercised.
  EXPECT_GT(layout.pageSizes.size(), 1u);
  for (auto& [w, h] : layout.pageSizes) {
    EXPECT_LE(w, 2048);
    EXPECT_LE(h, 2048);
  }
  const int pad = assetgen::AtlasBuilder::kPadding;
  for (size_t i = 0; i < layout.frames.size(); ++i) {
    const auto& a = layout.frames[i];
    const auto [pw, ph] = layout.pageSizes[a.page];
    // The gutter must fit between a frame and the page border too, not just between neighbours.
    EXPECT_GE(a.x, pad);
    EXPECT_GE(a.y, pad);
    EXPECT_LE(a.x + a.w + pad, pw);
    EXPECT_LE(a.y + a.h + pad, ph);
    for (size_t j = i + 1; j < layout.frames.size(); ++j) {
      const auto& c = layout.frames[j];
      // Coordinates are relative to a page, so frames on different pages may share them. On one
      // page, neighbours keep two gutters between them: with a padding of 2, a frame at x = 2 and
      // 50 wide lets the next one start at 2 + 50 + 4 = 56.
      if (a.page != c.page) continue;
      // Gutters included, rectangles must not meet.
      const bool apart = a.x + a.w + 2 * pad <= c.x || c.x + c.w + 2 * pad <= a.x ||
                         a.y + a.h + 2 * pad <= c.y || c.y + c.h + 2 * pad <= a.y;
      EXPECT_TRUE(apart) << a.name << " and " << c.name << " overlap";
    }
  }
}

TEST(AtlasBuilder, ExtrudesEdgePixelsIntoTheGutter) {
  assetgen::AtlasBuilder b("t");
  // The left column is overwritten below with bytes that read as 0xff665544 on a little-endian
  // machine. It has to differ from the fill, or a gutter filled from the wrong column would pass
  // unnoticed.
  cairo_surface_t* s = solid(6, 4, 0xff112233);
  // A distinct colour on the frame's left column.
  for (int y = 0; y < 4; ++y) std::memcpy(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s), "\x44\x55\x66\xff", 4);
  cairo_surface_mark_dirty(s);
  ASSERT_TRUE(b.addFrame("a.png", s));
  cairo_surface_destroy(s);
  const auto layout = b.pack();
  auto pages = b.renderPages(layout);
  const auto& p = layout.frames[0];
  EXPECT_EQ(pixel(pages[0], p.x - 1, p.y + 1), pixel(pages[0], p.x, p.y + 1));
  EXPECT_EQ(pixel(pages[0], p.x - 2, p.y + 1), pixel(pages[0], p.x, p.y + 1));
  // The corner of the gutter is checked diagonally: two texels right of the frame and two above it
  // must repeat the top right pixel.
  EXPECT_EQ(pixel(pages[0], p.x + p.w + 1, p.y - 2), pixel(pages[0], p.x + p.w - 1, p.y));
  for (auto* pg : pages) cairo_surface_destroy(pg);
}

TEST(AtlasBuilder, WritesScrambledJsonAndPagesThatReadBack) {
  const auto dir = std::filesystem::temp_directory_path() / "neko_atlas_builder_test";
  // A failed ASSERT returns before the cleanup at the end, so leftovers of an earlier run are
  // cleared here first.
  std::filesystem::remove_all(dir);
  assetgen::AtlasBuilder b("tp_x");
  cairo_surface_t* s = solid(30, 20, 0xff808080);
  ASSERT_TRUE(b.addFrame("x.png", s));
  cairo_surface_destroy(s);
  // write needs no prior pack or renderPages call from the test, and it has to create the
  // directory just removed.
  ASSERT_TRUE(b.write(dir.string(), "k3y"));
  const auto raw = assetgen::readScrambledFile((dir / "tp_x.dat").string(), "");  // empty key: as stored
  ASSERT_FALSE(raw.empty());
  EXPECT_NE(raw[0], '{');
  const auto bytes = assetgen::readScrambledFile((dir / "tp_x.dat").string(), "k3y");
  picojson::value v;
  const std::string err = picojson::parse(v, std::string(bytes.begin(), bytes.end()));
  ASSERT_TRUE(err.empty()) << err;
  EXPECT_EQ(v.get("format").get<std::string>(), "neko-atlas-1");
  // Page files are named after the atlas, then the page index from 0, then .png.dat.
  EXPECT_EQ(v.get("pages").get<picojson::array>()[0].get<std::string>(), "tp_x.0.png.dat");
  const auto& f = v.get("frames").get("x.png");
  EXPECT_EQ(f.get("w").get<double>(), 30);
  EXPECT_EQ(f.get("sh").get<double>(), 20);
  EXPECT_FALSE(f.get("rotated").get<bool>());
  const auto png = assetgen::readScrambledFile((dir / "tp_x.0.png.dat").string(), "k3y");
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::memcmp(png.data(), "\x89PNG", 4), 0);
  std::filesystem::remove_all(dir);
}

// ASSERT macros only work in functions returning void, so a parse error is recorded with EXPECT
// and the caller still gets a value back.
picojson::value readJson(const std::filesystem::path& file, const char* key) {
  const auto bytes = assetgen::readScrambledFile(file.string(), key);
  picojson::value v;
  const std::string err = picojson::parse(v, std::string(bytes.begin(), bytes.end()));
  EXPECT_TRUE(err.empty()) << file << ": " << err;
  return v;
}

// Reads only the PNG header. As the image is never finished, png_image_free must release the
// reader. An unreadable file gives {0, 0}, which callers have to rule out.
std::pair<int, int> pngSize(const std::filesystem::path& file, const char* key) {
  const auto png = assetgen::readScrambledFile(file.string(), key);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {0, 0};
  const std::pair<int, int> size{static_cast<int>(image.width), static_cast<int>(image.height)};
  png_image_free(&image);
  return size;
}

// The half-size variant: every frame of a table of odd and even sizes keeps
// its design size (the half figures over "scale"), and the pages are half
// the full ones, an odd side rounded up.
TEST(AtlasBuilder, HalfSizeVariantKeepsEveryFramesDesignSize) {
  const auto dir = std::filesystem::temp_directory_path() / "neko_atlas_half_test";
  std::filesystem::remove_all(dir);
  struct Frame {
    const char* name;
    int w, h;
  };
  const Frame frames[] = {{"even.png", 40, 20}, {"odd.png", 31, 17}, {"thin.png", 1, 57},
                          {"wide.png", 301, 2}, {"square.png", 64, 64}};
  assetgen::AtlasBuilder b("tp_h");
  for (const auto& f : frames) {
    cairo_surface_t* s = solid(f.w, f.h, 0xff336699);
    ASSERT_TRUE(b.addFrame(f.name, s));
    cairo_surface_destroy(s);
  }
  ASSERT_TRUE(b.write(dir.string(), "k3y"));
  const auto full = readJson(dir / "tp_h.dat", "k3y");
  const auto half = readJson(dir / "half" / "tp_h.dat", "k3y");
  EXPECT_FALSE(full.contains("scale"));
  // Checked before get<double>, since picojson does not convert between types.
  ASSERT_TRUE(half.get("scale").is<double>());
  const double scale = half.get("scale").get<double>();
  EXPECT_EQ(scale, 0.5);
  for (const auto& f : frames) {
    SCOPED_TRACE(f.name);
    const auto& a = full.get("frames").get(f.name);
    const auto& h = half.get("frames").get(f.name);
    EXPECT_EQ(a.get("w").get<double>(), f.w);
    EXPECT_EQ(a.get("h").get<double>(), f.h);
    // Exact comparison is fine here: half an integer has an exact double. The 31 wide frame is
    // stored as 15.5, and 15.5 / 0.5 is 31 again; the 1 wide one is stored as 0.5.
    for (const char* k : {"x", "y", "w", "h", "sw", "sh", "ox", "oy"})
      EXPECT_EQ(h.get(k).get<double>() / scale, a.get(k).get<double>()) << k;
    EXPECT_EQ(h.get("page").get<double>(), a.get("page").get<double>());
  }
  const auto& pages = full.get("pages").get<picojson::array>();
  ASSERT_EQ(half.get("pages").get<picojson::array>().size(), pages.size());
  for (size_t i = 0; i < pages.size(); ++i) {
    const std::string name = half.get("pages").get<picojson::array>()[i].get<std::string>();
    EXPECT_EQ(name, pages[i].get<std::string>());
    const auto [fw, fh] = pngSize(dir / name, "k3y");
    const auto [hw, hh] = pngSize(dir / "half" / name, "k3y");
    // If both files were unreadable, both sizes would be 0 and (0 + 1) / 2 is 0 in integers, so
    // the checks below would pass without this one.
    ASSERT_GT(fw, 0);
    EXPECT_EQ(hw, (fw + 1) / 2);
    EXPECT_EQ(hh, (fh + 1) / 2);
  }
  std::filesystem::remove_all(dir);
}

// Painted art halves through a box of two by two; pixel art keeps hard
// edges, one texel of each two by two. A frame of one-texel stripes shows
// which: grey from the box, pure black or white from the pixel art.
TEST(AtlasBuilder, HalfPagesResampleEachFrameAsItAsks) {
  struct Case {
    assetgen::Resample resample;
    bool hardEdges;
  };
  const Case cases[] = {{assetgen::Resample::Box, false}, {assetgen::Resample::Nearest, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hardEdges ? "nearest" : "box");
    cairo_surface_t* s = solid(8, 8, 0xffffffff);
    // Blackens the even columns and leaves the odd ones white, so each pair of neighbouring
    // columns holds both colours wherever the packer puts the frame.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; x += 2)
        std::memcpy(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4, "\0\0\0\xff", 4);
    cairo_surface_mark_dirty(s);
    assetgen::AtlasBuilder b("t");
    ASSERT_TRUE(b.addFrame("stripes.png", s, c.resample));
    // A second, plain frame beside it: always boxed.
    cairo_surface_t* plain = solid(6, 6, 0xff204060);
    ASSERT_TRUE(b.addFrame("plain.png", plain));
    cairo_surface_destroy(plain);
    cairo_surface_destroy(s);
    const auto layout = b.pack();
    auto pages = b.renderPages(layout);
    for (const auto& p : layout.frames) {
      // halvePage takes the page index and the layout besides the pixels, as frames on one page
      // can ask for different resampling.
      cairo_surface_t* half = b.halvePage(pages[p.page], p.page, layout);
      // The texel wholly inside the frame's middle.
      const int hx = (p.x + 3) / 2, hy = (p.y + 3) / 2;
      // Half texel hx covers page columns 2 * hx and 2 * hx + 1. With p.x = 2, hx is 2 and covers
      // columns 4 and 5, which are the frame's 2 and 3; with p.x = 3 it covers the frame's 3 and
      // 4. Either way one is black and one white.
      const uint32_t v = pixel(half, hx, hy);
      if (p.name == "plain.png") {
        EXPECT_EQ(v, 0xff204060u);
      } else if (c.hardEdges) {
        EXPECT_TRUE(v == 0xff000000u || v == 0xffffffffu) << std::hex << v;
      } else {
        // Two black and two white texels average 510 / 4 = 127.5, rounded up to 0x80. The mask
        // keeps just the blue channel.
        EXPECT_EQ(v & 0xff, 0x80u) << std::hex << v;  // black and white, averaged
      }
      cairo_surface_destroy(half);
    }
    for (auto* pg : pages) cairo_surface_destroy(pg);
  }
}

}  // namespace
