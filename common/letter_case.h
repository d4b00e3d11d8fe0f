// ASCII letter case as the substitute host, the batch program and the tests
// judge it, worked out apart from the module's folding: by the two alphabets,
// not by arithmetic on the byte values. Every other byte, 128 to 255 too, is
// its own.
#pragma once

#include <string>

// A table made at compile time from the two alphabets: the substitute host
// looks a function up by name on every evaluation.
struct SmallLetterTable {
  unsigned char of[256];
};

constexpr SmallLetterTable MakeSmallLetterTable() {
  constexpr char kCapitals[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  constexpr char kSmall[] = "abcdefghijklmnopqrstuvwxyz";
  SmallLetterTable table{};
  for (int c = 0; c < 256; ++c) table.of[c] = static_cast<unsigned char>(c);
  for (int i = 0; kCapitals[i]; ++i)
    table.of[static_cast<unsigned char>(kCapitals[i])] = static_cast<unsigned char>(kSmall[i]);
  return table;
}

inline constexpr SmallLetterTable kSmallLetters = MakeSmallLetterTable();

inline unsigned char SmallLetterOf(unsigned char c) { return kSmallLetters.of[c]; }

// The bytes with every capital letter made small.
inline std::string SmallLetters(const unsigned char* bytes, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>(SmallLetterOf(bytes[i]));
  return s;
}
