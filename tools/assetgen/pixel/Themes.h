// The 24 board themes: one atlas each with the base picture "ui_bg.png" and
// the decoration frames "ui_bg_decoNN.png" that the title background of the
// theme's index arranges and animates. Smooth cairo art from a small palette.
#pragma once

#include <cairo.h>

#include <map>
#include <string>
#include <vector>

#include "Template.h"
#include "TitleLayout/TitleLayout.h"

namespace pixel {

constexpr int kThemeCount = 24;

struct ThemeFrame {
  std::string name;  // "ui_bg.png", "ui_bg_deco00.png", ...
  cairo_surface_t* image = nullptr;
};

// Owns its surfaces.
struct ThemeArt {
  int index = 0;
  std::vector<ThemeFrame> frames;
  ThemeArt() = default;
  ThemeArt(const ThemeArt&) = delete;
  ThemeArt& operator=(const ThemeArt&) = delete;
  ThemeArt(ThemeArt&&) noexcept;
  ThemeArt& operator=(ThemeArt&&) noexcept;
  ~ThemeArt();
  cairo_surface_t* frame(const std::string& name) const;
};

// Palette "theme_NN" of `tf` (5 to 7 colours) drives theme NN.
ThemeArt buildTheme(int index, const TemplateFile& tf);

// The theme's title layout (content/themes/theme_NN/title.json) for its
// still picture. Throws SourceError with the file and line of the problem on
// a broken layout, or on a frame the theme's atlas does not have.
TitleBackground::Layout loadTitleLayout(const std::string& path, const ThemeArt& art);

// How the title screen shows the theme as it opens, in miniature: the base
// treatment, then each layer of `layout` at its starting placement (the
// movers the title scatters at random on a fixed seeded scatter), by z,
// rendered into a w x h picture of a 1080 x 1920 screen.
cairo_surface_t* composeThemePreview(const ThemeArt& art, const TitleBackground::Layout& layout, int w, int h);

// The frame names the title background of `index` uses.
std::vector<std::string> themeFrameNames(int index);

}  // namespace pixel
