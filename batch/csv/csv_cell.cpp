/*
 * Strips a field to its content, reads that as a number with the file's decimal separator and,
 * where this fails, names what the cell holds instead. ReadCell tries the number first and sorts
 * out the kind of failure afterwards; the words functions turn its result into message text.
 * VoteDecimal works before the separator is known: it judges a number by its shape alone and adds
 * to counts that its caller keeps across cells.
 */
#include "batch/csv/csv_cell.h"

#include <string.h>

#include <string>

#include "batch/csv/csv_date.h"
#include "batch/number_text/number_text.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits with separators between them, as a number format writes them:
// points, commas, spaces, no-break spaces (U+00A0, U+202F), apostrophes.
bool LooksFormatted(std::string_view s, DecimalMark mark) {
  // One sign is dropped, since the loop below accepts none: a second sign makes the answer false.
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  else if (s.substr(0, kMinusSign.size()) == kMinusSign) s.remove_prefix(kMinusSign.size());
  bool digit = false, grouped = false;
  int own = 0;
  const char decimal = DecimalChar(mark);
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (IsDigit(c)) {
      digit = true;
    } else if (c == decimal) {
      // Tested ahead of the general separators, so that the file's own mark is counted apart: with
      // a point, 1.5 gives own 1 and is not formatted, 1.234.567 gives own 2 and is.
      ++own;
    } else if (c == '.' || c == ',' || c == ' ' || c == '\'') {
      grouped = true;
    } else if (s.substr(i, 2) == "\xC2\xA0") {
      grouped = true;
      i += 1;
    } else if (s.substr(i, 3) == "\xE2\x80\xAF") {
      grouped = true;
      i += 2;
    } else {
      return false;
    }
  }
  return digit && (grouped || own > 1);
}

CellRead FromNumberRead(NumberRead r) {
  return r == NumberRead::kNumber ? CellRead::kNumber : r == NumberRead::kOutOfRange ? CellRead::kOutOfRange
                                                                                     : CellRead::kText;
}

}  // namespace

std::string_view CellContent(std::string_view field) {
  field = TrimBlanks(field);
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
    field = TrimBlanks(field.substr(1, field.size() - 2));
  return field;
}

CellRead ReadCell(std::string_view s, DecimalMark mark, double* out) {
  if (s.empty()) return CellRead::kEmpty;
  const bool minus_sign = s.find(kMinusSign) != std::string_view::npos;
  // Stays kText where a comma file's cell holds a point: 1.234 is not tried as a number and goes
  // on to the checks below, where LooksFormatted counts the point as a group separator.
  CellRead read = CellRead::kText;
  if (mark == DecimalMark::kPoint && !minus_sign) {  // a comma is no part of a number: the reader refuses it
    read = FromNumberRead(ReadDecimal(s.data(), s.data() + s.size(), out));
  } else if (mark == DecimalMark::kPoint || !memchr(s.data(), '.', s.size())) {
    // Read from a copy, the minus signs made '-' and a single decimal comma a
    // point; a cell of many digits from one on the heap.
    char small[64];
    std::string large;
    char* copy = small;
    if (s.size() > sizeof small) {
      large.resize(s.size());
      copy = large.data();
    }
    // n cannot pass s.size(), as a minus sign shrinks from three bytes to one; for the same reason
    // comma is a place in the copy, not in s.
    size_t n = 0, commas = 0, comma = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s.compare(i, kMinusSign.size(), kMinusSign) == 0) {
        copy[n++] = '-';
        i += kMinusSign.size() - 1;
        continue;
      }
      if (s[i] == ',') ++commas, comma = n;
      copy[n++] = s[i];
    }
    // With two commas or more none is changed, and 1,234,567 is refused as a number.
    if (mark == DecimalMark::kComma && commas == 1) copy[comma] = '.';
    read = FromNumberRead(ReadDecimal(copy, copy + n, out));
  }
  // What follows explains a failure; *out is to be used only with kNumber.
  if (read != CellRead::kText) return read;
  // One apostrophe: the number behind it is read once, however many follow.
  if (s.size() > 1 && s[0] == '\'' && s[1] != '\'' &&
      (ReadCell(s.substr(1), DecimalMark::kPoint, out) == CellRead::kNumber ||
       ReadCell(s.substr(1), DecimalMark::kComma, out) == CellRead::kNumber))
    return CellRead::kNumberAsText;
  // Ahead of LooksFormatted, which would take a date of digits and points, such as 01.02.2024, for
  // grouped digits.
  if (IsDate(s)) return CellRead::kDate;
  if (s.back() == '%') return CellRead::kPercentage;
  if (LooksFormatted(s, mark)) return CellRead::kThousands;
  return CellRead::kText;
}

// Both separators are tried because the file's may not be known yet: 2,5 and 2.5 pass, 1.234,5
// passes with neither.
bool IsNumberCell(std::string_view field) {
  double ignored;
  const std::string_view s = CellContent(field);
  return ReadCell(s, DecimalMark::kPoint, &ignored) == CellRead::kNumber ||
         ReadCell(s, DecimalMark::kComma, &ignored) == CellRead::kNumber;
}

const char* SpaceSeparatorWords(std::string_view s) {
  if (s.find("\xE2\x80\xAF") != std::string_view::npos) return " (a narrow no-break space, U+202F)";
  if (s.find("\xC2\xA0") != std::string_view::npos) return " (a no-break space, U+00A0)";
  if (s.find(' ') != std::string_view::npos) return " (a space)";
  return "";
}

const char* CellWords(CellRead read) {
  switch (read) {
    case CellRead::kNumber: return "a number";
    case CellRead::kEmpty: return "an empty cell";
    case CellRead::kThousands: return "a thousands separator";
    case CellRead::kPercentage: return "a percentage";
    case CellRead::kOutOfRange: return "a number out of the range of a double";
    case CellRead::kDate: return "a date";
    case CellRead::kNumberAsText: return "a number kept as text (leading ')";
    case CellRead::kText: break;
  }
  return "a text";
}

// Adds at most one vote for a cell; whole numbers, and numbers whose one separator comes first or
// last, add none.
void VoteDecimal(std::string_view s, DecimalVotes* votes) {
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  else if (s.substr(0, kMinusSign.size()) == kMinusSign) s.remove_prefix(kMinusSign.size());
  size_t points = 0, commas = 0, last = std::string_view::npos;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.' || c == ',') {
      points += c == '.';
      commas += c == ',';
      last = i;
    } else if (!IsDigit(c)) {
      if ((c == 'e' || c == 'E') && points == 1 && commas == 0) ++votes->point;  // 1.5e-3
      return;
    }
  }
  if (last == std::string_view::npos || last == 0 || last + 1 == s.size()) return;
  const bool point = s[last] == '.';
  if (points && commas) {  // 1.234,5 or 1,234.5: the last one is the decimal separator
    ++(point ? votes->point : votes->comma);
    return;
  }
  if (points + commas > 1) return;  // 1.234.567: groups, no decimals
  // One separator: "2,500" or "1.000" could be a group of thousands.
  const bool could_be_group = s.size() - last - 1 == 3 && last <= 3 && s[0] != '0';
  if (could_be_group) ++(point ? votes->groupedPoint : votes->groupedComma);
  else ++(point ? votes->point : votes->comma);
}


