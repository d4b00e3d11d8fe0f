/*
 * Works out from a table's first rows which row is the header, which columns hold kappa and tempt,
 * and which decimal separator the numbers use. FindColumns looks at the rows gathered so far and
 * may answer kNeedsRow, for another call with more rows or with complete set; its result goes
 * through TableLayout into the layout that VoteRowDecimal and BlockLayout take. DecimalFromVotes
 * turns the votes into a mark in the same ask-again way. Nothing is kept between calls: results
 * and reasons go to the out parameters.
 */
#include "batch/csv/csv_columns.h"

#include <string.h>

#include <algorithm>

#include "batch/csv/csv_cell.h"
#include "batch/csv/csv_field.h"
#include "batch/csv/csv_row.h"
#include "batch/shared/safe_text.h"
#include "common/letter_case.h"

namespace {

constexpr size_t kHeadersListed = 40;

// Quotes and blanks around a name and the case of its letters do not count. The sizes must agree
// before the loop, which indexes b by a's size.
bool SameName(std::string_view a, std::string_view b) {
  a = CellContent(a);
  b = CellContent(b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (SmallLetterOf(static_cast<unsigned char>(a[i])) != SmallLetterOf(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool HasNumber(const std::vector<std::string_view>& fields) {
  for (const std::string_view f : fields)
    if (IsNumberCell(f)) return true;
  return false;
}

std::string Listed(const std::vector<std::string_view>& fields) {
  std::string list;
  for (size_t i = 0; i < fields.size() && i < kHeadersListed; ++i)
    list += (i ? ", " : "") + std::to_string(i + 1) + " '" + SafeExcerpt(CellContent(fields[i]), 60) + "'";
  if (fields.size() > kHeadersListed) list += ", ... (" + std::to_string(fields.size()) + " columns)";
  return list;
}

// A row's fields; a mark '#' before the first, as numpy's savetxt writes its
// header ("# kappa,tempt") and its genfromtxt reads it, is no part of a name.
void SplitRow(std::string_view row, char separator, std::vector<std::string_view>* fields) {
  SplitAllFields(row, separator, fields);
  std::string_view& first = (*fields)[0];
  const size_t start = first.find_first_not_of(' ');
  if (start != std::string_view::npos && first[start] == '#') first.remove_prefix(start + 1);
}

const char kRemedy[] = "; name the columns with --kappa and --tempt, by header or by number from 1";

// The column of a name among the fields; -1 when none, -2 when two or more.
int ColumnNamed(const std::vector<std::string_view>& fields, const std::string& name) {
  int found = -1;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!SameName(fields[i], name)) continue;
    if (found >= 0) return -2;
    found = static_cast<int>(i);
  }
  return found;
}

// A name found twice (-2) counts as present, so that its row is still taken as the header and
// ColumnsIn can report the two columns. A column asked by number is passed over; with both so, the
// answer is true.
bool NamesAll(const std::vector<std::string_view>& fields, const ColumnsAsked& a) {
  for (const ColumnAsked* c : {&a.kappa, &a.tempt})
    if (!c->name.empty() && ColumnNamed(fields, c->name) == -1) return false;
  return true;
}

bool NamesAny(const std::vector<std::string_view>& fields, const ColumnsAsked& a) {
  for (const ColumnAsked* c : {&a.kappa, &a.tempt})
    if (!c->name.empty() && ColumnNamed(fields, c->name) != -1) return true;
  return false;
}

// The shape of a header over an index column, such as ',kappa,tempt'; a row of one empty field
// does not have it.
bool FirstCellEmpty(const std::vector<std::string_view>& fields) {
  return fields.size() > 1 && CellContent(fields[0]).empty();
}

// A name asked for outweighs a number: 'kappa,tempt,2020' still comes before the data. A row with
// no number, such as units or an empty row, leads too.
bool Leads(const std::vector<std::string_view>& fields, const ColumnsAsked& a) {
  return NamesAny(fields, a) || !HasNumber(fields);
}

// The first row's cells at the columns asked by number are texts.
bool TextsWhereAsked(const std::vector<std::string_view>& fields, const ColumnsAsked& a) {
  for (const ColumnAsked* c : {&a.kappa, &a.tempt}) {
    // A column asked by name alone has number 0, so at is -1 and the answer false. With the
    // default columns 'a,b,3' passes, though its third cell is a number.
    const int at = c->number - 1;
    if (at < 0 || at >= static_cast<int>(fields.size()) || CellContent(fields[at]).empty() || IsNumberCell(fields[at]))
      return false;
  }
  return true;
}

// The columns in the header (or, without one, in the first row): false with
// the reason.
bool ColumnsIn(const std::vector<std::string_view>& fields, bool header, int shift, int width,
               const ColumnsAsked& asked, ColumnsFound* found, std::string* reason) {
  // shift is 1 where the header lacks the row names' column, so that its cells stand one place
  // left of the data's; width counts the data's columns.
  const ColumnAsked* ask[2] = {&asked.kappa, &asked.tempt};
  const char* role[2] = {kDefaultKappaName, kDefaultTemptName};
  const char* shown = header ? "; the header: " : "; the first row: ";
  for (int k = 0; k < 2; ++k) {
    const ColumnAsked& a = *ask[k];
    int column;
    // In a header the name goes before the number: the default 'kappa', 1 is looked up as 'kappa',
    // and the 1 serves where there is no header.
    if (header && !a.name.empty()) {
      column = ColumnNamed(fields, a.name);
      if (column == -2) {
        *reason = "two columns are headed '" + SafeExcerpt(a.name, 60) + "'" + shown + Listed(fields) + kRemedy;
        return false;
      }
      if (column == -1) {
        *reason = "no column is headed '" + SafeExcerpt(a.name, 60) + "' (for " + role[k] + ")" + shown +
                  Listed(fields) + kRemedy;
        return false;
      }
      // Header 'kappa,tempt' over 'r1,0.5,300': kappa is found at 0 and becomes column 1 of the
      // data.
      column += shift;
    } else {
      // A number counts the data's columns from 1 and needs no shift. A column with a name alone
      // (number 0) would give -1 here; FindColumnsIn keeps such a request on the header path.
      column = a.number - 1;
      if (column >= width) {
        *reason = "column " + std::to_string(a.number) + " (for " + role[k] + ") is past the first row's " +
                  std::to_string(width) + (width == 1 ? " column" : " columns") + shown + Listed(fields) + kRemedy;
        return false;
      }
    }
    (k == 0 ? found->kappa : found->tempt) = column;
  }
  if (found->kappa == found->tempt) {
    *reason = "kappa and tempt are both column " + std::to_string(found->kappa + 1) + shown + Listed(fields) +
              kRemedy;
    return false;
  }
  // Goes back from a data column to its header cell: the row names' column has none (at is -1) and
  // gets the default name.
  const auto name = [&](int column, const char* otherwise) {
    const int at = column - shift;
    return header && at >= 0 && at < static_cast<int>(fields.size()) ? std::string(CellContent(fields[at]))
                                                                     : std::string(otherwise);
  };
  found->kappaName = name(found->kappa, kDefaultKappaName);
  found->temptName = name(found->tempt, kDefaultTemptName);
  // Copies, as the fields are views into the caller's rows. Without a header the list stays empty,
  // and IsRepeatedHeader then answers false.
  found->headerNames.clear();
  if (header)
    for (const std::string_view f : fields) found->headerNames.emplace_back(CellContent(f));
  return true;
}

// A reason that lists "the first row" for a later one, put right.
std::string Relabel(std::string reason) {
  const char kFirst[] = "; the first row: ";
  const size_t at = reason.find(kFirst);
  if (at != std::string::npos) reason.replace(at, strlen(kFirst), "; the last row before the numbers: ");
  return reason;
}

// A column added must not take a name the header has.
bool AddedNamesFree(const std::vector<std::string_view>& fields, const ColumnsAsked& asked, std::string* reason) {
  std::string names[2] = {asked.t50Header, KindHeader(asked.t50Header)};
  for (int k = 0; k < (asked.kindColumn ? 2 : 1); ++k) {
    const int at = ColumnNamed(fields, names[k]);
    if (at == -1) continue;
    *reason = "the table already has a column headed '" + SafeExcerpt(names[k], 60) + "'" +
              (at >= 0 ? " (column " + std::to_string(at + 1) + ")" : std::string()) +
              ", as an earlier run adds; run on the original table, or name the new column with --t50-header "
              "NAME; the header: " + Listed(fields);
    return false;
  }
  return true;
}

}  // namespace

// The name serves in a header, the number without one. byDefault tells the column from one asked
// for: FindColumnsIn takes a table without a header for default names, but refuses it for an
// explicit name.
ColumnAsked DefaultKappaColumn() { return {kDefaultKappaName, 1, true}; }
ColumnAsked DefaultTemptColumn() { return {kDefaultTemptName, 2, true}; }


bool ParseColumnAsked(const std::string& text, ColumnAsked* out) {
  const std::string_view s = CellContent(text);
  if (s.empty()) return false;
  bool digits = true;
  for (char c : s) digits = digits && c >= '0' && c <= '9';
  if (digits) {
    // At most six digits keep stoi within an int: '0' and '1000000' are refused, '0002' is column
    // 2. A column headed by digits alone can be asked by its number but not by its name.
    if (s.size() > 6 || std::stoi(std::string(s)) == 0) return false;
    *out = {"", std::stoi(std::string(s)), false};
  } else {
    *out = {std::string(s), 0, false};
  }
  return true;
}

namespace {

// Without a header, columns 1 and 2 are kappa and tempt only where no other
// column of the first row holds a number: an ID or a row number first
// (sqlite3's INTEGER PRIMARY KEY, Octave's csvwrite of [(1:n)' M]) must not
// give a T50 of a pair its writer did not mean. False with the reason.
bool OnlyNumbersInFirstTwo(const std::vector<std::string_view>& fields, std::string* reason) {
  std::vector<int> numbers;
  for (size_t i = 0; i < fields.size(); ++i)
    if (IsNumberCell(fields[i])) numbers.push_back(static_cast<int>(i) + 1);
  // The list ascends, so its last entry decides. 'a,0.5,300' gives 2 and 3: refused, with --kappa
  // 2 --tempt 3 suggested. '0.5,300,x' ends at 2 and passes.
  if (numbers.empty() || numbers.back() <= 2) return true;
  std::string list;
  for (size_t i = 0; i < numbers.size() && i < kHeadersListed; ++i)
    list += (i == 0 ? "" : i + 1 == numbers.size() ? " and " : ", ") + std::to_string(numbers[i]);
  if (numbers.size() > kHeadersListed) list += ", ... (" + std::to_string(numbers.size()) + " columns)";
  *reason = "the file has no header (its first row holds numbers), and columns 1 and 2 are not its only columns of "
            "numbers: " + std::string(numbers.size() == 1 ? "column " : "columns ") + list + " hold numbers; the "
            "first row: " + Listed(fields) + "; name the columns by number from 1 with --kappa N --tempt M" +
            (numbers.size() == 2 ? " (here perhaps --kappa " + std::to_string(numbers[0]) + " --tempt " +
                                       std::to_string(numbers[1]) + ")"
                                 : std::string()) +
            ", or add a header that names kappa and tempt";
  return false;
}

// Counts the leading rows, picks the header among them, then finds the columns in it or, without
// one, in the first row. Each kNeedsRow comes before anything is written to *found or *reason, so
// the call can be repeated from the start with more rows.
ColumnsStep FindColumnsIn(const std::vector<std::string_view>& rows, bool complete, char separator,
                          const ColumnsAsked& asked, ColumnsFound* found, std::string* reason) {
  std::vector<std::vector<std::string_view>> fields(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) SplitRow(rows[i], separator, &fields[i]);
  const int n = static_cast<int>(rows.size());
  // An input without rows is no error: the answer is kFound, with *found as the caller set it.
  if (n == 0) return complete ? ColumnsStep::kFound : ColumnsStep::kNeedsRow;
  const bool named_explicitly = (!asked.kappa.name.empty() && !asked.kappa.byDefault) ||
                                (!asked.tempt.name.empty() && !asked.tempt.byDefault);
  // The first row: an index's empty corner needs the row after it.
  bool first_leads = Leads(fields[0], asked) || TextsWhereAsked(fields[0], asked);
  // ',2020,2021' names nothing and holds numbers; it is a header over an index if the next row
  // fills its first cell. As the table's one row it is data.
  if (!first_leads && FirstCellEmpty(fields[0])) {
    if (n < 2 && !complete) return ColumnsStep::kNeedsRow;
    first_leads = n >= 2 && !CellContent(fields[1][0]).empty();
  }
  int leading = first_leads ? 1 : 0;
  if (first_leads)
    while (leading < n && Leads(fields[leading], asked)) ++leading;
  // The first row of numbers is still to come: until it is seen, more header rows could follow,
  // and its field count is held against the header's below.
  if (leading == n && !complete) return ColumnsStep::kNeedsRow;
  found->leading = leading;
  found->rowNames = false;

  // The header: the leading row that names what is asked, nearest the numbers.
  int header = -1;
  const bool by_name = !asked.kappa.name.empty() || !asked.tempt.name.empty();
  // Title, 'kappa,tempt', '1/cm,K', '0.5,300': leading is 3, row 2 (from 0) names nothing, row 1
  // is the header. With both columns asked by number, the row nearest the numbers is taken.
  for (int i = leading - 1; i >= 0 && header < 0; --i)
    if (!by_name || NamesAll(fields[i], asked)) header = i;
  // Leading rows that do not name what is asked end in a refusal: columns 1 and 2 are not assumed
  // under a header of other names.
  if (header < 0 && leading > 0) {
    // List the row that names one of them, else the one nearest the numbers;
    // where no row has numbers, the first.
    int shown = leading < n ? leading - 1 : 0;
    for (int i = leading - 1; i >= 0; --i)
      if (NamesAny(fields[i], asked)) shown = i;
    // A row of one field that names nothing holds no two columns: say that, as without a header.
    const bool one_field = fields[shown].size() < 2 && !NamesAny(fields[shown], asked) && asked.kappa.number > 0 && asked.tempt.number > 0;
    // Called for its reason alone: it cannot succeed, as the shown row lacks a name asked for or
    // is one field for two columns.
    ColumnsIn(fields[shown], !one_field, 0, static_cast<int>(fields[shown].size()), asked, found, reason);
    if (shown > 0) *reason = Relabel(*reason);
    if (leading > 1)
      *reason += " (of rows 1 to " + std::to_string(leading) + ", which come before the first row of numbers, none "
                 "names both)";
    // One field with another dialect's separator in it: --kappa cannot help.
    for (const CsvDialect other : {CsvDialect::kPipe, CsvDialect::kTab, CsvDialect::kSemicolon, CsvDialect::kComma}) {
      // 'kappa;tempt' split at commas is one field, and the semicolon in it replaces the reason
      // with a hint at that dialect. The comma is tried last, so a row that holds both gets the
      // semicolon's hint.
      const char c = FieldSeparator(other);
      if (c == separator || fields[shown].size() > 1 || rows[shown].find(c) == std::string_view::npos) continue;
      *reason = std::string(shown ? "the last row before the numbers" : "the first row") + " is one field, with '" +
                SafeExcerpt(std::string_view(&c, 1)) + "' in it: '" + SafeExcerpt(rows[shown], 60) + "'; if '" +
                SafeExcerpt(std::string_view(&c, 1)) + "' separates the fields, say so with --dialect " +
                DialectName(other);
      break;
    }
    return ColumnsStep::kRefused;
  }
  if (header < 0 && named_explicitly) header = 0;  // the first row, for its headers listed
  found->header = header;
  if (header < 0) {
    found->width = static_cast<int>(fields[0].size());
    if (asked.kappa.byDefault && asked.tempt.byDefault && !OnlyNumbersInFirstTwo(fields[0], reason))
      return ColumnsStep::kRefused;
    return ColumnsIn(fields[0], false, 0, found->width, asked, found, reason) ? ColumnsStep::kFound
                                                                             : ColumnsStep::kRefused;
  }
  const std::vector<std::string_view>& h = fields[header];
  // R's read.table: a header one field shorter than the row under it has the row names' column first.
  const int under = header + 1 < n ? header + 1 : -1;
  const int data = leading < n ? leading : under;
  // data > header is tested first, which keeps a data of -1 from being an index. 'kappa,tempt'
  // over 'r1,0.5,300' is 2 fields against 3, so rowNames is true and the width 3.
  found->rowNames = data > header && fields[data].size() == h.size() + 1;
  found->width = static_cast<int>(h.size()) + found->rowNames;
  // Row names, or a separator that ends every row? Only numbers tell them apart.
  const bool named = (!asked.kappa.name.empty() && ColumnNamed(h, asked.kappa.name) >= 0) ||
                     (!asked.tempt.name.empty() && ColumnNamed(h, asked.tempt.name) >= 0);
  // '0.5,300,' under 'kappa,tempt' also has one field more, but a shift would read 300 as kappa.
  // Columns asked by number take no shift, so the doubt matters just for names.
  if (found->rowNames && named && CellContent(fields[data].back()).empty()) {
    *reason = "the header is one field shorter than the row under it, whose last cell is empty: its first column "
              "may hold row names (as R writes them), or every row may end in a separator; the header: " +
              Listed(h) + "; give the columns by number from 1 with --kappa and --tempt";
    return ColumnsStep::kRefused;
  }
  if (!ColumnsIn(h, true, found->rowNames, found->width, asked, found, reason) || !AddedNamesFree(h, asked, reason))
    return ColumnsStep::kRefused;
  return ColumnsStep::kFound;
}

// Up to ten rows are all listed, as in 'rows 3, 4 and 5'; beyond that, the first ten and the
// count. The callers keep an empty list out.
std::string RowList(const std::vector<long long>& rows) {
  std::string list = rows.size() == 1 ? "row " : "rows ";
  for (size_t i = 0; i < rows.size() && i < 10; ++i)
    list += (i == 0 ? "" : i + 1 == rows.size() ? " and " : ", ") + std::to_string(rows[i]);
  if (rows.size() > 10) list += ", ... (" + std::to_string(rows.size()) + " rows)";
  return list;
}

}  // namespace

ColumnsStep FindColumns(const std::vector<std::string_view>& rows, bool complete, CsvDialect dialect,
                        const ColumnsAsked& asked, ColumnsFound* found, std::string* reason) {
  const ColumnsStep step = FindColumnsIn(rows, complete, FieldSeparator(dialect), asked, found, reason);
  if (step == ColumnsStep::kRefused) *reason = "in the " + std::string(DialectName(dialect)) + " dialect, " + *reason;
  return step;
}

// The row-by-row test of FindColumnsIn, without its special cases for a first row (texts at the
// columns asked, an empty corner).
bool RowLeads(std::string_view row, CsvDialect dialect, const ColumnsAsked& asked) {
  std::vector<std::string_view> fields;
  SplitRow(row, FieldSeparator(dialect), &fields);
  return Leads(fields, asked);
}

// Needs a result of kFound and a mark already decided. lacking is not set here: BlockLayout fills
// it where a block's header does not give both columns.
RowLayout TableLayout(const ColumnsFound& found, CsvDialect dialect, const ColumnsAsked& asked, DecimalMark decimal) {
  RowLayout l;
  l.dialect = dialect;
  l.separator = FieldSeparator(dialect);
  l.decimal = decimal;
  l.kappa = found.kappa;
  l.tempt = found.tempt;
  l.width = found.width;
  l.kindColumn = asked.kindColumn;
  l.kappaName = found.kappaName;
  l.temptName = found.temptName;
  l.rowNames = found.rowNames;
  l.t50Header = asked.t50Header;
  l.missing = asked.missing;
  return l;
}

std::string LeadingRowsNote(const std::vector<long long>& above, const std::vector<long long>& under,
                            long long headerRow) {
  // A headerRow of 0 or less leaves the brackets after 'row' without a number; two empty lists
  // give an empty note.
  const std::string header_row = headerRow > 0 ? std::to_string(headerRow) : "";
  std::string note;
  if (!above.empty())
    note += "note: " + RowList(above) + (above.size() == 1 ? " leads" : " lead") +
            " the table above its header (row " + header_row + ") and " + (above.size() == 1 ? "is" : "are") +
            " no data (a title, another header row): t50 is left empty there\n";
  if (!under.empty())
    note += RowList(under) + ", under the header (row " + header_row + ") and before the first row of numbers, " +
            (under.size() == 1 ? "has" : "have") + " no number (units, or cells that are all texts): t50 is left "
            "empty there, and " + (under.size() == 1 ? "it counts" : "they count") + " as bad\n";
  return note;
}

// Lays out rows under a further header of their own: the separator, the decimal mark and the
// settings come from the table, the columns from the header given. False where that header does
// not give both columns; the reason is then in lacking.
bool BlockLayout(std::string_view header, const RowLayout& table, const ColumnsAsked& asked, RowLayout* block,
                 std::vector<std::string>* headerNames) {
  ColumnsFound found;
  std::string lacking;
  RowLayout l = table;
  const bool whole = FindBlockColumns(header, l.separator, asked, &found, &lacking);
  // On failure one column may have been found and the other not, so both give way to 0 and 1 with
  // the default names.
  l.kappa = whole ? found.kappa : 0;
  l.tempt = whole ? found.tempt : 1;
  l.width = found.width;
  l.kappaName = whole ? found.kappaName : kDefaultKappaName;
  l.temptName = whole ? found.temptName : kDefaultTemptName;
  l.rowNames = false;
  l.lacking = lacking;
  *headerNames = found.headerNames;
  *block = l;
  return whole;
}

void VoteRowDecimal(std::string_view row, const RowLayout& layout, DecimalVotes* votes) {
  // Field by field up to the last of the two columns, nothing kept: a table's
  // first rows are all voted over before any is answered.
  const int last = std::max(layout.kappa, layout.tempt);
  for (size_t i = 0, field = 0;; ++field) {
    const size_t end = FieldEnd(row, i, layout.separator);
    if (static_cast<int>(field) == layout.kappa) VoteDecimal(CellContent(row.substr(i, end - i)), votes);
    if (static_cast<int>(field) == layout.tempt) VoteDecimal(CellContent(row.substr(i, end - i)), votes);
    // A short row ends here, and a column past its end casts no vote.
    if (end == row.size() || static_cast<int>(field) == last) return;
    i = end + 1;
  }
}

// Plain votes go first: one for the point settles it even beside grouped commas, while plain votes
// for both refuse at once, since more rows could not undo that.
DecimalStep DecimalFromVotes(const DecimalVotes& votes, CsvDialect dialect, bool complete, DecimalMark* mark,
                             std::string* note, std::string* reason) {
  if (votes.point && votes.comma) {
    *reason = "the file's numbers have decimal points in some cells and decimal commas in others";
  } else if (votes.point || votes.comma) {
    *mark = votes.point ? DecimalMark::kPoint : DecimalMark::kComma;
    return DecimalStep::kFound;
  } else if (votes.groupedPoint || votes.groupedComma) {
    // A later row such as 2,5 can still settle it; when no more come, the choice between 2.5 and
    // 2500 is refused, not guessed.
    if (!complete) return DecimalStep::kNeedsRows;
    *reason = std::string("the file's numbers could have a decimal separator or a thousands separator (such as '") +
              (votes.groupedComma ? "2,500" : "2.500") + "': 2.5 or 2500)";
  } else if (dialect != CsvDialect::kTab) {  // whole numbers: the dialect's own
    *mark = dialect == CsvDialect::kSemicolon ? DecimalMark::kComma : DecimalMark::kPoint;
    return DecimalStep::kFound;
  } else {
    if (!complete) return DecimalStep::kNeedsRows;
    *mark = DecimalMark::kPoint;
    *note = "note: the tab file's first numbers have no decimal separator; t50 is written with a "
            "decimal point (--decimal comma for a comma)\n";
    return DecimalStep::kFound;
  }
  *reason += "; say which is the decimal separator with --decimal comma or --decimal point";
  return DecimalStep::kRefused;
}

// True for a row of texts alone, at least one of them a header name. With kappa and tempt in the
// header, 'kappa,T50' repeats it, 'n/a,n/a' does not, and 'kappa,' fails for its empty cell.
bool IsRepeatedHeader(std::string_view row, char separator, const std::vector<std::string>& header) {
  if (header.empty()) return false;
  std::vector<std::string_view> fields;
  SplitAllFields(row, separator, &fields);
  bool repeats = false;
  for (const std::string_view f : fields) {
    if (CellContent(f).empty() || IsNumberCell(f)) return false;
    for (const std::string& name : header) repeats = repeats || SameName(f, name);
  }
  return repeats;
}

// The row given is itself the header, hence header 0 and one leading row; row names are not looked
// for, so the shift is 0.
bool FindBlockColumns(std::string_view header, char separator, const ColumnsAsked& asked, ColumnsFound* found,
                      std::string* lacking) {
  std::vector<std::string_view> fields;
  SplitAllFields(header, separator, &fields);
  found->header = 0;
  found->leading = 1;
  found->rowNames = false;
  found->width = static_cast<int>(fields.size());
  std::string reason;
  if (ColumnsIn(fields, true, 0, found->width, asked, found, &reason)) return true;
  // The reason without the header listed: the header is this block's.
  *lacking = reason.substr(0, reason.find("; the header: "));
  // ColumnsIn fills the names just on success; a block that lacks a column gets its header's names
  // here.
  found->headerNames.clear();
  for (const std::string_view f : fields) found->headerNames.emplace_back(CellContent(f));
  return false;
}
