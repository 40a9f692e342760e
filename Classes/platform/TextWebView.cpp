/*
 * Shows a small markup text as wrapped, scrolling labels with links that can be tapped.
 * parseMarkup() turns the text into blocks; layout() wraps each with breakLines() and stacks the
 * labels in content_ under a clipping node. Touches move content_ through scrollTo(), or reach
 * tapAt() when they hardly moved, which finds the link and calls onLink_. setMarkup() and
 * setContentSize() rebuild everything through layout(), so the label pointers in links_ hold only
 * until the next one.
 */
#include "platform/TextWebView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"

using namespace engine;

namespace platform {

namespace {
const char kFont[] = "fonts/rounded-mplus-2p-bold.ttf";
constexpr float kPad = 10;
// A touch whose whole path is shorter than this counts as a tap.
constexpr float kTapSlop = 12;

// Dropping '\r' as well lets text with Windows line ends parse the same.
std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// The code points of a UTF-8 text with their byte offsets (plus the end).
struct CodePoints {
  std::vector<char32_t> cp;
  // One entry longer than cp, so a slice that runs to the end of the text needs no special case.
  std::vector<size_t> at;
};

CodePoints decode(const std::string& s) {
  CodePoints out;
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length, and a byte that is no valid lead counts as a character of
    // its own. For E3 81 82 the length is 3 and the mask 0x0f leaves 3; the loop then makes 193
    // and 12354, which is U+3042.
    const size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 1;
    char32_t v = len == 1 ? c : c & (0x7f >> len);
    size_t k = 1;
    // Stops at the end of the text when a sequence is cut short; k is at least 1, so the outer
    // loop still moves on.
    for (; k < len && i + k < s.size(); ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    out.cp.push_back(v);
    out.at.push_back(i);
    i += k;
  }
  out.at.push_back(s.size());
  return out;
}

// Japanese line-breaking rules: marks that close or trail a phrase stay on
// the line before them, opening brackets stay with what they open.
bool mayNotStartLine(char32_t c) {
  static const std::u32string marks =
      U"、。，．・：；？！）」』】〕〉》］｝〟’”…‥ーぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ々ゝゞヽヾ";
  return marks.find(c) != std::u32string::npos;
}
bool mayNotEndLine(char32_t c) {
  static const std::u32string marks = U"（「『【〔〈《［｛〝‘“";
  return marks.find(c) != std::u32string::npos;
}
}  // namespace

// Fills each line as far as it will go, then moves the break back to a place where it is allowed.
// The search relies on `measure` not shrinking as a piece gets longer.
std::vector<std::string> TextWebView::breakLines(const std::string& text, float maxWidth, const MeasureFunc& measure) {
  const CodePoints p = decode(text);
  const size_t n = p.cp.size();
  auto piece = [&](size_t from, size_t to) { return text.substr(p.at[from], p.at[to] - p.at[from]); };
  std::vector<std::string> lines;
  size_t c = 0;
  while (c < n) {
    // The most characters from c that fit (at least one), found by galloping
    // from the line's start and then bisecting: a line costs a few
    // measurements of about its own length, not of the paragraph's rest.
    auto fits = [&](size_t k) { return measure(piece(c, c + k)) <= maxWidth; };
    // `good` is a length that fits, or 1 taken unmeasured; `bad` is one that does not. If 7 of 40
    // characters fit, 2 and 4 pass and 8 fails, then 6 and 7 pass, and the search ends at 7 after
    // five measurements.
    size_t good = 1, bad = 0;
    for (size_t k = 2;; k *= 2) {
      if (k >= n - c) {
        if (fits(n - c)) {
          lines.push_back(piece(c, n));
          return lines;
        }
        bad = n - c;
        break;
      }
      if (!fits(k)) {
        bad = k;
        break;
      }
      good = k;
    }
    while (bad - good > 1) {
      const size_t mid = good + (bad - good) / 2;
      (fits(mid) ? good : bad) = mid;
    }
    if (c + good >= n) {  // one character wider than the line
      lines.push_back(piece(c, n));
      break;
    }
    size_t end = c + good;  // first character of the next line
    size_t next = end;
    // Starts at the first character that did not fit, so a space there leaves the line its full
    // width: "ab cd" with room for two gives "ab" and "cd". A space at c itself is no break, as it
    // would leave the line empty.
    size_t sp = end;
    while (sp > c && p.cp[sp] != U' ') --sp;
    if (sp > c) {  // break at the space, which is swallowed
      end = sp;
      next = sp + 1;
    } else {
      // Between two characters: move the break back past marks that may not
      // start the next line or end this one; a line of nothing but such
      // marks keeps its first break.
      size_t k = end;
      while (k > c + 1 && (mayNotStartLine(p.cp[k]) || mayNotEndLine(p.cp[k - 1]))) --k;
      // The loop may stop at c + 1 without having found an allowed break, so that one is tested
      // again. With room for two, "あい、う" first breaks before "、"; k moves back to 1, which is
      // allowed, and the lines are "あ", "い、" and "う".
      if (k > c + 1 || !(mayNotStartLine(p.cp[k]) || mayNotEndLine(p.cp[k - 1]))) end = next = k;
    }
    lines.push_back(piece(c, end));
    // next is at least c + 1 on both paths, so every round uses up text.
    c = next;
  }
  // Empty text still gives one empty line.
  if (lines.empty()) lines.emplace_back();
  return lines;
}

std::vector<TextWebView::Block> TextWebView::parseMarkup(const std::string& markup) {
  std::vector<Block> blocks;
  size_t start = 0;
  while (start <= markup.size()) {
    size_t nl = markup.find('\n', start);
    if (nl == std::string::npos) nl = markup.size();
    const std::string line = trim(markup.substr(start, nl - start));
    start = nl + 1;
    Block b;
    if (line.empty()) {
      // Leading blank lines are dropped and a run of them becomes one SPACE; the loop at the end
      // removes a trailing one.
      if (!blocks.empty() && blocks.back().kind != Block::Kind::SPACE) {
        b.kind = Block::Kind::SPACE;
        blocks.push_back(b);
      }
      continue;
    }
    if (line.rfind("# ", 0) == 0) {
      b.kind = Block::Kind::HEADING;
      b.text = trim(line.substr(2));
    } else if (line.front() == '[' && line.back() == ')') {
      const size_t mid = line.find("](");
      // A link must fill its line and have both a text and an address, otherwise the line stays
      // plain text. For "[Home](u)" mid is 5 and the size 9, so the text is the 4 characters from
      // 1 and the address the 9 - 5 - 3 = 1 character from 7.
      if (mid != std::string::npos && mid > 1 && line.size() > mid + 3) {
        b.kind = Block::Kind::LINK;
        b.text = line.substr(1, mid - 1);
        b.url = line.substr(mid + 2, line.size() - mid - 3);
      } else {
        b.text = line;
      }
    } else {
      b.text = line;
    }
    blocks.push_back(b);
  }
  while (!blocks.empty() && blocks.back().kind == Block::Kind::SPACE) blocks.pop_back();
  return blocks;
}

TextWebView* TextWebView::create(const Size& size, const std::string& markup, LinkFunc onLink) {
  return engine::autoreleased(new TextWebView(), [&](TextWebView& v) { return v.initView(size, markup, std::move(onLink)); });
}

bool TextWebView::initView(const Size& size, const std::string& markup, LinkFunc onLink) {
  if (!Node::init()) return false;
  onLink_ = std::move(onLink);
  blocks_ = parseMarkup(markup);
  Node::setContentSize(size);
  layout();

  auto* listener = EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](Touch* t, Event*) {
    // Refusing the touch here leaves it to whatever else listens.
    if (!isVisible() || !containsWorld(t->getLocation())) return false;
    dragging_ = true;
    dragDistance_ = 0;
    return true;
  };
  listener->onTouchMoved = [this](Touch* t, Event*) {
    if (!dragging_) return;
    const Vec2 d = t->getDelta();
    // Adds up the path, not the distance from the start, so a drag that returns to where it began
    // is not taken for a tap.
    dragDistance_ += std::fabs(d.x) + std::fabs(d.y);
    scrollTo(scroll_ + d.y);  // dragging up shows what lies below
  };
  listener->onTouchEnded = [this](Touch* t, Event*) {
    if (!dragging_) return;
    dragging_ = false;
    if (dragDistance_ < kTapSlop) tapAt(t->getLocation());
  };
  listener->onTouchCancelled = [this](Touch*, Event*) { dragging_ = false; };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
  return true;
}

