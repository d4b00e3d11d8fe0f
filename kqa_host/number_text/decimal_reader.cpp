#include "kqa_host/number_text/decimal_reader.h"

#include <math.h>

#include "fast_float/fast_float.h"

// fast_float's exact path multiplies or divides two exact doubles once; in x87
// arithmetic that rounds twice (at 64 bits, then to 53) and misreads numbers.
#include "platform/sse2_arithmetic.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The grammar is checked here; fast_float, which also takes "inf", "nan" and
// no leading '+', only computes the value of what passed.
NumberRead ReadDecimal(const char* begin, const char* end, double* out) {
  const char* p = begin;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const char* digits = p;
  bool any_digit = false, nonzero = false;
  for (; p < end && IsDigit(*p); ++p) {
    any_digit = true;
    nonzero = nonzero || *p != '0';
  }
  if (p < end && *p == '.') {
    for (++p; p < end && IsDigit(*p); ++p) {
      any_digit = true;
      nonzero = nonzero || *p != '0';
    }
  }
  if (!any_digit) return NumberRead::kNotANumber;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    if (p == end || !IsDigit(*p)) return NumberRead::kNotANumber;
    while (p < end && IsDigit(*p)) ++p;
  }
  if (p != end) return NumberRead::kNotANumber;

  double value = 0;
  const fast_float::from_chars_result r = fast_float::from_chars(digits, end, value);
  if (r.ec != std::errc() || r.ptr != end) return NumberRead::kNotANumber;
  // A nonzero number that rounds to infinity or to zero.
  if (isinf(value) || (value == 0 && nonzero)) return NumberRead::kOutOfRange;
  *out = negative ? -value : value;
  return NumberRead::kNumber;
}
