// The module's own counted texts: a placeholder byte, the characters, a NUL.
#pragma once

#include <stddef.h>

#include "hostframe/xlcall.h"
#include "platform/winapi.h"

// Writes the count into the placeholder: the length after it, cut to eight bits.
inline void WriteCountByte(char* text) { text[0] = static_cast<char>(lstrlenA(text + 1) & 0xFF); }

// A counted text whose count the build writes, for a text nothing rewrites.
template <size_t N>
struct CountedLiteral {
  char bytes[1 + N];  // count, characters, NUL
};

template <size_t N>
constexpr CountedLiteral<N> Counted(const char (&text)[N]) {
  static_assert(N - 1 <= kCountedTextMax, "a counted text holds at most 255 characters");
  CountedLiteral<N> c{};
  c.bytes[0] = static_cast<char>(N - 1);
  for (size_t i = 0; i < N; ++i) c.bytes[1 + i] = text[i];
  return c;
}
