#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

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
    if (c.kappa == CellRead::kNumber) {
      EXPECT_EQ(cells.kappa, c.kappaValue);
    }
    if (c.tempt == CellRead::kNumber) {
      EXPECT_EQ(cells.tempt, c.temptValue);
    }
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

// The plain path gives AnswerRow's bytes for every row it takes, and leaves
// every row whose cells are not plainly two numbers to it.
TEST(CsvRow, ThePlainPathGivesTheFullPathsBytes) {
  struct Case {
    const char* row;
    bool plain;  // the plain path answers it
  } const cases[] = {
      {"2,10,x", true},
      {"2,10", true},                  // filled up to the width
      {"1e-3,2.5,a,b,c", true},        // longer than the width
      {"-0,+0.000", true},
      {"0.01,0.02,coarse", true},      // a coarse half-time
      {"1e300,1e300", true},
      {"20,2", true},                  // an interval end, at each end
      {"0,2", true},
      {"12345678901234567890,0.1", true},
      {"2.500,1", true},               // a point is the decimal separator
      {" 2,10", false},                // blanks around a cell
      {"2,10 ", false},
      {"\t2,10", false},
      {"\xE2\x88\x92" "2,10", false},  // U+2212
      {"'2,10", false},                // a number as text
      {"2,", false},                   // an empty cell
      {",", false},                    // a row of empty cells
      {"", false},                     // an empty line
      {"2", false},                    // no tempt
      {"x,10", false},
      {"2,10%", false},
      {"1e999,1", false},              // out of range
      {"2024-05-01,1", false},         // a date
      {"1.2.3,1", false},
      {"nan,1", false},
      {"inf,1", false},
      {"0x10,1", false},
  };
  // Rows of every length up to past the plain path's longest class: the
  // separators at each end and in the middle, and a third field.
  std::vector<Case> rows(std::begin(cases), std::end(cases));
  std::vector<std::string> texts;
  for (size_t n = 3; n <= 72; ++n)
    for (const size_t k : {size_t{1}, n / 2, n - 2}) {
      texts.push_back("1" + std::string(k - 1, '0') + ",2" + std::string(n - k - 2, '5'));
      if (n - k >= 4) texts.push_back(texts.back().substr(0, n - 2) + ",7");
    }
  std::vector<Case> generated;
  for (const std::string& text : texts) generated.push_back({text.c_str(), true});
  rows.insert(rows.end(), generated.begin(), generated.end());
  RowLayout elsewhere = Layout();  // the cells in other columns, kappa after tempt, no filling up
  elsewhere.kappa = 2;
  elsewhere.tempt = 0;
  elsewhere.width = 1;
  const struct {
    RowLayout layout;
    const std::vector<Case>& rows;
  } layouts[] = {{Layout(), rows},
                 {Layout(',', DecimalMark::kPoint, true), rows},
                 {Layout('\t'), rows},
                 {Layout(';'), rows},
                 {elsewhere, generated}};
  for (auto [layout, cases_of_layout] : layouts) {
    layout.decimal = DecimalMark::kPoint;
    layout.missing = "NA";
    ASSERT_TRUE(TakesPlainPath(layout));
    for (const Case& c : cases_of_layout) {
      std::string row = c.row;
      for (char& ch : row)
        if (ch == ',') ch = layout.separator;
      SCOPED_TRACE(SafeExcerpt(row) + " in the dialect of '" + layout.separator + "'");
      for (PairFunction f : {Given, Sum}) {
        std::string full;
        const RowOutcome want = AnswerRow(layout, {FramedKind::kRow, row, 5, 5}, f, nullptr, &full, nullptr);
        std::string plain(AnswerRoom(layout, row.size()), '\0');
        char* end = nullptr;
        const RowOutcome got = AnswerPlainRow(layout, row, f, nullptr, plain.data(), &end);
        // A row without a third field leaves the plain path of a layout that reads kappa there.
        const bool reaches =
            std::count(row.begin(), row.end(), layout.separator) >= std::max(layout.kappa, layout.tempt);
        EXPECT_EQ(got != RowOutcome::kNotPlain, c.plain && reaches);
        if (got == RowOutcome::kNotPlain) continue;
        plain.resize(static_cast<size_t>(end - plain.data()));
        EXPECT_EQ(plain, full);
        EXPECT_EQ(got, want);
      }
    }
  }
  // Other layouts take the full path; a failed call fails the row.
  RowLayout comma = Layout(';', DecimalMark::kComma);
  EXPECT_FALSE(TakesPlainPath(comma));
  RowLayout lacking = Layout();
  lacking.lacking = "no column kappa";
  EXPECT_FALSE(TakesPlainPath(lacking));
  char room[128];
  char* end = nullptr;
  EXPECT_EQ(AnswerPlainRow(Layout(), "1,2", Fails, nullptr, room, &end), RowOutcome::kFailed);
}

}  // namespace
