// UTF-8 text edited by the byte: the player's names and codes are cut and
// backspaced a whole character at a time, never leaving half of one.
#pragma once

#include <cstddef>
#include <string>

namespace utf8 {

inline bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Cuts `s` to at most `maxBytes` bytes, back to the start of the character
// that would be split.
inline void cutTo(std::string& s, size_t maxBytes) {
  if (s.size() <= maxBytes) return;
  size_t n = maxBytes;
  while (n > 0 && isContinuation(static_cast<unsigned char>(s[n]))) --n;
  s.resize(n);
}

// Drops the last character (all of its bytes).
inline void popLast(std::string& s) {
  if (s.empty()) return;
  size_t n = s.size() - 1;
  while (n > 0 && isContinuation(static_cast<unsigned char>(s[n]))) --n;
  s.resize(n);
}

}  // namespace utf8
