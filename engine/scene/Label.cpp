/*
 * Turns text into a texture in two stages and draws it. rerender() runs after a change and only
 * measures: it wraps the lines, sets the content size, stores the layout in members and drops the
 * old texture. rasterize() later paints the glyphs from that stored layout, the first time
 * getTexture(), getInkRect() or a visible draw() needs them. Both stages fetch their fonts by name
 * from one cache shared by the labels, so a label holds no font pointer between calls.
 */
#include "engine/scene/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "engine/asset/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/SdlExtras.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
constexpr const char* kFallbackFont = "/usr/share/fonts/opentype/mplus/Mplus2-Bold.otf";

// Fonts are keyed by file, pixel size and outline width. `missing` remembers files that gave no
// data, so they are not read again until purgeFontCache() clears the set.
struct FontCache {
  std::map<std::string, std::shared_ptr<std::vector<uint8_t>>> bytes;  // kept alive for TTF_OpenFontRW
  std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts;
  std::set<std::string> missing;
};
FontCache& cache() {
  static FontCache* c = new FontCache();  // never destroyed: labels may outlive static teardown
  return *c;
}

std::shared_ptr<std::vector<uint8_t>> fontBytes(const std::string& file) {
  FontCache& c = cache();
  auto it = c.bytes.find(file);
  if (it != c.bytes.end()) return it->second;
  if (c.missing.count(file)) return nullptr;
  auto data = std::make_shared<std::vector<uint8_t>>(FileUtils::getInstance()->getDataFromFile(file));
  if (data->empty()) {
    c.missing.insert(file);
    return nullptr;
  }
  c.bytes[file] = data;
  return data;
}

// The font library's functions; only called with a font openFont() gave,
// which needs the library.
const sdlx::FontApi& tt() { return *sdlx::font(); }

TTF_Font* openFont(const std::string& file, int px, int outline) {
  if (!sdlx::font()) return nullptr;  // logged once by the loader: labels stay empty
  if (!tt().WasInit() && tt().Init() != 0) {
    NEKO_LOGE("SDL_ttf cannot start: %s", SDL_GetError());
    return nullptr;
  }
  FontCache& c = cache();
  auto key = std::make_tuple(file, px, outline);
  auto it = c.fonts.find(key);
  if (it != c.fonts.end()) return it->second;
  auto data = fontBytes(file);
  std::string used = file;
  if (!data) {
    static std::set<std::string> warned;
    if (warned.insert(file).second) NEKO_LOGE("font '%s' not found; using the system font", file.c_str());
    used = kFallbackFont;
    data = fontBytes(used);
    if (!data) {
      static bool once = false;
      if (!once) NEKO_LOGE("no fallback font at %s: labels stay empty", kFallbackFont);
      once = true;
      return nullptr;
    }
  }
  // SDL reads the font out of this buffer in place, without a copy, so the bytes must outlive the
  // open font; the cache holds them for that. The 1 passed to OpenFontRW makes it close `rw`
  // itself.
  SDL_RWops* rw = SDL_RWFromConstMem(data->data(), static_cast<int>(data->size()));
  TTF_Font* f = rw ? tt().OpenFontRW(rw, 1, px) : nullptr;
  if (!f) {
    NEKO_LOGE("font '%s' cannot be opened: %s", used.c_str(), SDL_GetError());
    return nullptr;
  }
  // The outline width is a setting of the font object, which is why it is part of the key: the
  // plain and the outlined face of one size are separate objects.
  if (outline > 0) tt().SetFontOutline(f, outline);
  // The key holds the name that was asked for, even when the fallback was opened, so the next
  // request for a missing file finds its substitute at once. A font that failed to open is not
  // stored and is tried again.
  c.fonts[key] = f;
  return f;
}

