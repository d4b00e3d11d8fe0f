/*
 * Checks how one cell of a CSV file is read as a number, and how the cells of a file together show
 * which decimal separator it uses. The first two tests give ReadCell the separator and expect
 * either a value or the kind of thing the cell holds instead. The last one works the other way
 * round: VoteDecimal adds up what each cell shows, and DecimalFromVotes turns the sums into a
 * separator or a refusal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/csv/csv_cell.h"
#include "batch/csv/csv_columns.h"

namespace {

// The separator in force decides the reading: "2,5" is 2.5 with a decimal comma, while "2,500"
// with a decimal point is refused as a thousands group instead of being read as 2500.
TEST(CsvCell, NumbersWithTheFilesSeparatorOthersInSpreadsheetWords) {
  struct Case {
    const char* cell;
    DecimalMark mark;
    CellRead read;
    double value;
  };
  // A multi-byte character ends its own literal before the digits that follow, because a hex
  // escape takes in every hex digit after it. Near misses stand beside the dates: "2024-02-30" is
  // no day of the calendar and reads as text, and "1.10.24" with its two-digit year reads as
  // thousands.
  const Case cases[] = {
      {"2.5", DecimalMark::kPoint, CellRead::kNumber, 2.5},
      {"2,5", DecimalMark::kComma, CellRead::kNumber, 2.5},
      {"-0,125e3", DecimalMark::kComma, CellRead::kNumber, -125},
      {"2500", DecimalMark::kComma, CellRead::kNumber, 2500},
      {"2,500", DecimalMark::kPoint, CellRead::kThousands, 0},
      {"2.500", DecimalMark::kComma, CellRead::kThousands, 0},
      {"1.234,5", DecimalMark::kComma, CellRead::kThousands, 0},
      {"1,234.5", DecimalMark::kPoint, CellRead::kThousands, 0},
      {"1.234.567", DecimalMark::kPoint, CellRead::kThousands, 0},
      {"2 500", DecimalMark::kPoint, CellRead::kThousands, 0},
      {"2\xC2\xA0" "500", DecimalMark::kComma, CellRead::kThousands, 0},
      {"2\xE2\x80\xAF" "500,5", DecimalMark::kComma, CellRead::kThousands, 0},
      {"1'000", DecimalMark::kPoint, CellRead::kThousands, 0},
      {"25%", DecimalMark::kPoint, CellRead::kPercentage, 0},
      {"25\xC2\xA0%", DecimalMark::kComma, CellRead::kPercentage, 0},
      {"", DecimalMark::kPoint, CellRead::kEmpty, 0},
      {"n/a", DecimalMark::kPoint, CellRead::kText, 0},
      {"1.5e", DecimalMark::kPoint, CellRead::kText, 0},
      {"1e400", DecimalMark::kComma, CellRead::kOutOfRange, 0},
      // The minus sign U+2212, in the mantissa and the exponent.
      {"\xE2\x88\x92" "1", DecimalMark::kPoint, CellRead::kNumber, -1},
      {"5.000E\xE2\x88\x92" "01", DecimalMark::kPoint, CellRead::kNumber, 0.5},
      {"\xE2\x88\x92" "2,5E\xE2\x88\x92" "1", DecimalMark::kComma, CellRead::kNumber, -0.25},
      {"1\xE2\x88\x92" "2", DecimalMark::kPoint, CellRead::kText, 0},
      {"\xE2\x88\x92\xE2\x88\x92" "1", DecimalMark::kComma, CellRead::kText, 0},
      {"\xE2\x88\x92" "2.500", DecimalMark::kComma, CellRead::kThousands, 0},
      {"\xE2\x88\x92" "2,500", DecimalMark::kPoint, CellRead::kThousands, 0},
      {"\xE2\x88", DecimalMark::kPoint, CellRead::kText, 0},
      // Dates, and numbers behind an apostrophe: named, never thousands.
      {"15.01.2024", DecimalMark::kComma, CellRead::kDate, 0},
      {"1/15/2024", DecimalMark::kPoint, CellRead::kDate, 0},
      {"2024-01-15", DecimalMark::kPoint, CellRead::kDate, 0},
      {"2024-02-30", DecimalMark::kPoint, CellRead::kText, 0},
      {"1.10.24", DecimalMark::kPoint, CellRead::kThousands, 0},
      {"'2", DecimalMark::kPoint, CellRead::kNumberAsText, 0},
      {"'-1", DecimalMark::kComma, CellRead::kNumberAsText, 0},
      {"'2,5", DecimalMark::kPoint, CellRead::kNumberAsText, 0},
      {"'n/a", DecimalMark::kPoint, CellRead::kText, 0},
      {"''2", DecimalMark::kPoint, CellRead::kThousands, 0},
  };
  for (const Case& c : cases) {
    double x = 0;
    EXPECT_EQ(ReadCell(c.cell, c.mark, &x), c.read) << c.cell;
    // Only a number has a value to compare; the 0 in the other rows is a filler, and what ReadCell
    // leaves in x for them is not checked.
    if (c.read == CellRead::kNumber) {
      EXPECT_EQ(x, c.value) << c.cell;
    }
  }
  // Blanks are taken off outside the quotes and again inside them.
  EXPECT_EQ(CellContent("  \" 2,5 \"  "), "2,5");
  EXPECT_STREQ(CellWords(CellRead::kThousands), "a thousands separator");
  // The space characters look alike on screen, so each is named; a separator that is visible, as
  // in "2.500", gets no words.
  EXPECT_STREQ(SpaceSeparatorWords("2 500"), " (a space)");
  EXPECT_STREQ(SpaceSeparatorWords("2\xC2\xA0" "500"), " (a no-break space, U+00A0)");
  EXPECT_STREQ(SpaceSeparatorWords("2\xE2\x80\xAF" "500"), " (a narrow no-break space, U+202F)");
  EXPECT_STREQ(SpaceSeparatorWords("2.500"), "");
}

// A cell of many digits is read from a copy of its own: with the minus sign too.
TEST(CsvCell, LongCellsWithAMinusSign) {
  // A hundred ones before the separator make about 1.11e99, and after "0," about 0.111. Both must
  // come out as the double nearest to the full text, so digits may not be cut off.
  const std::string digits(100, '1');
  double x = 0;
  EXPECT_EQ(ReadCell("\xE2\x88\x92" + digits, DecimalMark::kPoint, &x), CellRead::kNumber);
  EXPECT_EQ(x, -1.1111111111111111e99);
  EXPECT_EQ(ReadCell("\xE2\x88\x92" "0," + digits, DecimalMark::kComma, &x), CellRead::kNumber);
  EXPECT_EQ(x, -0.11111111111111111);
}

TEST(CsvCell, AFilesDecimalSeparatorOnlyWhereTheNumbersShowIt) {
  struct Case {
    std::vector<const char*> cells;
    DecimalStep found;  // of a whole comma file
    DecimalMark mark;
  };
  const Case cases[] = {
      {{"2", "10", "0,5", "2.500"}, DecimalStep::kFound, DecimalMark::kComma},  // a German file with a formatted cell
      {{"2", "0.5", "2,500"}, DecimalStep::kFound, DecimalMark::kPoint},        // an English one
      {{"1.234,5"}, DecimalStep::kFound, DecimalMark::kComma},
      {{"1,234.5", "0.125"}, DecimalStep::kFound, DecimalMark::kPoint},
      {{"1.5e-3"}, DecimalStep::kFound, DecimalMark::kPoint},
      {{"2", "10", "n/a", ""}, DecimalStep::kFound, DecimalMark::kPoint},  // no separator: the dialect's
      {{"2,500", "1,000"}, DecimalStep::kRefused, DecimalMark::kDetect},  // 2.5 and 1, or 2500 and 1000
      {{"0,5", "0.5"}, DecimalStep::kRefused, DecimalMark::kDetect},
      {{"2,500", "1.000"}, DecimalStep::kRefused, DecimalMark::kDetect},
      {{"0,500"}, DecimalStep::kFound, DecimalMark::kComma},  // no group of thousands starts with 0
      {{"\xE2\x88\x92" "0,5"}, DecimalStep::kFound, DecimalMark::kComma},
      {{"5.000E\xE2\x88\x92" "01"}, DecimalStep::kFound, DecimalMark::kPoint},
      {{"\xE2\x88\x92" "2.500", "10"}, DecimalStep::kRefused, DecimalMark::kDetect},
      {{"1234.567"}, DecimalStep::kFound, DecimalMark::kPoint},  // four digits before: no group of thousands
  };
  for (const Case& c : cases) {
    // The counts start from zero for each case, since VoteDecimal adds to what is there.
    DecimalVotes votes = {0, 0, 0, 0};
    for (const char* cell : c.cells) VoteDecimal(cell, &votes);
    DecimalMark mark = DecimalMark::kDetect;
    std::string note, reason;
    // The true says that no more rows will come, so a file with only ambiguous cells is refused
    // now instead of asking for further rows.
    EXPECT_EQ(DecimalFromVotes(votes, CsvDialect::kComma, true, &mark, &note, &reason), c.found) << c.cells[0];
    // A refusal must leave the mark at kDetect, as it was set before the call.
    EXPECT_EQ(mark, c.mark) << c.cells[0];
  }
}

}  // namespace
