// Stars of a clear and the layout of the step gauge, from the stage's three
// limits [three-star limit, two-star limit, step limit].
#pragma once

#include <vector>

namespace puzzle {

// 3, 2 or 1 stars for a count within the limits, 0 above the step limit or
// when the stage has fewer than three limits.
int getClearRank(float count, const std::vector<int>& starRank);

// Whether a walk that has taken `count` steps has run out of steps.
bool exceedsStepLimit(int count, const std::vector<int>& starRank);

// Zones, star marks and limit numbers of a gauge `width` long, drawn around
// its origin (left end at -(width / 2)). `hasZones` is false when there are
// fewer than three limits or the step limit is not positive: then nothing
// but the frame is drawn and the bar never moves.
struct GaugeLayout {
  bool hasZones = false;
  int left = 0, right = 0;  // ends of the bar
  int p0 = 0, p1 = 0;       // three-star | two-star and two-star | one-star borders
  int blueX = 0, blueW = 0, yellowX = 0, yellowW = 0, redX = 0, redW = 0;
  int star3X = 0, star2X = 0, star1X = 0;
};
GaugeLayout layoutGauge(int width, const std::vector<int>& starRank);

// Fraction (0..1) of the bar covered at `count` steps.
float gaugeFill(float count, const std::vector<int>& starRank);

// Left edge of a limit number with `digits` visible digits placed at border `x`.
inline int limitNumberX(int x, int digits) { return x + 16 * (digits - 4); }

}  // namespace puzzle
