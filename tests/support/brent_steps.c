/* The step list transcribed as it reads: a label per step, a goto per jump,
   every product and quotient in the order written. Kept apart in form from
   the module's search on purpose, so that the two agree only by the list. */
#include "tests/support/brent_steps.h"

#include <math.h>

double StepsFindRoot(double a, double b, StepsResidual f, void* context, double* tolerance,
                     int32_t* limit) {
  double fa, fb, c, fc, e, h, delta, m, s, p, q, cb, r, t1, t2;
  int32_t n;
  int64_t counter; /* as the 32-bit one for every limit, and N + 1 cannot overflow */

  /* step1: */
  fa = f(a, context);
  fb = f(b, context);
  c = a;
  fc = fa;
  n = *limit;

  /* step2: -1 makes no pass; below -1 acts as -1. */
  if (n <= -1) {
    *tolerance = fabs(c - b);
    return b;
  }

  /* step3: */
  counter = (int64_t)n + 1;
  h = *tolerance * 0.5;

step4:
  counter = counter - 1;
  e = b - a;

  /* step5: */
  if (fabs(fc) < fabs(fb)) {
    a = b;
    b = c;
    c = a;
    fa = fb;
    fb = fc;
    fc = fa;
  }

  /* step6: */
  delta = 4.440892098500626e-16 * fabs(b) + h;
  m = 0.5 * (c - b);
  s = m;

  /* step7: */
  if (fabs(m) <= delta || fb == 0) {
    *limit = (int32_t)(n - counter);
    *tolerance = fabs(c - b);
    return b;
  }

  /* step8: */
  if (!(fabs(e) >= delta)) goto step9;
  if (!(fabs(fa) > fabs(fb))) goto step9;
  /* step8_1: */
  cb = c - b;
  /* step8_2: */
  if (!(a == c)) goto step8_3;
  t1 = fb / fa;
  p = cb * t1;
  q = 1 - t1;
  goto step8_4;
step8_3:
  r = fa / fc;
  t1 = fb / fc;
  t2 = fb / fa;
  p = t2 * (cb * r * (r - t1) - (b - a) * (t1 - 1));
  q = (r - 1) * (t1 - 1) * (t2 - 1);
step8_4:
  if (p > 0)
    q = -q;
  else
    p = -p;
  /* step8_5: */
  if (!(p < 0.75 * cb * q - fabs(delta * q) / 2)) goto step9;
  if (!(p < fabs(e * q / 2))) goto step9;
  s = p / q;

step9:
  if (fabs(s) < delta) {
    if (s > 0)
      s = delta;
    else
      s = -delta;
  }

  /* step10: */
  a = b;
  fa = fb;
  b = b + s;
  fb = f(b, context);

  /* step11: */
  if ((fb > 0 && fc > 0) || (fb < 0 && fc < 0)) {
    c = a;
    fc = fa;
  }

  /* step12: */
  if (counter != 0) goto step4;
  *tolerance = fabs(c - b);
  return b;
}

double StepsLinExpResidual(double t, void* context) {
  const struct StepsLinExp* params = (const struct StepsLinExp*)context;
  double inv, decay;
  /* residual step 1 */
  inv = 1 / params->tempt;
  /* residual step 2 */
  decay = exp(-(t * inv));
  /* residual step 3 */
  return decay * ((inv * params->kappa) * t + 1) - 0.5;
}

double StepsT50(double kappa, double tempt) {
  struct StepsLinExp params;
  double tolerance = 0.0001;
  int32_t limit = 100;
  params.kappa = kappa;
  params.tempt = tempt;
  return StepsFindRoot(0, 10 * tempt, StepsLinExpResidual, &params, &tolerance, &limit);
}