// Straight-alpha "src over dst" of an RGBA32 surface at (ox, oy).
void compositeOver(SDL_Surface* dst, SDL_Surface* src, int ox, int oy) {
  for (int y = 0; y < src->h; ++y) {
    const int dy = y + oy;
    if (dy < 0 || dy >= dst->h) continue;
    const auto* s = static_cast<const uint8_t*>(src->pixels) + y * src->pitch;
    auto* d = static_cast<uint8_t*>(dst->pixels) + dy * dst->pitch;
    for (int x = 0; x < src->w; ++x) {
      const int dx = x + ox;
      if (dx < 0 || dx >= dst->w) continue;
      const uint8_t* p = s + x * 4;
      uint8_t* q = d + dx * 4;
      // Most texels are clear, or land on clear or opaque ground: those are
      // plain copies (the blend below gives the very same bytes for them).
      if (p[3] == 0) continue;
      if (q[3] == 0 || p[3] == 255) {
        q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = p[3];
        continue;
      }
      const float sa = p[3] / 255.0f, da = q[3] / 255.0f;
      // Colours are weighted by alpha and divided by the resulting alpha, since they are not
      // premultiplied. Alpha 128 over alpha 128 gives about 0.752, stored as 192; a channel of 255
      // over 0 then becomes 170.
      const float oa = sa + da * (1 - sa);
      if (oa <= 0) continue;
      for (int k = 0; k < 3; ++k) q[k] = static_cast<uint8_t>((p[k] * sa + q[k] * da * (1 - sa)) / oa + 0.5f);
      q[3] = static_cast<uint8_t>(oa * 255.0f + 0.5f);
    }
  }
}

// The text is rendered opaque and its alpha scaled afterwards: coverage 200 with a colour alpha of
// 128 becomes 100. The caller frees the surface; empty text or a failure gives nullptr.
SDL_Surface* renderLine(TTF_Font* f, const std::string& text, const Color4B& c) {
  if (text.empty()) return nullptr;
  SDL_Surface* s = tt().RenderUTF8_Blended(f, text.c_str(), SDL_Color{c.r, c.g, c.b, 255});
  if (!s) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (rgba && c.a != 255) {
    for (int y = 0; y < rgba->h; ++y) {
      auto* row = static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch;
      for (int x = 0; x < rgba->w; ++x) row[x * 4 + 3] = static_cast<uint8_t>(row[x * 4 + 3] * c.a / 255);
    }
  }
  return rgba;
}

int textWidth(TTF_Font* f, const std::string& s) {
  int w = 0, h = 0;
  if (s.empty() || tt().SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
  return w;
}

// The length is read from the lead byte: 0xE3 shifted right by 4 is 0xe, so 3 bytes. A stray
// continuation byte counts as 1, so a walk over malformed text still moves forward.
size_t utf8Len(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c >> 5) == 0x6) return 2;
  if ((c >> 4) == 0xe) return 3;
  if ((c >> 3) == 0x1e) return 4;
  return 1;
}

