// Everything assetgen-pixel writes, from the sources under content/.
#pragma once

#include <string>
#include <vector>

namespace pixel {

struct GenerateOptions {
  std::string contentDir;  // the repository's content/ folder
  std::string outDir;      // the packaged resource folder
  std::string contactDir;  // review sheets; empty for none
  int jobs = 0;            // worker threads for the themes; 0 = as many as cores
};

// Writes every packaged file; returns the paths written, relative to outDir.
// Throws SourceError for malformed sources and std::runtime_error when a
// file cannot be written.
std::vector<std::string> generateAll(const GenerateOptions& opt);

constexpr int kGameCatCell = 108;  // "texture/ui_game_cat.dat" cells, ten per row
// The same size as the shop's locked-theme picture "bg_black_tmb.png", which
// takes a theme thumbnail's place until the theme is owned.
constexpr int kThemeThumbW = 240, kThemeThumbH = 260;
constexpr int kCatThumbW = 170, kCatThumbH = 150;

}  // namespace pixel
