// The module's search and residual against a second implementation written
// from the same step list, bit for bit, on a seeded grid that reaches the
// extremes of both parameters.
#include <gtest/gtest.h>
#include <float.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <limits>
#include <vector>

#include "model/find_root.h"
#include "model/linexp.h"
#include "guards/arithmetic_guard.h"
#include "tests/support/brent_steps.h"
#include "tests/support/double_bits.h"

namespace {

// The sign and payload of a NaN are no part of the arithmetic's result.
uint64_t ResultBits(double x) { return x != x ? 0x7FF8000000000000ull : Bits(x); }

// splitmix64: the same sequence on every platform.
struct Seeded {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1p-53; }  // [0, 1)
  double Between(double lo, double hi) { return lo + (hi - lo) * Unit(); }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  double Signed(double x) { return (Next() & 1) ? -x : x; }
  // |x| spread evenly over the binary exponents from 2^lo to 2^hi.
  double LogSpread(int lo, int hi) { return ldexp(1 + Unit(), lo + Below(hi - lo + 1)); }
};

const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

double Tempt(Seeded& g) {
  switch (g.Below(8)) {
    case 0: return g.Signed(g.LogSpread(-1074, 1023));  // every binade, subnormal ones too
    case 1: return g.Signed(FromBits(1 + g.Next() % 0x000FFFFFFFFFFFFFull));  // subnormal
    case 2: return g.Signed(g.LogSpread(-24, -10));  // about the tolerance and below
    case 3: return g.Signed(g.LogSpread(1015, 1023));  // 10 tempt near or past overflow
    case 4: {
      static const double kSpecial[] = {0.0, -0.0, 1e-5, 1e-4, 1.0, 1e308, DBL_MAX,
                                        DBL_MIN, 0x1p-1074, kInf, kNan, 1.8e307};
      return g.Signed(kSpecial[g.Below(sizeof kSpecial / sizeof kSpecial[0])]);
    }
    default: return g.Signed(g.LogSpread(-8, 12));  // the usual scales
  }
}

double Kappa(Seeded& g) {
  switch (g.Below(9)) {
    case 0: return g.Between(-2, 5);
    case 1: return g.Between(-1e4, 1e4);
    case 2: return kNoHalfTimeAbove + g.Between(-1, 1) * g.LogSpread(-40, 0);
    case 3: return kNearEndBetterAbove + g.Between(-1, 1) * g.LogSpread(-40, 0);
    case 4: return g.Signed(g.LogSpread(-1074, 1023));
    case 5: return -0.1 + g.Between(-1, 1) * g.LogSpread(-50, -4);
    case 6: {
      static const double kSpecial[] = {0.0, -0.0, 1.0, -1.0, 1101.0, 1500.0, 5000.0,
                                        kInf, -kInf, kNan, DBL_MAX, -DBL_MAX};
      return kSpecial[g.Below(sizeof kSpecial / sizeof kSpecial[0])];
    }
    default: return g.Between(-50, 3000);
  }
}

// What one search gave: its result, what it wrote back, and every point it
// evaluated with the residual found there, folded into one number.
struct Trace {
  double result, width;
  int32_t count;
  int evaluations;
  uint64_t fold;
};

struct Traced {
  ResidualFunction f;
  void* context;
  int evaluations;
  uint64_t fold;
};

double TracedResidual(double x, void* context) {
  Traced* t = static_cast<Traced*>(context);
  const double y = t->f(x, t->context);
  ++t->evaluations;
  for (uint64_t v : {ResultBits(x), ResultBits(y)}) t->fold = (t->fold ^ v) * 0x100000001B3ull;
  return y;
}

using Search = double (*)(double, double, ResidualFunction, void*, double&, int32_t&);

double ModuleSearch(double a, double b, ResidualFunction f, void* c, double& tol, int32_t& n) {
  return FindRoot(a, b, f, c, tol, n);
}

double StepsSearch(double a, double b, ResidualFunction f, void* c, double& tol, int32_t& n) {
  return StepsFindRoot(a, b, f, c, &tol, &n);
}

Trace TraceSearch(Search search, ResidualFunction f, void* params, double a, double b,
                  double tolerance, int32_t limit) {
  Traced traced{f, params, 0, 0xCBF29CE484222325ull};
  Trace t;
  t.width = tolerance;
  t.count = limit;
  t.result = search(a, b, TracedResidual, &traced, t.width, t.count);
  t.evaluations = traced.evaluations;
  t.fold = traced.fold;
  return t;
}

// Tolerances and limits beside the half-time's own, so that the minimum
// step, the spent limit and the no-pass path are reached on the model too.
double OtherTolerance(Seeded& g) {
  static const double kTolerances[] = {0.0, 1e-300, 1e-12, 0.0001, 0.5, 3.0, 1e300};
  return kTolerances[g.Below(sizeof kTolerances / sizeof kTolerances[0])];
}

struct Pair {
  double kappa, tempt;
};

std::vector<Pair> Grid() {
  Seeded g{0x5EED0014u};
  std::vector<Pair> pairs;
  for (int i = 0; i < 6000; ++i) {
    const double kappa = Kappa(g);
    pairs.push_back({kappa, Tempt(g)});
  }
  return pairs;
}

::testing::Message Describe(const Pair& p, double tolerance, int32_t limit) {
  char text[160];
  snprintf(text, sizeof text, "kappa %a tempt %a tolerance %a limit %d", p.kappa, p.tempt,
           tolerance, static_cast<int>(limit));
  return ::testing::Message() << text;
}

bool Same(const Trace& x, const Trace& y) {
  return ResultBits(x.result) == ResultBits(y.result) && x.count == y.count &&
         ResultBits(x.width) == ResultBits(y.width) && x.evaluations == y.evaluations &&
         x.fold == y.fold;
}

