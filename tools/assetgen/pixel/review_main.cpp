// assetgen-review: the block sheet drawn from content/ and screenshots of the
// play screen, in colour, greyscale and two colour-blind simulations.
//
//   assetgen-review --content DIR --out DIR [LABEL=SHOT.png ...]
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "Blocks.h"
#include "Review.h"
#include "Template.h"

int main(int argc, char** argv) {
  std::string content, out;
  std::vector<pixel::BoardShot> boards;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--content" || a == "--out") && i + 1 < argc) {
      (a == "--content" ? content : out) = argv[++i];
    } else if (a.find('=') != std::string::npos && a.rfind("--", 0) != 0) {
      boards.push_back({a.substr(0, a.find('=')), a.substr(a.find('=') + 1)});
    } else {
      std::fprintf(stderr, "usage: assetgen-review --content DIR --out DIR [LABEL=SHOT.png ...]\n");
      return 2;
    }
  }
  if (content.empty() || out.empty()) {
    std::fprintf(stderr, "usage: assetgen-review --content DIR --out DIR [LABEL=SHOT.png ...]\n");
    return 2;
  }
  try {
    const pixel::Pixmap sheet = pixel::buildBlockSheet(pixel::loadTemplate(content + "/pixel/blocks.txt"));
    for (const std::string& p : pixel::writeReviewSheets(sheet, boards, out)) std::printf("%s\n", p.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen-review: %s\n", e.what());
    return 1;
  }
  return 0;
}
