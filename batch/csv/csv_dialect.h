// How a CSV file separates its fields, and how its numbers write decimals.
#pragma once

//   kComma:     1.5,2        (RFC 4180)
//   kSemicolon: 1,5;2        the spreadsheet's CSV where the decimal
//                            separator is a comma (German, French, ...)
//   kTab:       1.5<TAB>2    tab-separated text, either decimal separator
// kDetect: from a first line "sep=X", else from the first row that is not
// blank, outside quotes: a tab, else a semicolon, else a comma.
enum class CsvDialect { kDetect, kComma, kSemicolon, kTab };

// kDetect: the point in the comma dialect, the comma in the semicolon
// dialect, and in the tab dialect found from the file's numbers.
enum class DecimalMark { kDetect, kPoint, kComma };

inline char FieldSeparator(CsvDialect dialect) {
  return dialect == CsvDialect::kSemicolon ? ';' : dialect == CsvDialect::kTab ? '\t' : ',';
}

inline char DecimalChar(DecimalMark mark) { return mark == DecimalMark::kComma ? ',' : '.'; }

// "comma", "semicolon", "tab", for messages.
inline const char* DialectName(CsvDialect dialect) {
  return dialect == CsvDialect::kSemicolon ? "semicolon" : dialect == CsvDialect::kTab ? "tab" : "comma";
}
