#include "Review.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "Blocks.h"
#include "Output.h"

namespace pixel {

namespace {

double toLinear(uint8_t v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
uint8_t toSrgb(double l) {
  l = std::clamp(l, 0.0, 1.0);
  const double c = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
  return static_cast<uint8_t>(std::lround(c * 255));
}

// Dichromat simulation matrices for linear RGB at full severity, from
// G. M. Machado, M. M. Oliveira and L. A. F. Fernandes, "A Physiologically-
// based Model for Simulation of Color Vision Deficiency", IEEE TVCG 15(6),
// 2009, table of severity 1.0.
using M3 = std::array<std::array<double, 3>, 3>;
constexpr M3 kProtanopia{{{0.152286, 1.052583, -0.204868},
                          {0.114503, 0.786281, 0.099216},
                          {-0.003882, -0.048116, 1.051998}}};
constexpr M3 kDeuteranopia{{{0.367322, 0.860646, -0.227968},
                            {0.280085, 0.672501, 0.047413},
                            {-0.011820, 0.042940, 0.968881}}};

// Perceptual grey (sRGB-encoded luminance, 0..1) of a texel laid on a
// backdrop of grey `back`.
double greyOn(Rgba c, double back) {
  const double a = c.a / 255.0;
  const double g = toSrgb(luminance(c)) / 255.0;
  return g * a + back * (1 - a);
}

Pixmap cutOf(const Pixmap& sheet, int id) {
  Pixmap out(kBlockCell, kBlockCell);
  const int x0 = kBlockCell * (id % kBlockColumns), y0 = kBlockCell * (id / kBlockColumns);
  for (int y = 0; y < kBlockCell; ++y)
    for (int x = 0; x < kBlockCell; ++x) out.set(x, y, sheet.get(x0 + x, y0 + y));
  return out;
}

}  // namespace

const char* viewName(View v) {
  switch (v) {
    case View::kColour: return "colour";
    case View::kGrey: return "grey";
    case View::kDeuteranopia: return "deuteranopia";
    default: return "protanopia";
  }
}

double luminance(Rgba c) {
  // Rec. 709 / sRGB primaries.
  return 0.2126 * toLinear(c.r) + 0.7152 * toLinear(c.g) + 0.0722 * toLinear(c.b);
}

Rgba seen(Rgba c, View v) {
  if (v == View::kColour) return c;
  if (v == View::kGrey) {
    const uint8_t g = toSrgb(luminance(c));
    return {g, g, g, c.a};
  }
  const M3& m = v == View::kProtanopia ? kProtanopia : kDeuteranopia;
  const double r = toLinear(c.r), g = toLinear(c.g), b = toLinear(c.b);
  return {toSrgb(m[0][0] * r + m[0][1] * g + m[0][2] * b), toSrgb(m[1][0] * r + m[1][1] * g + m[1][2] * b),
          toSrgb(m[2][0] * r + m[2][1] * g + m[2][2] * b), c.a};
}

double greyDifference(const Pixmap& a, const Pixmap& b) {
  // A grey between the boards' dark outlines and their pale tops.
  constexpr double kBackdrop = 0.5;
  // The smallest step of grey that still reads at a glance (about 20 of 255).
  constexpr double kVisibleStep = 0.08;
  const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
  constexpr int kBlur = 2;
  int differ = 0, drawn = 0;
  for (int y = 0; y + kBlur - 1 < h; ++y)
    for (int x = 0; x + kBlur - 1 < w; ++x) {
      double ga = 0, gb = 0;
      bool any = false;
      for (int j = 0; j < kBlur; ++j)
        for (int i = 0; i < kBlur; ++i) {
          const Rgba pa = a.get(x + i, y + j), pb = b.get(x + i, y + j);
          any = any || pa.a || pb.a;
          ga += greyOn(pa, kBackdrop) / (kBlur * kBlur);
          gb += greyOn(pb, kBackdrop) / (kBlur * kBlur);
        }
      if (!any) continue;
      ++drawn;
      differ += std::fabs(ga - gb) > kVisibleStep;
    }
  return drawn ? static_cast<double>(differ) / drawn : 0.0;
}

Pixmap blockCell(const Pixmap& sheet, int id) {
  Pixmap out(kBlockCell, kBlockCell);
  out.blit(cutOf(sheet, id), 0, 0);
  return out;
}

Pixmap blockInFloor(const Pixmap& sheet, int id, int floorId) {
  // A step in x moves 16 texels left and 8 down, a step in z 16 right and 8
  // down; the middle cell (1, 1) lands at (32, 16) of a 100 x 68 patch.
  // Only the texels where the middle block is still seen are kept.
  Pixmap patch(kBlockCell + 64, kBlockCell + 32);
  std::vector<bool> middle(static_cast<size_t>(patch.width() * patch.height()), false);
  for (int s = 0; s <= 4; ++s)
    for (int x = 0; x < 3; ++x)
      for (int z = 0; z < 3; ++z) {
        if (x + z != s) continue;
        const bool mid = x == 1 && z == 1;
        const Pixmap cell = cutOf(sheet, mid ? id : floorId);
        const int ox = 32 + 16 * (z - x), oy = 8 * (x + z);
        for (int j = 0; j < kBlockCell; ++j)
          for (int i = 0; i < kBlockCell; ++i) {
            const Rgba c = cell.get(i, j);
            if (!c.a) continue;
            patch.blend(ox + i, oy + j, c);
            middle[static_cast<size_t>((oy + j) * patch.width() + ox + i)] = mid;
          }
      }
  Pixmap out(kBlockCell, kBlockCell);
  for (int y = 0; y < kBlockCell; ++y)
    for (int x = 0; x < kBlockCell; ++x)
      if (middle[static_cast<size_t>((16 + y) * patch.width() + 32 + x)]) out.set(x, y, patch.get(32 + x, 16 + y));
  return out;
}

namespace {

void fillRect(Pixmap& p, int x0, int y0, int w, int h, Rgba c) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) p.set(x, y, c);
}

Pixmap loadPng(const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    throw std::runtime_error("cannot read the board shot " + path);
  }
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  Pixmap out(w, h);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
    for (int x = 0; x < w; ++x) {
      const uint32_t v = row[x];
      const uint8_t a = v >> 24;
      auto un = [a](uint32_t c) { return static_cast<uint8_t>(a ? std::min(255u, (c * 255 + a / 2) / a) : 0); };
      out.set(x, y, {un((v >> 16) & 255), un((v >> 8) & 255), un(v & 255), a});
    }
  }
  cairo_surface_destroy(s);
  return out;
}

}  // namespace

