#include "Font.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

namespace assetgen {

namespace {
const cairo_user_data_key_t kFaceKey{};

void applyOptions(cairo_t* cr) {
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, o);
  cairo_font_options_destroy(o);
}
}  // namespace

std::unique_ptr<Font> Font::load(const std::string& path) {
  std::unique_ptr<Font> f(new Font());
  f->path_ = path;
  // One FreeType library for the process: faces handed to cairo may be
  // released late, so the library is never torn down.
  static FT_Library lib = nullptr;
  if (!lib && FT_Init_FreeType(&lib) != 0) {
    lib = nullptr;
    std::fprintf(stderr, "assetgen: FreeType failed to start\n");
    return nullptr;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
    std::fprintf(stderr, "assetgen: cannot load the font %s\n", path.c_str());
    return nullptr;
  }
  f->cairoFace_ = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
  // cairo may keep the face in its caches after we let go of it, so the
  // cairo face owns the FreeType face and frees it when cairo is done.
  cairo_font_face_set_user_data(f->cairoFace_, &kFaceKey, face,
                                [](void* p) { FT_Done_Face(static_cast<FT_Face>(p)); });
  f->scratch_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  f->scratchCr_ = cairo_create(f->scratch_);
  return f;
}

Font::~Font() {
  if (scratchCr_) cairo_destroy(scratchCr_);
  if (scratch_) cairo_surface_destroy(scratch_);
  if (cairoFace_) cairo_font_face_destroy(cairoFace_);
}

void Font::apply(cairo_t* cr, double size) const {
  cairo_set_font_face(cr, cairoFace_);
  cairo_set_font_size(cr, size);
  applyOptions(cr);
}

TextBox Font::measure(const std::string& utf8, double size) const {
  apply(scratchCr_, size);
  cairo_text_extents_t e;
  cairo_text_extents(scratchCr_, utf8.c_str(), &e);
  return {e.width, e.height, e.x_bearing, e.y_bearing, e.x_advance};
}

double Font::fitSize(const std::string& utf8, double maxW, double maxH, double maxSize) const {
  for (double s = maxSize; s > 4; s -= 0.5) {
    const TextBox b = measure(utf8, s);
    if ((maxW <= 0 || b.width <= maxW) && (maxH <= 0 || b.height <= maxH)) return s;
  }
  return 4;
}

}  // namespace assetgen
