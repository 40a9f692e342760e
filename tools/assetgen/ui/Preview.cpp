/*
 * Composes mock game screens from freshly built atlases and saves them as PNG files, one set per
 * language. writePreviews() builds a language's atlases, then gives each screen function a new
 * Screen to draw on. The functions place frames by name in coordinates whose y axis points up, and
 * Screen converts these to cairo's downward axis. Later calls paint over earlier ones, so the
 * order of calls within a function is its layering. A frame that no atlas holds is skipped while
 * drawing and noted in a shared string, which makes writePreviews() fail before that screen is
 * saved.
 */
#include "Preview.h"

#include <cmath>
#include <functional>

#include "Draw.h"

namespace assetgen::ui {

namespace {
constexpr int kW = 1080, kH = 1920;

// One canvas with its cairo context, both owned here. The atlases and the missing string belong to
// the caller and must outlive it.
class Screen {
 public:
  Screen(std::map<std::string, AtlasBuilder>& atlases, std::string* missing)
      : atlases_(atlases), missing_(missing) {
    surface_ = newSurface(kW, kH);
    cr_ = cairo_create(surface_);
    // A soft stand-in for the theme background.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kH);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.75, 0.90, 0.98);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.98, 0.93, 0.84);
    cairo_set_source(cr_, p);
    cairo_paint(cr_);
    // The context holds its own reference to its source, so the pattern can be released here.
    cairo_pattern_destroy(p);
  }
  ~Screen() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  // Returns the first match among the atlases, which the caller does not release. Only the first
  // missing name is kept, so the message points at the earliest gap.
  cairo_surface_t* find(const std::string& name) {
    for (auto& [n, a] : atlases_) {
      if (auto* s = a.frame(name)) return s;
    }
    if (missing_->empty()) *missing_ = name;
    return nullptr;
  }
  // Draws a frame with its anchor at (x, y) in game coordinates (y up).
  void sprite(const std::string& name, double x, double y, double ax = 0.5, double ay = 0.5, double sx = 1,
              double sy = 1) {
    cairo_surface_t* s = find(name);
    if (!s) return;
    const double w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // Save and restore keep this frame's shift and scale from affecting the next one.
    cairo_save(cr_);
    // Flips the axis: a game y of 1890 becomes 1920 - 1890 = 30 pixels from the top.
    cairo_translate(cr_, x, kH - y);
    cairo_scale(cr_, sx, sy);
    // ay counts from the bottom of the frame, hence 1 - ay. A 100x40 frame is shifted by (-50,
    // -20) when centred, by (0, 0) for the top-left anchor (0, 1), and by (0, -40) for the
    // bottom-left anchor (0, 0).
    cairo_set_source_surface(cr_, s, -ax * w, -(1 - ay) * h);
    cairo_paint(cr_);
    cairo_restore(cr_);
  }
  // A nine-slice frame stretched to (w, h), anchored top-left at (x, y).
  void stretched(const std::string& name, double x, double y, double w, double h) {
    cairo_surface_t* s = find(name);
    // An empty span is skipped, since a scale of zero would put the cairo context into an error
    // state and stop all further drawing.
    if (!s || w <= 0) return;
    const double fw = cairo_image_surface_get_width(s), fh = cairo_image_surface_get_height(s);
    cairo_save(cr_);
    cairo_translate(cr_, x, kH - y);
    // The whole image is scaled, corners included; it is not cut into slices.
    cairo_scale(cr_, w / fw, h / fh);
    cairo_set_source_surface(cr_, s, 0, 0);
    cairo_paint(cr_);
    cairo_restore(cr_);
  }
  // The digit display: n slots, right-aligned, laid out as the game does.
  void number(const std::string& prefix, const std::string& suffix, int slots, int spacing, int value, bool zeroFill,
              double x, double y, double ax = 0.5, double ay = 0.5) {
    // The zero digit sets the slot size for the whole number, so the digits of a set are expected
    // to be equally large.
    cairo_surface_t* s = find(prefix + "0" + suffix + ".png");
    if (!s) return;
    const double w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // Negative spacing makes slots overlap: 4 slots of width 60 at -22 take 240 - 66 = 174.
    const double cw = slots * w + (slots - 1) * spacing;
    const double left = x - ax * cw, bottom = y - ay * h;
    int v = value;
    // Works from the rightmost slot to the left, taking the lowest digit each time. Digits beyond
    // the slot count are dropped: 12345 in 4 slots shows 2345.
    for (int i = 0; i < slots; ++i) {
      // Slot 0 is drawn even for the value 0, so a zero is not blank. Without zeroFill, 7 in 3
      // slots draws one digit; with it, 007.
      const bool visible = i == 0 || v > 0 || zeroFill;
      if (visible) {
        const double sxLeft = left + (slots - 1 - i) * (w + spacing) + w / 2;
        sprite(prefix + std::to_string(v % 10) + suffix + ".png", sxLeft, bottom, 0, 0);
      }
      v /= 10;
    }
  }
  // Draws the same number twice at one position, the b set first and the a set on top. Swapping
  // the calls would let b cover a.
  void pair(const std::string& prefix, const std::string& a, const std::string& b, int slots, int spacing, int value,
            bool zeroFill, double x, double y, double ax = 0.5, double ay = 0.5) {
    number(prefix, b, slots, spacing, value, zeroFill, x, y, ax, ay);
    number(prefix, a, slots, spacing, value, zeroFill, x, y, ax, ay);
  }
  // Darkens everything painted so far, so call it after the background and before whatever should
  // stay bright.
  void dim(double alpha) {
    cairo_set_source_rgba(cr_, 0, 0, 0, alpha);
    cairo_paint(cr_);
  }
  bool save(const std::string& path) { return writePng(surface_, path); }

