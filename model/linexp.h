// The LinExp model F(t) = (1 + kappa*t/tempt) * exp(-t/tempt) and its half-time.
#pragma once

#include <stdint.h>

#include "platform/calling_convention.h"

// The search of LinExpT50: from 0 to kT50FarEndScale * tempt (the first
// estimate), to the absolute tolerance kT50Tolerance, in at most kT50Limit + 1
// steps.
inline constexpr double kT50FarEndScale = 10;
inline constexpr double kT50Tolerance = 0.0001;
inline constexpr int32_t kT50Limit = 100;

// Where the results leave the half-time. Above (0.5 e^10 - 1)/10 the residual
// is positive at both ends, so the interval holds no half-time, and the
// result is exactly the far end, 10 * tempt; above (e^10 - 1)/10 the near
// end's residual is the smaller, and the result is exactly 0. The texts that
// state the two figures are checked against these.
inline constexpr double kNoHalfTimeAbove = 1101.2232897403358;
inline constexpr double kNearEndBetterAbove = 2202.5465794806717;

// A T50 at an end of the search interval [0, kT50FarEndScale * tempt]: no
// half-time inside it. For the module's callers; the module itself needs it not.
inline constexpr bool IsIntervalEnd(double tempt, double t50) {
  return tempt != 0 && (t50 == kT50FarEndScale * tempt || t50 == 0);
}

struct LinExpParams {
  double kappa;  // weight of the linear term
  double tempt;  // time scale of the exponential
};

// F(t) - 0.5; context points to a LinExpParams.
double LinExpResidual(double t, void* context);

// T50 by the search alone, in the thread's floating-point state as it is.
double SearchT50(double kappa, double tempt);

// T50: the zero of LinExpResidual searched in [0, 10*tempt]. Always a number;
// an end of the interval where it holds no half-time, 0 for tempt = 0.
// Computed in the module's arithmetic, whatever the caller's state.
extern "C" double XLAPI LinExpT50(double kappa, double tempt);
