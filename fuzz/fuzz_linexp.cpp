// LinExpT50 on any two doubles: its search stays within 103 evaluations, it
// agrees bit for bit with the second implementation of the step list, and for
// a proper interval its answer lies in it, widened by the search's working
// tolerance at each end. Two more bytes give the caller's SSE control and
// status register: the same bits must come back, and the register as it was.
#include <float.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "model/find_root.h"
#include "model/linexp.h"
#include "tests/support/brent_steps.h"
#include "tests/support/counted_linexp.h"

namespace {

bool SameBits(double a, double b) {
  if (isnan(a) && isnan(b)) return true;
  return memcmp(&a, &b, sizeof a) == 0;
}

double WorkingTolerance(double end) { return 2 * DBL_EPSILON * fabs(end) + kT50Tolerance * 0.5; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 16) return 0;
  double kappa, tempt;
  memcpy(&kappa, data, 8);
  memcpy(&tempt, data + 8, 8);
  CountedLinExp c{{kappa, tempt}, 0};
  double tolerance = kT50Tolerance;
  int32_t limit = kT50Limit;
  const double searched = FindRoot(0, kT50FarEndScale * tempt, CountedLinExpResidual, &c, tolerance, limit);
  const double t50 = LinExpT50(kappa, tempt);
  if (c.evaluations < 2 || c.evaluations > 103) abort();
  if (!SameBits(searched, t50)) abort();
  StepsLinExp steps_params{kappa, tempt};
  double steps_tolerance = kT50Tolerance;
  int32_t steps_limit = kT50Limit;
  const double stepped = StepsFindRoot(0, kT50FarEndScale * tempt, StepsLinExpResidual,
                                       &steps_params, &steps_tolerance, &steps_limit);
  if (!SameBits(stepped, searched) || !SameBits(steps_tolerance, tolerance) ||
      steps_limit != limit)
    abort();
  const double far = kT50FarEndScale * tempt;
  if (isfinite(kappa) && isfinite(tempt) && tempt != 0 && isfinite(far)) {
    const double low = fmin(0.0, far), high = fmax(0.0, far);
    if (!(t50 >= low - WorkingTolerance(low) && t50 <= high + WorkingTolerance(high))) abort();
  }
#if defined(__x86_64__)
  if (size >= 18) {
    uint16_t hostile;
    memcpy(&hostile, data + 16, sizeof hostile);
    const uint32_t wanted = hostile;
    uint32_t own, after;
    double (*volatile callee)(double, double) = LinExpT50;
    __asm__ __volatile__("stmxcsr %0\n\tldmxcsr %1" : "=m"(own) : "m"(wanted) : "memory");
    const double again = callee(kappa, tempt);
    __asm__ __volatile__("stmxcsr %0\n\tldmxcsr %1" : "=m"(after) : "m"(own) : "memory");
    if (after != wanted || !SameBits(again, t50)) abort();
  }
#endif
  return 0;
}
