/*
 * Runs the root search on small functions and checks its result, the values it writes back through
 * limit and tolerance, and the points it evaluates, in order. Each row of the case table goes
 * through one parameterised test, with a recorder as the context that notes a point before calling
 * the row's function. Comparisons are exact, so a reordered operation in the search that moves a
 * last bit of a checked value fails the test.
 */
#include "model/find_root.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include <limits>
#include <string>
#include <vector>

namespace {

struct Recorder {
  double (*g)(double);
  std::vector<double> points;
};

double Recorded(double x, void* context) {
  Recorder* r = static_cast<Recorder*>(context);
  r->points.push_back(x);
  return r->g(x);
}

double SquareMinusTwo(double x) { return x * x - 2; }
double Identity(double x) { return x; }
double MinusOne(double x) { return x - 1; }
double SquarePlusOne(double x) { return x * x + 1; }
// Ordered comparisons with NaN are false, so neither end ever counts as better. The search returns
// its last point, 2^-14, and not the end 0.
double AlwaysNan(double) { return std::numeric_limits<double>::quiet_NaN(); }

using Points = std::vector<double>;

// The iterates of the search for sqrt 2 from 1 and 2.
const Points kSqrt2Points = {1, 2, 1.3333333333333333, 1.419047619047619, 1.414071510957324,
                             1.4142133199955025, 1.414263319995503};

// first, first/2, ... : n points, after the two ends.
Points EndsThenHalvings(double a, double b, double first, int n) {
  Points p{a, b};
  // The halvings are exact in binary, so the points can be compared with ==. From 1, 15 points end
  // at 2^-14, about 0.000061, the first distance below the tolerance of 0.0001.
  for (int i = 0; i < n; ++i, first /= 2) p.push_back(first);
  return p;
}

// Each evaluation's point in order: the two ends first, then the steps.
struct Case {
  const char* name;
  double (*g)(double);
  double a, b;
  int32_t limit;
  // With no pass made this is the second end, even where the first has the smaller residual: for x
  // * x - 2 on 1 and 2 it is 2, though the residuals are -1 and 2.
  double result;
  // A limit of n allows n + 1 steps. The search for sqrt 2 takes five, so limit 4 is spent on the
  // last one and returns that point, while limit 5 has a pass left to see convergence and returns
  // the better point before it.
  int32_t count;  // limit as found on return
  double width;   // tolerance as found on return
  Points points;
};

// Rows copy from kSqrt2Points while the table is being built, so that list must stay defined above
// it.
const Case kCases[] = {
    {"limit -1 makes no pass", SquareMinusTwo, 1, 2, -1, 2, -1, 1, {1, 2}},
    {"limit below -1 acts as -1", SquareMinusTwo, 1, 2, -7, 2, -7, 1, {1, 2}},
    {"most negative limit acts as -1", SquareMinusTwo, 1, 2, INT32_MIN, 2, INT32_MIN, 1, {1, 2}},
    {"limit 0 takes one secant step", SquareMinusTwo, 1, 2, 0, 1.3333333333333333, 0,
     0.6666666666666667, {1, 2, 1.3333333333333333}},
    {"normal search", SquareMinusTwo, 1, 2, 100, 1.4142133199955025, 5, 5.0000000000549605e-05,
     kSqrt2Points},
    {"ends in either order take the same steps", SquareMinusTwo, 2, 1, 100, 1.4142133199955025, 5,
     5.0000000000549605e-05,
     {2, 1, kSqrt2Points[2], kSqrt2Points[3], kSqrt2Points[4], kSqrt2Points[5], kSqrt2Points[6]}},
    {"limit 4 is spent on the fifth step", SquareMinusTwo, 1, 2, 4, 1.414263319995503, 4,
     fabs(1.4142133199955025 - 1.414263319995503), kSqrt2Points},
    {"limit 5 converges", SquareMinusTwo, 1, 2, 5, 1.4142133199955025, 5, 5.0000000000549605e-05,
     kSqrt2Points},
    {"largest limit does not overflow", SquareMinusTwo, 1, 2, INT32_MAX, 1.4142133199955025, 5,
     5.0000000000549605e-05, kSqrt2Points},
    {"zero at the first end", Identity, 0, 1, 100, 0, 0, 1, {0, 1}},
    {"zero at the second end", MinusOne, 0, 1, 100, 1, 0, 1, {0, 1}},
    {"exact hit by the secant", MinusOne, 0, 3, 100, 1, 1, 2, {0, 3, 1}},
    {"exact hit with limit 0", MinusOne, 0, 3, 0, 1, 0, 2, {0, 3, 1}},
    {"tie at the ends bisects", Identity, -1, 1, 100, 0, 1, 1, {-1, 1, 0}},
    // The distance to the better end halves in each step.
    {"no sign change closes in on the smaller end", SquarePlusOne, 0, 2, 100, 0, 15,
     6.103515625e-05, EndsThenHalvings(0, 2, 1, 15)},
    {"NaN residuals bisect toward the first end", AlwaysNan, 0, 1, 100, 6.103515625e-05, 14,
     6.103515625e-05, EndsThenHalvings(0, 1, 0.5, 14)},
};

class FindRootCase : public ::testing::TestWithParam<Case> {};

TEST_P(FindRootCase, ResultCountWidthAndPoints) {
  const Case& k = GetParam();
  Recorder rec{k.g, {}};
  // The search overwrites both tolerance and limit, so each case gets its own copies.
  double tolerance = 0.0001;
  int32_t limit = k.limit;
  const double result = FindRoot(k.a, k.b, Recorded, &rec, tolerance, limit);
  EXPECT_EQ(result, k.result);
  EXPECT_EQ(limit, k.count);
  EXPECT_EQ(tolerance, k.width);
  EXPECT_EQ(rec.points, k.points);
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, FindRootCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // Test names may not hold spaces or signs, so "limit -1 makes no pass"
                           // becomes "limit__1_makes_no_pass". Names that differ only in such
                           // characters would clash.
                           std::string s;
                           for (const char* p = info.param.name; *p; ++p)
                             s += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return s;
                         });

TEST(FindRoot, ContextIsHandedThroughUnchanged) {
  // Static, because a lambda passed as a plain function pointer cannot capture a local. It is
  // cleared next, since it keeps its value if the test is repeated.
  static void* seen;
  seen = nullptr;
  int marker = 0;
  double tolerance = 0.0001;
  int32_t limit = 100;
  FindRoot(
      0, 1, [](double x, void* c) { seen = c; return x - 0.25; }, &marker, tolerance, limit);
  EXPECT_EQ(seen, &marker);
}

}  // namespace
