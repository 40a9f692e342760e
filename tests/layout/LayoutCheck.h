// The rules a screen's layout must keep, checked on a layout dump (the
// script driver's `dump`) together with where the UI atlases' frames drew
// their texts (assetgen --text-layout):
// - no two enabled buttons overlap (their drawn pixels);
// - no label's ink leaves its own box, the panel it sits in or the visible
//   area, nor reaches past the sides of the button it stands on (a caption
//   may hang below the picture); no two labels run into each other; the
//   texts drawn into a frame stay in the box they were fitted into and in
//   the frame; a panel's own texts keep clear (6 units) of the buttons and
//   pictures set on the panel; no text has a space before "!" or "?" or a
//   line that starts or ends with a space;
// - the labels of one kind of button (one manifest kind and frame size) on
//   one screen differ in size by at most 25 %;
// - no button lies on the title logo, unless a panel drawn later covers it;
//   a notice (the unlock alert, the review prompt) is not one that covers
//   it: one over the logo is a fault.
#pragma once

#include <picojson.h>

#include <map>
#include <string>
#include <vector>

namespace layoutcheck {

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  double right() const { return x + w; }
  double top() const { return y + h; }
};

// Per frame of one language: its kind, size and texts (frame pixels, y down).
struct FrameText {
  std::string text;
  double size = 0;
  Box box, ink;
};
struct FrameInfo {
  std::string kind;
  double w = 0, h = 0;
  std::vector<FrameText> texts;
};
using TextLayout = std::map<std::string, FrameInfo>;

// Reads one language of assetgen's text layout; false with `error` on bad input.
bool readTextLayout(const picojson::value& all, const std::string& lang, TextLayout& out, std::string& error);

// Every fault of one dump, each a line naming the screen and the nodes.
std::vector<std::string> check(const picojson::value& dump, const TextLayout& texts);

}  // namespace layoutcheck