void TextWebView::setMarkup(const std::string& markup) {
  blocks_ = parseMarkup(markup);
  scroll_ = 0;
  layout();
}

void TextWebView::setContentSize(const Size& size) {
  Node::setContentSize(size);
  // Before the first layout() there is no content to rebuild.
  if (content_) layout();
}

void TextWebView::layout() {
  removeAllChildren();
  // links_ points at labels that were just removed, so it has to be emptied with them.
  links_.clear();
  lines_.clear();
  const Size size = getContentSize();
  auto* stencil = LayerColor::create(Color4B(255, 255, 255, 255), size.width, size.height);
  auto* clip = ClippingNode::create(stencil);
  addChild(clip);
  content_ = Node::create();
  clip->addChild(content_);

  const float width = std::max(1.0f, size.width - 2 * kPad);
  float y = 0;  // distance from the top, growing downwards
  for (const Block& b : blocks_) {
    if (b.kind == Block::Kind::SPACE) {
      y += 18;
      continue;
    }
    float fontSize = 34;
    Color4B color(70, 60, 56, 255);
    std::string text = b.text;
    if (b.kind == Block::Kind::HEADING) {
      fontSize = 44;
      color = Color4B(40, 34, 32, 255);
    } else if (b.kind == Block::Kind::LINK) {
      color = Color4B(30, 100, 200, 255);
    }
    // The view breaks the lines itself (the label would break a Japanese
    // line before a comma); the label only draws them.
    auto* meter = Label::createWithTTF("", kFont, fontSize);
    const auto lines =
        breakLines(text, std::floor(width), [meter](const std::string& s) {
          meter->setString(s);
          return meter->getContentSize().width;
        });
    std::string broken;
    for (const std::string& l : lines) {
      if (!broken.empty()) broken += '\n';
      broken += l;
      lines_.push_back(l);
    }
    // Already broken to fit: the label need not measure the lines again.
    auto* label = Label::createWithTTF(broken, kFont, fontSize);
    label->setTextColor(color);
    label->setAnchorPoint(Vec2::ANCHOR_TOP_LEFT);
    label->setPosition(kPad, -y);
    content_->addChild(label);
    if (b.kind == Block::Kind::LINK) links_.emplace_back(label, b.url);
    // A line takes at least 1.2 times its font size, so body text moves y by 34 x 1.2 + 8 = 48.8
    // or more.
    y += std::max(label->getContentSize().height, fontSize * 1.2f) + 8;
  }
  contentHeight_ = y + kPad;
  // Clamps the kept offset again: after a resize the reader stays in place, but not beyond the new
  // end.
  scrollTo(scroll_);
}

