#include "batch/csv/csv_shape.h"

#include "batch/csv/csv_encoding.h"
#include "batch/csv/csv_field.h"

namespace {

std::string_view TextOf(const ShapedRows& rows, const RowRole& r) {
  return std::string_view(*rows.input).substr(r.offset, r.length);
}

// A row whose every cell is empty: spaces, quotes and separators only.
bool HasOnlyEmptyCells(std::string_view text, char separator) {
  for (const char c : text)
    if (c != ' ' && c != '"' && c != separator) return false;
  return true;
}

// The columns from the leading rows: true once found or refused (then
// shape->refused), false while more rows are needed.
bool TryColumns(TableShape* shape, ShapedRows rows, bool complete) {
  std::vector<RowRole>& roles = *rows.roles;
  // A title or a header block of thousands of rows is no reason to go over
  // them all again for every row.
  const RowRole& last = roles[shape->leadingRows.back()];
  if (!complete && shape->allLead && RowLeads(TextOf(rows, last), shape->dialect, shape->asked)) return false;
  std::vector<std::string_view> leading;
  for (const size_t i : shape->leadingRows) leading.push_back(TextOf(rows, roles[i]));
  ColumnsFound found;
  const ColumnsStep step = FindColumns(leading, complete, shape->dialect, shape->asked, &found, rows.reason);
  if (step == ColumnsStep::kNeedsRow) {
    shape->allLead = leading.size() >= 2;
    return false;
  }
  if (step == ColumnsStep::kRefused) {
    shape->refused = true;
    // A name that cannot match in a file not in UTF-8: say that, not the name.
    for (const size_t i : shape->leadingRows) {
      const std::string_view row = TextOf(rows, roles[i]);
      const size_t at = FirstNonUtf8(row);
      if (at != std::string_view::npos) {
        *rows.reason = NotUtf8Reason(row, at, roles[i].line);
        break;
      }
    }
    return true;
  }
  shape->layout = TableLayout(found, shape->dialect, shape->asked, shape->decimalAsked);
  shape->decimalPending = shape->layout.decimal == DecimalMark::kDetect;
  shape->headerNames = found.headerNames;
  shape->layoutReady = true;
  // Above the header: a title, another header row. Under it, before the
  // numbers: units, or rows whose cells are all bad; they count as bad.
  std::vector<long long> above, under;
  for (int i = 0; i < found.leading && i < static_cast<int>(shape->leadingRows.size()); ++i) {
    RowRole& r = roles[shape->leadingRows[i]];
    r.header = i == found.header;
    r.notData = !r.header;
    r.counted = i > found.header;
    if (r.notData) (r.counted ? under : above).push_back(r.row);
  }
  if (!above.empty() || !under.empty())
    shape->notes +=
        LeadingRowsNote(above, under, found.header >= 0 ? roles[shape->leadingRows[found.header]].row : 0);
  rows.layouts->assign(1, shape->layout);
  shape->leadingRows.clear();
  return true;
}

// The decimal separator from the numbers of the slot's rows: true once found
// or refused, false while more rows are needed. complete: no more rows come
// for it.
bool TryDecimal(TableShape* shape, ShapedRows rows, bool complete) {
  DecimalVotes votes = {0, 0, 0, 0};
  for (const RowRole& r : *rows.roles) {
    const RowLayout& l = (*rows.layouts)[r.layout];
    if (r.kind != FramedKind::kRow || r.header || r.notData || r.echo || !l.lacking.empty()) continue;
    VoteRowDecimal(TextOf(rows, r), l, &votes);
  }
  DecimalMark mark = DecimalMark::kDetect;
  std::string note;
  switch (DecimalFromVotes(votes, shape->layout.dialect, complete, &mark, &note, rows.reason)) {
    case DecimalStep::kNeedsRows: return false;
    case DecimalStep::kRefused: shape->refused = true; return true;
    case DecimalStep::kFound: break;
  }
  shape->decimalPending = false;
  shape->layout.decimal = mark;
  for (RowLayout& l : *rows.layouts) l.decimal = mark;
  if (!rows.roles->empty()) shape->notes += note;  // said over rows only
  return true;
}

// The message of a block that lacked a column, once its last row is known.
void CloseBlock(TableShape* shape, ShapedRows rows) {
  if (!shape->blockFrom) return;
  const long long from = shape->blockFrom, last = shape->lastFilledRow;
  if (last > from)
    *rows.blockNotes +=
        (last == from + 1 ? "row " + std::to_string(last)
                          : "rows " + std::to_string(from + 1) + " to " + std::to_string(last)) +
        ", under the header of row " + std::to_string(from) + " (after an empty line): " + shape->blockLacking +
        "; their t50 is empty: name the column in that header, or give it with --kappa or --tempt\n";
  shape->blockFrom = 0;
}

// The last row heads a block of its own.
void NewBlock(TableShape* shape, ShapedRows rows) {
  RowRole& r = rows.roles->back();
  CloseBlock(shape, rows);
  RowLayout l;
  const bool whole = BlockLayout(TextOf(rows, r), shape->layout, shape->asked, &l, &shape->headerNames);
  shape->layout = l;
  rows.layouts->push_back(l);
  r.layout = static_cast<uint32_t>(rows.layouts->size() - 1);
  r.header = true;
  if (!whole) {
    shape->blockFrom = r.row;
    shape->blockLacking = l.lacking;
  }
}

}  // namespace

