// A shuffle that gives the same order from the same seed with every standard
// library. std::shuffle and std::uniform_int_distribution are free to differ
// between libraries (and between versions of one): the generator's stages,
// and so the daily stage, would then differ between the desktop and the
// browser build. The 32-bit engine std::mt19937 itself is fully specified.
//
// The order is the one GCC 12's libstdc++ gives for std::mt19937, so every
// stage the set recorded by seed is made again exactly as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <utility>

namespace puzzle {

// A uniform number in [0, range) from one or more draws (Lemire's
// multiply-and-reject, as libstdc++ draws from a 32-bit engine).
inline uint32_t uniformBelow(std::mt19937& g, uint32_t range) {
  uint64_t product = uint64_t(uint32_t(g())) * uint64_t(range);
  uint32_t low = uint32_t(product);
  if (low < range) {
    const uint32_t threshold = uint32_t(-range) % range;
    while (low < threshold) {
      product = uint64_t(uint32_t(g())) * uint64_t(range);
      low = uint32_t(product);
    }
  }
  return uint32_t(product >> 32);
}

template <typename It>
void shuffleSeeded(It first, It last, std::mt19937& g) {
  using std::swap;
  if (first == last) return;
  const uint64_t n = uint64_t(last - first);
  if (n <= 65535) {
    // Two swap positions from one draw while n * n fits the engine's range.
    It i = first + 1;
    if (n % 2 == 0) {
      swap(*i, *(first + std::ptrdiff_t(uniformBelow(g, 2))));
      ++i;
    }
    while (i != last) {
      const uint32_t range = uint32_t(i - first) + 1;
      const uint32_t x = uniformBelow(g, range * (range + 1));
      swap(*i, *(first + std::ptrdiff_t(x / (range + 1))));
      ++i;
      swap(*i, *(first + std::ptrdiff_t(x % (range + 1))));
      ++i;
    }
    return;
  }
  for (It i = first + 1; i != last; ++i) swap(*i, *(first + std::ptrdiff_t(uniformBelow(g, uint32_t(i - first) + 1))));
}

}  // namespace puzzle
