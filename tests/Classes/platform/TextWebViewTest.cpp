/*
 * Checks the built-in text view in three stages: markup is parsed into blocks, text is broken into
 * lines, and the finished view scrolls and reacts to taps. The first two are static functions
 * tested without an engine. For the third, a view is placed in the running scene and touches are
 * fed to the event dispatcher in world coordinates. Followed links land in a list instead of being
 * opened.
 */
#include "platform/TextWebView.h"

#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "engine/input/EventDispatcher.h"

namespace {

using platform::TextWebView;
using Block = TextWebView::Block;
using Kind = TextWebView::Block::Kind;

TEST(TextWebViewMarkup, HeadingsParagraphsLinksAndSpace) {
  // Blank lines count only between blocks: the two before the contact link give one SPACE, while
  // those at the start and end give none. Spaces and the carriage return around a line are
  // trimmed. A link needs both a label and a closed address, otherwise the line stays a paragraph
  // with its text unchanged.
  const auto blocks = TextWebView::parseMarkup(
      "\n# Title \n first line\r\nsecond [not a link]\n\n\n[Contact](https://nekomichi.example.jp/contact/)\n"
      "[broken](\n[](https://x)\n\n");
  const std::vector<Block> expected = {
      {Kind::HEADING, "Title", ""},
      {Kind::PARAGRAPH, "first line", ""},
      {Kind::PARAGRAPH, "second [not a link]", ""},
      {Kind::SPACE, "", ""},
      {Kind::LINK, "Contact", "https://nekomichi.example.jp/contact/"},
      {Kind::PARAGRAPH, "[broken](", ""},
      {Kind::PARAGRAPH, "[](https://x)", ""},
  };
  EXPECT_EQ(blocks, expected);
  EXPECT_TRUE(TextWebView::parseMarkup("").empty());
}

// Every character 10 wide: the line breaks can be read off the text.
TEST(TextWebViewLines, BreakAtSpacesOrBetweenCharactersKeepingJapaneseMarksOffLineStarts) {
  auto tenEach = [](const std::string& s) {
    float w = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and add nothing, so a three-byte kana
    // counts 10 like a Latin letter.
    for (unsigned char c : s) w += (c & 0xc0) != 0x80 ? 10.0f : 0.0f;
    return w;
  };
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
  };
  // At width 50 the first five kana of the second row fit, but the mark after them may not start a
  // line, so the fifth kana moves down with it. In the first row "the cat" takes 70 and the next
  // word would need 130 of 90; the space at the break is dropped. Empty text still gives one empty
  // line.
  const Case cases[] = {
      {"the cat walks home", 90, {"the cat", "walks", "home"}},
      {"あいうえお、かきくけこ", 50, {"あいうえ", "お、かきく", "けこ"}},  // not "、かきくけ"
      {"ほぞんされます。ご質問", 70, {"ほぞんされま", "す。ご質問"}},        // not "。ご質問"
      {"あいう「えお」か", 40, {"あいう", "「えお」", "か"}},              // 「 does not end a line
      {"アンインストールすると", 60, {"アンインス", "トールすると"}},        // nor ー start one
      {"ガチャを", 20, {"ガ", "チャ", "を"}},                              // small kana stay behind
      {"。。。。。。", 30, {"。。。", "。。。"}},                            // nothing better to do
      {"猫", 5, {"猫"}},                                                  // wider than the line
      {"", 50, {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(TextWebView::breakLines(c.text, c.width, tenEach), c.lines) << c.text;
}

class TextWebViewTest : public platformtest::PlatformFixture {
 protected:
  TextWebView* makeView(const std::string& markup) {
    auto* v = TextWebView::create(engine::Size(600, 400), markup, [this](const std::string& url) {
      followed.push_back(url);
    });
    v->setAnchorPoint(engine::Vec2::ANCHOR_TOP_LEFT);
    v->setPosition(100, 1500);  // top-left corner; the view spans y 1100..1500
    scene->addChild(v);
    return v;
  }
  // Far taller than the 400 high view, with its only link at the very end, so the link is out of
  // sight until the text is scrolled.
  static std::string longText() {
    std::string s = "# Policy\n";
    for (int i = 0; i < 60; ++i) s += "Paragraph number " + std::to_string(i) + " of a long policy.\n";
    return s + "[Last link](https://nekomichi.example.jp/end/)\n";
  }
  std::vector<std::string> followed;
};

TEST_F(TextWebViewTest, DraggingScrollsWithinTheText) {
  TextWebView* v = makeView(longText());
  // Without room to scroll, the drag below would prove nothing.
  ASSERT_GT(v->getMaxScroll(), 0.0f);
  auto* input = engine::Director::getInstance()->getEventDispatcher();
  input->touchBegan(0, {300, 1200});
  // World y grows upwards: moving the finger up by 100 moves the text up and raises the scroll
  // value by the same 100.
  input->touchMoved(0, {300, 1300});
  input->touchEnded(0, {300, 1300});
  EXPECT_FLOAT_EQ(v->getScroll(), 100.0f);
  EXPECT_TRUE(followed.empty());  // a drag is not a tap
  // Targets beyond either end are clamped to the range from 0 to getMaxScroll().
  v->scrollTo(1e9f);
  EXPECT_FLOAT_EQ(v->getScroll(), v->getMaxScroll());
  v->scrollTo(-50);
  EXPECT_FLOAT_EQ(v->getScroll(), 0.0f);
  // a drag outside the view is not its business
  input->touchBegan(0, {900, 300});
  input->touchMoved(0, {900, 600});
  input->touchEnded(0, {900, 600});
  EXPECT_FLOAT_EQ(v->getScroll(), 0.0f);
}

TEST_F(TextWebViewTest, ATapOnAVisibleLinkFollowsIt) {
  TextWebView* v = makeView(longText());
  v->scrollTo(v->getMaxScroll());
  const auto areas = v->getLinkAreas();
  ASSERT_EQ(areas.size(), 1u);
  const engine::Rect r = areas[0].rect;
  // Link areas are given in the view's own coordinates, while the dispatcher expects world ones.
  const engine::Vec2 inside = v->convertToWorldSpace({r.origin.x + 5, r.origin.y + r.size.height / 2});
  auto* input = engine::Director::getInstance()->getEventDispatcher();
  input->touchBegan(0, inside);
  input->touchEnded(0, inside);
  EXPECT_EQ(followed, std::vector<std::string>{"https://nekomichi.example.jp/end/"});
  // scrolled away, the same point is text
  v->scrollTo(0);
  // The first tap left an entry here, which would hide the result of the second.
  followed.clear();
  input->touchBegan(0, inside);
  input->touchEnded(0, inside);
  EXPECT_TRUE(followed.empty());
}

TEST_F(TextWebViewTest, ShortTextDoesNotScroll) {
  TextWebView* v = makeView("# Short\nOne line.\n");
  EXPECT_FLOAT_EQ(v->getMaxScroll(), 0.0f);
  // With a maximum of 0 both ends of the range meet, so any target ends at 0.
  v->scrollTo(100);
  EXPECT_FLOAT_EQ(v->getScroll(), 0.0f);
}

}  // namespace
