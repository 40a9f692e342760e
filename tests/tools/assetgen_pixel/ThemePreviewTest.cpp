// The theme's still picture (its collection thumbnail) is drawn from the
// theme's title layout as the title's scene graph would place it as it
// opens: places, anchors, rotations, scales, z, the base treatment, tiling
// with its gap, columns and additive glows; the movers the title scatters at
// random on a fixed scatter that stays on the screen. A broken layout stops
// the tool with the file and line to fix.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Themes.h"

using namespace pixel;

namespace {

struct Rgb {
  int r, g, b, a;
};
// GLOWN is BLUE with the dark red square's 100 added to its red channel; NONE is a pixel nothing
// was drawn on.
const Rgb RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, YELLOW{255, 255, 0, 255}, BLUE{0, 0, 200, 255},
    WHITE{255, 255, 255, 255}, CREAM{255, 254, 251, 255}, NONE{0, 0, 0, 0}, GLOWN{100, 0, 200, 255};

// Returns a new surface that the caller owns. The colour is painted opaque whatever c.a says, and
// the flush completes pending drawing before the pixels are read directly.
cairo_surface_t* solid(int w, int h, Rgb c) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  return s;
}

// A theme of plain blocks: the base a blue 1000 x 1920 picture, squares of
// 100, a 200 x 40 bar and a dark red square for the glow.
const ThemeArt& art() {
  static ThemeArt a = [] {
    ThemeArt t;
    t.index = 3;
    t.frames.push_back({"ui_bg.png", solid(1000, 1920, BLUE)});
    t.frames.push_back({"ui_bg_deco00.png", solid(100, 100, RED)});
    t.frames.push_back({"ui_bg_deco01.png", solid(100, 100, GREEN)});
    t.frames.push_back({"ui_bg_deco02.png", solid(200, 40, YELLOW)});
    t.frames.push_back({"ui_bg_deco03.png", solid(100, 100, {100, 0, 0, 255})});
    return t;
  }();
  return a;
}

// The still at one pixel a design unit.
struct Still {
  // Owned: the destructor releases it, which is why copying is deleted. A copy would release the
  // same surface twice.
  cairo_surface_t* s = nullptr;
  explicit Still(const std::string& json) {
    TitleBackground::Layout layout;
    std::string error;
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(TitleBackground::parseLayout(json, layout, error)) << error << "\n" << json;
    s = composeThemePreview(art(), layout, 1080, 1920);
  }
  ~Still() { cairo_surface_destroy(s); }
  Still(const Still&) = delete;
  Still& operator=(const Still&) = delete;
  // At design units, y up from the bottom of the screen.
  Rgb at(double x, double y) const {
    // Surface rows run down from the top, so y is flipped: y 500 reads row 1420. x must stay below
    // 1080, and y above 0, since y 0 would give row 1920, one past the last.
    const int px = static_cast<int>(x), py = static_cast<int>(1920 - y);
    // The stride is in bytes, so the row is found on the byte pointer before the cast to 32-bit
    // pixels. ARGB32 holds alpha in the top byte of each native-endian word and blue in the
    // lowest.
    const auto* row = cairo_image_surface_get_data(s) + py * cairo_image_surface_get_stride(s);
    const uint32_t v = reinterpret_cast<const uint32_t*>(row)[px];
    return {static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255),
            static_cast<int>(v >> 24)};
  }
  bool same(const Still& o) const {
    const size_t n = static_cast<size_t>(cairo_image_surface_get_stride(s)) * 1920;
    return std::equal(cairo_image_surface_get_data(s), cairo_image_surface_get_data(s) + n,
                      cairo_image_surface_get_data(o.s));
  }
  // Pixels of a colour, give or take rounding.
  int count(Rgb c) const {
    // Only odd rows and columns are sampled, a quarter of the pixels, and the result is multiplied
    // by 4, so it is an estimate of the area.
    int n = 0;
    for (int y = 1; y < 1920; y += 2)
      for (int x = 1; x < 1080; x += 2) n += close(at(x, y), c);
    return n * 4;
  }
  // Each channel may differ by up to 2. Alpha counts as well, so NONE does not match opaque black.
  static bool close(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2 && std::abs(a.a - b.a) <= 2;
  }
};

// layers holds JSON objects already joined by commas; an empty string leaves only the base.
std::string layout(const std::string& base, const std::string& layers) {
  return "{\"base\": \"" + base + "\", \"layers\": [" + layers + "]}";
}

