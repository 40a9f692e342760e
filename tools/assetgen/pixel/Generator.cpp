/*
 * Turns the templates, theme palettes and catalogue into the packaged sheets and atlases, and into
 * review images when a contact folder is given. Sources are loaded and matched first, so a
 * malformed one stops the run before anything is written. Cats are drawn in one pass and scaled in
 * a second, because their common scale depends on the largest of them. Themes are drawn on worker
 * threads that leave results in per-theme slots, which the main thread reads after joining. The
 * thumbnail atlas collects cats first and theme stills afterwards, so it is written only once both
 * are done.
 */
#include "Generator.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "AtlasBuilder.h"
#include "Blocks.h"
#include "Catalog.h"
#include "Cats.h"
#include "Contact.h"
#include "Output.h"
#include "Themes.h"

namespace pixel {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Frees the surface before testing the result, so the throw leaks nothing. A path joins the
// written list only after its file succeeded.
void writeSheet(const Pixmap& p, const std::string& outDir, const std::string& rel, std::vector<std::string>& written) {
  cairo_surface_t* s = p.toSurface(1);
  bool ok = assetgen::writeScrambledPng(s, outDir + "/" + rel);
  cairo_surface_destroy(s);
  if (!ok) throw std::runtime_error("cannot write " + outDir + "/" + rel);
  written.push_back(rel);
}

Pixmap cut(const Pixmap& p, int x, int y, int w, int h) {
  Pixmap out(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.set(i, j, p.get(x + i, y + j));
  return out;
}

// The cat's standing frame, cropped to its texels.
Pixmap catPortrait(const Pixmap& sheet) {
  // The box is measured from the frame's corner, not the sheet's, so the cut below adds kCatFrame
  // to y. Nothing is added to x because the frame is in column 0.
  Box b = opaqueBounds(sheet, 0, kCatFrame, kCatFrame, kCatFrame);  // first walking frame: the liveliest pose
  return cut(sheet, b.x0, kCatFrame + b.y0, b.x1 - b.x0, b.y1 - b.y0);
}

// Four quarter arcs run clockwise from the top right corner, and cairo joins each to the next with
// a straight edge. The new sub-path keeps a line from being drawn from an earlier current point to
// the first arc.
void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
  cairo_close_path(cr);
}

// A cat for the shop grid and the capsule draw: the pixel cat scaled up by a
// whole factor (crisp), on a soft shadow so a black tint still reads as a cat.
cairo_surface_t* catThumb(const Pixmap& portrait, int scale, int maxH) {
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCatThumbW, kCatThumbH);
  cairo_t* cr = cairo_create(out);
  const int w = portrait.width() * scale, h = portrait.height() * scale;
  // Feet on one line for every cat, the tallest cat centred.
  const double x = (kCatThumbW - w) / 2.0, y = (kCatThumbH - maxH * scale) / 2.0 + (maxH - portrait.height()) * scale;
  cairo_save(cr);
  // The sum y + h is the feet line and does not depend on the portrait's own height. With maxH 30
  // and scale 4 it is 15 + 120 = 135 for every cat, so the shadow is centred at 131. The vertical
  // scale of 0.22 flattens the circle drawn below into an ellipse.
  cairo_translate(cr, kCatThumbW / 2.0, y + h - 4);
  cairo_scale(cr, 1, 0.22);
  cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, w * 0.55);
  cairo_pattern_add_color_stop_rgba(g, 0, 0.35, 0.24, 0.42, 0.35);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.35, 0.24, 0.42, 0);
  cairo_set_source(cr, g);
  cairo_arc(cr, 0, 0, w * 0.55, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_restore(cr);
  cairo_surface_t* art = portrait.toSurface(scale);
  // An odd difference in width gives a half pixel, which would smear the hard edges, so the corner
  // is rounded to whole pixels.
  cairo_set_source_surface(cr, art, std::round(x), std::round(y));
  cairo_paint(cr);
  cairo_surface_destroy(art);
  cairo_destroy(cr);
  cairo_surface_flush(out);
  return out;
}

