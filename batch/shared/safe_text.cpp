/*
 * Turns arbitrary bytes into text that shows plainly on a terminal. SafeExcerpt walks the part
 * within the limit; for bytes outside ASCII, Sequence tells whether they form a whole character
 * and IsInvisible whether it is escaped or copied. Bytes that form none come out singly in hex, so
 * each step moves on by at least one byte. The limit counts input bytes: escapes can make the
 * result longer.
 */
#include "batch/shared/safe_text.h"

#include <stdio.h>

namespace {

// The length of a valid UTF-8 sequence at text[0] of a character beyond
// ASCII, with its code point, or 0.
size_t Sequence(std::string_view text, unsigned long* code_point) {
  const unsigned char c = static_cast<unsigned char>(text[0]);
  size_t n;
  unsigned long cp;
  // 0xC0 and 0xC1 could only begin overlong forms, and lead bytes above 0xF4 only values past
  // 0x10FFFF.
  if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F;
  else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07;
  else return 0;
  if (text.size() < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    const unsigned char t = static_cast<unsigned char>(text[i]);
    if ((t & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 80 8B goes from 0x2 to 0x80 to 0x200B.
    cp = cp << 6 | (t & 0x3F);
  }
  // The least value for each length, indexed by n, refuses overlong forms: E0 80 80 gives 0, below
  // 0x800. Surrogates are refused too.
  const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  *code_point = cp;
  return n;
}

// Characters that show nothing, or change the direction or the lines of the
// text around them: a bad row could look valid, or be shown reordered.
bool IsInvisible(unsigned long cp) {
  static const struct {
    unsigned long first, last;
  } kRanges[] = {
      {0x00AD, 0x00AD}, {0x061C, 0x061C}, {0x115F, 0x1160}, {0x180E, 0x180E}, {0x200B, 0x200F},
      {0x2028, 0x202E}, {0x2060, 0x2069}, {0x3164, 0x3164}, {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF},
      {0xFFA0, 0xFFA0}, {0xFFF9, 0xFFFB}, {0xE0000, 0xE0FFF},
  };
  for (const auto& r : kRanges)
    if (cp >= r.first && cp <= r.last) return true;
  return false;
}

void AppendHexByte(std::string& out, unsigned char c) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

}  // namespace

std::string SafeExcerpt(std::string_view text, size_t limit) {
  std::string out;
  // The cut may split a character; the bytes left of it are then shown in hex.
  const std::string_view shown = text.substr(0, limit);
  for (size_t i = 0; i < shown.size();) {
    const unsigned char c = static_cast<unsigned char>(shown[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (unsigned long cp = 0; const size_t n = Sequence(shown.substr(i), &cp)) {
      if (cp < 0xA0) {  // C1 controls: as bytes
        for (size_t k = 0; k < n; ++k) AppendHexByte(out, static_cast<unsigned char>(shown[i + k]));
      } else if (IsInvisible(cp)) {
        // Room enough: the longest escape, for 0xE0FFF, takes nine characters and the null.
        char escape[16];
        snprintf(escape, sizeof escape, "\\u{%04lX}", cp);
        out += escape;
      } else {
        out.append(shown.data() + i, n);
      }
      i += n;
      continue;
    } else {
      AppendHexByte(out, c);
    }
    ++i;
  }
  if (text.size() > limit) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

std::string ShownName(const std::string& path) { return "'" + SafeExcerpt(path, kShownNameBytes) + "'"; }