struct Probe {
  double x, y;
  Rgb colour;
};
struct Case {
  const char* what;
  std::string json;
  std::vector<Probe> probes;
};

// Each case composes one small layout and probes single pixels, so a wrong place or size shows as
// a wrong colour. The base as it is spans x 40 to 1040, 1000 centred on 1080, hence NONE at 20 and
// 1060 and BLUE at 60.
TEST(ThemePreview, DrawsEachLayerWhereTheTitleStartsIt) {
  // A square reaches 50 units from its centre at scale 1. The first stands at (540 + 300, 960 +
  // 500) = (840, 1460) and ends at y 1510, so 1520 shows the base. Placed 50 in from the right and
  // top, its centre is (1030, 1870) and it touches both edges.
  const std::string sq = "\"frame\": \"ui_bg_deco00.png\"";
  // The bar is long and thin, so a turn shows. Held at its left end and turned 90 degrees, it
  // hangs from y 960 down to 760 and leaves (690, 960) blue. At the swing's 5 degrees its middle
  // at x 730 lies about 17 below 960, so it covers roughly 923 to 963: 928 is yellow, and 975,
  // which a level bar would cover, is blue.
  const std::string bar = "\"frame\": \"ui_bg_deco02.png\"";
  // Loop tiles repeat every 120 units, 100 plus the gap of 20. With a tile centred on x 0, gaps
  // lie at 50 to 70 and 1010 to 1030, so 60 and 1020 are white while 120 and 1075 are red. A loop
  // placed at x -540 has a tile centred at 60 instead, five steps on. In the z cases both squares
  // cover x 540, and the colour there tells which was drawn last.
  const std::vector<Case> cases = {
      {"a sprite at its place, on the base as it is",
       layout("as_is", "{\"kind\": \"sprite\", " + sq + ", \"at\": [\"center\", 300, \"center\", 500]}"),
       {{840, 1460, RED}, {840, 1520, BLUE}, {20, 960, NONE}}},
      {"an anchor at the bottom left",
       layout("as_is", "{\"kind\": \"sprite\", " + sq + ", \"at\": [\"left\", 100, \"bottom\", 100], \"anchor\": [0, 0]}"),
       {{110, 110, RED}, {190, 190, RED}, {90, 150, BLUE}, {150, 210, BLUE}}},
      {"the right and top edges",
       layout("as_is", "{\"kind\": \"sprite\", " + sq + ", \"at\": [\"right\", -50, \"top\", -50]}"),
       {{1075, 1915, RED}, {990, 1830, RED}, {1045, 1810, NONE}}},
      {"content_top is the content's top", layout("as_is", "{\"kind\": \"sprite\", " + sq +
                                                  ", \"at\": [\"left\", 500, \"content_top\", -500]}"),
       {{500, 1420, RED}, {500, 1360, BLUE}}},
      {"a rotation turns clockwise about the anchor",
       layout("as_is", "{\"kind\": \"sprite\", " + bar + ", \"at\": [\"center\", 0, \"center\", 0], \"anchor\": [0, 0.5], "
                       "\"rotation\": 90}"),
       {{540, 810, YELLOW}, {540, 1110, BLUE}, {690, 960, BLUE}}},
      {"a scale", layout("as_is", "{\"kind\": \"sprite\", " + sq + ", \"at\": [\"center\", 0, \"center\", 0], \"scale\": 2}"),
       {{630, 960, RED}, {540, 1050, RED}, {660, 960, BLUE}}},
      {"a higher z draws over a later layer",
       layout("as_is", "{\"kind\": \"sprite\", " + sq + ", \"at\": [\"center\", 0, \"center\", 0], \"z\": 1}, "
                       "{\"kind\": \"sprite\", \"frame\": \"ui_bg_deco01.png\", \"at\": [\"center\", 40, \"center\", 0]}"),
       {{540, 960, RED}, {620, 960, GREEN}}},
      {"without z a later layer draws over an earlier one",
       layout("as_is", "{\"kind\": \"sprite\", " + sq + ", \"at\": [\"center\", 0, \"center\", 0]}, "
                       "{\"kind\": \"sprite\", \"frame\": \"ui_bg_deco01.png\", \"at\": [\"center\", 40, \"center\", 0]}"),
       {{540, 960, GREEN}, {495, 960, RED}}},
      {"a swing starts tilted 5 degrees clockwise, whatever its rotation",
       layout("as_is", "{\"kind\": \"swing\", " + bar + ", \"at\": [\"center\", 0, \"center\", 0], \"anchor\": [0, 0.5], "
                       "\"rotation\": 40}"),
       {{730, 928, YELLOW}, {730, 975, BLUE}}},
      {"the movers that set off from their places are drawn there",
       layout("as_is", "{\"kind\": \"bob\", " + sq + ", \"at\": [\"left\", 200, \"bottom\", 200], \"by\": 30}, "
                       "{\"kind\": \"drift_left\", " + sq + ", \"at\": [\"left\", 500, \"bottom\", 200], \"speed\": 40}, "
                       "{\"kind\": \"conveyor\", " + sq + ", \"at\": [\"left\", 800, \"bottom\", 200], \"speed\": 40, "
                       "\"by\": [-100, 0]}"),
       {{200, 200, RED}, {500, 200, RED}, {800, 200, RED}, {350, 200, BLUE}, {650, 200, BLUE}}},
      {"a hidden cream base", layout("cream", ""), {{10, 10, CREAM}, {540, 960, CREAM}}},
      {"a hidden white base", layout("white", ""), {{10, 10, WHITE}, {540, 960, WHITE}}},
      {"a stretched base covers the width", layout("stretched", ""), {{5, 960, BLUE}, {1075, 960, BLUE}}},
      {"a base as it is, centred", layout("as_is", ""), {{20, 960, NONE}, {60, 960, BLUE}, {1060, 960, NONE}}},
      {"a loop tiles the whole screen with its gap, from the design origin",
       layout("white", "{\"kind\": \"loop\", " + sq + ", \"speed\": [-16, 16], \"gap\": [20, 0]}"),
       {{10, 500, RED}, {60, 500, WHITE}, {120, 500, RED}, {1020, 1000, WHITE}, {1075, 1915, RED}, {5, 5, RED}}},
      {"a loop from its own place",
       layout("white", "{\"kind\": \"loop\", " + sq + ", \"speed\": [0, -20], \"gap\": [20, 20], "
                       "\"at\": [\"left\", -540, \"bottom\", 0]}"),
       {{60, 240, RED}, {120, 240, WHITE}, {60, 300, WHITE}}},
      {"a column's sprites stand off its place",
       layout("white", "{\"kind\": \"column\", \"at\": [\"center\", 0, \"center\", 0], \"by\": [0, 3840], \"speed\": 16, "
                       "\"items\": [{" + sq + ", \"offset\": [-300, 0]}, "
                       "{\"frame\": \"ui_bg_deco01.png\", \"offset\": [300, -200]}]}"),
       {{240, 960, RED}, {840, 760, GREEN}, {540, 960, WHITE}}},
      {"a glow adds its light to what is under it",
       layout("as_is", "{\"kind\": \"glow\", \"frame\": \"ui_bg_deco03.png\", \"at\": [\"center\", 0, \"center\", 0]}"),
       {{540, 960, GLOWN}, {540, 1100, BLUE}}},
      {"twinkles stand on the title's grid",
       layout("white", "{\"kind\": \"twinkles\", " + sq + ", \"spacing\": 200}"),
       {{240, 960, WHITE}, {440, 1060, WHITE}}},
  };
  for (const Case& c : cases) {
    const Still still(c.json);
    for (const Probe& p : c.probes) {
      const Rgb got = still.at(p.x, p.y);
      EXPECT_TRUE(Still::close(got, p.colour))
          << c.what << ": at (" << p.x << ", " << p.y << ") got " << got.r << "," << got.g << "," << got.b << ","
          << got.a << " want " << p.colour.r << "," << p.colour.g << "," << p.colour.b << "," << p.colour.a;
    }
  }
}

