// Decimal text to the nearest double (ties to even), in integer arithmetic and
// single SSE operations only: the result does not depend on the x87 unit's
// precision, which a host or Wine may have set to 64 bits.
#pragma once

#include <stdint.h>

enum class NumberRead { kNumber, kNotANumber, kOutOfRange };

// The whole of [begin, end): an optional sign, digits with an optional point
// (at least one digit), an optional exponent. No blanks, no "inf" or "nan".
// Out of range: a nonzero number that rounds to infinity or to zero.
NumberRead ReadDecimal(const char* begin, const char* end, double* out);

// A number's shortest round-trip digits when the text gave them: at most 15
// significant digits and a normal result (or zero). Distinct decimals of at
// most 15 digits are distinct normal doubles, so no shorter form reads back to
// the same double: the shortest form is these digits.
struct ShortDecimal {
  uint64_t digits;    // without leading or trailing zeros
  int16_t exponent;   // of the last digit
  int8_t count;       // significant digits, 0 for zero
  bool negative;
  bool known;
};

NumberRead ReadDecimal(const char* begin, const char* end, double* out, ShortDecimal* form);
