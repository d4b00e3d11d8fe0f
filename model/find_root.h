// Brent's bracketed root search.
#pragma once

#include <stdint.h>

// f(x, context): the function whose zero is sought.
typedef double (*ResidualFunction)(double x, void* context);

// Searches a zero of f between a and b (b is the first estimate).
// tolerance: in, the absolute tolerance; out, the width of the final bracket.
// limit: in, the iteration limit (-1 or more; below -1 acts as -1); out, the
// number of steps made, written only when the search converges.
double FindRoot(double a, double b, ResidualFunction f, void* context,
                double& tolerance, int32_t& limit);