// Movers the title places at random: every one of them on the screen, at its
// drawn scale, the same picture every run.
TEST(ThemePreview, ScattersRandomMoversOnTheScreenTheSameEveryTime) {
  struct Scatter {
    const char* what;
    std::string layer;
    int count;
    double side;  // of each sprite
  };
  const std::vector<Scatter> cases = {
      {"fallers", "{\"kind\": \"fallers\", \"frames\": [\"ui_bg_deco00.png\"], \"count\": 40, \"scale\": 0.3, "
                  "\"fall\": [32, 96], \"spin\": [15, 60]}", 40, 30},
      {"risers", "{\"kind\": \"risers\", \"frames\": [\"ui_bg_deco00.png\"], \"count\": 40, \"scale\": [0.29, 0.31], "
                 "\"speed\": 96}", 40, 30},
      {"bubbles", "{\"kind\": \"bubbles\", \"frame\": \"ui_bg_deco00.png\", \"count\": 40, \"every\": 2, \"scale\": 0.3, "
                  "\"speed\": 256, \"sway\": 200}", 40, 30},
  };
  for (const auto& c : cases) {
    // Two separate compositions of one layout must agree byte for byte, so places taken from the
    // clock or from a random stream that runs on between calls would fail.
    const Still a(layout("white", c.layer)), b(layout("white", c.layer));
    EXPECT_TRUE(a.same(b)) << c.what;
    // Overlaps, soft edges and the screen's edges hide a little of them
    // (about 8 %); a scatter over the title's whole spawning range, above
    // and below the screen, would hide a quarter.
    const double one = c.side * c.side, red = a.count(RED);
    EXPECT_GT(red, 0.85 * c.count * one) << c.what;
    EXPECT_LT(red, 1.05 * c.count * one) << c.what;
  }
}

