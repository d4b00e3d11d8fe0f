#include "batch/number_text/decimal_reader.h"

#include <math.h>

#include "fast_float/fast_float.h"

// fast_float's exact path multiplies or divides two exact doubles once; in x87
// arithmetic that rounds twice (at 64 bits, then to 53) and misreads numbers.
#include "guards/sse2_arithmetic.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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