std::vector<std::string> writeReviewSheets(const Pixmap& blockSheet, const std::vector<BoardShot>& boards,
                                           const std::string& dir) {
  std::filesystem::create_directories(dir);
  constexpr int kSheetScale = 5, kPad = 24, kGap = 16;
  std::vector<Pixmap> shots;
  for (const BoardShot& b : boards) shots.push_back(loadPng(b.path));
  int shotsW = 0, shotsH = 0;
  for (const Pixmap& s : shots) {
    shotsW += s.width() + (shotsW ? kGap : 0);
    shotsH = std::max(shotsH, s.height());
  }
  const int sheetW = blockSheet.width() * kSheetScale, sheetH = blockSheet.height() * kSheetScale;
  const int W = std::max(sheetW, shotsW) + 2 * kPad, H = sheetH + kPad * 3 + shotsH + 24;
  std::vector<std::string> written;
  for (View v : {View::kColour, View::kGrey, View::kDeuteranopia, View::kProtanopia}) {
    Pixmap page(W, H);
    page.fill({238, 230, 220, 255});
    // The block cells on two board-like backdrops, a pale and a dark one
    // in alternate columns, so that a block is judged where it will stand.
    for (int id = 0; id < kBlockColumns * kBlockRows; ++id) {
      const int cx = kPad + (id % kBlockColumns) * kBlockCell * kSheetScale;
      const int cy = kPad + (id / kBlockColumns) * kBlockCell * kSheetScale;
      const bool dark = (id % kBlockColumns + id / kBlockColumns) % 2;
      fillRect(page, cx, cy, kBlockCell * kSheetScale, kBlockCell * kSheetScale,
               dark ? Rgba{120, 138, 150, 255} : Rgba{206, 220, 200, 255});
    }
    for (int y = 0; y < sheetH; ++y)
      for (int x = 0; x < sheetW; ++x) page.blend(kPad + x, kPad + y, blockSheet.get(x / kSheetScale, y / kSheetScale));
    int ox = kPad;
    const int oy = kPad * 2 + sheetH + 24;
    for (const Pixmap& s : shots) {
      page.blit(s, ox, oy);
      ox += s.width() + kGap;
    }
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) page.set(x, y, seen(page.get(x, y), v));
    // Labels go on after the simulation, so they stay legible in every view.
    cairo_surface_t* surf = page.toSurface(1);
    cairo_t* cr = cairo_create(surf);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 16);
    for (int id = 0; id < kBlockColumns * kBlockRows; ++id) {
      const double cx = kPad + (id % kBlockColumns) * kBlockCell * kSheetScale + 4;
      const double cy = kPad + (id / kBlockColumns) * kBlockCell * kSheetScale + 18;
      cairo_set_source_rgb(cr, 0.2, 0.05, 0.15);
      cairo_move_to(cr, cx, cy);
      cairo_show_text(cr, std::to_string(id).c_str());
    }
    ox = kPad;
    for (size_t i = 0; i < shots.size(); ++i) {
      cairo_move_to(cr, ox, oy - 8);
      cairo_show_text(cr, boards[i].label.c_str());
      ox += shots[i].width() + kGap;
    }
    cairo_move_to(cr, kPad, H - 6.0);
    cairo_show_text(cr, viewName(v));
    cairo_destroy(cr);
    cairo_surface_flush(surf);
    auto save = [&](cairo_surface_t* out, const std::string& name) {
      const std::string path = dir + "/" + name + "_" + viewName(v) + ".png";
      if (!assetgen::writePng(out, path)) throw std::runtime_error("cannot write " + path);
      written.push_back(path);
    };
    save(surf, "review");
    // Close-ups that a viewer shows at full size: the sheet alone, and the
    // boards in a grid of three, cut to the part of the screen the board and
    // the tray stand in.
    auto part = [&](const std::vector<std::array<int, 6>>& cuts, int w, int h) {
      cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
      cairo_t* c = cairo_create(out);
      for (const auto& k : cuts) {  // source x, y, w, h; destination x, y
        cairo_set_source_surface(c, surf, k[4] - k[0], k[5] - k[1]);
        cairo_rectangle(c, k[4], k[5], k[2], k[3]);
        cairo_fill(c);
      }
      cairo_destroy(c);
      return out;
    };
    cairo_surface_t* sheetPart = part({{0, 0, sheetW + 2 * kPad, sheetH + 2 * kPad, 0, 0}}, sheetW + 2 * kPad,
                                      sheetH + 2 * kPad);
    save(sheetPart, "blocks");
    cairo_surface_destroy(sheetPart);
    if (!shots.empty()) {
      const int cutTop = oy - 24, cutH = shotsH * 7 / 8 + 24, cutW = shots[0].width();
      std::vector<std::array<int, 6>> cuts;
      int x = kPad;
      for (size_t i = 0; i < shots.size(); ++i) {
        cuts.push_back({x, cutTop, cutW, cutH, static_cast<int>(i % 3) * (cutW + kGap),
                        static_cast<int>(i / 3) * (cutH + kGap)});
        x += shots[i].width() + kGap;
      }
      const int rows = static_cast<int>((shots.size() + 2) / 3);
      cairo_surface_t* boardsPart = part(cuts, 3 * cutW + 2 * kGap, rows * (cutH + kGap));
      save(boardsPart, "boards");
      cairo_surface_destroy(boardsPart);
    }
    cairo_surface_destroy(surf);
  }
  return written;
}

}  // namespace pixel
