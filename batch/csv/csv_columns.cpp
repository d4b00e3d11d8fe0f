#include "batch/csv/csv_columns.h"

#include <vector>

#include "batch/csv/csv_cell.h"
#include "batch/csv/csv_row.h"
#include "batch/csv/safe_text.h"

namespace {

constexpr size_t kHeadersListed = 40;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  a = CellContent(a);
  b = CellContent(b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool IsNumber(std::string_view field) {
  double ignored;
  const std::string_view s = CellContent(field);
  return ReadCell(s, DecimalMark::kPoint, &ignored) == CellRead::kNumber ||
         ReadCell(s, DecimalMark::kComma, &ignored) == CellRead::kNumber;
}

std::string Listed(const std::vector<std::string_view>& fields) {
  std::string list;
  for (size_t i = 0; i < fields.size() && i < kHeadersListed; ++i)
    list += (i ? ", " : "") + std::to_string(i + 1) + " '" + SafeExcerpt(CellContent(fields[i]), 60) + "'";
  if (fields.size() > kHeadersListed) list += ", ... (" + std::to_string(fields.size()) + " columns)";
  return list;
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

}  // namespace

ColumnAsked DefaultKappaColumn() { return {"kappa", 1, true}; }
ColumnAsked DefaultTemptColumn() { return {"tempt", 2, true}; }

bool ParseColumnAsked(const std::string& text, ColumnAsked* out) {
  const std::string_view s = CellContent(text);
  if (s.empty()) return false;
  bool digits = true;
  for (char c : s) digits = digits && c >= '0' && c <= '9';
  if (digits) {
    if (s.size() > 6 || std::stoi(std::string(s)) == 0) return false;
    *out = {"", std::stoi(std::string(s)), false};
  } else {
    *out = {std::string(s), 0, false};
  }
  return true;
}

bool FindColumns(std::string_view firstRow, char separator, const ColumnAsked& kappa, const ColumnAsked& tempt,
                 ColumnsFound* found, std::string* reason) {
  std::vector<std::string_view> fields;
  SplitAllFields(firstRow, separator, &fields);
  const ColumnAsked* asked[2] = {&kappa, &tempt};
  const char* role[2] = {"kappa", "tempt"};
  const int width = static_cast<int>(fields.size());

  bool named = false;  // a name asked for is in the row
  bool needs_header = false;
  for (const ColumnAsked* a : asked) {
    if (!a->name.empty() && ColumnNamed(fields, a->name) != -1) named = true;
    if (!a->name.empty() && !a->byDefault) needs_header = true;
  }
  // Where the two fields lie if the row is no header.
  int at[2];
  for (int k = 0; k < 2; ++k) at[k] = asked[k]->number - 1;
  bool plain_header = true;
  for (int k = 0; k < 2; ++k)
    plain_header = plain_header && at[k] >= 0 && at[k] < width && !CellContent(fields[at[k]]).empty() &&
                   !IsNumber(fields[at[k]]);
  found->header = named || needs_header || plain_header;
  found->width = width;

  for (int k = 0; k < 2; ++k) {
    const ColumnAsked& a = *asked[k];
    int column;
    if (found->header && !a.name.empty()) {
      column = ColumnNamed(fields, a.name);
      if (column == -2) {
        *reason = "two columns are headed '" + SafeExcerpt(a.name, 60) + "'; the header: " + Listed(fields) + kRemedy;
        return false;
      }
      if (column == -1) {
        *reason = "no column is headed '" + SafeExcerpt(a.name, 60) + "' (for " + role[k] + "); the header: " +
                  Listed(fields) + kRemedy;
        return false;
      }
    } else {
      column = a.number - 1;
      if (column >= width) {
        *reason = "column " + std::to_string(a.number) + " (for " + role[k] + ") is past the first row's " +
                  std::to_string(width) + (width == 1 ? " column" : " columns") +
                  (found->header ? "; the header: " : "; the first row: ") + Listed(fields) + kRemedy;
        return false;
      }
    }
    (k == 0 ? found->kappa : found->tempt) = column;
  }
  if (found->kappa == found->tempt) {
    *reason = "kappa and tempt are both column " + std::to_string(found->kappa + 1) + "; the " +
              (found->header ? "header: " : "first row: ") + Listed(fields) + kRemedy;
    return false;
  }
  found->kappaName = found->header ? std::string(CellContent(fields[found->kappa])) : "kappa";
  found->temptName = found->header ? std::string(CellContent(fields[found->tempt])) : "tempt";
  return true;
}
