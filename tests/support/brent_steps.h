// A second implementation of the search and the LinExp residual, in C, one
// label per step of the written step list, for comparison bit for bit.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef double (*StepsResidual)(double x, void* context);

// The same contract as FindRoot: tolerance and limit in and out.
double StepsFindRoot(double a, double b, StepsResidual f, void* context, double* tolerance,
                     int32_t* limit);

struct StepsLinExp {
  double kappa;
  double tempt;
};

// context points to a StepsLinExp.
double StepsLinExpResidual(double t, void* context);

// The half-time with the settings as the step list gives them, written here
// apart from the module's on purpose.
double StepsT50(double kappa, double tempt);

#ifdef __cplusplus
}
#endif