float TextWebView::getMaxScroll() const { return std::max(0.0f, contentHeight_ - getContentSize().height); }

void TextWebView::scrollTo(float offset) {
  scroll_ = std::clamp(offset, 0.0f, getMaxScroll());
  // The content's origin is the top of the text, so raising it shows what lies below. With a view
  // 500 high and content of 1200 the offset runs from 0 to 700 and y from 490 to 1190, where the
  // last block reaches the bottom edge.
  if (content_) content_->setPosition(0, getContentSize().height - kPad + scroll_);
}

std::vector<TextWebView::LinkArea> TextWebView::getLinkAreas() const {
  std::vector<LinkArea> areas;
  if (!content_) return areas;
  const Vec2 base = content_->getPosition();
  for (const auto& [label, url] : links_) {
    const Size s = label->getContentSize();
    // Both positions add up directly because the clipping node between them stays at the view's
    // origin. Labels hang from their top-left corner, hence the height taken off for the
    // rectangle's bottom.
    const Vec2 topLeft = base + label->getPosition();
    areas.push_back({url, Rect(topLeft.x, topLeft.y - s.height, std::max(s.width, 1.0f), std::max(s.height, 1.0f))});
  }
  return areas;
}

bool TextWebView::containsWorld(const Vec2& world) const {
  const Vec2 p = convertToNodeSpace(world);
  const Size s = getContentSize();
  return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

bool TextWebView::tapAt(const Vec2& world) {
  // Links scrolled out of sight keep their rectangles, so a tap outside the view must be turned
  // away before the search.
  if (!containsWorld(world)) return false;
  const Vec2 p = convertToNodeSpace(world);
  // The areas are a copy, so a.url stays valid even if the handler calls setMarkup() and the
  // labels are rebuilt.
  for (const LinkArea& a : getLinkAreas()) {
    if (a.rect.containsPoint(p)) {
      if (onLink_) onLink_(a.url);
      return true;
    }
  }
  return false;
}

}  // namespace platform
