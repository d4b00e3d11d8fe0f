// The work on one row: its fields found, its two numbers read, the function
// called, and the answer row made: the row's bytes as they came, then t50
// (and, where asked, what kind of result it is) in the file's dialect.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/csv/csv_cell.h"
#include "batch/csv/csv_dialect.h"
#include "batch/csv/csv_framer.h"
#include "batch/csv/csv_names.h"
#include "batch/number_text/number_text.h"
#include "model/linexp.h"

// T50 of one pair; false when it cannot be evaluated at all.
typedef bool (*PairFunction)(double kappa, double tempt, double* t50, void* context);

// Below this |T50| the search's absolute tolerance (kT50Tolerance) is more
// than 0.1 % of it: tempt's unit is too coarse for its digits.
constexpr double kCoarseT50 = 0.1;
// A half-time (not an interval end) below kCoarseT50.
bool IsCoarseHalfTime(double tempt, double t50);
// The rule in words, from the numbers: "below 0.1 in absolute value, where
// the search's tolerance of 0.0001 is more than 0.1 % of t50".
std::string CoarseRuleWords();

// What is fixed for the rows of a file.
struct RowLayout {
  CsvDialect dialect;
  char separator;
  DecimalMark decimal;  // kPoint or kComma
  int kappa, tempt;     // columns, from 0
  int width;            // the header's fields (or the first row's): a shorter row is filled up to it
  bool kindColumn;      // a column t50_kind after t50
  std::string kappaName, temptName;
  bool rowNames = false;   // the header is one field shorter than its rows, and stays so
  std::string t50Header = kDefaultT50Header;
  std::string lacking{};   // set: the rows' block has no such column; they get an empty t50
  std::string missing{};   // the t50 of a row without an answer (--missing); empty by default
};

// kCoarse: computed, a half-time below kCoarseT50. kEmptyCells: an empty
// line, or a row whose every cell is empty. kNotPlain: of AnswerPlainRow
// only, the row takes AnswerRow.
enum class RowOutcome { kComputed, kCoarse, kBad, kEmptyCells, kFailed, kNotPlain };

// A row's cells at kappa's and tempt's columns, read in the layout's decimal
// separator; contents as CellContent gives them.
struct RowCells {
  int fields;    // the row's
  bool present;  // the row reaches both columns; else neither is read (kEmpty)
  CellRead kappaRead, temptRead;
  double kappa, tempt;
  std::string_view kappaContent, temptContent;
};
RowCells ReadRowCells(const RowLayout& layout, std::string_view row);

// Appends the answer to a row of fields fields whose t50 is computed: the
// row as it came, filled up to the layout's width, then t50 (and its kind);
// kComputed or kCoarse.
RowOutcome AppendAnswer(const RowLayout& layout, std::string_view row, int fields, double tempt, double t50,
                        std::string* out);

// The longest kind of a computed t50 ("coarse half-time").
constexpr size_t kKindMax = 16;
// After a row and its filled-up cells: t50 (perhaps quoted), its kind, LF.
constexpr size_t kAnswerTailMax = 1 + kShortestMax + 2 + 1 + kKindMax + 1;

// The room an answer needs, after a row of rowSize bytes, at the most.
inline size_t AnswerRoom(const RowLayout& layout, size_t rowSize) {
  return rowSize + static_cast<size_t>(layout.width > 0 ? layout.width : 0) + kAnswerTailMax;
}

// The plain path: rows of a layout with decimal points whose block lacks no
// column, each without quotes or CRs, read straight from their fields.
bool TakesPlainPath(const RowLayout& layout);
// The answer of such a row written at `at` (room AnswerRoom), *end past it:
// kComputed or kCoarse, the same bytes as AnswerRow's; kFailed: f failed;
// kNotPlain, nothing written: the row's cells are not two numbers as
// written plainly (then AnswerRow answers it).
RowOutcome AnswerPlainRow(const RowLayout& layout, std::string_view row, PairFunction f, void* context, char* at,
                          char** end);

// Appends the answer to row (a kRow or kTooLong) to *out, and for a bad row
// the reason to *message when message is not null. kFailed: f failed; nothing
// is appended.
RowOutcome AnswerRow(const RowLayout& layout, const FramedRow& row, PairFunction f, void* context,
                     std::string* out, std::string* message);

// The header's answer: the header as it came, then t50 (and t50_kind), as
// named in the layout.
void AnswerHeader(const RowLayout& layout, std::string_view header, std::string* out);

// A row that is no data (a title, a second header row): as it came, with an
// empty t50 in its column, or with missing the layout's text for a row
// without an answer (units under the header, a row of a block without kappa).
void AnswerNotData(const RowLayout& layout, std::string_view row, bool missing, std::string* out);

// A cell as RFC 4180 writes it in a dialect of that separator: quoted where
// it must be (an empty text too).
void AppendTextCell(char separator, const std::string& text, std::string* out);
