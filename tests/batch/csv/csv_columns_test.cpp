#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <string_view>
#include <vector>

#include "batch/csv/csv_columns.h"

namespace {

ColumnsAsked Asked(const char* kappa = nullptr, const char* tempt = nullptr) {
  ColumnsAsked a = {DefaultKappaColumn(), DefaultTemptColumn(), "t50", false, ""};
  if (kappa) {
    EXPECT_TRUE(ParseColumnAsked(kappa, &a.kappa));
  }
  if (tempt) {
    EXPECT_TRUE(ParseColumnAsked(tempt, &a.tempt));
  }
  return a;
}

std::vector<std::string_view> Rows(const std::vector<const char*>& rows) {
  return std::vector<std::string_view>(rows.begin(), rows.end());
}

// The columns from the rows that lead the table: which row is the header,
// how many lead, where kappa and tempt are, the width and the row names; a
// row of texts alone asks for the next row, so does an index's empty
// corner; the last rows given, complete, settle it.
TEST(CsvColumns, TheHeaderAndTheColumnsFromTheLeadingRows) {
  struct Case {
    std::vector<const char*> rows;
    bool complete;
    const char* kappa;  // --kappa, or null
    ColumnsStep step;
    int header = 0, leading = 0, kappaAt = 0, temptAt = 0, width = 0;  // kFound's
    bool rowNames = false;
  } const cases[] = {
      {{"kappa,tempt", "2,3"}, false, nullptr, ColumnsStep::kFound, 0, 1, 0, 1, 2, false},
      {{"kappa,tempt"}, false, nullptr, ColumnsStep::kNeedsRow},
      {{"kappa,tempt"}, true, nullptr, ColumnsStep::kFound, 0, 1, 0, 1, 2, false},
      {{"2,3"}, false, nullptr, ColumnsStep::kFound, -1, 0, 0, 1, 2, false},
      {{"ID,tempt,kappa,notes", "A,10,2,x"}, false, nullptr, ColumnsStep::kFound, 0, 1, 2, 1, 4, false},
      {{"Title", "ID,kappa,tempt", ",1/h,h", "A,2,10"}, false, nullptr, ColumnsStep::kFound, 1, 3, 1, 2, 3, false},
      {{"\"kappa\"\t\"tempt\"", "\"1\"\t2\t10"}, false, nullptr, ColumnsStep::kFound, 0, 1, 1, 2, 3, true},
      {{",kappa,tempt"}, false, nullptr, ColumnsStep::kNeedsRow},          // the corner needs the row after it
      {{",kappa,tempt", "1,2,10"}, false, nullptr, ColumnsStep::kFound, 0, 1, 1, 2, 3, false},
      // No header: columns 1 and 2 only where no other holds a number.
      {{",2,10", ",3,4"}, false, nullptr, ColumnsStep::kRefused},
      {{"1,2.0,10.0"}, false, nullptr, ColumnsStep::kRefused},                 // a row number first
      {{"S-001,2.0,10.0,\"first run, fitted\""}, false, nullptr, ColumnsStep::kRefused},  // an ID first
      {{"2.0,10.0,S-001,,2024-01-15"}, false, nullptr, ColumnsStep::kFound, -1, 0, 0, 1, 5, false},
      {{"# kappa,tempt", "2,10"}, false, nullptr, ColumnsStep::kFound, 0, 1, 0, 1, 2, false},  // numpy's savetxt
      {{"a,b,c", "1,2,3"}, false, "3", ColumnsStep::kFound, 0, 1, 2, 1, 3, false},
      {{"k,t", "2,3"}, false, nullptr, ColumnsStep::kRefused},
      {{"kappa,tempt", "2,10,"}, false, nullptr, ColumnsStep::kRefused},  // row names, or a trailing separator
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows[0]);
    const ColumnsAsked asked = Asked(c.kappa, c.kappa ? "2" : nullptr);
    ColumnsFound found;
    std::string reason;
    const CsvDialect dialect = strchr(c.rows[0], '\t') ? CsvDialect::kTab : CsvDialect::kComma;
    ASSERT_EQ(FindColumns(Rows(c.rows), c.complete, dialect, asked, &found, &reason), c.step) << reason;
    if (c.step != ColumnsStep::kFound) continue;
    EXPECT_EQ(found.header, c.header);
    EXPECT_EQ(found.leading, c.leading);
    EXPECT_EQ(found.kappa, c.kappaAt);
    EXPECT_EQ(found.tempt, c.temptAt);
    EXPECT_EQ(found.width, c.width);
    EXPECT_EQ(found.rowNames, c.rowNames);
  }
}

