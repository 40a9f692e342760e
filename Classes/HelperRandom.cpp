// Random numbers, geometry and text helpers: the parts of Helper that need no
// scene graph.
#include "Helper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>
#include <sys/time.h>

namespace Helper {
namespace {
std::mt19937& generator() {
  static std::mt19937 gen;  // replaced by initRand before any draw
  return gen;
}
bool g_seedOverride = false;
uint32_t g_seedValue = 0;
}  // namespace

void setSeedOverride(bool enabled, uint32_t seed) {
  g_seedOverride = enabled;
  g_seedValue = seed;
}

void initRand() {
  uint32_t words[10];
  if (g_seedOverride) {
    // Reproducible runs (tests, scripted demos): expand the one seed into the
    // same ten words every time, so the seed sequence below is unchanged.
    std::mt19937 expand(g_seedValue);
    for (auto& w : words) w = expand();
  } else {
    std::random_device dev;
    for (auto& w : words) w = dev();
  }
  initRandWithSeedSequence(std::vector<uint32_t>(std::begin(words), std::end(words)));
}

void initRandWithSeedSequence(const std::vector<uint32_t>& words) {
  // std::seed_seq is the standard seed-sequence mixing (0x8b8b8b8b fill,
  // 1664525 / 1566083941, lags 11/306/317 for 624 words), and the engine's
  // mt19937 seeding from it fixes an all-zero state as required.
  std::seed_seq seq(words.begin(), words.end());
  generator() = std::mt19937(seq);
}

uint32_t nextRaw() { return static_cast<uint32_t>(generator()()); }

int getRand(int lo, int hi) {
  if (lo > hi) return lo;  // an empty range: answer its low end, draw nothing
  const uint32_t n = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u;
  if (n == 0) return static_cast<int>(static_cast<uint32_t>(lo) + nextRaw());
  const uint32_t scale = 0xFFFFFFFFu / n;
  const uint32_t limit = scale * n;
  uint32_t x;
  do {
    x = nextRaw();
  } while (x >= limit);
  return static_cast<int>(static_cast<uint32_t>(lo) + x / scale);
}

static double unitDouble() {
  const double x1 = nextRaw();
  const double x2 = nextRaw();
  return (x1 + x2 * 4294967296.0) * (1.0 / 18446744073709551616.0);
}

double getRand(double lo, double hi) { return lo + unitDouble() * (hi - lo); }

bool getRand(float p) { return unitDouble() < static_cast<double>(p); }

bool isCollisionRhombus(const engine::Vec2& a, const engine::Vec2& b, const engine::Vec2& c,
                        const engine::Vec2& d, const engine::Vec2& p) {
  auto side = [](const engine::Vec2& p1, const engine::Vec2& p2, const engine::Vec2& q) -> float {
    return (p1.y - p2.y) * q.x + (p2.x - p1.x) * q.y + p1.x * p2.y - p2.x * p1.y;
  };
  const engine::Vec2* corners[4] = {&a, &b, &c, &d};
  for (int i = 0; i < 4; ++i) {
    const auto& e1 = *corners[i];
    const auto& e2 = *corners[(i + 1) % 4];
    const auto& other = *corners[(i + 2) % 4];
    if (side(e1, e2, other) * side(e1, e2, p) < 0.0f) return false;
  }
  return true;
}

std::string replaceString(const std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  std::string out = text;
  size_t pos = 0;
  while ((pos = out.find(from, pos)) != std::string::npos) {
    out.replace(pos, from.size(), to);
    pos += to.size();
  }
  return out;
}

std::string MultiByteToUTF8(const std::string& text) { return text; }

double getSec() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 0.000001;
}

engine::Vec2 createCenterPointWithParent(float x, float y, const engine::Size& parentSize) {
  return {x + parentSize.width * 0.5f, y + parentSize.height * 0.5f};
}

void ColorHSV::setColor3B(const engine::Color3B& c) {
  const int r = c.r, g = c.g, b = c.b;
  const int mx = std::max({r, g, b});
  const int mn = std::min({r, g, b});
  const int d = mx - mn;
  int h = 0;
  if (d != 0) {
    if (r == mx)
      h = ((g - b) * 60 / d + 360) % 360;
    else if (g == mx)
      h = (b - r) * 60 / d + 120;
    else
      h = (r - g) * 60 / d + 240;
  }
  int s;
  if (mx == 0)
    s = 0;
  else if (r == 255 && g == 255 && b == 255)
    s = 255;  // pure white keeps full saturation: it converts back to red
  else
    s = d * 255 / mx;
  hue = static_cast<uint32_t>(h);
  saturation = static_cast<uint8_t>(s);
  value = static_cast<uint8_t>(mx);
}

engine::Color3B ColorHSV::getColor3B() const {
  const double h6 = static_cast<double>(hue) / 60.0;
  const double i = std::floor(h6);
  const double f = h6 - i;
  const double s = saturation / 255.0;
  const double v = value;
  const auto p = static_cast<uint8_t>(std::floor(v * (1 - s) + 0.5));
  const auto q = static_cast<uint8_t>(std::floor(v * (1 - s * f) + 0.5));
  const auto t = static_cast<uint8_t>(std::floor(v * (1 - s * (1 - f)) + 0.5));
  const auto vv = static_cast<uint8_t>(value);
  switch (static_cast<long>(i) % 6) {
    case 0: return {vv, t, p};
    case 1: return {q, vv, p};
    case 2: return {p, vv, t};
    case 3: return {p, q, vv};
    case 4: return {t, p, vv};
    default: return {vv, p, q};
  }
}

}  // namespace Helper
