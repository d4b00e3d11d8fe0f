// One row of the input in its dialect (csv_batch.h): its two fields, their
// numbers, and the answer written back in the same dialect.
#pragma once

#include <string>
#include <string_view>

#include "kqa_host/csv/csv_batch.h"
#include "kqa_host/number_text/number_text.h"

// The dialect of a first row that is not blank.
CsvDialect DetectDialect(std::string_view row);

// The two fields, blanks around them and RFC 4180 quotes taken off; false
// when the row has not two. A separator inside quotes is part of the field.
bool SplitRow(std::string_view row, CsvDialect dialect, std::string_view* a, std::string_view* b);

// A field as a number; in the semicolon and tab dialects with a decimal comma
// (or point; not both).
NumberRead ReadField(std::string_view field, CsvDialect dialect, double* out);

// "kappa,tempt,t50\n" in the dialect.
std::string HeaderRow(CsvDialect dialect);
// The shape of a row, for messages: "kappa,tempt", "kappa;tempt", ...
const char* RowShape(CsvDialect dialect);

// The longest answer row, its line end included.
constexpr int kAnswerRowMax = 3 * kShortestMax + 3;
// Writes "kappa,tempt,t50\n" at `at` (room for kAnswerRowMax) and returns the end.
char* WriteAnswerRow(char* at, CsvDialect dialect, double kappa, double tempt, double t50);
