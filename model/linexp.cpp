#include "model/linexp.h"

#include <math.h>
#include <stdint.h>

#include "model/brent_search.h"
#include "guards/arithmetic_guard.h"

namespace {

inline double Residual(double t, const LinExpParams& p) {
  const double inv = 1 / p.tempt;
  const double decay = exp(-(t * inv));
  return decay * ((inv * p.kappa) * t + 1) - 0.5;
}

struct BoundLinExp {
  const LinExpParams* params;
  double operator()(double t) const { return Residual(t, *params); }
};

}  // namespace

double LinExpResidual(double t, void* context) {
  return Residual(t, *static_cast<const LinExpParams*>(context));
}

double SearchT50(double kappa, double tempt) {
  const LinExpParams params = {kappa, tempt};
  double tolerance = kT50Tolerance;
  int32_t limit = kT50Limit;
  return BrentSearch(0.0, kT50FarEndScale * tempt, BoundLinExp{&params}, tolerance, limit);
}

// No x87 instruction may run here before the guard: the host's state may hold
// a pending exception, which the first waiting one would raise. (The image
// check looks at the compiled code.)
extern "C" double XLAPI LinExpT50(double kappa, double tempt) {
  return CallInModuleArithmetic(SearchT50, kappa, tempt);
}