void ExpectSameTrace(const Trace& module, const Trace& steps) {
  EXPECT_EQ(ResultBits(module.result), ResultBits(steps.result)) << module.result << " " << steps.result;
  EXPECT_EQ(module.count, steps.count);
  EXPECT_EQ(ResultBits(module.width), ResultBits(steps.width)) << module.width << " " << steps.width;
  EXPECT_EQ(module.evaluations, steps.evaluations);
  EXPECT_EQ(module.fold, steps.fold) << "the points or residuals differ";
}

TEST(StepList, SearchAndResidualMatchASecondImplementationBitForBit) {
  Seeded g{0x7E57u};
  int mismatches = 0, reached_limit = 0, no_pass = 0, converged = 0;
  for (const Pair& p : Grid()) {
    LinExpParams module_params{p.kappa, p.tempt};
    StepsLinExp steps_params{p.kappa, p.tempt};
    const double other_tolerance = OtherTolerance(g);
    const int32_t other_limit = g.Below(24) - 1;
    const struct {
      double tolerance;
      int32_t limit;
    } settings[] = {{kT50Tolerance, kT50Limit}, {other_tolerance, other_limit}};
    for (const auto& s : settings) {
      const double far_end = kT50FarEndScale * p.tempt;
      const Trace module = TraceSearch(ModuleSearch, LinExpResidual, &module_params, 0, far_end,
                                       s.tolerance, s.limit);
      const Trace steps = TraceSearch(StepsSearch, StepsLinExpResidual, &steps_params, 0, far_end,
                                      s.tolerance, s.limit);
      if (!Same(module, steps) && ++mismatches <= 5) {
        SCOPED_TRACE(Describe(p, s.tolerance, s.limit));
        ExpectSameTrace(module, steps);
      }
      if (s.limit == -1)
        ++no_pass;
      else if (steps.evaluations == s.limit + 3)
        ++reached_limit;
      else
        ++converged;
    }
  }
  EXPECT_EQ(mismatches, 0);
  // The grid reaches every way out of the search.
  EXPECT_GT(no_pass, 100);
  EXPECT_GT(reached_limit, 1000);
  EXPECT_GT(converged, 5000);
}

// Residuals on dyadic points with plateaus, exact zeros, NaN and no sign
// change: ties of every comparison the smooth model almost never makes.
struct Shape {
  int kind;
  double r1, r2, r3;
  int quantum;  // plateaus 2^-quantum wide in the residual's values
};

double ShapeResidual(double x, void* context) {
  const Shape& s = *static_cast<const Shape*>(context);
  const double cubic = (x - s.r1) * (x - s.r2) * (x - s.r3);
  switch (s.kind) {
    case 0: return cubic;
    case 1: return ldexp(nearbyint(ldexp(cubic, s.quantum)), -s.quantum);
    case 2: return x < s.r1 ? -1.0 : x > s.r1 ? 1.0 : 0.0;
    case 3: return x > s.r2 ? kNan : s.r3 < 0 ? s.r1 - x : x - s.r1;
    case 4: return fabs(x - s.r1) - s.r2;
    default: return ldexp(nearbyint(ldexp(x - s.r1, s.quantum)), -s.quantum);
  }
}

TEST(StepList, SearchMatchesTheSecondImplementationWhereComparisonsTie) {
  Seeded g{0x71E5u};
  static const double kTolerances[] = {0.0, 0x1p-30, 0x1p-12, 0.0001, 0.125, 0.5, 2.0};
  int mismatches = 0, ties_of_ends = 0;
  for (int i = 0; i < 100000; ++i) {
    Shape shape{g.Below(6), (g.Below(97) - 48) / 16.0, (g.Below(97) - 48) / 16.0,
                (g.Below(97) - 48) / 16.0, g.Below(12)};
    double a = (g.Below(81) - 40) / 8.0, b = (g.Below(81) - 40) / 8.0;
    if (g.Below(4) == 0) a = shape.r1;  // a zero at the first end
    const double tolerance = kTolerances[g.Below(sizeof kTolerances / sizeof kTolerances[0])];
    const int32_t limit = g.Below(64) - 1;
    const Trace module = TraceSearch(ModuleSearch, ShapeResidual, &shape, a, b, tolerance, limit);
    const Trace steps = TraceSearch(StepsSearch, ShapeResidual, &shape, a, b, tolerance, limit);
    if (!Same(module, steps) && ++mismatches <= 5) {
      SCOPED_TRACE(::testing::Message() << "shape " << shape.kind << " roots " << shape.r1 << " "
                                        << shape.r2 << " " << shape.r3 << " quantum "
                                        << shape.quantum << " ends " << a << " " << b);
      SCOPED_TRACE(Describe({0, 0}, tolerance, limit));
      ExpectSameTrace(module, steps);
    }
    if (fabs(ShapeResidual(a, &shape)) == fabs(ShapeResidual(b, &shape))) ++ties_of_ends;
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(ties_of_ends, 5000);
}

TEST(StepList, HalfTimeMatchesTheSecondImplementationBitForBit) {
  int mismatches = 0;
  for (const Pair& p : Grid()) {
    const double t50 = LinExpT50(p.kappa, p.tempt);
    // In the module's arithmetic, for the same exp in the same state.
    const double expected = CallInModuleArithmetic(StepsT50, p.kappa, p.tempt);
    if (ResultBits(t50) != ResultBits(expected) && ++mismatches <= 5)
      ADD_FAILURE() << Describe(p, kT50Tolerance, kT50Limit) << ": " << t50 << " for " << expected;
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
