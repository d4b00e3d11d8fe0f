#include "kqa_host/number_text/decimal_reader.h"

#include <stdint.h>
#include <string.h>

namespace {

// Exact doubles and halfway points between them have at most 767 significant
// digits; a longer number is cut here and its nonzero tail kept as one more
// digit, which rounds the same.
constexpr int kMaxDigits = 800;

// Large enough for 10^801 and for 5^1125 shifted by 56 bits.
constexpr int kWords = 96;

struct BigInteger {
  uint32_t word[kWords];  // least significant first
  int count;
};

void SetSmall(BigInteger* a, uint32_t v) {
  a->word[0] = v;
  a->count = v != 0;
}

void MultiplyAdd(BigInteger* a, uint32_t factor, uint32_t addend) {
  uint64_t carry = addend;
  for (int i = 0; i < a->count; ++i) {
    const uint64_t p = static_cast<uint64_t>(a->word[i]) * factor + carry;
    a->word[i] = static_cast<uint32_t>(p);
    carry = p >> 32;
  }
  if (carry) a->word[a->count++] = static_cast<uint32_t>(carry);
}

void MultiplyByPowerOfFive(BigInteger* a, int64_t power) {
  const uint32_t k5To13 = 1220703125;
  for (; power >= 13; power -= 13) MultiplyAdd(a, k5To13, 0);
  uint32_t rest = 1;
  for (; power > 0; --power) rest *= 5;
  MultiplyAdd(a, rest, 0);
}

int BitLength(const BigInteger& a) {
  if (a.count == 0) return 0;
  return 32 * (a.count - 1) + 32 - __builtin_clz(a.word[a.count - 1]);
}

void ShiftLeft(BigInteger* a, int bits) {
  if (a->count == 0 || bits == 0) return;
  const int words = bits / 32, rest = bits % 32;
  a->word[a->count] = 0;
  for (int i = a->count; i >= 0; --i) {
    const uint32_t high = a->word[i] << rest;
    const uint32_t low = rest && i > 0 ? a->word[i - 1] >> (32 - rest) : 0;
    a->word[i + words] = high | low;
  }
  for (int i = 0; i < words; ++i) a->word[i] = 0;
  a->count += words + 1;
  while (a->count > 0 && a->word[a->count - 1] == 0) --a->count;
}

void ShiftRightOne(BigInteger* a) {
  for (int i = 0; i < a->count; ++i)
    a->word[i] = (a->word[i] >> 1) | (i + 1 < a->count ? a->word[i + 1] << 31 : 0);
  while (a->count > 0 && a->word[a->count - 1] == 0) --a->count;
}

int Compare(const BigInteger& a, const BigInteger& b) {
  if (a.count != b.count) return a.count < b.count ? -1 : 1;
  for (int i = a.count - 1; i >= 0; --i)
    if (a.word[i] != b.word[i]) return a.word[i] < b.word[i] ? -1 : 1;
  return 0;
}

void Subtract(BigInteger* a, const BigInteger& b) {  // a >= b
  uint32_t borrow = 0;
  for (int i = 0; i < a->count; ++i) {
    const uint64_t d = static_cast<uint64_t>(a->word[i]) - (i < b.count ? b.word[i] : 0) - borrow;
    a->word[i] = static_cast<uint32_t>(d);
    borrow = (d >> 32) ? 1 : 0;
  }
  while (a->count > 0 && a->word[a->count - 1] == 0) --a->count;
}

double FromBits(uint64_t bits) {
  double d;
  memcpy(&d, &bits, sizeof d);
  return d;
}

// An integer below 2^53 as a double, built from its bits.
double ExactDouble(uint64_t w) {
  if (w == 0) return 0;
  const int length = 64 - __builtin_clzll(w);
  const uint64_t mantissa = w << (53 - length);
  return FromBits(static_cast<uint64_t>(1022 + length) << 52 | (mantissa & ((uint64_t{1} << 52) - 1)));
}

// The nearest double to digits * 10^exponent (digits without leading or
// trailing zeros), or 0 bits when it rounds to zero; false on overflow.
bool NearestBits(const char* digits, int count, int64_t exponent, uint64_t* bits) {
  BigInteger numerator, denominator;
  SetSmall(&numerator, 0);
  for (int i = 0; i < count; ++i) MultiplyAdd(&numerator, 10, static_cast<uint32_t>(digits[i] - '0'));
  SetSmall(&denominator, 1);
  if (exponent >= 0) MultiplyByPowerOfFive(&numerator, exponent);
  else MultiplyByPowerOfFive(&denominator, -exponent);
  // value = numerator / denominator * 2^exponent; scale for a quotient in [2^54, 2^56).
  const int shift = 55 - (BitLength(numerator) - BitLength(denominator));
  if (shift >= 0) ShiftLeft(&numerator, shift);
  else ShiftLeft(&denominator, -shift);
  ShiftLeft(&denominator, 55);
  uint64_t quotient = 0;
  for (int bit = 55; bit >= 0; --bit) {
    if (Compare(numerator, denominator) >= 0) {
      Subtract(&numerator, denominator);
      quotient |= uint64_t{1} << bit;
    }
    ShiftRightOne(&denominator);
  }
  const bool sticky = numerator.count != 0;
  const int length = 64 - __builtin_clzll(quotient);
  int64_t power = length - 1 + exponent - shift;  // value in [2^power, 2^(power+1))
  if (power > 1023) return false;
  if (power < -1075) {
    *bits = 0;
    return true;
  }
  const int keep = power >= -1022 ? 53 : static_cast<int>(power + 1075);
  const int drop = length - keep;
  uint64_t mantissa = quotient >> drop;
  const uint64_t low = quotient & ((uint64_t{1} << drop) - 1), half = uint64_t{1} << (drop - 1);
  if (low > half || (low == half && (sticky || (mantissa & 1)))) ++mantissa;
  if (keep < 53) {  // subnormal; a carry into bit 52 makes it the least normal number
    *bits = mantissa;
    return true;
  }
  if (mantissa == uint64_t{1} << 53) {
    mantissa >>= 1;
    ++power;
    if (power > 1023) return false;
  }
  *bits = static_cast<uint64_t>(power + 1023) << 52 | (mantissa & ((uint64_t{1} << 52) - 1));
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

NumberRead ReadDecimal(const char* begin, const char* end, double* out) {
  ShortDecimal ignored;
  return ReadDecimal(begin, end, out, &ignored);
}

NumberRead ReadDecimal(const char* p, const char* end, double* out, ShortDecimal* form) {
  form->known = false;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  char digits[kMaxDigits + 1];
  int count = 0;
  bool cut_nonzero = false, any_digit = false;
  int64_t exponent = 0;
  for (; p < end && IsDigit(*p); ++p) {
    any_digit = true;
    if (count == 0 && *p == '0') continue;
    if (count < kMaxDigits) {
      digits[count++] = *p;
    } else {
      cut_nonzero = cut_nonzero || *p != '0';
      ++exponent;
    }
  }
  if (p < end && *p == '.') {
    for (++p; p < end && IsDigit(*p); ++p) {
      any_digit = true;
      if (count == 0 && *p == '0') {
        --exponent;
      } else if (count < kMaxDigits) {
        digits[count++] = *p;
        --exponent;
      } else {
        cut_nonzero = cut_nonzero || *p != '0';
      }
    }
  }
  if (!any_digit) return NumberRead::kNotANumber;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negative_power = false;
    if (p < end && (*p == '+' || *p == '-')) negative_power = *p++ == '-';
    if (p == end || !IsDigit(*p)) return NumberRead::kNotANumber;
    int64_t power = 0;
    for (; p < end && IsDigit(*p); ++p)
      if (power < 100000000) power = power * 10 + (*p - '0');
    exponent += negative_power ? -power : power;
  }
  if (p != end) return NumberRead::kNotANumber;

  double value;
  if (cut_nonzero) {
    digits[count++] = '1';
    --exponent;
  }
  while (count > 0 && digits[count - 1] == '0') {
    --count;
    ++exponent;
  }
  uint64_t leading = 0;
  for (int i = 0; i < count && i < 19; ++i) leading = leading * 10 + static_cast<uint64_t>(digits[i] - '0');
  if (count == 0) {
    value = 0;
  } else {
    const int64_t magnitude = count + exponent;  // value in [10^(magnitude-1), 10^magnitude)
    static const double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (magnitude > 310 || magnitude < -324) return NumberRead::kOutOfRange;
    if (count <= 19 && leading < (uint64_t{1} << 53) && exponent >= -22 && exponent <= 22) {
      // Both operands exact: one correctly rounded SSE operation.
      const double w = ExactDouble(leading);
      value = exponent >= 0 ? w * kPowersOfTen[exponent] : w / kPowersOfTen[-exponent];
    } else {
      uint64_t bits;
      if (!NearestBits(digits, count, exponent, &bits) || bits == 0) return NumberRead::kOutOfRange;
      value = FromBits(bits);
    }
  }
  *out = negative ? -value : value;
  if (count <= 15 && (count == 0 || value >= 2.2250738585072014e-308))
    *form = {leading, static_cast<int16_t>(count == 0 ? 0 : exponent), static_cast<int8_t>(count), negative, true};
  return NumberRead::kNumber;
}