// A theme in miniature: its title screen, cropped to the thumbnail's shape,
// in a rounded frame.
cairo_surface_t* themeThumb(cairo_surface_t* preview) {
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kThemeThumbW, kThemeThumbH);
  cairo_t* cr = cairo_create(out);
  const double pw = cairo_image_surface_get_width(preview), ph = cairo_image_surface_get_height(preview);
  roundRectPath(cr, 4, 4, kThemeThumbW - 8, kThemeThumbH - 8, 26);
  cairo_save(cr);
  // The path is kept for the stroke after the restore. Cairo's save and restore cover the clip and
  // the scale but not the path, so the frame is stroked at full size and unclipped, over the edge
  // of the picture.
  cairo_clip_preserve(cr);
  // The width decides the scale on both axes, and the excess height is cropped equally at top and
  // bottom. A 540 x 960 preview shows 540 * 260 / 240 = 585 of its rows, so it is shifted up by
  // 187.5.
  cairo_scale(cr, kThemeThumbW / pw, kThemeThumbW / pw);
  cairo_set_source_surface(cr, preview, 0, -(ph - pw * kThemeThumbH / kThemeThumbW) / 2);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_set_line_width(cr, 6);
  cairo_set_source_rgb(cr, 0.36, 0.30, 0.21);
  cairo_stroke(cr);
  // Inset 5 further than the first path with a radius 5 smaller, so both outlines share their
  // corner centres.
  roundRectPath(cr, 9, 9, kThemeThumbW - 18, kThemeThumbH - 18, 21);
  cairo_set_line_width(cr, 3);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
  cairo_stroke(cr);
  cairo_destroy(cr);
  cairo_surface_flush(out);
  return out;
}

