// ASCII letter case as the tests and the substitute host judge it, worked out
// apart from the module's folding: by the two alphabets, not by arithmetic on
// the byte values. Every other byte, 128 to 255 too, is its own.
#pragma once

#include <string>

inline unsigned char SmallLetterOf(unsigned char c) {
  static const char kCapitals[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static const char kSmall[] = "abcdefghijklmnopqrstuvwxyz";
  for (int i = 0; kCapitals[i]; ++i)
    if (c == static_cast<unsigned char>(kCapitals[i])) return static_cast<unsigned char>(kSmall[i]);
  return c;
}

// The bytes with every capital letter made small.
inline std::string SmallLetters(const unsigned char* bytes, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>(SmallLetterOf(bytes[i]));
  return s;
}
