// Draws the game's application icon: a ginger cat's face on a rounded tile,
// in the game's look (pastel surfaces, warm brown outlines, a tinted shadow).
// Vector art, so every size is drawn crisp rather than scaled.
//
//   nekomichi-icon OUT.png SIZE
//   nekomichi-icon OUT.bmp SIZE RRGGBB   opaque, on that backdrop colour (the
//                                        launch picture: SDL reads BMP itself)
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Channels run from 0 to 1, the range cairo takes, not 0 to 255.
struct Rgb {
  double r, g, b;
};
// Unpacks 0xRRGGBB; bits above the low 24 are masked off. For 0xF4A259 the bytes 244, 162 and 89
// become about 0.957, 0.635 and 0.349.
constexpr Rgb hex(unsigned v) { return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }

// A small palette: cream tile, ginger coat, brown outline, violet shadow.
constexpr Rgb kTileTop = hex(0xFFF1D6);
constexpr Rgb kTileBottom = hex(0xFFD3A8);
constexpr Rgb kOutline = hex(0x5A3426);
constexpr Rgb kShadow = hex(0x4B2F5E);
constexpr Rgb kCoat = hex(0xF4A259);
constexpr Rgb kStripe = hex(0xD9793A);
constexpr Rgb kMuzzle = hex(0xFFF4E6);
constexpr Rgb kPink = hex(0xF4A3A8);
constexpr Rgb kEye = hex(0x3B2418);

