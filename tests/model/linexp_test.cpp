#include "model/linexp.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <limits>
#include <string>

#include "model/find_root.h"
#include "guards/arithmetic_guard.h"
#include "tests/support/counted_linexp.h"

namespace {

// The same search as LinExpT50 makes, with its evaluations counted.
double SearchCounted(double kappa, double tempt, int* steps) {
  CountedLinExp c{{kappa, tempt}, 0};
  double tolerance = kT50Tolerance;
  int32_t limit = kT50Limit;
  const double result =
      FindRoot(0, kT50FarEndScale * tempt, CountedLinExpResidual, &c, tolerance, limit);
  *steps = c.evaluations - 2;
  return result;
}

std::string NineDigits(double x) {
  char text[64];
  snprintf(text, sizeof text, "%.9g", x);
  return text;
}

struct Row {
  double kappa, tempt;
  const char* shown;  // nine significant digits
  double true_t50;
  int steps;
};

const Row kRows[] = {
    {0, 1, "0.693146864", 0.693147181, 8},
    {1, 1, "1.67832623", 1.67834699, 7},
    {0.5, 2, "2.29239333", 2.29238644, 7},
    {2, 10, "24.7731752", 24.7731688, 6},
    {10, 60, "271.669062", 271.669061, 9},
    {-1, 1, "0.314923336", 0.314923058, 9},
    {-1000, 1, "0.000507269171", 0.000499750063, 4},
    {1000, 1, "9.89281993", 9.89281197, 5},
    {1101, 1, "9.99977489", 9.99977470, 3},
    {1, -1, "-1.67832623", -1.67834699, 7},
    {1, 0.0001, "0.000175599691", 0.000167834699, 4},
};

TEST(LinExpT50, ReproducesTheHalfTimeTable) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(testing::Message() << "kappa " << r.kappa << " tempt " << r.tempt);
    const double t50 = LinExpT50(r.kappa, r.tempt);
    EXPECT_EQ(NineDigits(t50), r.shown);
    EXPECT_LE(fabs(t50 - r.true_t50), 0.0001);
    int steps = -1;
    EXPECT_EQ(SearchCounted(r.kappa, r.tempt, &steps), t50);
    EXPECT_EQ(steps, r.steps);
  }
}

struct ExactRow {
  double kappa, tempt, result;
  int steps;
};

const double kInf = std::numeric_limits<double>::infinity();

const ExactRow kExactRows[] = {
    {1, 0.00001, 10 * 0.00001, 0},  // whole interval inside the tolerance
    {0, 0, 0, 0},
    {-5, 0, 0, 0},
    {1e6, 0, 0, 0},
    {1500, 1, 10, 17},  // no half-time: the far end
    {1500, 10, 100, 20},
    {5000, 1, 0, 17},  // no half-time, the near end is better
    {1, 1e308, kInf, 0},
    {1, -1e308, -kInf, 0},
};

TEST(LinExpT50, IntervalEndsWhereThereIsNoHalfTime) {
  for (const ExactRow& r : kExactRows) {
    SCOPED_TRACE(testing::Message() << "kappa " << r.kappa << " tempt " << r.tempt);
    const double t50 = LinExpT50(r.kappa, r.tempt);
    EXPECT_EQ(t50, r.result);
    int steps = -1;
    EXPECT_EQ(SearchCounted(r.kappa, r.tempt, &steps), r.result);
    EXPECT_EQ(steps, r.steps);
  }
}

// The two figures are the formulas', and just past each the results are the
// exact ends stated: the far end past the first, 0 past the second. (Just
// below the first the half-time lies within the tolerance of the far end.)
TEST(LinExpT50, ResultsLeaveTheHalfTimeAtTheStatedKappas) {
  EXPECT_DOUBLE_EQ(kNoHalfTimeAbove, (0.5 * exp(10.0) - 1) / 10);
  EXPECT_DOUBLE_EQ(kNearEndBetterAbove, (exp(10.0) - 1) / 10);
  for (double tempt : {1.0, 3.5, -2.0}) {
    SCOPED_TRACE(testing::Message() << "tempt " << tempt);
    EXPECT_EQ(LinExpT50(kNoHalfTimeAbove * (1 + 1e-9), tempt), 10 * tempt);
    EXPECT_EQ(LinExpT50(kNearEndBetterAbove * (1 - 1e-9), tempt), 10 * tempt);
    EXPECT_EQ(LinExpT50(kNearEndBetterAbove * (1 + 1e-9), tempt), 0);
  }
}

