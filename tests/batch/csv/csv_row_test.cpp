#include <gtest/gtest.h>

#include <string>

#include "batch/csv/csv_row.h"
#include "batch/shared/safe_text.h"

namespace {

// t50 = kappa + tempt, so that every answer shows the two numbers read.
bool Sum(double kappa, double tempt, double* t50, void*) {
  *t50 = kappa + tempt;
  return true;
}

// The function's own result, given as kappa: the ends of the interval, tiny
// half-times.
bool Given(double kappa, double, double* t50, void*) {
  *t50 = kappa;
  return true;
}

bool Fails(double, double, double*, void*) { return false; }

RowLayout Layout(char separator = ',', DecimalMark decimal = DecimalMark::kPoint, bool kind = false) {
  const CsvDialect dialect = separator == ';' ? CsvDialect::kSemicolon : separator == '\t' ? CsvDialect::kTab
                                                                                           : CsvDialect::kComma;
  return {dialect, separator, decimal, 0, 1, 3, kind, "kappa", "tempt"};
}

// The two cells read as the layout says: where they are, their contents
// without quotes and blanks, what they hold.
TEST(CsvRow, TheTwoCellsAsTheLayoutReadsThem) {
  struct Case {
    const char* row;
    DecimalMark decimal;
    int fields;
    bool present;
    CellRead kappa, tempt;
    double kappaValue, temptValue;
    const char* kappaContent;
  } const cases[] = {
      {"2,10", DecimalMark::kPoint, 2, true, CellRead::kNumber, CellRead::kNumber, 2, 10, "2"},
      {" \"1,5\" ,\"2\",x,y", DecimalMark::kComma, 4, true, CellRead::kNumber, CellRead::kNumber, 1.5, 2, "1,5"},
      {"2", DecimalMark::kPoint, 1, false, CellRead::kEmpty, CellRead::kEmpty, 0, 0, ""},
      {",", DecimalMark::kPoint, 2, true, CellRead::kEmpty, CellRead::kEmpty, 0, 0, ""},
      {"n/a,1.000", DecimalMark::kComma, 2, true, CellRead::kText, CellRead::kThousands, 0, 0, "n/a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const RowCells cells = ReadRowCells(Layout(',', c.decimal), c.row);
    EXPECT_EQ(cells.fields, c.fields);
    EXPECT_EQ(cells.present, c.present);
    EXPECT_EQ(cells.kappaRead, c.kappa);
    EXPECT_EQ(cells.temptRead, c.tempt);
    if (c.kappa == CellRead::kNumber) EXPECT_EQ(cells.kappa, c.kappaValue);
    if (c.tempt == CellRead::kNumber) EXPECT_EQ(cells.tempt, c.temptValue);
    EXPECT_EQ(cells.kappaContent, c.kappaContent);
  }
}

// A row's answer: as it came, filled up to the header's width, then t50 in
// the file's decimal separator (quoted where the comma separates fields),
// and its kind; a bad row an empty t50 and one line saying why; a blank row
// an empty answer and no message.
TEST(CsvRow, EachRowAnsweredInItsPlaceWithItsReason) {
  struct Case {
    RowLayout layout;
    const char* row;
    PairFunction f;
    const char* out;
    RowOutcome outcome;
    const char* message;
  } const cases[] = {
      {Layout(), "2,10", Sum, "2,10,,12\n", RowOutcome::kComputed, ""},
      {Layout(), "2,10,a,b", Sum, "2,10,a,b,12\n", RowOutcome::kComputed, ""},
      {Layout(';', DecimalMark::kComma), "0,5;2", Sum, "0,5;2;;2,5\n", RowOutcome::kComputed, ""},
      {Layout(',', DecimalMark::kComma), "\"0,5\",2", Sum, "\"0,5\",2,,\"2,5\"\n", RowOutcome::kComputed, ""},
      {Layout('\t', DecimalMark::kPoint, true), "20\t2", Given, "20\t2\t\t20\tinterval end\n", RowOutcome::kComputed,
       ""},
      {Layout('\t', DecimalMark::kPoint, true), "0\t2", Given, "0\t2\t\t0\tinterval end\n", RowOutcome::kComputed, ""},
      {Layout('\t', DecimalMark::kPoint, true), "0.05\t2", Given, "0.05\t2\t\t0.05\tcoarse half-time\n",
       RowOutcome::kCoarse, ""},
      {Layout('\t', DecimalMark::kPoint, true), "3\t2", Given, "3\t2\t\t3\thalf-time\n", RowOutcome::kComputed, ""},
      {Layout(), "", Sum, "\n", RowOutcome::kEmptyCells, ""},
      {Layout(), " , \"\" ", Sum, " , \"\" ,,\n", RowOutcome::kEmptyCells, ""},
      {Layout(), "2", Sum, "2,,,\n", RowOutcome::kBad,
       "row 7 (line 9), column 2 (tempt): no such cell, the row has 1 column\n"},
      {Layout(), "2,ten", Sum, "2,ten,,\n", RowOutcome::kBad, "row 7 (line 9), column 2 (tempt): a text 'ten'\n"},
      {Layout(), ",10", Sum, ",10,,\n", RowOutcome::kBad, "row 7 (line 9), column 1 (kappa): an empty cell\n"},
      {Layout(), "2,\"1,000\"", Sum, "2,\"1,000\",,\n", RowOutcome::kBad,
       "row 7 (line 9), column 2 (tempt): a thousands separator '1,000'; the cells' number format was saved with the "
       "file: save it without formatting (turn off \"Save cell content as shown\") or give the cells a plain number "
       "format; or, if the file's decimal separator is the comma, say so with --decimal comma (this cell is then 1)\n"},
      {Layout(), "2,10", Fails, "", RowOutcome::kFailed, ""},
      {Layout(';', DecimalMark::kComma), "15.01.2024;2", Sum, "15.01.2024;2;;\n", RowOutcome::kBad,
       "row 7 (line 9), column 1 (kappa): a date '15.01.2024' (15 January 2024)\n"},
      {Layout(), "01/02/2024,2", Sum, "01/02/2024,2,,\n", RowOutcome::kBad,
       "row 7 (line 9), column 1 (kappa): a date '01/02/2024'\n"},  // 1 February or January 2
      {Layout(), "'2,10", Sum, "'2,10,,\n", RowOutcome::kBad,
       "row 7 (line 9), column 1 (kappa): a number kept as text (leading ') ''2'; write the number without the "
       "apostrophe (in the sheet: a number format)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    std::string out, message;
    EXPECT_EQ(AnswerRow(c.layout, {FramedKind::kRow, c.row, 7, 9}, c.f, nullptr, &out, &message), c.outcome);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(message, c.message);
  }
}

// A row too long keeps none of its cells, and a block that lacks a column
// leaves its rows' t50 empty without a message of each.
TEST(CsvRow, TooLongRowsAndRowsOfABlockThatLacksAColumn) {
  std::string out, message;
  const std::string excerpt(kTooLongExcerpt, 'x');
  EXPECT_EQ(AnswerRow(Layout(), {FramedKind::kTooLong, excerpt, 4, 4}, Sum, nullptr, &out, &message),
            RowOutcome::kBad);
  EXPECT_EQ(out, ",,,\n");
  EXPECT_EQ(message, "row 4: a row longer than 1048576 bytes: '" + excerpt.substr(0, kSafeExcerptBytes) + "...'\n");
  RowLayout block = Layout();
  block.lacking = "no column is headed 'kappa' (for kappa)";
  out.clear();
  message.clear();
  EXPECT_EQ(AnswerRow(block, {FramedKind::kRow, "3,7", 5, 5}, Sum, nullptr, &out, &message), RowOutcome::kBad);
  EXPECT_EQ(AnswerRow(block, {FramedKind::kRow, ",", 6, 6}, Sum, nullptr, &out, &message), RowOutcome::kEmptyCells);
  EXPECT_EQ(out, "3,7,,\n,,,\n");
  EXPECT_EQ(message, "");
}

// --missing: the t50 of every row with cells and no answer, quoted where the
// dialect needs it; a row of empty cells and a blank line stay as they were.
TEST(CsvRow, TheMissingTextWhereARowHasNoAnswer) {
  RowLayout l = Layout();
  l.missing = "NaN";
  std::string out;
  for (const char* row : {"2,ten", "", " , ", "2,10"}) AnswerRow(l, {FramedKind::kRow, row, 2, 2}, Sum, nullptr, &out, nullptr);
  AnswerRow(l, {FramedKind::kTooLong, "xx", 3, 3}, Sum, nullptr, &out, nullptr);
  AnswerNotData(l, "1/h,h", true, &out);
  AnswerNotData(l, "Title", false, &out);
  EXPECT_EQ(out, "2,ten,,NaN\n\n , ,,\n2,10,,12\n,,,NaN\n1/h,h,,NaN\nTitle,,,\n");
  l.missing = "n,a";
  l.kindColumn = true;
  out.clear();
  AnswerRow(l, {FramedKind::kRow, "2,ten", 2, 2}, Sum, nullptr, &out, nullptr);
  EXPECT_EQ(out, "2,ten,,\"n,a\",\n");
}

}  // namespace
