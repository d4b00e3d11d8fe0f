// How a CSV file separates its fields, and how its numbers write decimals.
#pragma once

//   kComma:     1.5,2        (RFC 4180)
//   kSemicolon: 1,5;2        the spreadsheet's CSV where the decimal
//                            separator is a comma (German, French, ...)
//   kTab:       1.5<TAB>2    tab-separated text, either decimal separator
//   kPipe:      1.5|2        a database shell's text (sqlite3's list mode)
// kDetect: from a first line "sep=X", else from the first row that is not a
// line of spaces, outside quotes: a tab, else a pipe where pipes outnumber commas and
// semicolons, else a semicolon, else a comma.
enum class CsvDialect { kDetect, kComma, kSemicolon, kTab, kPipe };

// kDetect: found from the file's numbers; where they show none, the point in
// the comma and pipe dialects, the comma in the semicolon dialect, and in the
// tab dialect the point with a note.
enum class DecimalMark { kDetect, kPoint, kComma };

inline char FieldSeparator(CsvDialect dialect) {
  switch (dialect) {
    case CsvDialect::kSemicolon: return ';';
    case CsvDialect::kTab: return '\t';
    case CsvDialect::kPipe: return '|';
    default: return ',';
  }
}

inline char DecimalChar(DecimalMark mark) { return mark == DecimalMark::kComma ? ',' : '.'; }

// "comma", "semicolon", "tab", "pipe": for messages and --dialect.
inline const char* DialectName(CsvDialect dialect) {
  switch (dialect) {
    case CsvDialect::kSemicolon: return "semicolon";
    case CsvDialect::kTab: return "tab";
    case CsvDialect::kPipe: return "pipe";
    default: return "comma";
  }
}
