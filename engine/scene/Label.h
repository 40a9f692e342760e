// Text drawn with SDL_ttf from a TrueType/OpenType file (UTF-8, Japanese
// included). The text is rendered once into a texture and only rendered
// again when the text or its style changes. Sizes are design units (one
// texel per unit). Lines break at '\n' and, with a maximum line width, at
// spaces or, for text without spaces (Japanese), between characters.
// A missing font logs once and falls back to the system M+ font when there
// is one, else the label draws nothing. Anchor (0.5, 0.5); opacity and colour
// cascade to children (as on the phone engine, where letters are children).
// Shadow blur is not drawn (the offset shadow is).
#pragma once

#include <string>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
 public:
  static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                              const Size& dimensions = Size::ZERO, TextHAlignment hAlign = TextHAlignment::LEFT,
                              TextVAlignment vAlign = TextVAlignment::TOP);
  // The system-font variant of the phone engine: uses the bundled font file
  // when `font` is not a file we can open.
  static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                     const Size& dimensions = Size::ZERO,
                                     TextHAlignment hAlign = TextHAlignment::LEFT,
                                     TextVAlignment vAlign = TextVAlignment::TOP);
  ~Label() override;

  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  void setTextColor(const Color4B& c);
  const Color4B& getTextColor() const { return textColor_; }
  // Outline of `px` design units around the glyphs.
  void enableOutline(const Color4B& c, int px = 1);
  // Drop shadow, offset in design units (y up).
  void enableShadow(const Color4B& c = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2), int blur = 0);
  void disableEffect();
  void setAlignment(TextHAlignment h);
  void setAlignment(TextHAlignment h, TextVAlignment v);
  void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, vAlign_); }
  void setVerticalAlignment(TextVAlignment v) { setAlignment(hAlign_, v); }
  TextHAlignment getHorizontalAlignment() const { return hAlign_; }
  // Fixed box; width 0 = as wide as the text, height 0 = as tall.
  void setDimensions(float w, float h);
  const Size& getDimensions() const { return dimensions_; }
  void setMaxLineWidth(float w);
  float getMaxLineWidth() const { return maxLineWidth_; }
  void setLineSpacing(float s);
  void setSystemFontSize(float s) { setFontSize(s); }
  void setFontSize(float s);
  float getFontSize() const { return fontSize_; }
  int getStringNumLines() const { return numLines_; }
  // Fits the text into `maxWidth` the way a caption under a cell should: at
  // its size on one line if it fits; else broken at spaces onto at most
  // `maxLines` lines at its size; else a size smaller, and so on, never below
  // `minSize`. With `maxHeight`, the lines must also keep within it. Returns
  // false (one line at minSize) when nothing fits.
  bool fitToWidth(float maxWidth, float minSize, int maxLines = 2, float maxHeight = 0);
  // The text's picture; drawn on first need after a change (nullptr for no text).
  Texture2D* getTexture() const;
  // The box of the drawn glyphs (pixels with alpha >= minAlpha, outline and
  // shadow included) in the label's own space; zero for no text. Layout
  // checks compare it with the content box: ink outside it is clipped or
  // overflowing text.
  Rect getInkRect(int minAlpha = 32) const;

  void draw(Renderer* renderer, const Affine& transform) override;

  // Test hook: how many times the text was laid out anew (the picture
  // follows on the next draw).
  int getRenderCount() const { return renders_; }
  // Test hook: whether the picture has been drawn (it waits until the label
  // is first drawn where it can be seen, or its texture is asked for).
  bool hasPicture() const { return texture_ != nullptr; }
  // Closes every cached font (tests, shutdown).
  static void purgeFontCache();

 protected:
  Label();
  // Lays the text out now (size, lines); the picture is drawn later, when
  // it is first needed, so labels built and restyled in a row, or never
  // shown, cost no glyph rendering.
  void rerender();
  void rasterize() const;

  std::string text_;
  std::string fontFile_;
  float fontSize_ = 24;
  Size dimensions_;
  float maxLineWidth_ = 0;
  float lineSpacing_ = 0;
  TextHAlignment hAlign_ = TextHAlignment::LEFT;
  TextVAlignment vAlign_ = TextVAlignment::TOP;
  Color4B textColor_ = Color4B(255, 255, 255, 255);
  bool outline_ = false;
  Color4B outlineColor_;
  int outlinePx_ = 0;
  bool shadow_ = false;
  Color4B shadowColor_;
  Size shadowOffset_;
  mutable Texture2D* texture_ = nullptr;  // retained
  mutable bool rasterPending_ = false;
  // Layout kept for rasterize(): pixels, y down.
  std::vector<std::string> lines_;
  std::vector<int> widths_;
  int maxW_ = 0, lineH_ = 0, texW_ = 0, texH_ = 0, padL_ = 0, padT_ = 0, ol_ = 0, sdx_ = 0, sdy_ = 0;
  Vec2 textureOffset_;            // where the texture sits in the content box
  int numLines_ = 0;
  int renders_ = 0;
  bool building_ = false;
};

}  // namespace engine
