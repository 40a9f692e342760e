// A web view drawn by the game: a scrollable column of text from a small
// markup, for hosts without a browser view (the desktop shows the bundled
// privacy policy in it). Drag to scroll; a tap on a link hands its address
// to the link function, which decides where it goes.
//
// Markup, one block per line:
//   # Heading
//   [Link text](https://address)     (a link is a line of its own)
//   any other non-empty line is a paragraph; empty lines add space.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {
class Label;
}

namespace platform {

class TextWebView : public engine::Node {
 public:
  struct Block {
    enum class Kind { HEADING, PARAGRAPH, LINK, SPACE };
    Kind kind = Kind::PARAGRAPH;
    std::string text;
    std::string url;
    bool operator==(const Block& o) const { return kind == o.kind && text == o.text && url == o.url; }
  };
  static std::vector<Block> parseMarkup(const std::string& markup);

  // Breaks one paragraph into lines no wider than maxWidth, as measured by
  // `measure`: at the last space that still fits when the line has one,
  // else between any two characters. Japanese rules on top: a closing mark
  // (、。」）！ and the like, small kana, ー) never starts a line and an
  // opening one (「（) never ends one; the character before moves down with
  // it. A single character wider than the line still gets a line.
  using MeasureFunc = std::function<float(const std::string&)>;
  static std::vector<std::string> breakLines(const std::string& text, float maxWidth, const MeasureFunc& measure);

  using LinkFunc = std::function<void(const std::string& url)>;
  static TextWebView* create(const engine::Size& size, const std::string& markup, LinkFunc onLink);

  void setMarkup(const std::string& markup);
  void setContentSize(const engine::Size& size) override;

  float getScroll() const { return scroll_; }
  float getMaxScroll() const;
  void scrollTo(float offset);  // clamped to 0..getMaxScroll()

  // Links as laid out, in the view's own space at the current scroll.
  struct LinkArea {
    std::string url;
    engine::Rect rect;
  };
  std::vector<LinkArea> getLinkAreas() const;
  // A tap at a world point: follows the link there, if any. Returns whether
  // one was followed.
  bool tapAt(const engine::Vec2& world);

  // Every line of the page as laid out, top to bottom (headings, paragraphs
  // and links; no empty spacer lines).
  const std::vector<std::string>& getLines() const { return lines_; }

 private:
  TextWebView() = default;
  bool initView(const engine::Size& size, const std::string& markup, LinkFunc onLink);
  void layout();
  bool containsWorld(const engine::Vec2& world) const;

  std::vector<Block> blocks_;
  LinkFunc onLink_;
  engine::Node* content_ = nullptr;  // scrolled column, child of the clip
  std::vector<std::pair<engine::Label*, std::string>> links_;
  std::vector<std::string> lines_;
  float contentHeight_ = 0;
  float scroll_ = 0;
  bool dragging_ = false;
  float dragDistance_ = 0;
};

}  // namespace platform
