// The table's shape, row by row as the framer gives them: which rows lead
// the table and which is its header, the layout of its rows and of each
// block under a new header, and the decimal separator its numbers show. A
// state record and named steps, as a root solver's: the engine gives it
// each slot's rows in order and reads each row's role and layout back.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "batch/csv/csv_columns.h"
#include "batch/csv/csv_framer.h"
#include "batch/csv/csv_row.h"

// A row's place in its slot's input, and its role in the table.
struct RowRole {
  uint32_t offset, length;  // in the slot's input
  FramedKind kind;
  bool header;
  bool echo;     // a line of spaces before the first other row: echoed as it came
  bool notData;  // leads the table but is not its header: an empty t50
  bool counted;  // such a row under the header: counted as bad
  uint32_t layout;  // in the slot's layouts
  long long row, line;
};

// The rows of one slot as the shape sees them; the engine owns them.
struct ShapedRows {
  std::string* input;
  std::vector<RowRole>* roles;
  std::vector<RowLayout>* layouts;  // the first the one in force at the slot's start
  std::string* blockNotes;          // of blocks that lack a column, after the slot's rows
  std::string* reason;              // of a refusal
};

struct TableShape {
  ColumnsAsked asked;
  DecimalMark decimalAsked;
  CsvDialect dialect;  // the framer's, once it knows it
  RowLayout beforeColumns;  // of a row too long before the columns are known: two columns
  RowLayout layout;    // in force
  bool layoutReady;
  bool decimalPending;  // the decimal separator is still to be found from the numbers
  std::vector<size_t> leadingRows;  // of the first slot, while the columns are sought
  bool allLead;  // FindColumns needed a row after two or more leading rows
  std::vector<std::string> headerNames;  // of the header in force
  bool lastEmpty;       // the row taken last was an empty line
  long long blockFrom;  // the header's row of a block that lacks a column
  long long lastFilledRow;  // the last row taken that is no empty line
  std::string blockLacking;
  std::string notes;  // to be said once, before the first rows
  bool refused;       // the columns or the decimal separator cannot be told
};

enum class ShapeStep { kGoOn, kNeedsRows, kRefused };

void StartShape(TableShape* shape, const ColumnsAsked& asked, DecimalMark decimal);
// A slot begins: the layout in force is its first.
void BeginShapedSlot(const TableShape& shape, ShapedRows rows);
// Whether the next rows may go by plainly, a block of lines with the
// layout in force: the shape is known and no empty line came last.
bool ShapeIsSettled(const TableShape& shape);
// Plain lines from first to last were taken (none is an empty line).
void TakePlainRows(TableShape* shape, long long last);
// The row just appended at the end of rows takes its role; kRefused: the
// columns cannot be told (the reason set).
ShapeStep TakeRow(TableShape* shape, ShapedRows rows, CsvDialect dialect);
// The framer needs a read: kNeedsRows while the rows in hand leave the
// decimal separator open (then read on), kRefused, or kGoOn.
ShapeStep TryShapeBeforeRead(TableShape* shape, ShapedRows rows);
// The slot is full, or last when `last`: the columns and the decimal
// separator from what is in hand; kRefused (no row then keeps a role).
ShapeStep EndShapedSlot(TableShape* shape, ShapedRows rows, bool last);