// A refusal names the dialect the file was read in, then what is wrong and
// the fix.
TEST(CsvColumns, ARefusalNamesTheDialectAndTheFix) {
  ColumnsFound found;
  std::string reason;
  ASSERT_EQ(FindColumns(Rows({"k;t", "2;3"}), false, CsvDialect::kSemicolon, Asked(), &found, &reason),
            ColumnsStep::kRefused);
  EXPECT_EQ(reason.rfind("in the semicolon dialect, no column is headed 'kappa' (for kappa); the header: 1 'k', 2 't'", 0),
            0u) << reason;
  EXPECT_NE(reason.find("name the columns with --kappa and --tempt"), std::string::npos) << reason;
  // Rows without a number: the first is shown, not the last; pipes are named.
  ASSERT_EQ(FindColumns(Rows({"n|kappa|tempt", "1|2.0|10.0|first run, fitted", "2|0.5|2.5|x, y"}), true,
                        CsvDialect::kComma, Asked(), &found, &reason),
            ColumnsStep::kRefused);
  EXPECT_EQ(reason, "in the comma dialect, the first row is one field, with '|' in it: 'n|kappa|tempt'; if '|' "
                    "separates the fields, say so with --dialect pipe");
  ASSERT_EQ(FindColumns(Rows({"Title", "A,x", "B,y"}), true, CsvDialect::kComma, Asked(), &found, &reason),
            ColumnsStep::kRefused);
  EXPECT_NE(reason.find("the first row: 1 'Title'"), std::string::npos) << reason;
}

// The layout carries what was found and what was asked into every row.
TEST(CsvColumns, TheTableLayoutFromWhatWasFound) {
  ColumnsAsked asked = Asked();
  asked.t50Header = "half-time";
  asked.kindColumn = true;
  ColumnsFound found;
  std::string reason;
  ASSERT_EQ(FindColumns(Rows({"\"kappa\"\t\"tempt\"", "\"1\"\t2\t10"}), false, CsvDialect::kTab, asked, &found, &reason),
            ColumnsStep::kFound);
  const RowLayout l = TableLayout(found, CsvDialect::kTab, asked, DecimalMark::kComma);
  EXPECT_EQ(l.separator, '\t');
  EXPECT_EQ(l.decimal, DecimalMark::kComma);
  EXPECT_EQ(l.kappa, 1);
  EXPECT_EQ(l.tempt, 2);
  EXPECT_EQ(l.width, 3);
  EXPECT_TRUE(l.rowNames);
  EXPECT_TRUE(l.kindColumn);
  EXPECT_EQ(l.kappaName, "kappa");
  EXPECT_EQ(l.t50Header, "half-time");
  EXPECT_EQ(l.lacking, "");
}