 private:
  std::map<std::string, AtlasBuilder>& atlases_;
  std::string* missing_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// Shared anchors in game coordinates: the centre is (540, 960), and top is 1920 because y points
// up.
const double cx = kW / 2.0, cy = kH / 2.0, top = kH;

// Hangs from the upper edge: the panels use anchor (0, 1), so their top-left corners sit at the
// given points. Numbers and slashes come after the panel they lie on.
void header(Screen& s) {
  s.sprite("ui_top_point_bg.png", cx - 495, top - 30, 0, 1);
  s.sprite("ui_top_star_bg.png", cx - 25, top - 23, 0, 1);
  s.pair("ui_point_num0", "_a", "_b", 6, -22, 12345, false, cx - 270, top - 78);
  s.pair("ui_star_num0", "_a01", "_b01", 4, -22, 256, false, cx + 160, top - 78);
  s.sprite("ui_star_slash_b.png", cx + 320, top - 78);
  s.sprite("ui_star_slash_a.png", cx + 320, top - 78);
  s.pair("ui_star_max_num0", "_a", "_b", 4, -13, 1392, false, cx + 384, top - 88);
  s.sprite("ui_top_cat_bg.png", cx - 495, top - 148, 0, 1);
}

void title(Screen& s, const std::string& lang) {
  s.sprite("ui_top_box.png", cx, cy - 10);
  s.sprite("ui_btn_stage.png", cx, 758);
  s.sprite("ui_btn_zukan.png", cx, 568);
  s.sprite("ui_btn_option.png", kW - 120, top - 360);
  s.sprite("ui_btn_tutorial.png", cx, 188);
  s.sprite("ui_btn_privacy01.png", 80, 60);
  s.sprite("ui_btn_privacy02.png", 320, 66);
  // Japanese shows two of these buttons, with 02 in the upper place and 01 moved 230 lower; the
  // other languages show just 01, in the upper place.
  if (lang == "ja") {
    s.sprite("ui_btn_app02.png", 149, top - 374);
    s.sprite("ui_btn_app01.png", 149, top - 604);
  } else {
    s.sprite("ui_btn_app01.png", 149, top - 374);
  }
  header(s);
}

// Draws a bar centred on gx with its upper edge at gy, split at r0 and r1 on a scale ending at r2.
// The ranks should rise from r0 to r2, and r2 must not be zero because it is the divisor.
void gauge(Screen& s, double gx, double gy, int width, int r0, int r1, int r2, int count) {
  const int L = -(width / 2), R = L + width;
  // Turns ranks into offsets from gx. With width 790 and ranks 10, 15, 20, L is -395, p0 is -395 +
  // 395 = 0, and p1 is -395 + 592.5, cut to 197.
  const int p0 = static_cast<int>(L + static_cast<float>(r0) / r2 * width);
  const int p1 = static_cast<int>(L + static_cast<float>(r1) / r2 * width);
  // The extra unit makes this segment overlap the next instead of merely touching it; the yellow
  // one does the same with the red.
  s.stretched("ui_game_gauge_blue.png", gx + L, gy, p0 - L + 1, 40);
  s.stretched("ui_game_gauge_yellow.png", gx + p0, gy, p1 - p0 + 1, 40);
  s.stretched("ui_game_gauge_red.png", gx + p1, gy, R - p1, 40);
  s.sprite("ui_game_gauge_left.png", gx + L + 1, gy, 1, 1);
  s.sprite("ui_game_gauge_right.png", gx + L + width - 1, gy, 0, 1);
  // Covers the used share of the bar from the left: a count of 7 out of 20 on 790 gives 276.5.
  s.stretched("ui_game_gauge_black.png", gx + L, gy - 6.5, width * static_cast<double>(count) / r2, 21.5);
  // Each star sits halfway along its segment, with 03 on the first and 01 on the last.
  s.sprite("ui_game_star03.png", gx + (L + p0) / 2, gy + 24);
  s.sprite("ui_game_star02.png", gx + (p0 + p1) / 2, gy + 24);
  s.sprite("ui_game_star01.png", gx + (p1 + R) / 2, gy + 24);
  const int ranks[3] = {r0, r1, r2};
  const int xs[3] = {p0, p1, R};
  for (int i = 0; i < 3; ++i) {
    const int d = ranks[i] >= 100 ? 3 : ranks[i] >= 10 ? 2 : 1;
    // Digits are right-aligned in 3 slots, so a short number sits right of the middle. The shift
    // makes up for that: -48 for one digit, -32 for two, -16 for three.
    s.number("ui_gauge_num0", "", 3, -6, ranks[i], false, gx + xs[i] + 16 * (d - 4), gy - 45);
  }
}

// Draws the board controls and, when clear is set, the finishing letters and labels on top.
// gameOver() uses the version without them as its backdrop.
void play(Screen& s, const std::string& lang, bool clear) {
  s.sprite("ui_game_bg01.png", cx, 142);
  s.sprite("ui_game_btn_back.png", cx - 405, 135);
  s.sprite("ui_game_btn_start.png", cx - 135, 135);
  s.sprite("ui_game_btn_fast_off.png", cx + 135, 135);
  s.sprite("ui_game_btn_hint.png", cx + 405, 135);
  s.sprite("ui_game_yubi_icon.png", cx - 135, 135 + 100);
  gauge(s, cx, 360, 790, 10, 15, 20, 7);
  s.sprite("ui_game_bg02.png", cx, top - 81);
  s.pair("ui_stage_num0", "_a", "_b", 2, -22, 3, true, cx + 374, top - 68);
  s.pair("ui_stage_num0", "_a", "_b", 2, -22, 2, true, cx - 85, top - 68);
  s.sprite("ui_game_btn_home.png", cx - 450, top - 88);
  if (!clear) return;
  struct P {
    int frame;
    double x, y;
  };
  std::vector<P> letters;
  if (lang == "ja") {
    // The first three positions form the upper row, 130 above the centre, and the other four the
    // lower row.
    const double xs[7] = {-170, 0, 170, -255, -85, 85, 255};
    for (int i = 0; i < 7; ++i) letters.push_back({i + 1, cx + xs[i], cy + (i < 3 ? 130 : -130)});
  } else {
    // Five letters go above and ten below; the last one sits further right in Spanish.
    const double xs[15] = {-216, -112, -2, 111, 216, -461, -347, -225, -114, -16, 79, 181, 283, 385,
                           lang == "es" ? 485.0 : 464.0};
    for (int i = 0; i < 15; ++i) {
      // Spanish ends with a repeat of letter 7, so it needs no frame 15.
      const int frame = (lang == "es" && i == 14) ? 7 : i + 1;
      letters.push_back({frame, cx + xs[i], cy + (i < 5 ? 130 : -130)});
    }
  }
  char buf[64];
  // All b images are drawn before any a image. Drawing both per letter would let one letter's b
  // cover the a of the neighbour before it.
  for (auto& l : letters) {
    std::snprintf(buf, sizeof buf, "gameclear_word%02d_b.png", l.frame);
    s.sprite(buf, l.x, l.y);
  }
  for (auto& l : letters) {
    std::snprintf(buf, sizeof buf, "gameclear_word%02d_a.png", l.frame);
    s.sprite(buf, l.x, l.y);
  }
  s.sprite("tweet_level.png", cx - 285, cy + 340);
  s.sprite("tweet_stage.png", cx + 120, cy + 340);
  s.pair("ui_stage_num0", "_a", "_b", 2, -22, 3, true, cx + 280, cy + 350);
  s.pair("ui_stage_num0", "_a", "_b", 2, -22, 2, true, cx - 150, cy + 350);
}

void gameOver(Screen& s, const std::string& lang) {
  // The order matters: the board first, then the dimming, then the letters at full brightness.
  play(s, lang, false);
  s.dim(0.3);
  std::vector<std::pair<int, std::pair<double, double>>> letters;
  if (lang == "ja") {
    // Seven places are filled from five images, with frame 2 used three times.
    const int frames[7] = {1, 2, 3, 4, 2, 5, 2};
    const double xs[7] = {-170, 0, 170, -255, -85, 85, 255};
    for (int i = 0; i < 7; ++i) letters.push_back({frames[i], {cx + xs[i], cy + (i < 3 ? 130 : -130)}});
  } else {
    const double xs[4] = {-210, -70, 70, 210};
    // Both rows share the four x offsets. Letter index 5, for instance, uses xs[1] = -70 in the
    // lower row.
    for (int i = 0; i < 8; ++i) letters.push_back({i + 1, {cx + xs[i % 4], cy + (i < 4 ? 130 : -130)}});
  }
  char buf[64];
  for (auto& [f, p] : letters) {
    std::snprintf(buf, sizeof buf, "gameover_word%02d_b.png", f);
    s.sprite(buf, p.first, p.second);
  }
  // A second pass, so that the a images lie above all the b images.
  for (auto& [f, p] : letters) {
    std::snprintf(buf, sizeof buf, "gameover_word%02d_a.png", f);
    s.sprite(buf, p.first, p.second);
  }
}

// Shows a page of 16 stage buttons, either open with stars on some of them or locked with the
// unlock panel on top.
void stageSelect(Screen& s, const std::string& lang, bool locked) {
  header(s);
  s.sprite("ui_stage_bg.png", cx, cy);
  s.pair("ui_stage_num0", "_a", "_b", 2, -22, 4, true, cx + 50, cy + 486);
  s.sprite("ui_select_btn_left.png", cx - 440, cy);
  s.sprite("ui_select_btn_right.png", cx + 440, cy);
  s.sprite("ui_btn_back.png", cx, cy - 430);
  char buf[64];
  for (int i = 0; i < 16; ++i) {
    // A 4x4 grid centred on the screen and filled from the upper left. The row term is subtracted
    // because y points up: i = 0 lands at (285, 1200) and i = 15 at (795, 720).
    const double x = cx + ((i % 4) - 1.5) * 170, y = cy - ((i / 4) - 1.5) * 160;
    std::snprintf(buf, sizeof buf, locked ? "ui_stage_off%02d.png" : "ui_stage_on%02d.png", i + 1);
    s.sprite(buf, x, y);
    if (!locked && i < 11) {
      // The first 11 stages get stars, and the expression runs through 1, 2, 3 so that all three
      // star frames appear.
      std::snprintf(buf, sizeof buf, "ui_stage_star%02d.png", 1 + (i * 7) % 3);
      s.sprite(buf, x, y + 75);
    }
  }
  // Drawn after the grid so that it covers the buttons.
  if (locked) {
    s.sprite("ui_stage_unlock.png", cx, cy);
    // d is the digit count of value and must change with it. Here 24 * 3 - 120 = -48, which gives
    // an offset of -58, or 102 in Spanish, where the number sits elsewhere in the panel.
    const int value = 120, d = 3;
    const double x = 24 * d - 120 + (lang == "es" ? 150 : -10);
    s.pair("ui_star_num0", "_a01", "_b01", 4, -22, value, false, cx + x, cy + 42);
  }
  // Origin of the lower panel, at (540, 290); its contents are placed relative to it.
  const double lx = cx, ly = cy - 670;
  s.sprite("ui_stage_bg02.png", lx, ly);
  s.sprite("ui_stage_cat_select.png", lx - 240, ly - 50);
  s.sprite("ui_btn_stage_zukan.png", lx + (lang == "ja" ? 200 : 180), ly);
}

void result(Screen& s) {
  header(s);
  s.sprite("ui_result_bg.png", cx, cy);
  s.sprite("ui_result_btn_home.png", cx + 350, cy + 385);
  s.sprite("ui_result_star.png", cx - 120, cy + 300);
  s.sprite("ui_result_star.png", cx + 120, cy + 300);
  s.sprite("ui_result_star.png", cx, cy + 360);
  // Two digits for the value 30, giving 20 * 2 - 30 = 10. With the anchor at 1, the number's right
  // edge then lies 10 right of the centre, and a longer value would move it further right.
  const int d = 2;
  s.pair("ui_result_num0", "_a", "_b", 4, -22, 30, false, cx + 20 * d - 30, cy + 172, 1, 0.5);
  s.sprite("ui_result_btn_retry.png", cx - 200, cy - 120);
  s.sprite("ui_result_btn_next.png", cx + 200, cy - 120);
  s.sprite("ui_btn_get02_01.png", cx, cy - 330);
  // Anchored at its bottom edge, unlike the two images it is stacked with, so it rises from the
  // given point.
  s.sprite("ui_btn_get02_02.png", cx - 5, cy - 330 - 20, 0.5, 0);
  s.sprite("ui_btn_get02_03.png", cx, cy - 330 + 10);
  s.sprite("ui_btn_tweet.png", cx + 236, cy - 554);
}

// Shows one of two states; the prize state draws its own set and returns before the closed box and
// the point numbers.
void gacha(Screen& s, bool prize) {
  header(s);
  s.sprite(prize ? "ui_gacha_bg.png" : "ui_gacha_bg1.png", cx, cy);
  s.sprite("ui_btn_close.png", cx + 430, cy + 455);
  if (prize) {
    s.sprite("ui_gacha_catbg.png", cx, cy + 140);
    s.sprite("ui_gacha_box_open.png", cx, cy - 80);
    s.sprite("bg_black_tmb.png", cx, cy + 140);
    s.sprite("gacha_get.png", cx, cy - 170);
    s.sprite("ui_btn_set.png", cx, cy - 350);
    s.sprite("ui_btn_tweet.png", cx + 236, cy - 550);
    char buf[32];
    for (int i = 0; i < 10; ++i) {
      std::snprintf(buf, sizeof buf, "gacha_bk%02d.png", i + 1);
      // Spreads ten frames across the width, from x = 100 to 955, while the height steps through
      // 0, 80 and 160 above the base line.
      s.sprite(buf, 100 + i * 95, cy + 300 + (i % 3) * 80);
    }
    return;
  }
  s.sprite("ui_gacha_box_close.png", cx, cy + 20);
  // Common origin for the slash and the numbers on both sides. The 8-slot number is anchored at
  // its right edge and the 3-slot one at its left, so each grows away from the slash.
  const double ox = cx, oy = cy - 190;
  s.sprite("ui_point_slash_b.png", ox, oy);
  s.sprite("ui_point_slash_a.png", ox, oy);
  s.sprite("ui_point.png", ox + 200, oy - 10);
  s.pair("ui_point_num0", "_a", "_b", 8, -22, 4560, false, ox - 50, oy, 1, 0.5);
  s.pair("ui_point_num0", "_a", "_b", 3, -22, 300, false, ox - 20, oy, 0, 0.5);
  s.sprite("ui_btn_get01.png", cx, cy - 350);
}

// Selects a dialog by name over a darkened header. A name that matches no branch gives just the
// header and the dimming, without an error.
void dialogs(Screen& s, const std::string& which, const std::string& lang) {
  header(s);
  s.dim(0.35);
  if (which == "option") {
    s.sprite("ui_option_bg.png", cx, cy);
    // Two identical sliders, 352 and 84 above the centre.
    for (double y : {352.0, 84.0}) {
      const double mx = cx, my = cy + y;
      // The end caps reach one unit into the 640 wide track so that they overlap it.
      s.sprite("ui_slider_left.png", mx - (320 - 1), my, 1, 0.5);
      s.sprite("ui_slider_right.png", mx + (320 - 1), my, 0, 0.5);
      s.stretched("ui_slider_off.png", mx - 320, my + 38, 640, 76);
      // Shows the slider at 70 percent: the filled part is 448 wide and is drawn over the full
      // track, and the knob sits at its end, -320 + 448 = 128 right of the middle.
      s.stretched("ui_slider_on.png", mx - 320, my + 38, 640 * 0.7, 76);
      s.sprite("ui_slider_knob.png", mx - 320 + 640 * 0.7, my);
    }
    s.sprite("ui_option_btn_right.png", cx - 164, cy - 193);
    s.sprite("ui_option_btn_left.png", cx + 164, cy - 193);
    s.sprite("ui_option_on.png", cx - 4, cy - 186);
    s.sprite("ui_btn_back.png", cx - 7, cy - 412);
  } else if (which == "hint") {
    s.sprite("ui_hint_bg.png", cx, cy);
    // The contents sit 10 lower in languages other than Japanese, while the background stays in
    // place.
    const double my = lang == "ja" ? 0 : -10;
    s.sprite("ui_btn_hint_get01.png", cx - 236, cy + 30 + my);
    s.pair("ui_point_num0", "_a", "_b", 4, -22, 500, false, cx - 236 - 80, cy + 30 + 10 + my);
    s.sprite("ui_btn_hint_get02.png", cx + 236, cy + 30 + my);
    s.sprite("ui_hint_cat01.png", cx + 236 - 40, cy + 30 + 10 + my);
    s.sprite("ui_btn_back.png", cx, cy - 210 + my);
  } else if (which == "review") {
    s.sprite("ui_review_bg.png", cx, cy);
    s.sprite("ui_review_btn_do.png", cx, cy + 114);
    s.sprite("ui_hint_cat02.png", cx + 300, cy + 114 + 80);
    s.sprite("ui_review_btn_later.png", cx, cy - 123);
    s.sprite("ui_review_btn_hide.png", cx, cy - 297);
  } else if (which == "alert") {
    const double py = cy - 20;
    s.sprite("ui_stage_unlock_bg.png", cx, py);
    // Japanese places the button and the number at other offsets than the remaining languages do.
    const bool ja = lang == "ja";
    s.sprite("ui_btn_close.png", cx + 430, py + (ja ? -66 : -196));
    s.pair("ui_stage_num0", "_a", "_b", 2, -22, 3, true, cx + (ja ? -110 : -145), py + (ja ? -206 : -306));
  } else if (which == "shop") {
    s.sprite("ui_shop_bg.png", cx, cy);
    s.sprite("ui_shop_tab_bg01.png", cx + 63, cy + 501);
    for (int i = 0; i < 6; ++i) {
      // Two columns and three rows, 340 and 250 apart, starting at (370, 1270) for i = 0.
      const double x = cx + ((i % 2) - 0.5) * 340, y = cy + 310 - (i / 2) * 250;
      // Cell 1 uses the check variant and the last two the black one, so a single preview shows
      // all three backgrounds.
      s.sprite(i == 1 ? "ui_zukan_catbg_check.png" : i >= 4 ? "ui_zukan_catbg_black.png" : "ui_zukan_catbg.png",
               x - 143, y - 92, 0, 0);
    }
    s.sprite("ui_select_btn_left.png", cx - 440, cy - 40);
    s.sprite("ui_select_btn_right.png", cx + 440, cy - 40);
    s.sprite("ui_btn_back.png", cx, cy - 440);
  } else if (which == "tutorial") {
    s.sprite("ui_tutorial_bg.png", cx, cy);
    s.sprite("ui_tutorial_box.png", cx, cy + 150 - 5);
    s.sprite("ui_btn_back.png", cx, cy - 440);
    s.sprite("ui_select_btn_left.png", cx - 440, cy);
    s.sprite("ui_select_btn_right.png", cx + 440, cy);
  }
}
}  // namespace

// Writes files named by language and screen, such as "ja_title.png", and stops at the first
// failure. Files written before that stay on disk.
bool writePreviews(Generator& gen, const std::string& dir, std::string* error) {
  for (auto& lang : languages()) {
    std::map<std::string, AtlasBuilder> atlases;
    if (!gen.build(lang, &atlases, error)) return false;
    // Shared by all screens of the language. It need not be reset, because the first name put in
    // it ends the run.
    std::string missing;
    const std::vector<std::pair<std::string, std::function<void(Screen&)>>> screens = {
        {"title", [&](Screen& s) { title(s, lang); }},
        {"play", [&](Screen& s) { play(s, lang, false); }},
        {"clear", [&](Screen& s) { play(s, lang, true); }},
        {"gameover", [&](Screen& s) { gameOver(s, lang); }},
        {"stage", [&](Screen& s) { stageSelect(s, lang, false); }},
        {"stage_locked", [&](Screen& s) { stageSelect(s, lang, true); }},
        {"result", [&](Screen& s) { result(s); }},
        {"gacha", [&](Screen& s) { gacha(s, false); }},
        {"gacha_prize", [&](Screen& s) { gacha(s, true); }},
        {"option", [&](Screen& s) { dialogs(s, "option", lang); }},
        {"hint", [&](Screen& s) { dialogs(s, "hint", lang); }},
        {"review", [&](Screen& s) { dialogs(s, "review", lang); }},
        {"alert", [&](Screen& s) { dialogs(s, "alert", lang); }},
        {"shop", [&](Screen& s) { dialogs(s, "shop", lang); }},
        {"tutorial", [&](Screen& s) { dialogs(s, "tutorial", lang); }},
    };
    for (auto& [name, fn] : screens) {
      // Each screen starts on a new canvas, so nothing carries over from the previous one.
      Screen s(atlases, &missing);
      fn(s);
      // Tested after the whole screen is drawn, since the drawing calls return no result of their
      // own.
      if (!missing.empty()) {
        *error = "preview " + name + ": no frame " + missing;
        return false;
      }
      if (!s.save(dir + "/" + lang + "_" + name + ".png")) {
        *error = "cannot write the preview " + name;
        return false;
      }
    }
  }
  return true;
}

}  // namespace assetgen::ui
