/*
 * Turns the text of one row into two fields and their numbers, and writes the answer back as a
 * row. The dialect that DetectDialect finds has to be passed unchanged to the other functions, or
 * the output no longer matches the input. Nothing is kept between calls, so several threads can
 * work here at once, each on its own buffers.
 */
#include "kqa_host/csv/csv_row.h"

#include <string.h>

namespace {

char Separator(CsvDialect dialect) {
  return dialect == CsvDialect::kSemicolon ? ';' : dialect == CsvDialect::kTab ? '\t' : ',';
}

// Blanks and quotes off; "" inside stays (it is no part of a number).
std::string_view Unquote(std::string_view field) {
  field = TrimBlanks(field);
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = field.substr(1, field.size() - 2);
  return field;
}

}  // namespace

CsvDialect DetectDialect(std::string_view row) {
  // The comma comes last because the other dialects may hold one as their decimal separator, as in
  // 1,5;2.
  if (row.find('\t') != std::string_view::npos) return CsvDialect::kTab;
  if (row.find(';') != std::string_view::npos) return CsvDialect::kSemicolon;
  return CsvDialect::kComma;
}

// The fields are views into row and last only as long as its buffer; on false neither is set.
bool SplitRow(std::string_view row, CsvDialect dialect, std::string_view* a, std::string_view* b) {
  const char separator = Separator(dialect);
  size_t split = std::string_view::npos;
  bool quoted = false;
  for (size_t i = 0; i < row.size(); ++i) {
    // A doubled quote flips this twice and so leaves it as it was.
    if (row[i] == '"') {
      quoted = !quoted;
    } else if (row[i] == separator && !quoted) {
      if (split != std::string_view::npos) return false;
      split = i;
    }
  }
  if (split == std::string_view::npos) return false;
  *a = Unquote(row.substr(0, split));
  *b = Unquote(row.substr(split + 1));
  return true;
}

NumberRead ReadField(std::string_view field, CsvDialect dialect, double* out) {
  const size_t comma = field.find(',');
  if (dialect == CsvDialect::kComma || comma == std::string_view::npos) return ReadNumber(field, out);
  if (field.find('.') != std::string_view::npos || field.find(',', comma + 1) != std::string_view::npos)
    return NumberRead::kNotANumber;
  // The view is read-only, so 1,5 becomes 1.5 in a copy; 1,234.5 and 1,2,3 were turned away above.
  std::string point(field);
  point[comma] = '.';
  return ReadNumber(point, out);
}

std::string HeaderRow(CsvDialect dialect) {
  const char separator = Separator(dialect);
  return std::string("kappa") + separator + "tempt" + separator + "t50\n";
}

const char* RowShape(CsvDialect dialect) {
  return dialect == CsvDialect::kSemicolon ? "kappa;tempt" : dialect == CsvDialect::kTab ? "kappa<tab>tempt"
                                                                                           : "kappa,tempt";
}

char* WriteAnswerRow(char* at, CsvDialect dialect, double kappa, double tempt, double t50) {
  const char separator = Separator(dialect);
  char* const start = at;
  at = WriteShortest(at, kappa);
  *at++ = separator;
  at = WriteShortest(at, tempt);
  *at++ = separator;
  at = WriteShortest(at, t50);
  // The separator is a semicolon here, so only decimal points change: 1.5;2 becomes 1,5;2.
  if (dialect == CsvDialect::kSemicolon)
    for (char* c = start; c < at; ++c)
      if (*c == '.') *c = ',';
  *at++ = '\n';
  return at;
}
