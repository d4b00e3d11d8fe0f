#include "model/linexp.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <limits>
#include <string>

#include "model/find_root.h"
#include "tests/support/counted_linexp.h"

namespace {

// The same search as LinExpT50 makes, with its evaluations counted.
double SearchCounted(double kappa, double tempt, int* steps) {
  CountedLinExp c{{kappa, tempt}, 0};
  double tolerance = 0.0001;
  int32_t limit = 100;
  const double result = FindRoot(0, 10 * tempt, CountedLinExpResidual, &c, tolerance, limit);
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

TEST(LinExpResidual, StartsAtOneHalfAndFollowsTheFormulaOrder) {
  LinExpParams p{2, 10};
  EXPECT_EQ(LinExpResidual(0, &p), 0.5);
  const double inv = 1 / 10.0;
  EXPECT_EQ(LinExpResidual(24.0, &p), exp(-(24.0 * inv)) * ((inv * 2) * 24.0 + 1) - 0.5);
}

}  // namespace