// Greedy wrap: prefer the last space, else break between characters.
// Greedy wrapping: a line takes characters while it fits; at the first
// that does not, it breaks after the last space (or right there). How many
// characters still fit is found by galloping and bisection over the line's
// width (which grows with each character), so a line costs a handful of
// measurements instead of one per character: shaping long texts (the privacy
// page) measured character by character was most of the start-up time.
std::vector<std::string> wrapLines(TTF_Font* f, const std::string& text, int maxWidth) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    // Each newline ends a paragraph that is wrapped on its own. Empty text yields one empty line,
    // and a trailing newline adds an empty last line.
    const size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (maxWidth <= 0) {
      out.push_back(para);
    } else {
      // Byte offsets of the characters, plus the end.
      std::vector<size_t> at;
      // The step is capped at the bytes left, so a character cut off at the end of the text cannot
      // push an offset past it. Characters of 1, 3 and 1 bytes give 0, 1, 4 and the end 5.
      for (size_t i = 0; i < para.size(); i += std::min(utf8Len(static_cast<unsigned char>(para[i])), para.size() - i))
        at.push_back(i);
      const size_t chars = at.size();
      at.push_back(para.size());
      std::string line;
      size_t c = 0;  // next character
      while (c < chars) {
        // Without this, a width narrower than one character would put out empty lines forever, as
        // `c` would not advance.
        if (line.empty()) {  // a line always takes its first character
          line = para.substr(at[c], at[c + 1] - at[c]);
          ++c;
          continue;
        }
        // The most of the next characters that still fit after `line`.
        auto fits = [&](size_t k) { return textWidth(f, line + para.substr(at[c], at[c + k] - at[c])) <= maxWidth; };
        // `good` is the largest count known to fit and `bad` the smallest known not to, with 0
        // meaning that everything left fits. With 20 characters left and room for 6, the tries are
        // 1, 2, 4 and 8, then 6 and 7, and `good` ends at 6.
        size_t good = 0, bad = 0;
        for (size_t k = 1;; k *= 2) {
          if (k >= chars - c) {
            if (fits(chars - c)) good = chars - c;
            else bad = chars - c;
            break;
          }
          if (!fits(k)) {
            bad = k;
            break;
          }
          good = k;
        }
        if (bad) {
          while (bad - good > 1) {
            const size_t mid = good + (bad - good) / 2;
            (fits(mid) ? good : bad) = mid;
          }
        }
        line += para.substr(at[c], at[c + good] - at[c]);
        c += good;
        if (c >= chars) break;
        // Character c does not fit: break the line.
        const size_t sp = line.rfind(' ');
        // If the next character is a space, the line already ends on a whole word and is kept as
        // it is. Otherwise the unfinished word moves down: with "ab cd" full and "e" next, "ab" is
        // put out and "cd" starts the next line. A space at position 0 is no break, as it would
        // leave an empty line.
        if (sp != std::string::npos && sp > 0 && para[at[c]] != ' ') {
          out.push_back(line.substr(0, sp));
          line = line.substr(sp + 1);
        } else {
          out.push_back(line);
          line.clear();
        }
        if (para[at[c]] == ' ') ++c;  // a space at the break is swallowed
      }
      out.push_back(line);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}
}  // namespace

void Label::purgeFontCache() {
  FontCache& c = cache();
  // Fonts are closed before their bytes are dropped, because they read from them. Labels keep
  // their finished textures and reopen fonts by name at their next layout or rasterizing.
  for (auto& [k, f] : c.fonts) tt().CloseFont(f);
  c.fonts.clear();
  c.bytes.clear();
  c.missing.clear();
}

Label::Label() {
  anchor_ = Vec2(0.5f, 0.5f);
  cascadeOpacity_ = true;
  cascadeColor_ = true;
}

Label::~Label() {
  if (texture_) texture_->release();
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
  auto* l = new Label();
  l->init();
  l->autorelease();
  l->building_ = true;
  l->text_ = text;
  l->fontFile_ = fontFile;
  l->fontSize_ = fontSize;
  l->dimensions_ = dimensions;
  l->hAlign_ = hAlign;
  l->vAlign_ = vAlign;
  l->building_ = false;
  l->rerender();
  return l;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
  // A name counts as a file only if it has a dot and the file exists; a family name such as
  // "Arial" gets the fallback font.
  const bool isFile = font.find('.') != std::string::npos && FileUtils::getInstance()->isFileExist(font);
  return createWithTTF(text, isFile ? font : std::string(kFallbackFont), fontSize, dimensions, hAlign, vAlign);
}

void Label::setString(const std::string& text) {
  // Rerendering drops the texture and measures anew, so an unchanged value returns early here and
  // in most of the setters below.
  if (text == text_) return;
  text_ = text;
  rerender();
}

void Label::setTextColor(const Color4B& c) {
  if (c == textColor_) return;
  textColor_ = c;
  rerender();
}

