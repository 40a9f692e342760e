/*
 * Encodes cairo image surfaces as PNG in memory and puts byte buffers on disk, plain or scrambled.
 * Both PNG writers go through encodePng first and stop if it returns nothing, so an empty vector
 * is the failure signal between the steps. Scrambling works on the finished bytes just before they
 * reach writeFile, which creates the folders and does the actual writing for every path. Reading
 * back applies the same scramble call again with the same key.
 */
#include "Output.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/asset/FileUtils.h"
#include "neko_deployment.h"

namespace assetgen {

const char* defaultKey() { return neko::deployment::kSCRAMBLE_KEY; }

namespace {
// libpng delivers the stream in pieces and in order, so each piece is added at the end of the
// vector given to png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// cairo's premultiplied native-endian ARGB (or xRGB) to straight RGBA, the
// way cairo's own PNG writer rounds it.
void unpremultiplyRow(const uint32_t* src, int width, bool alpha, uint8_t* dst) {
  for (int x = 0; x < width; ++x, dst += 4) {
    const uint32_t p = src[x];
    // In xRGB pixels the top byte is unused and may hold anything, so the alpha is set to opaque
    // instead of being read.
    const uint32_t a = alpha ? p >> 24 : 255;
    uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    if (a == 0) {
      r = g = b = 0;
    } else if (a < 255) {
      // Adding a / 2 rounds to nearest: a stored 64 at alpha 128 gives (16320 + 64) / 128 = 128. A
      // premultiplied channel is at most a, so the result stays within 255.
      r = (r * 255 + a / 2) / a;
      g = (g * 255 + a / 2) / a;
      b = (b * 255 + a / 2) / a;
    }
    dst[0] = static_cast<uint8_t>(r);
    dst[1] = static_cast<uint8_t>(g);
    dst[2] = static_cast<uint8_t>(b);
    dst[3] = static_cast<uint8_t>(a);
  }
}
}  // namespace

// Rows are not filtered. The game inflates its atlas pages at start-up, and
// reading unfiltered rows is about twice as fast as the adaptive choice
// (mostly Paeth and Up) cairo's writer makes. The art is flat colour and
// transparency, which level 9 deflate packs well without filters: the pages
// come out smaller than cairo's too.
std::vector<uint8_t> encodePng(cairo_surface_t* surface) {
  std::vector<uint8_t> out;
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return out;
  // cairo may still have drawing pending; the pixels must be flushed before they are read
  // directly.
  cairo_surface_flush(surface);
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  // unpremultiplyRow reads one 32-bit word per pixel, so formats with another layout are turned
  // away here.
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return out;
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  if (w <= 0 || h <= 0 || !data) return out;

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return out;
  }
  std::vector<uint8_t> row(static_cast<size_t>(w) * 4);
  // libpng reports errors by jumping back to this point. The row buffer is declared above it so
  // that the jump does not skip its destructor, and the partial output is cleared so that callers
  // see a failure.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    out.clear();
    return out;
  }
  png_set_write_fn(png, &out, appendBytes, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) {
    // Rows are found by stride, which may be larger than width * 4; the widened type keeps the
    // offset from overflowing int.
    unpremultiplyRow(reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride), w,
                     format == CAIRO_FORMAT_ARGB32, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

bool makeParentDirs(const std::string& path) {
  std::error_code ec;
  const auto parent = std::filesystem::path(path).parent_path();
  // A bare file name has no parent, and there is nothing to create.
  if (parent.empty()) return true;
  std::filesystem::create_directories(parent, ec);
  // Success is judged by the error code, because create_directories also returns false when the
  // folder already exists.
  return !ec;
}

bool writeFile(const std::vector<uint8_t>& bytes, const std::string& path) {
  if (!makeParentDirs(path)) {
    std::fprintf(stderr, "assetgen: cannot create the folder for %s\n", path.c_str());
    return false;
  }
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    return false;
  }
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!f) {
    std::fprintf(stderr, "assetgen: write failed for %s\n", path.c_str());
    return false;
  }
  return true;
}

bool writePng(cairo_surface_t* surface, const std::string& path) {
  auto bytes = encodePng(surface);
  if (bytes.empty()) {
    std::fprintf(stderr, "assetgen: PNG encoding failed for %s\n", path.c_str());
    return false;
  }
  return writeFile(bytes, path);
}

bool writeScrambledFile(const std::vector<uint8_t>& bytes, const std::string& path, const char* key) {
  // scrambleBytes changes its buffer in place, so it gets a copy and the caller's bytes stay as
  // they were.
  std::vector<uint8_t> copy = bytes;
  engine::scrambleBytes(copy.data(), copy.size(), key);
  return writeFile(copy, path);
}

bool writeScrambledPng(cairo_surface_t* surface, const std::string& path, const char* key) {
  auto bytes = encodePng(surface);
  if (bytes.empty()) {
    std::fprintf(stderr, "assetgen: PNG encoding failed for %s\n", path.c_str());
    return false;
  }
  return writeScrambledFile(bytes, path, key);
}

std::vector<uint8_t> readScrambledFile(const std::string& path, const char* key) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return {};
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  engine::scrambleBytes(bytes.data(), bytes.size(), key);
  return bytes;
}

}  // namespace assetgen
