/*
 * Takes a table of colours from RGB to hue, saturation and value and back, and compares one such
 * triple directly with a Color3B.
 */
#include <gtest/gtest.h>

#include "Helper.h"

using engine::Color3B;

TEST(HelperColor, RgbToHsvAndBack) {
  struct Case { Color3B rgb; uint32_t h; int s, v; Color3B back; };
  // Channels are whole numbers: {200, 100, 100} has saturation 100 * 255 / 200 = 127.5, kept as
  // 127.
  const Case cases[] = {
      {{255, 0, 0}, 0, 255, 255, {255, 0, 0}},
      {{0, 255, 0}, 120, 255, 255, {0, 255, 0}},
      {{0, 0, 255}, 240, 255, 255, {0, 0, 255}},
      {{200, 100, 100}, 0, 127, 200, {200, 100, 100}},
      {{0, 0, 0}, 0, 0, 0, {0, 0, 0}},
      {{255, 255, 255}, 0, 255, 255, {255, 0, 0}},  // white keeps saturation
      {{90, 90, 90}, 0, 0, 90, {90, 90, 90}},
  };
  for (const auto& c : cases) {
    Helper::ColorHSV hsv(c.rgb);
    EXPECT_EQ(hsv.hue, c.h);
    EXPECT_EQ(hsv.saturation, c.s);
    EXPECT_EQ(hsv.value, c.v);
    EXPECT_EQ(hsv.getColor3B(), c.back);
  }
  EXPECT_TRUE(Helper::ColorHSV(0, 255, 255) == Color3B(255, 0, 0));
}
