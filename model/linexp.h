// The LinExp model F(t) = (1 + kappa*t/tempt) * exp(-t/tempt) and its half-time.
#pragma once

#include "platform/calling_convention.h"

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