// IsIntervalEnd names exactly those results, whatever tempt's sign; a
// half-time just inside either end is none, nor is tempt 0's result.
TEST(LinExpT50, IsIntervalEndNamesTheEndsAlone) {
  for (double tempt : {1.0, 3.5, -2.0}) {
    SCOPED_TRACE(testing::Message() << "tempt " << tempt);
    EXPECT_TRUE(IsIntervalEnd(tempt, LinExpT50(kNoHalfTimeAbove * (1 + 1e-9), tempt)));
    EXPECT_TRUE(IsIntervalEnd(tempt, LinExpT50(kNearEndBetterAbove * (1 + 1e-9), tempt)));
    EXPECT_FALSE(IsIntervalEnd(tempt, LinExpT50(2, tempt)));
    EXPECT_FALSE(IsIntervalEnd(tempt, nextafter(10 * tempt, 0)));
    EXPECT_FALSE(IsIntervalEnd(tempt, 1e-300));
  }
  EXPECT_FALSE(IsIntervalEnd(0, LinExpT50(2, 0)));
}

TEST(LinExpT50, PlainExponentialDiffersFromLn2ByTheSearchError) {
  EXPECT_NEAR(LinExpT50(0, 1) - log(2.0), -3.2e-7, 0.05e-7);
}

TEST(LinExpT50, NegativeTemptMirrorsTheSearch) {
  for (double kappa : {-1000.0, -1.0, 0.0, 0.5, 1.0, 2.0, 1000.0, 1500.0, 5000.0})
    for (double tempt : {0.00001, 0.0001, 1.0, 10.0, 60.0})
      EXPECT_EQ(LinExpT50(kappa, -tempt), -LinExpT50(kappa, tempt))
          << "kappa " << kappa << " tempt " << tempt;
}

TEST(LinExpT50, NegativeKappaFindsAHalfTimeBelowTheExponentialOne) {
  for (double kappa : {-0.01, -0.5, -1.0, -10.0, -1000.0}) {
    const double t50 = LinExpT50(kappa, 1);
    EXPECT_GT(t50, 0);
    EXPECT_LT(t50, log(2.0));
    LinExpParams p{kappa, 1};
    EXPECT_GT(LinExpResidual(t50 - 0.0001, &p), 0);  // the zero lies within the tolerance
    EXPECT_LT(LinExpResidual(t50 + 0.0001, &p), 0);
  }
}

// Worked out apart from the code: every operation of the formula rounded to
// double in the written order, exp correctly rounded from 80 digits, and no
// exp within 0.1 ulp of a rounding tie. Each row changes its last bits if the
// code takes kappa * (t * inv) (a), t / tempt in the exponent (b), or
// E * x + E for E * (x + 1) (c).
struct ResidualRow {
  double kappa, tempt, t;
  uint64_t bits;
};

const ResidualRow kResidualRows[] = {
    {1000.0, 0.3, 2.427, 0x3FFFB09C36299754ull},     // 1.980617724964266: a, c
    {10.0, 60.0, 107.6, 0x4005346A20809AE8ull},      // 2.6505930461165583: a, c
    {-1000.0, 0.7, 0.9881, 0xC0758573E4148496ull},   // -344.3407936860543: a, b
    {1500.0, 3.0, 26.54, 0x3FF68BF84A5FA5DBull},     // 1.4091723351688106: a, c
    {0.0, 5.0, 12.99, 0xBFDB3CAA5BC031B9ull},        // -0.4255777259830001: b
    {1.3, -3.0, -6.108, 0xBF987C0EDA4F7770ull},      // -0.023910743784532895: a, b
    {-0.3, 7.0, 9.507, 0xBFD63F9693A4D7ECull},       // -0.34763111513473066: a, c
    {2.7, 10.0, 20.14, 0x3FD6FC4B4CAAC6B6ull},       // 0.35914881217022854: a, c
};

LinExpParams row_params;  // the row under test, for the guard's two-number call

double ResidualOfRow(double t, double) { return LinExpResidual(t, &row_params); }

TEST(LinExpResidual, StartsAtOneHalfAndMatchesValuesWorkedOutApart) {
  for (double kappa : {-1000.0, 0.0, 2.0, 1e6})
    for (double tempt : {-1.0, 1e-300, 10.0, 1e300}) {
      LinExpParams p{kappa, tempt};
      EXPECT_EQ(LinExpResidual(0, &p), 0.5) << kappa << " " << tempt;
    }
  for (const ResidualRow& r : kResidualRows) {
    row_params = {r.kappa, r.tempt};
    // In the module's arithmetic, where exp is computed as in the search.
    const double got = CallInModuleArithmetic(ResidualOfRow, r.t, 0);
    uint64_t bits;
    memcpy(&bits, &got, sizeof bits);
    EXPECT_EQ(bits, r.bits) << "kappa " << r.kappa << " tempt " << r.tempt << " t " << r.t;
  }
}

}  // namespace
