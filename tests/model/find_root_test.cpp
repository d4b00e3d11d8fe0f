#include "model/find_root.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include <limits>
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
double AlwaysNan(double) { return std::numeric_limits<double>::quiet_NaN(); }

const double kSqrt2Points[] = {1, 2, 1.3333333333333333, 1.419047619047619, 1.414071510957324,
                               1.4142133199955025, 1.414263319995503};

struct Case {
  const char* name;
  double (*g)(double);
  double a, b;
  int32_t limit;
  double result;
  int32_t count;  // limit as found on return
  double width;   // tolerance as found on return
  int evaluations;
};

const Case kCases[] = {
    {"limit -1 makes no pass", SquareMinusTwo, 1, 2, -1, 2, -1, 1, 2},
    {"limit below -1 acts as -1", SquareMinusTwo, 1, 2, -7, 2, -7, 1, 2},
    {"most negative limit acts as -1", SquareMinusTwo, 1, 2, INT32_MIN, 2, INT32_MIN, 1, 2},
    {"limit 0 takes one secant step", SquareMinusTwo, 1, 2, 0, 1.3333333333333333, 0,
     0.6666666666666667, 3},
    {"normal search", SquareMinusTwo, 1, 2, 100, 1.4142133199955025, 5, 5.0000000000549605e-05, 7},
    {"ends in either order", SquareMinusTwo, 2, 1, 100, 1.4142133199955025, 5,
     5.0000000000549605e-05, 7},
    {"limit 4 is spent on the fifth step", SquareMinusTwo, 1, 2, 4, 1.414263319995503, 4,
     fabs(1.4142133199955025 - 1.414263319995503), 7},
    {"limit 5 converges", SquareMinusTwo, 1, 2, 5, 1.4142133199955025, 5, 5.0000000000549605e-05, 7},
    {"largest limit does not overflow", SquareMinusTwo, 1, 2, INT32_MAX, 1.4142133199955025, 5,
     5.0000000000549605e-05, 7},
    {"zero at the first end", Identity, 0, 1, 100, 0, 0, 1, 2},
    {"zero at the second end", MinusOne, 0, 1, 100, 1, 0, 1, 2},
    {"exact hit by the secant", MinusOne, 0, 3, 100, 1, 1, 2, 3},
    {"exact hit with limit 0", MinusOne, 0, 3, 0, 1, 0, 2, 3},
    {"tie at the ends bisects", Identity, -1, 1, 100, 0, 1, 1, 3},
    {"no sign change closes in on the smaller end", SquarePlusOne, 0, 2, 100, 0, 15,
     6.103515625e-05, 17},
    {"NaN residuals bisect toward the first end", AlwaysNan, 0, 1, 100, 6.103515625e-05, 14,
     6.103515625e-05, 16},
};

class FindRootCase : public ::testing::TestWithParam<Case> {};

TEST_P(FindRootCase, ResultCountWidthAndEvaluations) {
  const Case& k = GetParam();
  Recorder rec{k.g, {}};
  double tolerance = 0.0001;
  int32_t limit = k.limit;
  const double result = FindRoot(k.a, k.b, Recorded, &rec, tolerance, limit);
  EXPECT_EQ(result, k.result);
  EXPECT_EQ(limit, k.count);
  EXPECT_EQ(tolerance, k.width);
  ASSERT_EQ(static_cast<int>(rec.points.size()), k.evaluations);
  EXPECT_EQ(rec.points[0], k.a);
  EXPECT_EQ(rec.points[1], k.b);
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, FindRootCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string s;
                           for (const char* p = info.param.name; *p; ++p)
                             s += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return s;
                         });

TEST(FindRoot, NormalSearchVisitsTheSpecifiedIterates) {
  for (int limit : {0, 4, 5, 100}) {
    Recorder rec{SquareMinusTwo, {}};
    double tolerance = 0.0001;
    int32_t n = limit;
    FindRoot(1, 2, Recorded, &rec, tolerance, n);
    const size_t expected = limit == 0 ? 3 : 7;
    ASSERT_EQ(rec.points.size(), expected) << "limit " << limit;
    for (size_t i = 0; i < expected; ++i) EXPECT_EQ(rec.points[i], kSqrt2Points[i]) << i;
  }
}

TEST(FindRoot, ReversedEndsTakeTheSameSteps) {
  Recorder rec{SquareMinusTwo, {}};
  double tolerance = 0.0001;
  int32_t limit = 100;
  FindRoot(2, 1, Recorded, &rec, tolerance, limit);
  ASSERT_EQ(rec.points.size(), 7u);
  for (size_t i = 2; i < 7; ++i) EXPECT_EQ(rec.points[i], kSqrt2Points[i]) << i;
}

TEST(FindRoot, NoSignChangeHalvesTheDistanceToTheBetterEnd) {
  Recorder rec{SquarePlusOne, {}};
  double tolerance = 0.0001;
  int32_t limit = 100;
  FindRoot(0, 2, Recorded, &rec, tolerance, limit);
  ASSERT_EQ(rec.points.size(), 17u);
  double expected = 1;
  for (size_t i = 2; i < 17; ++i, expected /= 2) EXPECT_EQ(rec.points[i], expected) << i;
}

TEST(FindRoot, NanResidualsBisectTowardTheFirstEnd) {
  Recorder rec{AlwaysNan, {}};
  double tolerance = 0.0001;
  int32_t limit = 100;
  FindRoot(0, 1, Recorded, &rec, tolerance, limit);
  ASSERT_EQ(rec.points.size(), 16u);
  double expected = 0.5;
  for (size_t i = 2; i < 16; ++i, expected /= 2) EXPECT_EQ(rec.points[i], expected) << i;
}

TEST(FindRoot, ContextIsHandedThroughUnchanged) {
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