// The source colour stays in the context until the next call, so each shape has to set its own
// before it fills or strokes.
void set(cairo_t* cr, Rgb c, double a = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

// Only builds the path; the caller fills or strokes it. cairo_arc draws a straight line from the
// current point to the start of its arc, so the four corner arcs also produce the sides. The new
// sub-path keeps the first arc from being joined to a point left over from earlier drawing.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Consumes the current path: the fill preserves it for the stroke, and the stroke clears it. The
// stroke is centred on the path, so half its width covers the edge of the fill; that is why the
// fill comes first.
void fillAndOutline(cairo_t* cr, Rgb fill, double width) {
  set(cr, fill);
  cairo_fill_preserve(cr);
  set(cr, kOutline);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// With sx = 1 the x values are used as written, so 70 stays 70; with sx = -1 they are mirrored, so
// 70 becomes 186.
void ear(cairo_t* cr, double sx) {
  // sx = -1 left, +1 right (mirrored about x = 128)
  auto X = [sx](double x) { return 128 + sx * (x - 128); };
  cairo_move_to(cr, X(70), 118);
  cairo_line_to(cr, X(78), 52);
  cairo_line_to(cr, X(122), 92);
  cairo_close_path(cr);
  fillAndOutline(cr, kCoat, 7);
  cairo_move_to(cr, X(82), 104);
  cairo_line_to(cr, X(86), 70);
  cairo_line_to(cr, X(108), 92);
  cairo_close_path(cr);
  set(cr, kPink);
  cairo_fill(cr);
}

// Everything is drawn in a 256-unit square.
void drawIcon(cairo_t* cr) {
  // Tile with a tinted drop shadow.
  roundedRect(cr, 14, 22, 228, 226, 50);
  set(cr, kShadow, 0.35);
  // The shadow's lower edge is at 22 + 226 = 248 and the tile's at 238, so a 10-unit strip shows
  // below the tile.
  cairo_fill(cr);
  roundedRect(cr, 12, 10, 232, 228, 50);
  // The gradient runs from the tile's top edge at 10 to its bottom edge at 10 + 228 = 238; change
  // these together with the rectangle.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 10, 0, 238);
  cairo_pattern_add_color_stop_rgb(g, 0, kTileTop.r, kTileTop.g, kTileTop.b);
  cairo_pattern_add_color_stop_rgb(g, 1, kTileBottom.r, kTileBottom.g, kTileBottom.b);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  // The context holds its own reference to the pattern, so ours can be dropped here.
  cairo_pattern_destroy(g);
  set(cr, kOutline);
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);

  // The ears go first because the head, drawn next, hides their open-looking lower corners.
  ear(cr, -1);
  ear(cr, 1);

  // Head: a wide rounded face.
  cairo_save(cr);
  cairo_translate(cr, 128, 146);
  // Squashes a circle of radius 76 into an ellipse about 64 units high. The path keeps its shape
  // after the restore, while the outline is stroked with an unscaled pen of even width.
  cairo_scale(cr, 1.0, 0.84);
  cairo_arc(cr, 0, 0, 76, 0, 2 * M_PI);
  cairo_restore(cr);
  fillAndOutline(cr, kCoat, 7);

  // Tabby stripes on the forehead.
  set(cr, kStripe);
  // The round cap stays set, so the mouth and whiskers get it too.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 8);
  for (double dx : {-18.0, 0.0, 18.0}) {
    // The middle stripe starts at y = 90. The one at dx = 18 starts lower, at (146, 94.5), and
    // leans inward to (142.4, 110), following the curve of the head.
    cairo_move_to(cr, 128 + dx, 90 + std::fabs(dx) * 0.25);
    cairo_line_to(cr, 128 + dx * 0.8, 110);
    cairo_stroke(cr);
  }

  // Muzzle.
  cairo_save(cr);
  cairo_translate(cr, 128, 172);
  cairo_scale(cr, 1.0, 0.7);
  cairo_arc(cr, -17, 0, 24, 0, 2 * M_PI);
  // Without a new sub-path a line would join the first cheek circle to the second.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 17, 0, 24, 0, 2 * M_PI);
  cairo_restore(cr);
  set(cr, kMuzzle);
  cairo_fill(cr);

  // Eyes with a highlight.
  for (double sx : {-1.0, 1.0}) {
    cairo_save(cr);
    cairo_translate(cr, 128 + sx * 34, 138);
    cairo_scale(cr, 0.8, 1.0);
    cairo_arc(cr, 0, 0, 14, 0, 2 * M_PI);
    cairo_restore(cr);
    set(cr, kEye);
    cairo_fill(cr);
    // The offset of 4 is not multiplied by sx, so both highlights sit on the same side of their
    // eyes, as from one light.
    cairo_arc(cr, 128 + sx * 34 + 4, 132, 4.5, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
  }

  // Nose and mouth.
  cairo_move_to(cr, 118, 158);
  cairo_line_to(cr, 138, 158);
  cairo_line_to(cr, 128, 169);
  cairo_close_path(cr);
  set(cr, kPink);
  cairo_fill_preserve(cr);
  set(cr, kOutline);
  cairo_set_line_width(cr, 3);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 4.5);
  cairo_move_to(cr, 128, 169);
  cairo_curve_to(cr, 126, 180, 114, 182, 110, 174);
  // Starts the second half of the mouth back at the nose tip; one stroke then draws both curves.
  cairo_move_to(cr, 128, 169);
  cairo_curve_to(cr, 130, 180, 142, 182, 146, 174);
  cairo_stroke(cr);

  // Whiskers.
  cairo_set_line_width(cr, 3.5);
  for (double sx : {-1.0, 1.0})
    for (double dy : {-6.0, 6.0}) {
      // The pair fans out: the inner ends are at y = 165 and 171, the outer ends at 153.2 and
      // 174.8.
      cairo_move_to(cr, 128 + sx * 50, 168 + dy * 0.5);
      cairo_line_to(cr, 128 + sx * 92, 164 + dy * 1.8);
      cairo_stroke(cr);
    }
}

// A 24-bit bottom-up BMP of an opaque ARGB32 surface.
bool writeBmp(cairo_surface_t* s, const char* path) {
  // Pending drawing must be finished before the pixel memory is read directly.
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* px = cairo_image_surface_get_data(s);
  // BMP rows are padded to a multiple of 4 bytes: 18 pixels take 54 bytes and become 56.
  const int row = (w * 3 + 3) & ~3;
  const unsigned dataSize = static_cast<unsigned>(row * h), fileSize = 54 + dataSize;
  unsigned char header[54] = {'B', 'M'};
  // Writes the low byte first whatever the host's byte order. Header bytes not set here stay zero
  // from the initialiser.
  auto put32 = [&header](int at, unsigned v) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  put32(2, fileSize);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<unsigned>(w));
  put32(22, static_cast<unsigned>(h));
  header[26] = 1;   // planes
  header[28] = 24;  // bits per pixel
  put32(34, dataSize);
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
  // The buffer starts as zeros and the loop writes only w * 3 bytes, so the padding stays zero.
  std::string line(static_cast<size_t>(row), '\0');
  // A positive height in the header means the bottom row is stored first. A failed write ends the
  // loop.
  for (int y = h - 1; ok && y >= 0; --y) {
    const unsigned char* src = px + y * stride;
    for (int x = 0; x < w; ++x) {  // ARGB32 is B, G, R, A in memory on little-endian
      line[static_cast<size_t>(x * 3)] = static_cast<char>(src[x * 4]);
      line[static_cast<size_t>(x * 3 + 1)] = static_cast<char>(src[x * 4 + 1]);
      line[static_cast<size_t>(x * 3 + 2)] = static_cast<char>(src[x * 4 + 2]);
    }
    ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
  }
  // fclose comes first so the file is closed even after a failed write, and so an error while
  // flushing counts as failure.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

// Exit codes: 0 on success, 1 when the picture cannot be written, 2 for bad arguments.
int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "";
  // The extension alone picks the format, and the match is case-sensitive.
  const bool bmp = out.size() > 4 && out.compare(out.size() - 4, 4, ".bmp") == 0;
  if (argc != (bmp ? 4 : 3)) {
    std::fprintf(stderr, "usage: %s OUT.png SIZE | OUT.bmp SIZE RRGGBB\n", argv[0]);
    return 2;
  }
  unsigned backdrop = 0;
  if (bmp) {
    char* end = nullptr;
    backdrop = static_cast<unsigned>(std::strtoul(argv[3], &end, 16));
    // strtoul stops quietly at the first bad character and takes any length, so both tests are
    // needed: the length rejects FFF, the end pointer FFGG00.
    if (std::strlen(argv[3]) != 6 || *end) {
      std::fprintf(stderr, "nekomichi-icon: backdrop must be RRGGBB, got '%s'\n", argv[3]);
      return 2;
    }
  }
  const int size = std::atoi(argv[2]);
  // atoi gives 0 for text that is not a number, which this range also rejects.
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "nekomichi-icon: SIZE must be 16..1024, got '%s'\n", argv[2]);
    return 2;
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(s);
  // Fills the surface before the icon so that every BMP pixel is opaque; a PNG keeps its
  // transparent corners.
  if (bmp) {
    set(cr, hex(backdrop));
    cairo_paint(cr);
  }
  // Maps the 256-unit drawing to the output: at size 512 the factor is 2 and a 6-unit line is 12
  // pixels wide.
  cairo_scale(cr, size / 256.0, size / 256.0);
  drawIcon(cr);
  cairo_destroy(cr);
  if (bmp) {
    const bool ok = writeBmp(s, argv[1]);
    cairo_surface_destroy(s);
    if (!ok) std::fprintf(stderr, "nekomichi-icon: cannot write %s\n", argv[1]);
    return ok ? 0 : 1;
  }
  const cairo_status_t st = cairo_surface_write_to_png(s, argv[1]);
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "nekomichi-icon: cannot write %s: %s\n", argv[1], cairo_status_to_string(st));
    return 1;
  }
  return 0;
}
