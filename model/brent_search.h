// The search behind FindRoot, as a template over the residual so that a caller
// with a fixed residual (the LinExp half-time) gets it inlined. Every
// comparison and the order of every operation are part of the contract: the
// iterates are reproduced bit for bit.
#pragma once

#include <float.h>
#include <stdint.h>

#include "guards/sse2_arithmetic.h"

// Magnitude by clearing the sign bit, in the SSE registers. (The C library's
// fabs on 32-bit mingw is an x87 asm block: every call would travel through
// memory and the x87 stack and could not be scheduled.)
static inline double Magnitude(double x) { return __builtin_fabs(x); }

// 2^-51: the working tolerance's step relative to |b|.
static const double kBrentRelativeStep = 2 * DBL_EPSILON;

struct BrentState {
  double a, fa;  // previous estimate
  double b, fb;  // best estimate
  double c, fc;  // contrapoint
  double e;      // previous step
};

// Makes b the better end. A tie or a NaN moves nothing.
static inline void BrentExchange(BrentState& s) {
  if (Magnitude(s.fc) < Magnitude(s.fb)) {
    s.a = s.b;
    s.b = s.c;
    s.c = s.a;
    s.fa = s.fb;
    s.fb = s.fc;
    s.fc = s.fa;
  }
}

// The step of a pass: interpolation where it is safe, else bisection m.
static inline double BrentChooseStep(const BrentState& s, double delta, double m) {
  if (!(Magnitude(s.e) >= delta && Magnitude(s.fa) > Magnitude(s.fb))) return m;
  const double cb = s.c - s.b;
  double p, q;
  if (s.a == s.c) {
    const double t1 = s.fb / s.fa;
    p = cb * t1;
    q = 1 - t1;
  } else {
    const double r = s.fa / s.fc;
    const double t1 = s.fb / s.fc;
    const double t2 = s.fb / s.fa;
    p = t2 * (cb * r * (r - t1) - (s.b - s.a) * (t1 - 1));
    q = (r - 1) * (t1 - 1) * (t2 - 1);
  }
  if (p > 0) {
    q = -q;
  } else {
    p = -p;
  }
  if (p < 0.75 * cb * q - Magnitude(delta * q) / 2 && p < Magnitude(s.e * q / 2)) return p / q;
  return m;
}

// Keeps c on the other side of the zero from b.
static inline void BrentUpdateBracket(BrentState& s) {
  if ((s.fb > 0 && s.fc > 0) || (s.fb < 0 && s.fc < 0)) {
    s.c = s.a;
    s.fc = s.fa;
  }
}

template <class Residual>
static inline double BrentSearch(double a, double b, Residual f, double& tolerance,
                                 int32_t& limit) {
  const int32_t n = limit;
  const double tol = tolerance;
  BrentState s;
  s.a = a;
  s.b = b;
  s.fa = f(a);
  s.fb = f(b);
  s.c = s.a;
  s.fc = s.fa;
  if (n <= -1) {
    tolerance = Magnitude(s.c - s.b);
    return s.b;
  }
  const double h = tol * 0.5;
  // done counts the passes completed; it never exceeds n, so it cannot overflow.
  for (int32_t done = 0;; ++done) {
    s.e = s.b - s.a;
    BrentExchange(s);
    const double delta = kBrentRelativeStep * Magnitude(s.b) + h;
    const double m = 0.5 * (s.c - s.b);
    if (Magnitude(m) <= delta || s.fb == 0) {
      limit = done;
      tolerance = Magnitude(s.c - s.b);
      return s.b;
    }
    double step = BrentChooseStep(s, delta, m);
    if (Magnitude(step) < delta) step = step > 0 ? delta : -delta;
    s.a = s.b;
    s.fa = s.fb;
    s.b = s.b + step;
    s.fb = f(s.b);
    BrentUpdateBracket(s);
    if (done == n) {
      tolerance = Magnitude(s.c - s.b);
      return s.b;
    }
  }
}
