#include <gtest/gtest.h>

#include "batch/program/progress_line.h"

namespace {

TEST(ProgressLine, TheShareReadRowsRateAndTimeLeft) {
  EXPECT_EQ(ProgressText(1000, 250, 5000, 2.0), "25% read, 5,000 rows, 2,500 rows/s, 6 s left");
  EXPECT_EQ(ProgressText(4000000000, 1000000000, 1234567, 90.0), "25% read, 1,234,567 rows, 13,717 rows/s, 4 min 30 s left");
  EXPECT_EQ(ProgressText(100, 100, 7, 8000.0), "100% read, 7 rows, 0 rows/s, 0 s left");
  EXPECT_EQ(ProgressText(1000, 1, 0, 4000.0), "0% read, 0 rows, 0 rows/s, 1110 h 0 min left");
  // The size not known (a pipe), or wrong (a file that grows while read):
  // no share and no time left.
  EXPECT_EQ(ProgressText(-1, 5000, 999, 1.0), "999 rows, 999 rows/s");
  EXPECT_EQ(ProgressText(1000, 5000, 999, 1.0), "999 rows, 999 rows/s");
  EXPECT_EQ(ProgressText(1000, 0, 0, 1.0), "0% read, 0 rows, 0 rows/s");
}

}  // namespace
