/*
 * Paints a padded background, a checkerboard, the enlarged art, and then one frame and label per
 * cell, so each layer covers the one before. Cell positions are in sheet texels and become pixels
 * only here, through scale and the padding. The finished image goes to the PNG writer, whose
 * result is returned.
 */
#include "Contact.h"

#include "Output.h"

namespace pixel {

bool writeContactSheet(const Pixmap& sheet, const std::vector<ContactCell>& cells, int scale,
                       const std::string& path) {
  const int pad = 22;
  int maxX = sheet.width(), maxY = sheet.height();
  const int W = maxX * scale + 2 * pad, H = maxY * scale + 2 * pad + 16;
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  cairo_t* cr = cairo_create(out);
  cairo_set_source_rgb(cr, 0.93, 0.9, 0.86);
  cairo_paint(cr);
  const int check = 4 * scale;
  // Squares cover 4 texels each and may run into the padding: a 102-texel sheet starts its last
  // square at 100.
  for (int y = 0; y < maxY * scale; y += check)
    for (int x = 0; x < maxX * scale; x += check) {
      bool dark = ((x / check) + (y / check)) % 2;
      cairo_set_source_rgb(cr, dark ? 0.80 : 0.86, dark ? 0.83 : 0.88, dark ? 0.86 : 0.9);
      cairo_rectangle(cr, pad + x, pad + y, check, check);
      cairo_fill(cr);
    }
  cairo_surface_t* art = sheet.toSurface(scale);
  cairo_set_source_surface(cr, art, pad, pad);
  cairo_paint(cr);
  cairo_surface_destroy(art);
  cairo_set_line_width(cr, 1);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 11);
  for (const auto& c : cells) {
    cairo_set_source_rgba(cr, 0.4, 0.3, 0.5, 0.45);
    // Half-pixel offsets put the one-pixel line on whole pixels, and the size less one keeps it
    // inside the cell.
    cairo_rectangle(cr, pad + c.x * scale + 0.5, pad + c.y * scale + 0.5, c.w * scale - 1, c.h * scale - 1);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.55, 0.1, 0.25);
    cairo_move_to(cr, pad + c.x * scale + 2, pad + c.y * scale + 11);
    cairo_show_text(cr, c.label.c_str());
  }
  cairo_destroy(cr);
  bool ok = assetgen::writePng(out, path);
  cairo_surface_destroy(out);
  return ok;
}

}  // namespace pixel
