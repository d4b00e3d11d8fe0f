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

const char kTwoDigits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Eight decimal digits of v < 10^8, zeros in front: two 32-bit divisions
// that are multiplications, then pairs. (On i686 a 64-bit division is a call
// into libgcc.)
void EightDigits(char* at, uint32_t v) {
  const uint32_t high = v / 10000, low = v % 10000;
  memcpy(at, kTwoDigits + 2 * (high / 100), 2);
  memcpy(at + 2, kTwoDigits + 2 * (high % 100), 2);
  memcpy(at + 4, kTwoDigits + 2 * (low / 100), 2);
  memcpy(at + 6, kTwoDigits + 2 * (low % 100), 2);
}

int DigitCount(uint32_t v) {
  int n = 1;
  for (uint32_t power = 10; n < 10 && v >= power; power *= 10) ++n;
  return n;
}

}  // namespace

// The shortest digits are Dragonbox's, as {fmt} computes them (through
// fmt::detail, its one entry to the digits alone: its own layout differs from
// std::to_chars's); laid out here as std::to_chars does, byte for byte: fixed
// or scientific, whichever is shorter, fixed on a tie, an exponent of at
// least two digits. On i686 this takes half of to_chars's time, which goes
// mostly to 64-bit divisions there. The text is made in a buffer of its own
// with copies of fixed sizes, and moved to `at` whole (its room is
// kShortestMax).
char* WriteShortest(char* at, double x) {
  // Zero, infinities and NaN as to_chars spells them; and a fixed form that
  // pads the digits with zeros above 2^53, where to_chars writes the exact
  // integer instead (it is as short, and nearer).
  if (x == 0 || !isfinite(x)) return std::to_chars(at, at + kShortestMax, x).ptr;
  const auto decimal = fmt::detail::dragonbox::to_decimal(x);
  // The significand's digits (at most 17) end at digits + 17, zeros in front;
  // what follows is room for the copies below.
  char digits[17 + 16];
  const uint64_t significand = decimal.significand;
  int n;
  if (significand >= 100000000) {
    const uint32_t high = static_cast<uint32_t>(significand / 100000000);  // below 10^9
    EightDigits(digits + 9, static_cast<uint32_t>(significand - uint64_t{high} * 100000000));
    EightDigits(digits + 1, high % 100000000);
    digits[0] = static_cast<char>('0' + high / 100000000);
    n = 8 + DigitCount(high);
  } else {
    EightDigits(digits + 9, static_cast<uint32_t>(significand));
    n = DigitCount(static_cast<uint32_t>(significand));
  }
  const char* const first = digits + 17 - n;
  const int point = decimal.exponent + n;  // where the decimal point goes in the digits
  const int exponent = point - 1;
  const int fixed_length = point <= 0 ? 2 - point + n : point < n ? n + 1 : point;
  const int scientific_length = n + (n > 1) + 2 + (exponent >= 100 || exponent <= -100 ? 3 : 2);
  const bool fixed = fixed_length <= scientific_length;
  if (fixed && point > n && fabs(x) >= 0x1p53) return std::to_chars(at, at + kShortestMax, x).ptr;

  char text[48];
  char* t = text;
  if (signbit(x)) *t++ = '-';
  if (fixed && point <= 0) {  // 0.000ddd: at most three zeros, or scientific is shorter
    memcpy(t, "0.000", 5);
    memcpy(t + 2 - point, first, 17);
    t += 2 - point + n;
  } else if (fixed && point < n) {  // dd.ddd
    memcpy(t, first, 16);
    t[point] = '.';
    memcpy(t + point + 1, first + point, 16);
    t += n + 1;
  } else if (fixed) {  // ddd000: at most five zeros, or scientific is shorter
    memcpy(t, first, 17);
    memcpy(t + n, "00000", 5);
    t += point;
  } else {  // d.ddde+XX
    t[0] = first[0];
    t[1] = '.';
    memcpy(t + 2, first + 1, 16);
    t += n > 1 ? n + 1 : 1;
    *t++ = 'e';
    *t++ = exponent < 0 ? '-' : '+';
    int e = exponent < 0 ? -exponent : exponent;
    if (e >= 100) {
      *t++ = static_cast<char>('0' + e / 100);
      e %= 100;
    }
    memcpy(t, kTwoDigits + 2 * e, 2);
    t += 2;
  }
  memcpy(at, text, kShortestMax);
  return at + (t - text);
}

void AppendShortest(std::string& out, double x) {
  char text[kShortestMax];
  out.append(text, WriteShortest(text, x));
}
