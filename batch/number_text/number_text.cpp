#include "batch/number_text/number_text.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <charconv>

#include "fmt/format.h"

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

NumberRead ReadNumber(std::string_view text, double* out) {
  text = TrimBlanks(text);
  return ReadDecimal(text.data(), text.data() + text.size(), out);
}

namespace {

// Writes a 32-bit number's decimal digits backwards, ending at `end`; returns
// their count. 32-bit divisions by 10 are multiplications; a 64-bit one on
// i686 is a call into libgcc.
int DigitsBackwards(uint32_t v, char* end) {
  int n = 0;
  do {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
    ++n;
  } while (v != 0);
  return n;
}

}  // namespace

// The shortest digits are Dragonbox's, as {fmt} computes them (its own
// layout differs from std::to_chars's); laid out here as std::to_chars does,
// byte for byte: fixed or scientific, whichever is shorter, fixed on a tie,
// an exponent of at least two digits. On i686 this takes two thirds of
// to_chars's time, which spends half of its on 64-bit divisions.
char* WriteShortest(char* at, double x) {
  // Zero, infinities and NaN as to_chars spells them; and a fixed form that
  // pads the digits with zeros above 2^53, where to_chars writes the exact
  // integer instead (it is as short, and nearer).
  if (x == 0 || !isfinite(x)) return std::to_chars(at, at + kShortestMax, x).ptr;
  const auto decimal = fmt::detail::dragonbox::to_decimal(x);
  char digits[20];
  char* const end = digits + sizeof digits;
  int n;
  const uint64_t significand = decimal.significand;  // at most 17 digits
  if (significand >> 32) {
    const uint32_t high = static_cast<uint32_t>(significand / 100000000);
    uint32_t low = static_cast<uint32_t>(significand - uint64_t{high} * 100000000);
    for (int i = 1; i <= 8; ++i, low /= 10) end[-i] = static_cast<char>('0' + low % 10);
    n = 8 + DigitsBackwards(high, end - 8);
  } else {
    n = DigitsBackwards(static_cast<uint32_t>(significand), end);
  }
  const char* const first = end - n;
  const int point = decimal.exponent + n;  // where the decimal point goes in the digits
  const int exponent = point - 1;
  const int fixed_length = point <= 0 ? 2 - point + n : point < n ? n + 1 : point;
  const int scientific_length = n + (n > 1) + 2 + (exponent >= 100 || exponent <= -100 ? 3 : 2);
  const bool fixed = fixed_length <= scientific_length;
  if (fixed && point > n && fabs(x) >= 0x1p53) return std::to_chars(at, at + kShortestMax, x).ptr;
  if (signbit(x)) *at++ = '-';
  if (fixed) {
    if (point <= 0) {
      *at++ = '0';
      *at++ = '.';
      memset(at, '0', static_cast<size_t>(-point));
      at += -point;
      memcpy(at, first, static_cast<size_t>(n));
      return at + n;
    }
    if (point < n) {
      memcpy(at, first, static_cast<size_t>(point));
      at += point;
      *at++ = '.';
      memcpy(at, first + point, static_cast<size_t>(n - point));
      return at + (n - point);
    }
    memcpy(at, first, static_cast<size_t>(n));
    memset(at + n, '0', static_cast<size_t>(point - n));
    return at + point;
  }
  *at++ = first[0];
  if (n > 1) {
    *at++ = '.';
    memcpy(at, first + 1, static_cast<size_t>(n - 1));
    at += n - 1;
  }
  *at++ = 'e';
  *at++ = exponent < 0 ? '-' : '+';
  int e = exponent < 0 ? -exponent : exponent;
  if (e >= 100) {
    *at++ = static_cast<char>('0' + e / 100);
    e %= 100;
  }
  *at++ = static_cast<char>('0' + e / 10);
  *at++ = static_cast<char>('0' + e % 10);
  return at;
}

void AppendShortest(std::string& out, double x) {
  char text[kShortestMax];
  out.append(text, WriteShortest(text, x));
}