// After an empty line: a row of texts that repeats a name of the header in
// force heads a block; its columns are found in it, or it lacks one.
TEST(CsvColumns, ABlockUnderANewHeader) {
  const std::vector<std::string> header = {"ID", "kappa", "tempt"};
  EXPECT_TRUE(IsRepeatedHeader("ID,tempt,kappa", ',', header));
  EXPECT_TRUE(IsRepeatedHeader(" id ,dose", ',', header));
  EXPECT_FALSE(IsRepeatedHeader("notes,here", ',', header));
  EXPECT_FALSE(IsRepeatedHeader("ID,2", ',', header));      // a number: a row of data
  EXPECT_FALSE(IsRepeatedHeader("ID,,kappa", ',', header));  // an empty cell
  EXPECT_FALSE(IsRepeatedHeader("ID", ',', {}));

  const ColumnsAsked asked = Asked();
  ColumnsFound found;
  std::string reason;
  ASSERT_EQ(FindColumns(Rows({"ID,kappa,tempt", "A,2,10"}), false, CsvDialect::kComma, asked, &found, &reason),
            ColumnsStep::kFound);
  const RowLayout table = TableLayout(found, CsvDialect::kComma, asked, DecimalMark::kPoint);
  RowLayout block;
  std::vector<std::string> names;
  ASSERT_TRUE(BlockLayout("tempt,x,Kappa", table, asked, &block, &names));
  EXPECT_EQ(block.kappa, 2);
  EXPECT_EQ(block.tempt, 0);
  EXPECT_EQ(block.width, 3);
  EXPECT_EQ(block.kappaName, "Kappa");
  EXPECT_EQ(block.decimal, DecimalMark::kPoint);
  EXPECT_EQ(names, (std::vector<std::string>{"tempt", "x", "Kappa"}));
  ASSERT_FALSE(BlockLayout("ID,tempt,dose", table, asked, &block, &names));
  EXPECT_EQ(block.lacking, "no column is headed 'kappa' (for kappa)");
  EXPECT_EQ(block.width, 3);
  EXPECT_EQ(names, (std::vector<std::string>{"ID", "tempt", "dose"}));
}

// The decimal separator from the numbers' votes: shown plainly, it holds; a
// mix or only groups of thousands refuse with the fix; whole numbers take
// the dialect's own, except in a tab file, which waits for the rows to end
// and then takes the point with a note.
TEST(CsvColumns, TheDecimalSeparatorFromTheVotes) {
  struct Case {
    DecimalVotes votes;
    CsvDialect dialect;
    bool complete;
    DecimalStep step;
    DecimalMark mark;
    const char* said;  // the note, or a part of the reason
  } const cases[] = {
      {{3, 0, 1, 0}, CsvDialect::kSemicolon, false, DecimalStep::kFound, DecimalMark::kPoint, ""},
      {{0, 1, 0, 0}, CsvDialect::kComma, false, DecimalStep::kFound, DecimalMark::kComma, ""},
      {{0, 0, 0, 0}, CsvDialect::kComma, false, DecimalStep::kFound, DecimalMark::kPoint, ""},
      {{0, 0, 0, 0}, CsvDialect::kSemicolon, false, DecimalStep::kFound, DecimalMark::kComma, ""},
      {{0, 0, 0, 0}, CsvDialect::kTab, false, DecimalStep::kNeedsRows, DecimalMark::kDetect, ""},
      {{0, 0, 0, 0}, CsvDialect::kTab, true, DecimalStep::kFound, DecimalMark::kPoint,
       "note: the tab file's first numbers have no decimal separator; t50 is written with a decimal "
       "point (--decimal comma for a comma)\n"},
      {{1, 1, 0, 0}, CsvDialect::kTab, false, DecimalStep::kRefused, DecimalMark::kDetect,
       "decimal points in some cells and decimal commas in others; say which is the decimal separator with "
       "--decimal comma or --decimal point"},
      {{0, 0, 0, 2}, CsvDialect::kSemicolon, false, DecimalStep::kNeedsRows, DecimalMark::kDetect, ""},
      {{0, 0, 0, 2}, CsvDialect::kSemicolon, true, DecimalStep::kRefused, DecimalMark::kDetect,
       "(such as '2,500': 2.5 or 2500); say which"},
      {{0, 0, 1, 0}, CsvDialect::kComma, true, DecimalStep::kRefused, DecimalMark::kDetect, "(such as '2.500'"},
  };
  for (const Case& c : cases) {
    DecimalMark mark = DecimalMark::kDetect;
    std::string note, reason;
    const DecimalStep step = DecimalFromVotes(c.votes, c.dialect, c.complete, &mark, &note, &reason);
    SCOPED_TRACE(testing::Message() << DialectName(c.dialect) << " " << c.votes.point << c.votes.comma
                                    << c.votes.groupedPoint << c.votes.groupedComma << " " << c.complete);
    EXPECT_EQ(step, c.step);
    EXPECT_EQ(mark, c.mark);
    if (c.step == DecimalStep::kRefused) {
      EXPECT_NE(reason.find(c.said), std::string::npos) << reason;
    } else {
      EXPECT_EQ(note, c.said);
      EXPECT_EQ(reason, "");
    }
  }
}

