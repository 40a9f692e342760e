// assetgen-pixel: draws the board's blocks and cursor, the cats, kittens and
// marks, the cat and theme thumbnails and the 24 theme atlases from content/.
//
//   assetgen-pixel --content DIR --out DIR [--contact-sheet DIR] [--jobs N]
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "Generator.h"
#include "Template.h"

int main(int argc, char** argv) {
  pixel::GenerateOptions opt;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "assetgen-pixel: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--content") opt.contentDir = value();
    else if (a == "--out") opt.outDir = value();
    else if (a == "--contact-sheet") opt.contactDir = value();
    else if (a == "--jobs") opt.jobs = std::atoi(value().c_str());
    else {
      std::fprintf(stderr, "usage: assetgen-pixel --content DIR --out DIR [--contact-sheet DIR] [--jobs N]\n");
      return 2;
    }
  }
  if (opt.contentDir.empty() || opt.outDir.empty()) {
    std::fprintf(stderr, "usage: assetgen-pixel --content DIR --out DIR [--contact-sheet DIR] [--jobs N]\n");
    return 2;
  }
  try {
    auto files = pixel::generateAll(opt);
    std::printf("assetgen-pixel: wrote %zu files into %s\n", files.size(), opt.outDir.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen-pixel: %s\n", e.what());
    return 1;
  }
  return 0;
}
