// Draws one manifest frame for one language.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "Font.h"
#include "Manifest.h"

namespace assetgen::ui {

struct DrawContext {
  const FrameSpec& spec;
  const std::string& lang;
  const Font& font;
  const TextTable& texts;
};

// A new surface of the frame's size for the language, or null with `error`
// set ("file:line: why") when the entry cannot be drawn (unknown kind,
// unknown icon or colour, text that cannot fit).
cairo_surface_t* drawFrame(const DrawContext& ctx, std::string* error);

// Where a frame's texts went: the box each was fitted into, the ink it drew
// and its size, in frame pixels (x right, y down from the top left). Layout
// checks put these on the screen where the frame is shown.
struct TextPlacement {
  std::string text;  // as drawn, '\n' where it was broken
  double size = 0;
  double box[4] = {0, 0, 0, 0};
  double ink[4] = {0, 0, 0, 0};
  double designSize = 0;  // the size the manifest asks for
};
cairo_surface_t* drawFrame(const DrawContext& ctx, std::string* error, std::vector<TextPlacement>* texts);

// Kinds the drawer knows, for messages and tests.
bool isKnownKind(const std::string& kind);

}  // namespace assetgen::ui
