// The bundled face for cairo: loaded once through FreeType, with fixed
// rendering options (no hinting) so that captions are identical on every
// machine that has the same font file.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>

namespace assetgen {

struct TextBox {
  double width = 0;     // ink width
  double height = 0;    // ink height
  double xBearing = 0;  // from the pen to the ink's left edge
  double yBearing = 0;  // from the baseline to the ink's top (negative upwards)
  double xAdvance = 0;
};

class Font {
 public:
  // Returns null (and prints one line) when the file cannot be read as a font.
  static std::unique_ptr<Font> load(const std::string& path);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  cairo_font_face_t* face() const { return cairoFace_; }
  const std::string& path() const { return path_; }

  // Selects this face at `size` on `cr` with the fixed options.
  void apply(cairo_t* cr, double size) const;

  // Ink box of `utf8` at `size` (unhinted metrics).
  TextBox measure(const std::string& utf8, double size) const;

  // Largest size not above `maxSize` whose ink fits `maxW` x `maxH`
  // (either limit <= 0 is ignored). Searches in 0.5 steps; never below 4.
  double fitSize(const std::string& utf8, double maxW, double maxH, double maxSize) const;

 private:
  Font() = default;
  std::string path_;
  cairo_font_face_t* cairoFace_ = nullptr;
  cairo_surface_t* scratch_ = nullptr;
  cairo_t* scratchCr_ = nullptr;
};

}  // namespace assetgen
