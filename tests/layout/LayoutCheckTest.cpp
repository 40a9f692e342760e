// The layout rules on small dumps: each case is one screen with one fault
// (or none), so a rule that stops seeing its fault fails here first.
#include "LayoutCheck.h"

#include <gtest/gtest.h>

namespace layoutcheck {
namespace {

// A parse error is reported with the offending text but does not stop the test: the value is
// returned all the same, so a typo in a case's JSON shows up here, ahead of any layout message it
// causes later.
picojson::value parse(const std::string& text) {
  picojson::value v;
  const std::string err = picojson::parse(v, text);
  EXPECT_TRUE(err.empty()) << err << "\n" << text;
  return v;
}

// The nodes go between the brackets as they are, so the caller joins several node() results with
// commas and adds no brackets. The visible area is fixed at x 0..1080 and y 0..1620, which the
// cases rely on: a label at x 1000, 100 wide, ends at 1100 and is off the screen.
std::string dump(const std::string& nodes) {
  return R"({"state": "TITLE", "visible": [0, 0, 1080, 1620], "nodes": [)" + nodes + "]}";
}

// Rect and ink are JSON arrays of x, y, w, h with y up, unlike the frame texts. The parent is the
// index of another node in the same dump, so 0 means the first one listed, and a negative value is
// written as null. Only a label gets the text; other kinds get null. The text is not escaped, so
// it must already be valid inside a JSON string: a line break is passed as a backslash and an n.
std::string node(const std::string& kind, const std::string& name, const std::string& rect, const std::string& ink,
                 bool enabled = true, int parent = -1, const std::string& text = "Hola") {
  return R"({"kind": ")" + kind + R"(", "name": ")" + name + R"(", "text": )" +
         (kind == "label" ? "\"" + text + "\"" : std::string("null")) + R"(, "rect": )" + rect +
         R"(, "ink": )" + ink + R"(, "font_size": null, "enabled": )" + (enabled ? "true" : "false") +
         R"(, "parent": )" + (parent < 0 ? std::string("null") : std::to_string(parent)) + "}";
}

// Frames as assetgen reports them: a 300x100 button with one text, the
// title box with its logo.
// With `captionInk`, also a 900x700 options panel with one caption.
TextLayout frames(double nextSize = 50, const std::string& nextInk = "[60, 30, 200, 40]",
                  const std::string& captionInk = "") {
  // By default both buttons have a text of size 50 whose ink, x 60..260 and y 30..70, lies inside
  // its box, x 50..270 and y 20..80, so a case breaks a rule only by changing an argument. An ink
  // height of 56 ends at 86, past 80. A size of 38 gives 50 / 38 = 1.32, over the limit, while 40
  // gives exactly 1.25 and passes. The options panel is added only with a caption ink; without it
  // ui_option_bg.png has no entry and brings no texts into a case.
  const std::string json = R"({"en": {
    "next.png": {"kind": "button", "w": 300, "h": 100, "texts": [{"text": "NEXT", "size": )" +
                           std::to_string(nextSize) + R"(, "design_size": 50, "box": [50, 20, 220, 60], "ink": )" +
                           nextInk + R"(}]},
    "retry.png": {"kind": "button", "w": 300, "h": 100, "texts": [{"text": "RETRY", "size": 50, "design_size": 50, "box": [50, 20, 220, 60], "ink": [60, 30, 200, 40]}]},
    "ui_top_box.png": {"kind": "titlebox", "w": 900, "h": 700, "texts": [{"text": "NEKO", "size": 150, "design_size": 150, "box": [100, 200, 700, 200], "ink": [150, 220, 600, 160]}]})" +
                           (captionInk.empty() ? std::string()
                                               : R"(, "ui_option_bg.png": {"kind": "panel", "w": 900, "h": 700, "texts": [{"text": "Notifications", "size": 50, "design_size": 50, "box": [100, 350, 700, 140], "ink": )" +
                                                     captionInk + "}]}") +
                           R"(
  }})";
  // The reader's failure is also non-fatal, so the case still runs with whatever was filled in and
  // the message tells why it then goes wrong.
  TextLayout out;
  std::string err;
  EXPECT_TRUE(readTextLayout(parse(json), "en", out, err)) << err;
  return out;
}

// The nodes are the comma-joined list without brackets. Each case owns its frame texts, so one can
// change a size or an ink without touching the next.
struct Case {
  const char* what;
  std::string nodes;
  TextLayout texts;
  const char* fault;  // a piece of the one fault expected, or nullptr for none
};

