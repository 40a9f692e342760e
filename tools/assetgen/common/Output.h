// Writing packaged files: every ".dat" the game reads is XOR-scrambled with
// the deployment key, so the tools scramble on the way out.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// The key every packaged ".dat" is scrambled with.
const char* defaultKey();

// PNG bytes of an ARGB32 surface (straight alpha, as libpng wants).
// Byte-identical for identical pixels: no timestamps, fixed settings.
std::vector<uint8_t> encodePng(cairo_surface_t* surface);

// Writes `bytes` XOR-scrambled with `key` to `path`, creating parent
// directories. Returns false (and prints one line to stderr) on failure.
bool writeScrambledFile(const std::vector<uint8_t>& bytes, const std::string& path,
                        const char* key = defaultKey());
bool writeScrambledPng(cairo_surface_t* surface, const std::string& path,
                       const char* key = defaultKey());

// Plain writes, for review sheets and unscrambled outputs.
bool writeFile(const std::vector<uint8_t>& bytes, const std::string& path);
bool writePng(cairo_surface_t* surface, const std::string& path);

// Reads a whole file and undoes the scramble (the same XOR). Empty on failure.
std::vector<uint8_t> readScrambledFile(const std::string& path, const char* key = defaultKey());

bool makeParentDirs(const std::string& path);

}  // namespace assetgen
