/*
 * Compares whole 16-byte blocks, then the tail byte by byte, so no read passes end.
 */
#include "batch/csv/find_byte.h"

#include <emmintrin.h>

const char* FindByte(const char* begin, const char* end, char c) {
  const __m128i wanted = _mm_set1_epi8(c);
  const char* p = begin;
  for (; end - p >= 16; p += 16) {
    const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), wanted));
    // Bit i stands for p[i], so the lowest is the first match: hits 0x28 gives p + 3.
    if (hits) return p + __builtin_ctz(static_cast<unsigned>(hits));
  }
  for (; p < end; ++p)
    if (*p == c) return p;
  return nullptr;
}