// Risers with wings climb with the first frame of a pair; the second is the
// wing beat.
TEST(ThemePreview, WingedRisersShowTheFirstFrameOfAPair) {
  // The four frames form two pairs, red with green and yellow with dark red. The first of each
  // pair must appear and the second must not; with 30 risers both pairs should turn up.
  const Still still(layout("white", "{\"kind\": \"risers\", \"frames\": [\"ui_bg_deco00.png\", \"ui_bg_deco01.png\", "
                                    "\"ui_bg_deco02.png\", \"ui_bg_deco03.png\"], \"flap\": 0.3, \"count\": 30, "
                                    "\"scale\": 0.3, \"speed\": 96}"));
  EXPECT_GT(still.count(RED), 0);
  EXPECT_GT(still.count(YELLOW), 0);
  EXPECT_EQ(still.count(GREEN), 0);
  EXPECT_EQ(still.count({100, 0, 0, 255}), 0);
}

// Writes text to a file that lives as long as the object. The process id keeps parallel runs
// apart, but two objects in one process would share the path, so only one may exist at a time.
struct TempFile {
  std::filesystem::path path;
  explicit TempFile(const std::string& text) {
    path = std::filesystem::temp_directory_path() / ("neko_theme_preview_" + std::to_string(::getpid()) + ".json");
    // The temporary stream closes at the end of this statement, so the text is written out before
    // a reader opens the path.
    std::ofstream(path) << text;
  }
  ~TempFile() {
    std::error_code ec;
    // This overload reports failure through ec instead of throwing, since an exception leaving a
    // destructor would end the process.
    std::filesystem::remove(path, ec);
  }
};

TEST(ThemePreview, ABrokenLayoutStopsTheToolWithItsFileAndLine) {
  struct Broken {
    const char* what;
    const char* json;
    int line;
    const char* says;
  };
  const Broken cases[] = {
      {"not JSON", "{\n  \"base\": \"white\",\n  \"layers\": [}\n", 3, "not JSON"},
      {"a field of the wrong kind", "{\n  \"base\": \"white\",\n  \"layers\": [\n    {\"kind\": \"loop\", \"frame\": "
       "\"ui_bg.png\", \"speed\": 3, \"gap\": [0, 0]}\n  ]\n}\n", 4, "layers[0].speed"},
      {"a frame the theme does not have", "{\n  \"base\": \"white\",\n  \"layers\": [\n    {\"kind\": \"sprite\",\n"
       "     \"frame\": \"ui_bg_deco09.png\", \"at\": [\"left\", 0, \"top\", 0]}\n  ]\n}\n", 5, "ui_bg_deco09.png"},
  };
  for (const auto& c : cases) {
    const TempFile file(c.json);
    try {
      loadTitleLayout(file.path.string(), art());
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const SourceError& e) {
      EXPECT_EQ(e.file(), file.path.string()) << c.what;
      EXPECT_EQ(e.line(), c.line) << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.what << ": " << e.what();
    }
  }
  // A file that cannot be opened must raise the same error type as a broken one.
  EXPECT_THROW(loadTitleLayout("/nonexistent/title.json", art()), SourceError);
}

}  // namespace
