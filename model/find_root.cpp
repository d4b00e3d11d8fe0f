/*
 * Binds a function pointer and its context into one callable for BrentSearch, which does the
 * searching and updates tolerance and limit.
 */
#include "model/find_root.h"

#include "model/brent_search.h"

namespace {

struct BoundResidual {
  ResidualFunction f;
  void* context;
  double operator()(double x) const { return f(x, context); }
};

}  // namespace

double FindRoot(double a, double b, ResidualFunction f, void* context,
                double& tolerance, int32_t& limit) {
  return BrentSearch(a, b, BoundResidual{f, context}, tolerance, limit);
}
