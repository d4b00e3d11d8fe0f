// The table's shape: which columns hold kappa and tempt, from the rows that
// lead the table (a header names them, or a headerless file has them where
// they are asked), the layout of its rows and of a block's under a new
// header, and the decimal separator its numbers show; each with its messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/csv/csv_cell.h"
#include "batch/csv/csv_dialect.h"
#include "batch/csv/csv_row.h"

// A column as asked: by a header name (letter case and blanks around it
// ignored), by a number counted from 1, or by default (the name, or the
// number when the file has no header).
struct ColumnAsked {
  std::string name;  // empty: by number
  int number;        // from 1; 0 with a name
  bool byDefault;
};

ColumnAsked DefaultKappaColumn();
ColumnAsked DefaultTemptColumn();
// "3" is a number, anything else a name; false for "0" or an empty text.
bool ParseColumnAsked(const std::string& text, ColumnAsked* out);

// What the columns are asked for, and the names of the columns added.
struct ColumnsAsked {
  ColumnAsked kappa, tempt;
  std::string t50Header;  // kDefaultT50Header unless named
  bool kindColumn;        // then a column t50Header + "_kind" (t50_kind)
  std::string missing;    // the t50 of a row without an answer
};

struct ColumnsFound {
  int header;              // of the rows given, the header's; -1: none
  int leading;             // the rows given before the first row of numbers
  int kappa, tempt;        // from 0, in the rows under the header
  int width;               // of the header, or of the first row of a file without one
  bool rowNames;           // the header is one field shorter than the row under it
  std::string kappaName, temptName;  // as the header writes them, or the default names
  std::vector<std::string> headerNames;  // the header's cells
};

enum class ColumnsStep { kFound, kNeedsRow, kRefused };

// From rows, the first rows of the table that are neither a line of spaces
// nor a row of empty cells, in order; complete: no more follow. Rows lead the table up to
// its first row of numbers: a row is one unless it has no number in it, or
// holds a name asked for; the first row also leads when its cells at
// the columns asked are texts, or when its first cell is empty above a row
// whose first cell is not (R's and pandas' index). Of the leading rows, the
// one that names the columns asked for is the header (without names asked,
// the last). kNeedsRow: give the rows up to the first row of numbers (and the
// one after the first row). kRefused: the reason, which names the dialect
// and lists the headers.
ColumnsStep FindColumns(const std::vector<std::string_view>& rows, bool complete, CsvDialect dialect,
                        const ColumnsAsked& asked, ColumnsFound* found, std::string* reason);

// Whether a row leads the table (names a column asked, or holds no number):
// rows after the first two that lead leave FindColumns' kNeedsRow as it was,
// so a run need not ask again over all the rows.
bool RowLeads(std::string_view row, CsvDialect dialect, const ColumnsAsked& asked);

// The rows' layout from the columns found; decimal as asked (kDetect: to be
// found from the numbers, DecimalFromVotes).
RowLayout TableLayout(const ColumnsFound& found, CsvDialect dialect, const ColumnsAsked& asked, DecimalMark decimal);

// The note on the leading rows that are no data, by their rows: above the
// header (a title), and under it (units; counted as bad); empty when none.
// headerRow is 0 when there is no header.
std::string LeadingRowsNote(const std::vector<long long>& above, const std::vector<long long>& under,
                            long long headerRow);

// After an empty line, a row of texts only that repeats a name of the
// current header starts a block of its own, as Miller writes records with
// other fields.
bool IsRepeatedHeader(std::string_view row, char separator, const std::vector<std::string>& header);

// The columns of such a block from its header; false with what it lacks.
bool FindBlockColumns(std::string_view header, char separator, const ColumnsAsked& asked, ColumnsFound* found,
                      std::string* lacking);

// The layout of a block under the header of a new block, from the table's:
// false with what it lacks, and then a layout whose rows get an empty t50.
bool BlockLayout(std::string_view header, const RowLayout& table, const ColumnsAsked& asked, RowLayout* block,
                 std::vector<std::string>* headerNames);

// The votes of a row's kappa and tempt cells on the decimal separator.
void VoteRowDecimal(std::string_view row, const RowLayout& layout, DecimalVotes* votes);

enum class DecimalStep { kFound, kNeedsRows, kRefused };

// The decimal separator from the votes of the first rows; complete: no more
// rows come. kFound sets *mark, and *note where the choice is a default the
// user should hear of (a tab file without one separator shown); kRefused
// sets the reason, which names the fix.
DecimalStep DecimalFromVotes(const DecimalVotes& votes, CsvDialect dialect, bool complete, DecimalMark* mark,
                             std::string* note, std::string* reason);
