#include "Output.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/asset/FileUtils.h"
#include "neko_deployment.h"

namespace assetgen {

const char* defaultKey() { return neko::deployment::kSCRAMBLE_KEY; }

namespace {
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}
}  // namespace

std::vector<uint8_t> encodePng(cairo_surface_t* surface) {
  std::vector<uint8_t> out;
  if (!surface) return out;
  cairo_surface_flush(surface);
  if (cairo_surface_write_to_png_stream(surface, appendBytes, &out) != CAIRO_STATUS_SUCCESS) out.clear();
  return out;
}

bool makeParentDirs(const std::string& path) {
  std::error_code ec;
  const auto parent = std::filesystem::path(path).parent_path();
  if (parent.empty()) return true;
  std::filesystem::create_directories(parent, ec);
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
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  engine::scrambleBytes(bytes.data(), bytes.size(), key);
  return bytes;
}

}  // namespace assetgen
