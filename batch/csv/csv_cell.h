// One cell of a row as a number, with the file's decimal separator, and what
// a cell that is no number holds, in a spreadsheet's words.
#pragma once

#include <string_view>

#include "batch/csv/csv_dialect.h"

// U+2212, which some spreadsheets write for a minus (Gnumeric's "preserve"
// format), in the mantissa and the exponent alike.
constexpr std::string_view kMinusSign = "\xE2\x88\x92";

// kNumberAsText: a number behind an apostrophe, as a spreadsheet marks a
// number kept as text (and papaparse's escapeFormulae a leading minus).
enum class CellRead { kNumber, kEmpty, kThousands, kPercentage, kText, kOutOfRange, kDate, kNumberAsText };

// The cell's content: the blanks around it and its enclosing quotes taken off.
std::string_view CellContent(std::string_view field);

// The content of a cell (CellContent) as a number written with mark (kPoint
// or kComma). A number holding the other separator, or its own twice, is
// kThousands: never read as anything else; a date (csv_date.h) is kDate.
CellRead ReadCell(std::string_view content, DecimalMark mark, double* out);

// A field (quotes and blanks around it allowed) that is a number with either
// decimal separator.
bool IsNumberCell(std::string_view field);

// "an empty cell", "a thousands separator", ... for messages.
const char* CellWords(CellRead read);
// " (a space)", " (a no-break space, U+00A0)", ... where a thousands
// separator is one, else "".
const char* SpaceSeparatorWords(std::string_view content);

// What the numbers of a file say of its decimal separator: a number with
// one separator followed by other than three digits shows it plainly
// ("2,5", "0.125", "1.234,5"); one that could be a group of thousands
// ("2,500", "1.000") could be either.
struct DecimalVotes {
  long long point, comma, groupedPoint, groupedComma;
};
// The votes decide in DecimalFromVotes (csv_columns.h).
void VoteDecimal(std::string_view content, DecimalVotes* votes);