void Label::enableOutline(const Color4B& c, int px) {
  if (px <= 0) px = 1;
  if (outline_ && outlineColor_ == c && outlinePx_ == px) return;
  outline_ = true;
  outlineColor_ = c;
  outlinePx_ = px;
  rerender();
}

void Label::enableShadow(const Color4B& c, const Size& offset, int) {
  shadow_ = true;
  shadowColor_ = c;
  shadowOffset_ = offset;
  rerender();
}

void Label::disableEffect() {
  if (!outline_ && !shadow_) return;
  outline_ = shadow_ = false;
  outlinePx_ = 0;
  rerender();
}

void Label::setAlignment(TextHAlignment h) { setAlignment(h, vAlign_); }

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
  if (h == hAlign_ && v == vAlign_) return;
  hAlign_ = h;
  vAlign_ = v;
  rerender();
}

void Label::setDimensions(float w, float h) {
  if (dimensions_ == Size(w, h)) return;
  dimensions_ = Size(w, h);
  rerender();
}

void Label::setMaxLineWidth(float w) {
  if (w == maxLineWidth_) return;
  maxLineWidth_ = w;
  rerender();
}

void Label::setLineSpacing(float s) {
  if (s == lineSpacing_) return;
  lineSpacing_ = s;
  rerender();
}

void Label::setFontSize(float s) {
  if (s == fontSize_) return;
  fontSize_ = s;
  rerender();
}

void Label::rerender() {
  if (building_) return;
  ++renders_;
  // The old picture no longer matches the text or style. Its successor is not made here, so
  // several changes in a row cost several layouts but only one rasterizing.
  if (texture_) {
    texture_->release();
    texture_ = nullptr;
  }
  rasterPending_ = false;
  numLines_ = 0;
  const int px = std::max(1, static_cast<int>(std::lround(fontSize_)));
  TTF_Font* font = openFont(fontFile_, px, 0);
  if (!font) {
    setContentSize(dimensions_);
    return;
  }
  const int ol = outline_ ? outlinePx_ : 0;
  // A box width takes precedence over the maximum line width. The outline is taken off on both
  // sides, so a width of 100 with a 3 pixel outline wraps at 94; with neither width set the result
  // is 0 or less, which turns wrapping off.
  const float wrapWidth = dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
  const std::vector<std::string> lines = wrapLines(font, text_, static_cast<int>(wrapWidth) - 2 * ol);
  numLines_ = static_cast<int>(lines.size());
  const int lineH = std::max(1, tt().FontLineSkip(font) + static_cast<int>(std::lround(lineSpacing_)));
  std::vector<int> widths;
  int maxW = 0;
  for (const auto& l : lines) {
    widths.push_back(textWidth(font, l));
    maxW = std::max(maxW, widths.back());
  }
  // The shadow widens the texture only on the side it falls to. An offset of (2, -2) with a 1
  // pixel outline gives sdx 2 and sdy 2, so left and top padding are 1, right and bottom 3.
  const int sdx = shadow_ ? static_cast<int>(std::lround(shadowOffset_.width)) : 0;
  const int sdy = shadow_ ? -static_cast<int>(std::lround(shadowOffset_.height)) : 0;  // y down
  const int padL = ol + std::max(0, -sdx), padR = ol + std::max(0, sdx);
  const int padT = ol + std::max(0, -sdy), padB = ol + std::max(0, sdy);
  const int texW = std::max(1, maxW + padL + padR);
  // Every line's picture is a font height tall; with lines pulled together
  // (negative spacing) the last one still needs all of it, or its
  // descenders are cut off at the bottom.
  const int fontH = tt().FontHeight(font), skip = tt().FontLineSkip(font);
  const int count = std::max(1, numLines_);
  const int textH = std::max(lineH * count + std::max(0, fontH - skip), lineH * (count - 1) + fontH);
  const int texH = std::max(1, textH + padT + padB);
  lines_ = lines;
  widths_ = std::move(widths);
  maxW_ = maxW;
  lineH_ = lineH;
  texW_ = texW;
  texH_ = texH;
  padL_ = padL;
  padT_ = padT;
  ol_ = ol;
  sdx_ = sdx;
  sdy_ = sdy;
  const bool empty = text_.empty();
  const Size textSize(empty ? 0 : static_cast<float>(texW), empty ? 0 : static_cast<float>(texH));
  const Size box(dimensions_.width > 0 ? dimensions_.width : textSize.width,
                 dimensions_.height > 0 ? dimensions_.height : textSize.height);
  setContentSize(box);
  if (empty) return;

  rasterPending_ = true;
  // Place the text in the box by the alignment.
  float ox = 0, oy = 0;
  if (dimensions_.width > 0) {
    const float room = box.width - textSize.width;
    // A box of 100 around a 60 wide text leaves 40: an offset of 20 centred, 40 to the right. Text
    // wider than the box makes the room negative, and centred text then sticks out equally on both
    // sides.
    ox = hAlign_ == TextHAlignment::CENTER ? room / 2 : hAlign_ == TextHAlignment::RIGHT ? room : 0;
  }
  if (dimensions_.height > 0) {
    const float room = box.height - textSize.height;
    // The label's y runs up, so all of the room goes below the text for TOP and none for BOTTOM.
    oy = vAlign_ == TextVAlignment::TOP ? room : vAlign_ == TextVAlignment::CENTER ? room / 2 : 0;
  }
  textureOffset_ = Vec2(ox, oy);
}

