// A double's bit pattern and back, for comparing results bit for bit.
#pragma once

#include <stdint.h>
#include <string.h>

inline uint64_t Bits(double x) {
  uint64_t b;
  memcpy(&b, &x, sizeof b);
  return b;
}

inline double FromBits(uint64_t b) {
  double x;
  memcpy(&x, &b, sizeof x);
  return x;
}
