#include "puzzle/StarRank.h"

#include <algorithm>

namespace puzzle {

int getClearRank(float n, const std::vector<int>& r) {
  if (r.size() < 3) return 0;
  if (n <= float(r[0])) return 3;
  if (n <= float(r[1])) return 2;
  if (n <= float(r[2])) return 1;
  return 0;
}

bool exceedsStepLimit(int count, const std::vector<int>& r) { return r.size() >= 3 && count > r[2]; }

GaugeLayout layoutGauge(int width, const std::vector<int>& r) {
  GaugeLayout g;
  g.left = -(width / 2);
  g.right = g.left + width;
  // A step limit of zero or less would divide by zero: no zones then.
  if (r.size() < 3 || r[2] <= 0) return g;
  g.hasZones = true;
  const float L = float(g.left), W = float(width);
  // Limits far outside the bar would overflow an int: keep them near it.
  auto border = [&](int limit) { return int(std::clamp(L + float(limit) / float(r[2]) * W, -1e8f, 1e8f)); };
  g.p0 = border(r[0]);
  g.p1 = border(r[1]);
  g.blueX = g.left;
  g.blueW = g.p0 - g.left + 1;
  g.yellowX = g.p0;
  g.yellowW = g.p1 - g.p0 + 1;
  g.redX = g.p1;
  g.redW = g.right - g.p1;
  g.star3X = (g.left + g.p0) / 2;
  g.star2X = (g.p0 + g.p1) / 2;
  g.star1X = (g.p1 + g.right) / 2;
  return g;
}

float gaugeFill(float count, const std::vector<int>& r) {
  if (r.size() < 3 || r[2] <= 0) return 0;
  return std::clamp(count / float(r[2]), 0.0f, 1.0f);
}

}  // namespace puzzle