// The votes come from kappa's and tempt's cells alone, quotes taken off.
TEST(CsvColumns, TheVotesOfARowAreItsTwoCells) {
  RowLayout l = {CsvDialect::kComma, ',', DecimalMark::kDetect, 1, 2, 4, false, "kappa", "tempt"};
  DecimalVotes votes = {0, 0, 0, 0};
  VoteRowDecimal("0.5,\"2,5\",1.25,7.5", l, &votes);
  EXPECT_EQ(votes.point, 1);
  EXPECT_EQ(votes.comma, 1);
  VoteRowDecimal("x,3", l, &votes);  // tempt's cell is missing
  EXPECT_EQ(votes.point + votes.comma + votes.groupedPoint + votes.groupedComma, 2);
}

// The note on the rows that lead the table: each kind said apart, lists cut
// after ten, nothing when none.
TEST(CsvColumns, TheNoteOnTheLeadingRows) {
  EXPECT_EQ(LeadingRowsNote({}, {}, 3), "");
  EXPECT_EQ(LeadingRowsNote({1}, {}, 2),
            "note: row 1 leads the table above its header (row 2) and is no data (a title, another header "
            "row): t50 is left empty there\n");
  EXPECT_EQ(LeadingRowsNote({}, {4}, 3),
            "row 4, under the header (row 3) and before the first row of numbers, has no number (units, or cells "
            "that are all texts): t50 is left empty there, and it counts as bad\n");
  const std::string many = LeadingRowsNote({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {14, 15}, 13);
  EXPECT_NE(many.find("rows 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, ... (12 rows) lead the table above its header (row 13) "
                      "and are no data"), std::string::npos) << many;
  EXPECT_NE(many.find("\nrows 14 and 15, under the header (row 13)"), std::string::npos) << many;
}

}  // namespace

// The promise a run relies on to skip asking again: after two or more rows
// that left the columns open, a row that leads leaves them open, and a row
// that does not lead settles them.
TEST(CsvColumns, ARowThatLeadsLeavesTheColumnsOpen) {
  const std::vector<std::vector<const char*>> tables = {
      {"Lab results", "kappa,tempt", "-,h"},
      {",fit,fit", ",kappa,tempt", "id,,"},
      {"title", "notes,more notes"},
  };
  const std::vector<const char*> next = {"again a title", "kappa,tempt", "units,1e", "2,10", ",0.5,3", "1,2,3"};
  for (const auto& table : tables) {
    ColumnsFound found;
    std::string reason;
    ASSERT_EQ(FindColumns(Rows(table), false, CsvDialect::kComma, Asked(), &found, &reason), ColumnsStep::kNeedsRow)
        << table[0];
    for (const char* row : next) {
      std::vector<const char*> more = table;
      more.push_back(row);
      const ColumnsStep step = FindColumns(Rows(more), false, CsvDialect::kComma, Asked(), &found, &reason);
      EXPECT_EQ(step == ColumnsStep::kNeedsRow, RowLeads(row, CsvDialect::kComma, Asked())) << table[0] << " + " << row;
    }
  }
}
