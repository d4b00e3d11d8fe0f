#include "batch/number_text/decimal_reader.h"

#include <math.h>
#include <stdint.h>

#include "fast_float/fast_float.h"

// fast_float's exact path multiplies or divides two exact doubles once; in x87
// arithmetic that rounds twice (at 64 bits, then to 53) and misreads numbers.
#include "guards/sse2_arithmetic.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The powers of ten that are exact doubles.
const double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common number, up to 16 characters of digits and a point (no exponent),
// of at most 15 significant digits: an integer below 2^53 divided by
// an exact power of ten, which one division rounds correctly (fast_float's
// own first path, the same bits). Its digits go into two 32-bit integers,
// which i686 multiplies by ten in one instruction, a 64-bit one in three.
// False for anything else, which fast_float reads.
bool ReadPlainDecimal(const char* p, const char* end, double* out) {
  // Longer texts are rarely such numbers (17 digits, as full precision
  // writes them): fast_float's at once, not after scanning 16 characters.
  if (end - p > 16) return false;
  uint32_t high = 0, low = 0;  // the first 9 significant digits, then up to 6
  int significant = 0, after_point = 0;
  bool point = false, digit = false;
  for (; p < end; ++p) {
    const uint32_t d = static_cast<uint32_t>(static_cast<unsigned char>(*p)) - '0';
    if (d > 9) {
      if (*p != '.' || point) return false;
      point = true;
      continue;
    }
    digit = true;
    after_point += point;
    if (significant == 0 && d == 0) continue;
    if (significant < 9) {
      high = high * 10 + d;
    } else {
      if (significant == 15) return false;
      low = low * 10 + d;
    }
    ++significant;
  }
  if (!digit || after_point > 22) return false;
  const double m = significant > 9 ? high * kExactPowersOfTen[significant - 9] + low : high;
  *out = m / kExactPowersOfTen[after_point];
  return true;
}

}  // namespace

// One pass: the sign is taken here (fast_float takes no '+'), a number must
// then begin with a digit or a point (fast_float would take "inf" and
// "nan"), and fast_float reads the rest and must reach the end.
NumberRead ReadDecimal(const char* begin, const char* end, double* out) {
  const char* p = begin;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p == end || !(IsDigit(*p) || *p == '.')) return NumberRead::kNotANumber;
  double value = 0;
  if (ReadPlainDecimal(p, end, &value)) {
    *out = negative ? -value : value;
    return NumberRead::kNumber;
  }
  const fast_float::from_chars_result r = fast_float::from_chars(p, end, value);
  if (r.ptr != end || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range)) return NumberRead::kNotANumber;
  // A nonzero number that rounds to infinity or to zero.
  if (isinf(value)) return NumberRead::kOutOfRange;
  if (value == 0)
    for (const char* d = p; d < end && *d != 'e' && *d != 'E'; ++d)
      if (*d >= '1' && *d <= '9') return NumberRead::kOutOfRange;
  *out = negative ? -value : value;
  return NumberRead::kNumber;
}
