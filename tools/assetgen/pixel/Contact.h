// Review sheets: pixel art scaled up with labels beside each cell.
#pragma once

#include <string>
#include <vector>

#include "Pixmap.h"

namespace pixel {

struct ContactCell {
  int x, y, w, h;     // the cut in the sheet
  std::string label;  // written under the cell
};

// Writes `sheet` scaled by `scale` (nearest) on a checkerboard with every
// cell framed and labelled. Returns false when the PNG cannot be written.
bool writeContactSheet(const Pixmap& sheet, const std::vector<ContactCell>& cells, int scale,
                       const std::string& path);

}  // namespace pixel
