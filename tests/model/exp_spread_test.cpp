// How far another exp moves T50: the check workbook passes a live result
// within its bound of the module's, so an exp a few units in the last place
// off (another processor's x87 unit, another C library) must stay inside it,
// while it may well change the last bits (the workbook counts those apart).
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "model/brent_search.h"
#include "model/linexp.h"
#include "guards/arithmetic_guard.h"
#include "release/agreement_bound.h"

namespace {

uint64_t Mix(uint64_t x) {  // splitmix64's finaliser
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// exp moved by up to `spread` units in the last place, by an amount that
// depends on the argument alone, as a different exp would.
struct OtherExp {
  int spread;
  double operator()(double x) const {
    double e = exp(x);
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    const int shift = static_cast<int>(Mix(bits) % (2 * spread + 1)) - spread;
    for (int k = 0; k < abs(shift); ++k) e = nextafter(e, shift > 0 ? INFINITY : -INFINITY);
    return e;
  }
};

// The module's residual, in its order of operations, with the other exp.
struct OtherResidual {
  double kappa, tempt;
  OtherExp other;
  double operator()(double t) const {
    const double inv = 1 / tempt;
    const double decay = other(-(t * inv));
    return decay * ((inv * kappa) * t + 1) - 0.5;
  }
};

int otherSpread;  // for OtherT50, which the guard calls with two numbers only

double SearchWithOtherExp(double kappa, double tempt) {
  double tolerance = kT50Tolerance;
  int32_t limit = kT50Limit;
  return BrentSearch(0.0, kT50FarEndScale * tempt, OtherResidual{kappa, tempt, {otherSpread}},
                     tolerance, limit);
}

// In the module's arithmetic (on i686 the x87 precision decides exp's last bit).
double OtherT50(double kappa, double tempt, int spread) {
  otherSpread = spread;
  return CallInModuleArithmetic(SearchWithOtherExp, kappa, tempt);
}

double Uniform(uint64_t* state, double low, double high) {
  *state = Mix(*state + 0x9e3779b97f4a7c15ULL);
  return low + (high - low) * static_cast<double>(*state >> 11) * 0x1p-53;
}

TEST(OtherExp, MovesT50InsideTheWorkbooksBoundButChangesItsLastBits) {
  const double bound = strtod(kAgreementBound, nullptr);
  ASSERT_GT(bound, 0);
  // One unit off, as the x87 units of two makers may be, leaves a wide
  // margin; four units still pass.
  const struct { int spread; double limit; } kSpreads[] = {{1, bound / 4}, {4, bound}};
  for (const auto [spread, limit] : kSpreads) {
    uint64_t state = 25;
    int changed = 0;
    const int pairs = 100000;
    double worst = 0;
    for (int i = 0; i < pairs; ++i) {
      // kappa past both thresholds, both signs of tempt.
      const double kappa = Uniform(&state, -2000, 2500), tempt = Uniform(&state, -100, 100);
      const double module = LinExpT50(kappa, tempt);
      ASSERT_EQ(OtherT50(kappa, tempt, 0), module) << "the copied residual is not the module's";
      const double other = OtherT50(kappa, tempt, spread);
      if (other == module) continue;
      ++changed;
      const double relative = fabs(other - module) / fabs(module);
      if (relative > worst) worst = relative;
      ASSERT_LE(relative, limit) << spread << " ulps, kappa " << kappa << " tempt " << tempt << ": "
                                     << module << " becomes " << other;
    }
    // The last bits do change, often: hence the workbook's second line.
    EXPECT_GT(changed, pairs / 10) << spread << " ulps";
    printf("exp off by up to %d ulps: %d of %d results changed, by at most %.3g of them\n",
           spread, changed, pairs, worst);
  }
}

}  // namespace