Texture2D* Label::getTexture() const {
  rasterize();
  return texture_;
}

void Label::rasterize() const {
  if (!rasterPending_) return;
  // Cleared before the work starts, so a failure is not repeated on each draw; the next rerender()
  // sets it again.
  rasterPending_ = false;
  if (text_.empty()) return;
  const int px = std::max(1, static_cast<int>(std::lround(fontSize_)));
  TTF_Font* font = openFont(fontFile_, px, 0);
  if (!font) return;
  // Null without an outline or when the font cannot be opened; the outline pass is then skipped
  // and the shadow uses the plain glyphs.
  TTF_Font* outlineFont = ol_ > 0 ? openFont(fontFile_, px, ol_) : nullptr;
  // SDL hands out a new surface's pixels cleared.
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, texW_, texH_, 32, SDL_PIXELFORMAT_RGBA32);
  if (!canvas) return;
  auto lineX = [&](size_t i) {
    const int room = maxW_ - widths_[i];
    switch (hAlign_) {
      case TextHAlignment::CENTER: return padL_ + room / 2;
      case TextHAlignment::RIGHT: return padL_ + room;
      default: return padL_;
    }
  };
  // All shadows are painted first, then all outlines, then all fills, so that with tight line
  // spacing one line's shadow or outline does not cover the letters of another. An empty line
  // paints nothing but still takes its height, because y follows the index.
  for (int pass = 0; pass < 3; ++pass) {
    for (size_t i = 0; i < lines_.size(); ++i) {
      const int x = lineX(i), y = padT_ + static_cast<int>(i) * lineH_;
      SDL_Surface* s = nullptr;
      int dx = 0, dy = 0;
      if (pass == 0 && shadow_) {
        s = renderLine(outlineFont ? outlineFont : font, lines_[i], shadowColor_);
        // An outlined picture begins ol_ pixels further left and up than the plain glyphs, so it
        // is shifted back by that much: a shadow offset of 3 with a 2 pixel outline gives dx 1.
        dx = sdx_ - (outlineFont ? ol_ : 0);
        dy = sdy_ - (outlineFont ? ol_ : 0);
      } else if (pass == 1 && outlineFont) {
        s = renderLine(outlineFont, lines_[i], outlineColor_);
        dx = -ol_;
        dy = -ol_;
      } else if (pass == 2) {
        s = renderLine(font, lines_[i], textColor_);
      }
      if (!s) continue;
      compositeOver(canvas, s, x + dx, y + dy);
      SDL_FreeSurface(s);
    }
  }
  texture_ = Texture2D::createWithSurface(canvas, "label");
  if (!texture_) return;
  // This reference keeps the texture until the next rerender() or the destructor releases it.
  texture_->retain();
  texture_->setAntiAliasTexParameters();
}

