/*
 * Finds the first byte of a text that breaks UTF-8 and words the refusal of the row that holds it.
 * The search skips ASCII in vector steps and checks other stretches character by character. The
 * engine searches a whole block of plain lines at once, or else row by row, and passes the place
 * within the row on to the message, which tries the row's bytes against Windows-1252 to suggest a
 * conversion.
 */
#include "batch/csv/csv_encoding.h"

#include <emmintrin.h>
#include <stdint.h>
#include <stdio.h>

#include "batch/shared/safe_text.h"

namespace {

// The length of the well-formed UTF-8 character at s[i], 0 when there is none.
size_t CharacterAt(std::string_view s, size_t i) {
  // Past the end a byte reads as 0, which is no continuation byte, so a character cut off by the
  // end of the text counts as malformed.
  const auto byte = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
  const unsigned c = byte(i);
  if (c < 0x80) return 1;
  const auto in = [](unsigned b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
  // 0xC0 and 0xC1 could only start overlong forms of ASCII; they and a stray continuation byte
  // fall through to the final 0.
  if (in(c, 0xC2, 0xDF)) return in(byte(i + 1), 0x80, 0xBF) ? 2 : 0;
  if (in(c, 0xE0, 0xEF)) {
    const unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;  // no overlong form, no surrogate
    return in(byte(i + 1), lo, hi) && in(byte(i + 2), 0x80, 0xBF) ? 3 : 0;
  }
  if (in(c, 0xF0, 0xF4)) {
    const unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;  // up to U+10FFFF
    return in(byte(i + 1), lo, hi) && in(byte(i + 2), 0x80, 0xBF) && in(byte(i + 3), 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

// Windows-1252's characters for 0x80 to 0x9F; 0: a byte it does not have.
// From 0xA0 on its bytes are the code points U+00A0 to U+00FF.
const uint16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

unsigned Windows1252(unsigned char b) { return b < 0x80 ? b : b < 0xA0 ? kWindows1252High[b - 0x80] : b; }

// Three bytes are enough, as the largest code in the table is 0x2122. For example 0x20AC becomes
// E2 82 AC.
std::string Utf8Of(unsigned code) {
  std::string s;
  if (code < 0x80) {
    s += static_cast<char>(code);
  } else if (code < 0x800) {
    s += static_cast<char>(0xC0 | code >> 6);
    s += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | code >> 12);
    s += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (code & 0x3F));
  }
  return s;
}

}  // namespace

size_t FirstNonUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    // ASCII 64 bytes at a time, then sixteen: the common text.
    for (; i + 64 <= text.size(); i += 64) {
      const __m128i* block = reinterpret_cast<const __m128i*>(text.data() + i);
      const __m128i high = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(block), _mm_loadu_si128(block + 1)),
                                        _mm_or_si128(_mm_loadu_si128(block + 2), _mm_loadu_si128(block + 3)));
      // The mask gathers the top bit of each byte, so nonzero means a byte outside ASCII; i stays
      // at the block's start for the narrower loops.
      if (_mm_movemask_epi8(high)) break;
    }
    while (i + 16 <= text.size() &&
           !_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i))))
      i += 16;
    // After at most about sixteen bytes checked singly, the outer loop tries the fast steps again.
    // A character may end past stop, which is harmless, since i still lands on a character's
    // start.
    const size_t stop = i + 16 < text.size() ? i + 16 : text.size();
    while (i < stop) {
      const size_t n = CharacterAt(text, i);
      // This is the place of the character's first byte, even when a later one is at fault: in
      // 'a', 0xE9, 'b' the result is 1.
      if (n == 0) return i;
      i += n;
    }
  }
  return std::string_view::npos;
}

// The place at counts from 0 and must lie inside row; the message counts it from 1.
std::string NotUtf8Reason(std::string_view row, size_t at, long long line) {
  char byte[8];
  snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(row[at]));
  bool fits = true;  // every byte that is not ASCII is one of Windows-1252's
  for (const char c : row) fits = fits && Windows1252(static_cast<unsigned char>(c)) != 0;
  std::string reason = "line " + std::to_string(line) + " is not UTF-8: its byte " + std::to_string(at + 1) + " is " +
                       byte + ", in '" + SafeExcerpt(row) + "'; ";
  if (fits)
    reason += "its bytes fit Windows-1252 (a spreadsheet's CSV on Windows in Western Europe or America), where " +
              std::string(byte) + " is '" + SafeExcerpt(Utf8Of(Windows1252(static_cast<unsigned char>(row[at])))) +
              "': save the file as CSV UTF-8, or convert it, for example with iconv -f WINDOWS-1252 -t UTF-8";
  else
    reason += "save the file as CSV UTF-8, or convert it from its encoding, for example with iconv -f ENCODING -t "
              "UTF-8 (iconv -l lists the encodings)";
  return reason;
}
