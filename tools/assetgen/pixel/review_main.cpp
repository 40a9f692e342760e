// assetgen-review: the block sheet drawn from content/ and screenshots of the
// play screen, in colour, greyscale and two colour-blind simulations.
//
//   assetgen-review --content DIR --out DIR [--cells ID,ID...] [LABEL=SHOT.png ...]
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "Blocks.h"
#include "Review.h"
#include "Template.h"

// Parses the arguments, draws the block sheet from the template under the content directory and
// hands it, with the labelled screenshots, to writeReviewSheets, printing the paths that come
// back. When cell ids were given, it then builds one extra picture of just those cells and saves
// it in colour and in grey. Bad usage ends with status 2 before anything is drawn; an exception
// from the drawing ends with status 1.
int main(int argc, char** argv) {
  std::string content, out;
  std::vector<pixel::BoardShot> boards;
  std::vector<int> cells;  // --cells 12,13: those cells alone, large
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--content" || a == "--out") && i + 1 < argc) {
      (a == "--content" ? content : out) = argv[++i];
    } else if (a == "--cells" && i + 1 < argc) {
      // atoi stops at the comma, so "12,13" yields 12, then the list shrinks to "13" and at last
      // to an empty string, which ends the loop.
      for (std::string list = argv[++i]; !list.empty();) {
        cells.push_back(std::atoi(list.c_str()));
        const size_t comma = list.find(',');
        list = comma == std::string::npos ? "" : list.substr(comma + 1);
      }
    } else if (a.find('=') != std::string::npos && a.rfind("--", 0) != 0) {
      // Splits at the first '=', so a path may itself contain one. Arguments starting with "--"
      // are kept out, which sends a misspelt option to the usage text.
      boards.push_back({a.substr(0, a.find('=')), a.substr(a.find('=') + 1)});
    } else {
      std::fprintf(stderr, "usage: assetgen-review --content DIR --out DIR [--cells ID,ID...] [LABEL=SHOT.png ...]\n");
      return 2;
    }
  }
  if (content.empty() || out.empty()) {
    std::fprintf(stderr, "usage: assetgen-review --content DIR --out DIR [--cells ID,ID...] [LABEL=SHOT.png ...]\n");
    return 2;
  }
  try {
    const pixel::Pixmap sheet = pixel::buildBlockSheet(pixel::loadTemplate(content + "/pixel/blocks.txt"));
    for (const std::string& p : pixel::writeReviewSheets(sheet, boards, out)) std::printf("%s\n", p.c_str());
    if (!cells.empty()) {
      // Alone and in a stone floor, side by side, at 10 screen pixels a texel.
      pixel::Pixmap row(pixel::kBlockCell * static_cast<int>(cells.size()), pixel::kBlockCell * 2);
      row.fill({150, 165, 175, 255});
      for (size_t k = 0; k < cells.size(); ++k) {
        row.blit(pixel::blockCell(sheet, cells[k]), pixel::kBlockCell * static_cast<int>(k), 0);
        row.blit(pixel::blockInFloor(sheet, cells[k], 2), pixel::kBlockCell * static_cast<int>(k), pixel::kBlockCell);
      }
      for (pixel::View v : {pixel::View::kColour, pixel::View::kGrey}) {
        // Each view recolours a fresh copy, because filtering the row in place would feed one
        // view's result into the next.
        pixel::Pixmap seenRow = row;
        for (int y = 0; y < row.height(); ++y)
          for (int x = 0; x < row.width(); ++x) seenRow.set(x, y, pixel::seen(row.get(x, y), v));
        cairo_surface_t* big = seenRow.toSurface(10);
        const std::string path = out + "/cells_" + pixel::viewName(v) + ".png";
        cairo_surface_write_to_png(big, path.c_str());
        cairo_surface_destroy(big);
        std::printf("%s\n", path.c_str());
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen-review: %s\n", e.what());
    return 1;
  }
  return 0;
}