bool Label::fitToWidth(float maxWidth, float minSize, int maxLines, float maxHeight) {
  const float start = fontSize_;
  const bool spaces = text_.find(' ') != std::string::npos;
  // At each size the text is tried on one line first, then wrapped if it has spaces and maxLines
  // allows it. The first size that fits stays set; if none does, the label ends unwrapped at
  // minSize and the result is false. The 0.01 absorbs float error, so minSize itself is still
  // tried.
  for (float size = start; size >= minSize - 0.01f; size -= 1.0f) {
    building_ = true;
    fontSize_ = size;
    maxLineWidth_ = 0;
    building_ = false;
    rerender();
    if (getContentSize().width <= maxWidth) return true;
    if (!spaces || maxLines < 2) continue;
    setMaxLineWidth(maxWidth);
    // Broken only at spaces (a word cut in two is no caption) and no wider.
    std::string joined;
    // Wrapping swallows one space per break, so gluing the lines with single spaces restores the
    // text only if no word was cut: "hel" and "lo" give "hel lo", not "hello". Text with its own
    // newlines never matches and can pass only the unwrapped test.
    for (size_t i = 0; i < lines_.size(); ++i) joined += (i ? " " : "") + lines_[i];
    if (numLines_ <= maxLines && joined == text_ && getContentSize().width <= maxWidth &&
        (maxHeight <= 0 || getContentSize().height <= maxHeight))
      return true;
  }
  building_ = true;
  fontSize_ = minSize;
  maxLineWidth_ = 0;
  building_ = false;
  rerender();
  return false;
}

// Bounds of the pixels with at least `minAlpha`, in the label's own space. It rasterizes the label
// if that is still pending, and gives an empty rectangle when there is no picture or no pixel
// qualifies.
Rect Label::getInkRect(int minAlpha) const {
  Texture2D* tex = getTexture();
  SDL_Surface* s = tex ? tex->getSurface() : nullptr;
  if (!s || s->format->format != SDL_PIXELFORMAT_RGBA32) return Rect::ZERO;
  int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      if (row[x * 4 + 3] < minAlpha) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return Rect::ZERO;
  // Texture rows run down from its top; the label's space runs up.
  const float top = textureOffset_.y + static_cast<float>(s->h);
  // The +1 turns the last inked row into its lower edge. In a texture 40 high at offset 0, ink in
  // rows 5 to 29 gives a bottom of 40 - 30 = 10 and a height of 25.
  return Rect(textureOffset_.x + static_cast<float>(x0), top - static_cast<float>(y1 + 1),
              static_cast<float>(x1 - x0 + 1), static_cast<float>(y1 - y0 + 1));
}

void Label::draw(Renderer* renderer, const Affine& t) {
  if (text_.empty()) return;
  const float x0 = textureOffset_.x, y0 = textureOffset_.y;
  // The size comes from the stored layout, not from the texture, so visibility can be tested
  // before any texture exists.
  const float x1 = x0 + static_cast<float>(texW_), y1 = y0 + static_cast<float>(texH_);
  const Vec2 c[4] = {t.apply({x0, y0}), t.apply({x1, y0}), t.apply({x0, y1}), t.apply({x1, y1})};
  // A label wholly outside what is drawn (a long page's lines below its
  // window) is not rasterized until it comes into view.
  if (!renderer->mayShow(c)) return;
  rasterize();
  if (!texture_) return;
  renderer->drawQuad(texture_, hsv_, c, 0, 0, 1, 1, Color4B(displayedColor_, displayedOpacity_));
}

}  // namespace engine
