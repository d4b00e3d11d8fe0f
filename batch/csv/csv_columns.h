// Which columns hold kappa and tempt, from the first row that is not blank:
// a header names them, or a headerless file has them where they are asked.
#pragma once

#include <string>
#include <string_view>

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

struct ColumnsFound {
  bool header;             // the first row is a header
  int kappa, tempt;        // from 0
  int width;               // fields of the first row
  std::string kappaName, temptName;  // as the header writes them, or "kappa", "tempt"
};

// From the first row that is not blank; false with the reason, which lists
// the row's headers. A header is a first row whose kappa and tempt fields are
// not numbers, or one that holds a name asked for.
bool FindColumns(std::string_view firstRow, char separator, const ColumnAsked& kappa, const ColumnAsked& tempt,
                 ColumnsFound* found, std::string* reason);
