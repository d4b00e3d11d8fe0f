// Decimal text to the nearest double (ties to even). The value comes from
// fast_float, which needs SSE2 arithmetic on i686: then the result does not
// depend on the x87 unit's precision, which a host or Wine may have set to 64
// bits.
#pragma once

enum class NumberRead { kNumber, kNotANumber, kOutOfRange };

// The whole of [begin, end): an optional sign, digits with an optional point
// (at least one digit), an optional exponent. No blanks, no "inf" or "nan",
// no hexadecimal. Out of range: a nonzero number that rounds to infinity or
// to zero.
NumberRead ReadDecimal(const char* begin, const char* end, double* out);