void StartShape(TableShape* shape, const ColumnsAsked& asked, DecimalMark decimal) {
  *shape = TableShape();
  shape->asked = asked;
  shape->decimalAsked = decimal;
  shape->beforeColumns = {CsvDialect::kComma, ',', DecimalMark::kPoint, 0, 1, 2, false, kDefaultKappaName,
                          kDefaultTemptName, false, kDefaultT50Header, "", asked.missing};
}

void BeginShapedSlot(const TableShape& shape, ShapedRows rows) { rows.layouts->push_back(shape.layout); }

bool ShapeIsSettled(const TableShape& shape) { return shape.layoutReady && !shape.decimalPending && !shape.lastEmpty; }

void TakePlainRows(TableShape* shape, long long last) {
  shape->lastEmpty = false;
  shape->lastFilledRow = last;
}

ShapeStep TakeRow(TableShape* shape, ShapedRows rows, CsvDialect dialect) {
  RowRole& r = rows.roles->back();
  if (r.kind != FramedKind::kRow) {
    shape->lastEmpty = false;
    return ShapeStep::kGoOn;
  }
  const std::string_view text = TextOf(rows, r);
  shape->dialect = dialect;
  if (!shape->layoutReady) {
    if (IsSpacesOnly(text) && shape->leadingRows.empty()) {
      r.echo = true;
    } else if (!HasOnlyEmptyCells(text, FieldSeparator(dialect))) {
      shape->leadingRows.push_back(rows.roles->size() - 1);
      if (TryColumns(shape, rows, false) && shape->refused) return ShapeStep::kRefused;
    }
  } else if (shape->lastEmpty && IsRepeatedHeader(text, shape->layout.separator, shape->headerNames)) {
    NewBlock(shape, rows);
  }
  shape->lastEmpty = text.empty();
  if (!shape->lastEmpty) shape->lastFilledRow = r.row;
  return ShapeStep::kGoOn;
}

ShapeStep TryShapeBeforeRead(TableShape* shape, ShapedRows rows) {
  if (shape->decimalPending && !TryDecimal(shape, rows, false)) return ShapeStep::kNeedsRows;
  return shape->refused ? ShapeStep::kRefused : ShapeStep::kGoOn;
}

ShapeStep EndShapedSlot(TableShape* shape, ShapedRows rows, bool last) {
  if (!shape->layoutReady && !shape->leadingRows.empty()) TryColumns(shape, rows, true);
  if (shape->layoutReady && shape->decimalPending && !shape->refused) TryDecimal(shape, rows, true);
  if (shape->refused) {
    rows.roles->clear();  // nothing is answered
    return ShapeStep::kRefused;
  }
  if (last) CloseBlock(shape, rows);
  return ShapeStep::kGoOn;
}
