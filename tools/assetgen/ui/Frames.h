// Draws one manifest frame for one language.
#pragma once

#include <cairo.h>

#include <string>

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

// Kinds the drawer knows, for messages and tests.
bool isKnownKind(const std::string& kind);

}  // namespace assetgen::ui