std::string twoDigits(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

std::vector<std::string> generateAll(const GenerateOptions& opt) {
  const std::string& out = opt.outDir;
  const std::string contact = opt.contactDir;
  std::vector<std::string> written;

  const TemplateFile blocks = loadTemplate(opt.contentDir + "/pixel/blocks.txt");
  const TemplateFile catsTf = loadTemplate(opt.contentDir + "/pixel/cats.txt");
  // Each theme's palette lives in its own folder, beside its title layout.
  std::vector<TemplateFile> themePalettes;
  for (int i = 0; i < kThemeCount; ++i)
    themePalettes.push_back(loadTemplate(opt.contentDir + "/themes/theme_" + twoDigits(i) + "/palette.txt"));
  const Catalog catalog = loadCatalog(opt.contentDir + "/catalog.json");
  const CatSources cats = loadCatSources(catsTf);

  // Match every catalogue cat with its coat recipe before drawing anything.
  std::vector<const CatRecipe*> recipes;
  // Fills recipes in catalogue order, so recipes[i] belongs to characters[i]. The pointers refer
  // to elements of cats.cats, which must not be resized or moved while they are in use.
  for (const auto& item : catalog.characters) {
    const int n = catFileNumber(item.file);
    auto it = std::find_if(cats.cats.begin(), cats.cats.end(), [n](const CatRecipe& r) { return r.number == n; });
    if (it == cats.cats.end())
      throw SourceError(catalog.path, item.line, "no 'cat " + std::to_string(n) + "' recipe in " + catsTf.path);
    recipes.push_back(&*it);
  }
  // The theme thumbnails below take previews[i] for textures[i], so the two lists must have the
  // same length.
  if (catalog.textures.size() != static_cast<size_t>(kThemeCount))
    throw SourceError(catalog.path, 1, "the catalogue must list exactly " + std::to_string(kThemeCount) + " themes");
  if (cats.kittens.size() != 5) throw SourceError(catsTf.path, 1, "five kittens are needed (kitten 1 .. kitten 5)");

  // Board sheets.
  Pixmap blockSheet = buildBlockSheet(blocks);
  writeSheet(blockSheet, out, "texture/block.dat", written);
  Pixmap cursor = buildCursorSheet(blocks);
  writeSheet(cursor, out, "texture/dot_drop.dat", written);

  // Cats, their gauge pictures and shop thumbnails.
  int maxIndex = 0;
  for (const auto& item : catalog.characters) maxIndex = std::max(maxIndex, item.index);
  // Cells are placed by index, not by catalogue position: a highest index of 23 needs 3 rows, and
  // unused indices leave empty cells.
  const int gameCatRows = maxIndex / 10 + 1;
  Pixmap gameCat(kGameCatCell * 10, kGameCatCell * gameCatRows);
  assetgen::AtlasBuilder thumbs("tp_thumbnail");
  std::vector<Pixmap> catSheets, portraits;
  // Starting at 1 keeps the divisions below valid even when there are no cats.
  int maxW = 1, maxH = 1;
  for (size_t i = 0; i < catalog.characters.size(); ++i) {
    Pixmap sheet = buildCatSheet(*recipes[i], catsTf);
    writeSheet(sheet, out, catalog.characters[i].file, written);
    portraits.push_back(catPortrait(sheet));
    maxW = std::max(maxW, portraits.back().width());
    maxH = std::max(maxH, portraits.back().height());
    // Moved last, because the portrait is cut from the sheet above.
    if (!contact.empty()) catSheets.push_back(std::move(sheet));
  }
  // One scale for every cat, so that big and small cats keep their sizes.
  const int gs = std::max(1, std::min((kGameCatCell - 4) / maxW, (kGameCatCell - 4) / maxH));
  const int ts = std::max(1, std::min((kCatThumbW - 16) / maxW, (kCatThumbH - 20) / maxH));
  for (size_t i = 0; i < catalog.characters.size(); ++i) {
    const auto& item = catalog.characters[i];
    const Pixmap& portrait = portraits[i];
    Pixmap big(portrait.width() * gs, portrait.height() * gs);
    for (int y = 0; y < big.height(); ++y)
      for (int x = 0; x < big.width(); ++x) big.set(x, y, portrait.get(x / gs, y / gs));
    // Index 23 lands in column 3, row 2, at (324, 216). Feet share a line here too: with maxH 33
    // and gs 3, a portrait 30 high starts at 4 + 9 = 13 and ends at 103, just where the tallest
    // ends.
    gameCat.blit(big, (item.index % 10) * kGameCatCell + (kGameCatCell - big.width()) / 2,
                 (item.index / 10) * kGameCatCell + (kGameCatCell - maxH * gs) / 2 + (maxH - portrait.height()) * gs);
    cairo_surface_t* t = catThumb(portrait, ts, maxH);
    // The cat is pixel art at a whole scale: it halves with hard edges.
    if (!thumbs.addFrame(item.thumb, t, assetgen::Resample::Nearest))
      throw SourceError(catalog.path, item.line, "cannot add thumbnail " + item.thumb);
    cairo_surface_destroy(t);
  }
  writeSheet(gameCat, out, "texture/ui_game_cat.dat", written);

  // Title kittens and their marks.
  std::vector<Pixmap> kittenSheets;
  for (const auto& k : cats.kittens) {
    Pixmap sheet = buildKittenSheet(k, catsTf);
    writeSheet(sheet, out, "cat/top_cat_" + twoDigits(k.number) + ".dat", written);
    kittenSheets.push_back(std::move(sheet));
  }
  Pixmap zzz = buildSleepMark(catsTf), ex = buildSurpriseMark(catsTf);
  writeSheet(zzz, out, "cat/top_cat_zzz.dat", written);
  writeSheet(ex, out, "cat/top_cat_ex.dat", written);

  // Themes: independent of each other, so they are drawn side by side.
  std::vector<cairo_surface_t*> previews(kThemeCount, nullptr);
  std::vector<std::exception_ptr> errors(kThemeCount);
  std::vector<std::vector<std::string>> themeFiles(kThemeCount);
  std::atomic<int> next{0};
  auto worker = [&]() {
    // The atomic increment hands each index to exactly one worker, and a worker that finishes
    // early simply takes the next theme.
    for (int i = next++; i < kThemeCount; i = next++) {
      try {
        ThemeArt art = buildTheme(i, themePalettes[static_cast<size_t>(i)]);
        assetgen::AtlasBuilder atlas("tp_textureset_" + twoDigits(i));
        for (const auto& f : art.frames)
          if (!atlas.addFrame(f.name, f.image)) throw std::runtime_error("theme " + twoDigits(i) + ": cannot add " + f.name);
        if (!atlas.write(out + "/texture")) throw std::runtime_error("cannot write the atlas of theme " + twoDigits(i));
        themeFiles[i].push_back("texture/tp_textureset_" + twoDigits(i) + ".dat");
        // The still of the title as the player sees it, from its own layout.
        const auto layout = loadTitleLayout(opt.contentDir + "/" + TitleBackground::layoutFile(i), art);
        // The review sheet of titles below divides by this same 540 x 960, so the sizes must
        // change together.
        previews[i] = composeThemePreview(art, layout, 540, 960);
        if (!contact.empty())
          atlas.writeContactSheet(contact + "/tp_textureset_" + twoDigits(i) + ".png", 0.25);
      } catch (...) {
        // An exception leaving a thread function would end the program, so it is stored for the
        // main thread. The worker then goes on to the next theme.
        errors[i] = std::current_exception();
      }
    }
  };
  // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of one.
  // More threads than themes would find nothing to do.
  int jobs = opt.jobs > 0 ? opt.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  jobs = std::min(jobs, kThemeCount);
  std::vector<std::thread> pool;
  for (int j = 0; j < jobs; ++j) pool.emplace_back(worker);
  for (auto& t : pool) t.join();
  // Checked only after every join, when no worker can still touch a slot. The error of the lowest
  // theme number is rethrown, whichever failed first in time, and finished previews are released
  // before that.
  for (int i = 0; i < kThemeCount; ++i)
    if (errors[i]) {
      for (auto* p : previews)
        if (p) cairo_surface_destroy(p);
      std::rethrow_exception(errors[i]);  // keeps a malformed palette's file and line
    }
  // Merged in theme order, so the returned list does not depend on thread timing.
  for (const auto& f : themeFiles) written.insert(written.end(), f.begin(), f.end());

  for (size_t i = 0; i < catalog.textures.size(); ++i) {
    cairo_surface_t* t = themeThumb(previews[i]);
    if (!thumbs.addFrame(catalog.textures[i].thumb, t))
      throw SourceError(catalog.path, catalog.textures[i].line, "cannot add thumbnail " + catalog.textures[i].thumb);
    cairo_surface_destroy(t);
  }
  if (!thumbs.write(out + "/texture")) throw std::runtime_error("cannot write texture/tp_thumbnail.dat");
  written.push_back("texture/tp_thumbnail.dat");

  if (!contact.empty()) {
    std::vector<ContactCell> cells;
    for (int id = 0; id <= kMaxBlockId; ++id)
      cells.push_back({(id % kBlockColumns) * kBlockCell, (id / kBlockColumns) * kBlockCell, kBlockCell, kBlockCell,
                       std::to_string(id)});
    writeContactSheet(blockSheet, cells, 5, contact + "/block.png");
    cells.clear();
    // The columns run backwards: L8 is cut at x = 0 and L0 at x = 288.
    for (int l = 0; l <= 8; ++l) {
      cells.push_back({36 * (8 - l), kCursorValidY, kCursorWidth, kCursorHeight, "L" + std::to_string(l)});
      cells.push_back({36 * (8 - l), kCursorRefusedY, kCursorWidth, kCursorHeight, "no " + std::to_string(l)});
    }
    writeContactSheet(cursor, cells, 3, contact + "/dot_drop.png");
    for (size_t i = 0; i < catSheets.size(); ++i) {
      cells.clear();
      for (int r = 0; r < kCatRows; ++r)
        for (int c = 0; c < kCatColumns; ++c)
          cells.push_back({c * kCatFrame, r * kCatFrame, kCatFrame, kCatFrame, std::to_string(c) + "," + std::to_string(r)});
      // Drops the first four characters and the last four, so "cat/cat_01.dat" becomes "cat_01".
      // This relies on catalogue paths having that shape.
      std::string name = catalog.characters[i].file.substr(4, catalog.characters[i].file.size() - 8);
      writeContactSheet(catSheets[i], cells, 4, contact + "/" + name + ".png");
    }
    for (size_t i = 0; i < kittenSheets.size(); ++i) {
      cells.clear();
      for (int r = 0; r < kKittenRows; ++r)
        for (int c = 0; c < kKittenColumns; ++c)
          cells.push_back({c * kKittenCell, r * kKittenCell, kKittenCell, kKittenCell,
                           std::to_string(c) + "," + std::to_string(r)});
      writeContactSheet(kittenSheets[i], cells, 4, contact + "/top_cat_" + twoDigits(static_cast<int>(i) + 1) + ".png");
    }
    writeContactSheet(zzz, {}, 6, contact + "/top_cat_zzz.png");
    writeContactSheet(ex, {}, 6, contact + "/top_cat_ex.png");
    cells.clear();
    for (const auto& item : catalog.characters)
      cells.push_back({(item.index % 10) * kGameCatCell, (item.index / 10) * kGameCatCell, kGameCatCell, kGameCatCell,
                       std::to_string(item.index)});
    writeContactSheet(gameCat, cells, 1, contact + "/ui_game_cat.png");
    thumbs.writeContactSheet(contact + "/tp_thumbnail.png", 0.5);
    // Every title screen side by side, as the player first sees it.
    const int pw = 270, ph = 480;
    // Eight columns by three rows, room for 24 themes. Each tile is 282 x 492, which leaves 6
    // pixels around every picture.
    cairo_surface_t* all = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8 * (pw + 12), 3 * (ph + 12));
    cairo_t* cr = cairo_create(all);
    cairo_set_source_rgb(cr, 0.25, 0.22, 0.28);
    cairo_paint(cr);
    for (int i = 0; i < kThemeCount; ++i) {
      // Without the save and restore, each theme's shift and halving would pile onto the previous
      // one's.
      cairo_save(cr);
      cairo_translate(cr, (i % 8) * (pw + 12) + 6, (i / 8) * (ph + 12) + 6);
      cairo_scale(cr, pw / 540.0, ph / 960.0);
      cairo_set_source_surface(cr, previews[i], 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    cairo_destroy(cr);
    assetgen::writePng(all, contact + "/themes_title.png");
    cairo_surface_destroy(all);
  }
  // Released last, since both the thumbnails and the review sheet of titles draw from them.
  for (auto* p : previews) cairo_surface_destroy(p);
  return written;
}

}  // namespace pixel
