// The board's cube sheet and the drop-column cursor sheet.
#pragma once

#include <string>

#include "Pixmap.h"
#include "Template.h"

namespace pixel {

constexpr int kBlockCell = 36;
constexpr int kBlockColumns = 8;
constexpr int kBlockRows = 7;
constexpr int kMaxBlockId = 55;

// Every block record of `blocks` drawn into its cell (id n at column n % 8,
// row n / 8). Ids without a record stay transparent; 0 and 7 draw nothing.
Pixmap buildBlockSheet(const TemplateFile& blocks);

// Nine 32 x 158 cuts, one per landing level from 8 (left) down to 0, at
// x = 36 * (8 - level); the valid form at y = 2, the refused form at y = 162.
constexpr int kCursorWidth = 32;
constexpr int kCursorHeight = 158;
constexpr int kCursorValidY = 2;
constexpr int kCursorRefusedY = 162;
Pixmap buildCursorSheet(const TemplateFile& blocks);

}  // namespace pixel