// Frame texts count y down from the frame's top and nodes count y up from the bottom, so the
// logo's place has to be flipped: its ink [150, 220, 600, 160] in the 700 high box at y 500 has
// its top at 500 + 700 - 220 = 980 and its bottom 160 lower at 820, and x starts at 90 + 150 =
// 240. The nodes here are as large as their frames, so no scaling enters the numbers.
TEST(LayoutCheck, EachRuleFindsItsFaultAndOnlyThat) {
  // The title box at (90, 500): its logo ink is x 240..840, y 820..980.
  const std::string box = node("sprite", "ui_top_box.png", "[90, 500, 900, 700]", "[90, 500, 900, 700]");
  // The order of nodes matters, since a later one is drawn over an earlier one and parents are
  // given by index. Fault cases miss by little: buttons at 100..400 and 380..680 share 20 units,
  // and label inks ending at 300 and starting at 290 share 10. The panel caption at y 405, 40
  // high, flips to 255..295, 5 below the switch at 300 and so inside the 6 unit margin; at 440 it
  // ends at 260, 40 away. The options dialog spans x 80..1000 and y 300..1450, so it hides the
  // whole logo and its button may lie there.
  const Case cases[] = {
      {"side by side buttons are fine",
       node("button", "retry.png", "[100, 100, 300, 100]", "[100, 100, 300, 100]") + "," +
           node("button", "next.png", "[420, 100, 300, 100]", "[420, 100, 300, 100]"),
       frames(), nullptr},
      {"overlapping buttons",
       node("button", "retry.png", "[100, 100, 300, 100]", "[100, 100, 300, 100]") + "," +
           node("button", "next.png", "[380, 100, 300, 100]", "[380, 100, 300, 100]"),
       frames(), "overlap by 20 x 100"},
      {"a disabled button may lie under another",
       node("button", "retry.png", "[100, 100, 300, 100]", "[100, 100, 300, 100]") + "," +
           node("button", "next.png", "[380, 100, 300, 100]", "[380, 100, 300, 100]", false),
       frames(), nullptr},
      {"a label whose glyphs leave its box (a cut descender)",
       node("label", "", "[100, 100, 200, 50]", "[100, 95, 180, 55]"), frames(), "leaves its box"},
      {"a label running out of its panel",
       node("panel", "ui_shop_bg.png", "[100, 100, 400, 400]", "[100, 100, 400, 400]") + "," +
           node("label", "", "[450, 200, 100, 50]", "[450, 200, 100, 50]", true, 0),
       frames(), "leaves the panel"},
      {"two captions running into each other",
       node("label", "", "[100, 200, 200, 50]", "[100, 200, 200, 50]") + "," +
           node("label", "", "[280, 200, 200, 50]", "[290, 200, 190, 50]"),
       frames(), "runs into"},
      {"a caption below its button, as wide as it",
       node("button", "", "[100, 300, 300, 200]", "[100, 300, 300, 200]") + "," +
           node("label", "", "[120, 240, 260, 50]", "[120, 240, 260, 50]", true, 0),
       frames(), nullptr},
      {"a caption wider than its button",
       node("button", "", "[100, 300, 300, 200]", "[100, 300, 300, 200]") + "," +
           node("label", "", "[80, 240, 340, 50]", "[80, 240, 340, 50]", true, 0),
       frames(), "is wider than the button"},
      {"a space before the exclamation mark",
       node("label", "", "[100, 200, 400, 50]", "[100, 200, 400, 50]", true, -1, "the canned cat food !"), frames(),
       "a space before ! or ?"},
      {"a centred line ending in a space",
       node("label", "", "[100, 200, 400, 50]", "[100, 200, 400, 50]", true, -1, "Place the block to \\nlead the cat"),
       frames(), "ending with a space"},
      {"Japanese sets its own full-width marks with a space",
       node("label", "", "[100, 200, 400, 50]", "[100, 200, 400, 50]", true, -1, "が あそべるよ！"), frames(), nullptr},
      {"a label off the screen",
       node("label", "", "[1000, 200, 100, 50]", "[1000, 200, 100, 50]"), frames(), "leaves the visible area"},
      {"a frame's text drawn past its box",
       node("button", "next.png", "[100, 100, 300, 100]", "[100, 100, 300, 100]"), frames(50, "[60, 30, 200, 56]"),
       "leaves its box"},
      {"a panel's caption touching the switch set on it",
       node("panel", "ui_option_bg.png", "[0, 0, 900, 700]", "[0, 0, 900, 700]") + "," +
           node("button", "next.png", "[300, 300, 300, 100]", "[300, 300, 300, 100]", true, 0),
       frames(50, "[60, 30, 200, 40]", "[350, 405, 200, 40]"), "touches the button next.png"},
      {"the same caption with room between",
       node("panel", "ui_option_bg.png", "[0, 0, 900, 700]", "[0, 0, 900, 700]") + "," +
           node("button", "next.png", "[300, 300, 300, 100]", "[300, 300, 300, 100]", true, 0),
       frames(50, "[60, 30, 200, 40]", "[350, 440, 200, 40]"), nullptr},
      {"two buttons of one kind at sizes far apart",
       node("button", "retry.png", "[100, 100, 300, 100]", "[100, 100, 300, 100]") + "," +
           node("button", "next.png", "[420, 100, 300, 100]", "[420, 100, 300, 100]"),
       frames(38), "differ by more than 25 %"},
      {"a quarter apart is still one scale",
       node("button", "retry.png", "[100, 100, 300, 100]", "[100, 100, 300, 100]") + "," +
           node("button", "next.png", "[420, 100, 300, 100]", "[420, 100, 300, 100]"),
       frames(40), nullptr},
      {"a button on the title logo",
       box + "," + node("button", "next.png", "[400, 850, 300, 100]", "[400, 850, 300, 100]"), frames(),
       "lies on the title logo"},
      {"a button on the box but below the logo",
       box + "," + node("button", "next.png", "[400, 600, 300, 100]", "[400, 600, 300, 100]"), frames(), nullptr},
      {"the unlock alert over the logo: its rays do not hide it",
       box + "," + node("panel", "ui_stage_unlock_bg.png", "[50, 490, 980, 900]", "[55, 490, 970, 866]"), frames(),
       "lands on the title logo"},
      {"a dialog half over the logo",
       box + "," + node("panel", "ui_stage_unlock_bg.png", "[100, 900, 900, 600]", "[100, 900, 900, 600]"), frames(),
       "lands on the title logo"},
      {"buttons under a backdrop drawn later are out of reach",
       node("button", "retry.png", "[100, 100, 300, 100]", "[100, 100, 300, 100]") + "," +
           node("button", "next.png", "[380, 100, 300, 100]", "[380, 100, 300, 100]") + "," +
           node("panel", "backdrop", "[0, 0, 1080, 1620]", "[0, 0, 1080, 1620]") + "," +
           node("button", "retry.png", "[300, 120, 300, 100]", "[300, 120, 300, 100]"),
       frames(), nullptr},
      {"a dialog covering the whole logo, its buttons on it",
       box + "," + node("panel", "ui_option_bg.png", "[80, 300, 920, 1150]", "[80, 300, 920, 1150]") + "," +
           node("button", "next.png", "[400, 850, 300, 100]", "[400, 850, 300, 100]"),
       frames(), nullptr},
  };
  // One loop serves all cases, so the trace with the case's description is what tells a failure's
  // screen.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto faults = check(parse(dump(c.nodes)), c.texts);
    if (!c.fault) {
      // The message is evaluated only when the expectation fails, so front() is never called on an
      // empty list.
      EXPECT_TRUE(faults.empty()) << faults.front();
      continue;
    }
    // Exactly one fault is asked for, so a rule that fires on another rule's case fails too. The
    // assertion is fatal because the next line reads faults[0]; a failure therefore also ends the
    // loop and leaves the later cases unrun.
    ASSERT_EQ(faults.size(), 1u) << (faults.empty() ? "no fault" : faults.front() + " ... " + faults.back());
    // Only a piece of the message is compared, so the wording around it may change, but the
    // overlap case also pins the measured size, 20 x 100.
    EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
  }
}

// For layout_check an empty fault list means success, so a dump that cannot be read must yield at
// least one fault or it would count as a good screen.
TEST(LayoutCheck, BadDumpsAreFaultsNotCrashes) {
  // The inputs get further into the dump one by one: no object at the top, no visible area or
  // nodes, a node that is a number, a rect of two numbers, and a parent index of 5 where the only
  // node is 0.
  const char* bad[] = {"[]", R"({"state": "X"})", R"({"state": "X", "visible": [0, 0, 1, 1], "nodes": [1]})",
                       R"({"state": "X", "visible": [0, 0, 1, 1], "nodes": [{"kind": "label", "rect": [0, 0]}]})",
                       R"({"state": "X", "visible": [0, 0, 1, 1], "nodes": [{"kind": "label", "rect": [0, 0, 1, 1], "ink": [0, 0, 1, 1], "parent": 5}]})"};
  // The frame texts are empty, so the faults can only come from the dump itself.
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(check(parse(text), TextLayout{}).empty());
  }
}

}  // namespace
}  // namespace layoutcheck
