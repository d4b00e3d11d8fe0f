#include "batch/csv/csv_row.h"

#include <emmintrin.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "batch/csv/csv_cell.h"
#include "batch/csv/csv_date.h"
#include "batch/csv/csv_field.h"
#include "batch/csv/find_byte.h"
#include "batch/number_text/number_text.h"
#include "batch/shared/safe_text.h"
#include "model/linexp.h"

namespace {

// The fields at columns a and b, and how many the row has (up to past both).
int FindTwoFields(std::string_view row, char separator, int a, int b, std::string_view* fa, std::string_view* fb) {
  const int last = a > b ? a : b;
  int column = 0;
  for (size_t i = 0;; ++column) {
    const size_t end = FieldEnd(row, i, separator);
    if (column == a) *fa = row.substr(i, end - i);
    if (column == b) *fb = row.substr(i, end - i);
    // A row too short leaves *fa or *fb untouched, so the count must be compared with a and b
    // before either is used.
    if (end == row.size()) return column + 1;
    i = end + 1;
    if (column > last) {  // count the rest only
      // With a = 0, b = 1 and "1,2,3,4", columns 0 to 2 pass through the outer loop, then column 3
      // ends the row here and 4 is returned.
      for (++column;; ++column) {
        const size_t e = FieldEnd(row, i, separator);
        if (e == row.size()) return column + 1;
        i = e + 1;
      }
    }
  }
}

bool AllFieldsEmpty(std::string_view row, char separator) {
  for (size_t i = 0;;) {
    const size_t end = FieldEnd(row, i, separator);
    const std::string_view content = CellContent(row.substr(i, end - i));
    if (!content.empty() && content != "\"\"") return false;
    if (end == row.size()) return true;
    i = end + 1;
  }
}

// Pads a short row so that its t50 lands under the header's: width 4 and 2 fields add two
// separators, and the caller's own separator then opens the fifth column. A row wider than the
// layout gets none.
void FillUp(const RowLayout& layout, int fields, std::string* out) {
  for (int i = fields; i < layout.width; ++i) *out += layout.separator;
}

// Writes x at `at` (room for kShortestMax + 2) in the file's decimal
// separator, quoted where that is the field separator; returns the end.
char* WriteNumber(const RowLayout& layout, double x, char* at) {
  char* end = WriteShortest(at, x);
  bool quote = false;
  if (layout.decimal == DecimalMark::kComma)
    for (char* c = at; c < end; ++c)
      if (*c == '.') *c = ',', quote = layout.separator == ',';
  // The decimal comma would split the cell, so 0.5 becomes "0,5" in quotes. The digits move up one
  // for the opening quote; both quotes use the two bytes of room beyond kShortestMax. A number
  // without a point needs none.
  if (quote) {
    memmove(at + 1, at, static_cast<size_t>(end - at));
    at[0] = '"';
    end[1] = '"';
    end += 2;
  }
  return end;
}

std::string Where(const FramedRow& row) {
  std::string where = "row " + std::to_string(row.row);
  if (row.line != row.row) where += " (line " + std::to_string(row.line) + ")";
  return where;
}

const char kFormatRemedy[] =
    "; the cells' number format was saved with the file: save it without formatting (turn off "
    "\"Save cell content as shown\") or give the cells a plain number format";

std::string CellProblem(const RowLayout& layout, const FramedRow& row, int column, const std::string& name,
                        CellRead read, std::string_view content) {
  std::string m = Where(row) + ", column " + std::to_string(column + 1) + " (" + SafeExcerpt(name, 40) + "): " +
                  CellWords(read);
  if (read == CellRead::kThousands) m += SpaceSeparatorWords(content);
  if (read != CellRead::kEmpty) m += " '" + SafeExcerpt(content) + "'";
  if (read == CellRead::kDate) {
    const std::string day = DateShown(content);
    if (!day.empty()) m += " (" + day + ")";
  }
  if (read == CellRead::kNumberAsText) m += "; write the number without the apostrophe (in the sheet: a number format)";
  if (read == CellRead::kThousands || read == CellRead::kPercentage) m += kFormatRemedy;
  if (read == CellRead::kThousands) {
    // How the other decimal separator would read it, where it can.
    const DecimalMark other = layout.decimal == DecimalMark::kComma ? DecimalMark::kPoint : DecimalMark::kComma;
    double value;
    if (ReadCell(content, other, &value) == CellRead::kNumber) {
      std::string shown;
      AppendShortest(shown, value);
      m += std::string("; or, if the file's decimal separator is the ") +
           (other == DecimalMark::kComma ? "comma, say so with --decimal comma" : "point, say so with --decimal point") +
           " (this cell is then " + shown + ")";
    }
  }
  return m + "\n";
}

}  // namespace

bool IsCoarseHalfTime(double tempt, double t50) {
  // Both tests made, without a branch: a third of a file's rows may be
  // coarse, in no order.
  return (fabs(t50) < kCoarseT50) & !IsIntervalEnd(tempt, t50);
}

static_assert(kT50Tolerance / kCoarseT50 == 0.001, "the manual says: over 0.1 % of t50");

std::string CoarseRuleWords() {
  // Plain decimals, as a reader writes them ("0.0001", not "1e-04").
  char words[160];
  snprintf(words, sizeof words,
           "below %g in absolute value, where the search's tolerance of %g is more than %g %% of t50", kCoarseT50,
           kT50Tolerance, 100 * kT50Tolerance / kCoarseT50);
  return words;
}

RowCells ReadRowCells(const RowLayout& layout, std::string_view row) {
  RowCells c = {};
  std::string_view kappa_field, tempt_field;
  c.fields = FindTwoFields(row, layout.separator, layout.kappa, layout.tempt, &kappa_field, &tempt_field);
  c.present = c.fields > layout.kappa && c.fields > layout.tempt;
  // A row lacking either column keeps both reads at kEmpty, so it fails the test for two numbers;
  // present then tells a missing cell from an empty one.
  c.kappaRead = c.temptRead = CellRead::kEmpty;
  if (c.present) {
    c.kappaContent = CellContent(kappa_field);
    c.temptContent = CellContent(tempt_field);
    c.kappaRead = ReadCell(c.kappaContent, layout.decimal, &c.kappa);
    c.temptRead = ReadCell(c.temptContent, layout.decimal, &c.tempt);
  }
  return c;
}

namespace {

// The kinds of a computed t50, each in room for the longest: one copy of
// that fixed size writes any of them, whichever it is.
struct KindText {
  char text[kKindMax + 1];
  size_t size;
};
template <size_t n>
constexpr KindText Kind(const char (&text)[n]) {
  static_assert(n - 1 <= kKindMax, "kKindMax holds the longest kind");
  KindText k = {{}, n - 1};
  for (size_t i = 0; i < n; ++i) k.text[i] = text[i];
  return k;
}
// By the index coarse + 2 x interval end (the two never meet).
constexpr KindText kKinds[] = {Kind("half-time"), Kind("coarse half-time"), Kind("interval end")};
static_assert(kKinds[1].size == kKindMax, "kKindMax is the longest kind's");

// The answer of a computed row at `at` (room AnswerRoom); the end.
char* WriteAnswer(const RowLayout& layout, std::string_view row, int fields, double tempt, double t50, char* at,
                  RowOutcome* outcome) {
  memcpy(at, row.data(), row.size());
  at += row.size();
  for (int i = fields; i < layout.width; ++i) *at++ = layout.separator;
  *at++ = layout.separator;
  at = WriteNumber(layout, t50, at);
  const bool end = IsIntervalEnd(tempt, t50);
  const bool coarse = IsCoarseHalfTime(tempt, t50);
  if (layout.kindColumn) {
    *at++ = layout.separator;
    const KindText& kind = kKinds[coarse + 2 * end];
    memcpy(at, kind.text, kKindMax);
    at += kind.size;
  }
  *at++ = '\n';
  *outcome = coarse ? RowOutcome::kCoarse : RowOutcome::kComputed;
  return at;
}

}  // namespace

RowOutcome AppendAnswer(const RowLayout& layout, std::string_view row, int fields, double tempt, double t50,
                        std::string* out) {
  RowOutcome outcome;
  const size_t room = AnswerRoom(layout, row.size());
  // A common row by way of the stack: resizing the string would clear its room first.
  char small[512];
  if (room <= sizeof small) {
    const char* end = WriteAnswer(layout, row, fields, tempt, t50, small, &outcome);
    out->append(small, static_cast<size_t>(end - small));
    return outcome;
  }
  const size_t at = out->size();
  out->resize(at + room);
  const char* end = WriteAnswer(layout, row, fields, tempt, t50, out->data() + at, &outcome);
  out->resize(static_cast<size_t>(end - out->data()));
  return outcome;
}

bool TakesPlainPath(const RowLayout& layout) {
  return layout.decimal == DecimalMark::kPoint && layout.lacking.empty();
}

namespace {

// The two fields of a row without quotes (a field ends at the next
// separator) and its count of fields up to past both and the layout's width:
// the count past that no longer matters.
struct PlainFields {
  std::string_view kappa, tempt;
  int fields;
};

// By FindByte, for a row of any length.
PlainFields SplitPlainBySearch(const RowLayout& layout, std::string_view row, int last) {
  const char* p = row.data();
  const char* const stop = p + row.size();
  PlainFields f = {{}, {}, 0};
  for (;;) {
    const char* sep = FindByte(p, stop, layout.separator);
    const char* field_end = sep ? sep : stop;
    if (f.fields == layout.kappa) f.kappa = std::string_view(p, static_cast<size_t>(field_end - p));
    if (f.fields == layout.tempt) f.tempt = std::string_view(p, static_cast<size_t>(field_end - p));
    ++f.fields;
    if (!sep || f.fields > last) return f;
    p = sep + 1;
  }
}

constexpr size_t kBitsRowMin = 8, kBitsRowMax = 64;

// The separators of a row of kBitsRowMin to kBitsRowMax bytes, a bit a byte
// (the first byte's the lowest), from loads that all lie inside the row (the
// last one ends at its end, overlapping the one before). A search's byte
// loop ends after a count of bytes that changes from row to row: a
// mispredicted branch a field. Here only a row's class of length branches,
// the same for most rows of a file: short (numbers of 6 digits) or long (17).
uint64_t SeparatorBits(const char* p, size_t n, char separator) {
  const __m128i wanted = _mm_set1_epi8(separator);
  const auto hits = [&](const __m128i bytes) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
  };
  if (n < 24) {  // two steps of two loads of 8 bytes, up to 32 bytes: 32 bits, which i686 shifts at once
    const size_t last = n - 8;
    uint32_t bits = 0;
    for (size_t at = 0; at < 32; at += 16) {
      const size_t a = at < last ? at : last, b = at + 8 < last ? at + 8 : last;
      const unsigned h = hits(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + a)),
                                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + b))));
      bits |= (h & 0xFF) << a | (h >> 8) << b;
    }
    return bits;
  }
  uint64_t bits = 0;
  const size_t last = n - 16;  // loads of 16 bytes, up to 48 bytes, then 64
  const auto load = [&](size_t at) {
    const size_t a = at < last ? at : last;
    bits |= uint64_t{hits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + a)))} << a;
  };
  load(0);
  load(16);
  load(32);
  if (n > 48) load(48);
  return bits;
}

// The place of the lowest bit that is set (of bits other than 0). By halves
// where words are of 32 bits: i686 would call into libgcc for the whole.
int LowestBit(uint64_t bits) {
  if (sizeof(void*) == 8) return __builtin_ctzll(bits);
  const uint32_t low = static_cast<uint32_t>(bits);
  return low ? __builtin_ctz(low) : 32 + __builtin_ctz(static_cast<uint32_t>(bits >> 32));
}

// As SplitPlainBySearch, from the separators' bits.
PlainFields SplitPlainByBits(const RowLayout& layout, std::string_view row, int last) {
  uint64_t bits = SeparatorBits(row.data(), row.size(), layout.separator);
  PlainFields f = {{}, {}, 0};
  for (size_t start = 0;;) {
    const size_t end = bits ? static_cast<size_t>(LowestBit(bits)) : row.size();
    if (f.fields == layout.kappa) f.kappa = row.substr(start, end - start);
    if (f.fields == layout.tempt) f.tempt = row.substr(start, end - start);
    ++f.fields;
    if (!bits || f.fields > last) return f;
    bits &= bits - 1;
    start = end + 1;
  }
}

}  // namespace

RowOutcome AnswerPlainRow(const RowLayout& layout, std::string_view row, PairFunction f, void* context, char* at,
                          char** end) {
  const int last = std::max(std::max(layout.kappa, layout.tempt), layout.width - 1);
  const PlainFields fields = row.size() >= kBitsRowMin && row.size() <= kBitsRowMax
                                 ? SplitPlainByBits(layout, row, last)
                                 : SplitPlainBySearch(layout, row, last);
  if (fields.fields <= layout.kappa || fields.fields <= layout.tempt) return RowOutcome::kNotPlain;
  // Only a field that is a number as written, no blanks, no U+2212, reads so;
  // ReadCell then gives the same number.
  double kappa, tempt, t50 = 0;
  const std::string_view k = fields.kappa, t = fields.tempt;
  if (ReadDecimal(k.data(), k.data() + k.size(), &kappa) != NumberRead::kNumber ||
      ReadDecimal(t.data(), t.data() + t.size(), &tempt) != NumberRead::kNumber)
    return RowOutcome::kNotPlain;
  if (!f(kappa, tempt, &t50, context)) return RowOutcome::kFailed;
  RowOutcome outcome;
  *end = WriteAnswer(layout, row, fields.fields, tempt, t50, at, &outcome);
  return outcome;
}

namespace {

// Why a row whose cells are not two numbers has no t50.
std::string BadRowMessage(const RowLayout& layout, const FramedRow& row, const RowCells& c) {
  if (!c.present) {
    // Kappa is named first when both are missing. With kappa at 1, tempt at 4 and 3 fields, the
    // message names column 5 and says the row has 3 columns.
    const int missing = c.fields <= layout.kappa ? layout.kappa : layout.tempt;
    return Where(row) + ", column " + std::to_string(missing + 1) + " (" +
           SafeExcerpt(missing == layout.kappa ? layout.kappaName : layout.temptName, 40) +
           "): no such cell, the row has " + std::to_string(c.fields) + (c.fields == 1 ? " column" : " columns") +
           "\n";
  }
  if (c.kappaRead != CellRead::kNumber)
    return CellProblem(layout, row, layout.kappa, layout.kappaName, c.kappaRead, c.kappaContent);
  return CellProblem(layout, row, layout.tempt, layout.temptName, c.temptRead, c.temptContent);
}

}  // namespace

// A cell as RFC 4180 writes it: quoted where it must be.
void AppendTextCell(char separator, const std::string& text, std::string* out) {
  bool quote = text.empty() || text.front() == ' ' || text.back() == ' ';
  for (const char c : text) quote = quote || c == separator || c == '"' || c == '\n' || c == '\r';
  if (!quote) {
    *out += text;
    return;
  }
  *out += '"';
  for (const char c : text) {
    if (c == '"') *out += '"';
    *out += c;
  }
  *out += '"';
}

namespace {

// The t50 (and t50_kind) of a row without an answer, after its cells.
void AppendNoAnswer(const RowLayout& layout, std::string* out) {
  *out += layout.separator;
  if (!layout.missing.empty()) AppendTextCell(layout.separator, layout.missing, out);
  if (layout.kindColumn) *out += layout.separator;
}

}  // namespace

RowOutcome AnswerRow(const RowLayout& layout, const FramedRow& row, PairFunction f, void* context,
                     std::string* out, std::string* message) {
  const char sep = layout.separator;
  if (row.kind == FramedKind::kTooLong) {
    FillUp(layout, 1, out);
    AppendNoAnswer(layout, out);
    *out += '\n';
    if (message)
      *message += Where(row) + ": a row longer than " + std::to_string(kCsvRowMax) + " bytes: '" +
                  SafeExcerpt(row.text.substr(0, kSafeExcerptBytes)) + "...'\n";
    return RowOutcome::kBad;
  }
  if (!layout.lacking.empty()) {
    const bool empty_cells = row.text.empty() || AllFieldsEmpty(row.text, sep);
    AnswerNotData(layout, row.text, !empty_cells, out);
    return empty_cells ? RowOutcome::kEmptyCells : RowOutcome::kBad;
  }
  const RowCells cells = ReadRowCells(layout, row.text);
  if (cells.kappaRead == CellRead::kNumber && cells.temptRead == CellRead::kNumber) {
    double t50 = 0;
    if (!f(cells.kappa, cells.tempt, &t50, context)) return RowOutcome::kFailed;
    return AppendAnswer(layout, row.text, cells.fields, cells.tempt, t50, out);
  }
  const bool empty_cells = row.text.empty() || AllFieldsEmpty(row.text, sep);
  out->append(row.text);
  if (!row.text.empty()) {
    FillUp(layout, cells.fields, out);
    if (empty_cells) {  // a row of empty cells stays one
      *out += sep;
      if (layout.kindColumn) *out += sep;
    } else {
      AppendNoAnswer(layout, out);
    }
  }
  *out += '\n';
  if (empty_cells) return RowOutcome::kEmptyCells;
  if (message) *message += BadRowMessage(layout, row, cells);
  return RowOutcome::kBad;
}

void AnswerHeader(const RowLayout& layout, std::string_view header, std::string* out) {
  std::vector<std::string_view> fields;
  SplitAllFields(header, layout.separator, &fields);
  out->append(header);
  // Short by the row names' column, as R reads it back.
  if (!layout.rowNames) FillUp(layout, static_cast<int>(fields.size()), out);
  *out += layout.separator;
  AppendTextCell(layout.separator, layout.t50Header, out);
  if (layout.kindColumn) {
    *out += layout.separator;
    AppendTextCell(layout.separator, KindHeader(layout.t50Header), out);
  }
  *out += '\n';
}

void AnswerNotData(const RowLayout& layout, std::string_view row, bool missing, std::string* out) {
  std::vector<std::string_view> fields;
  out->append(row);
  if (!row.empty()) {
    SplitAllFields(row, layout.separator, &fields);
    FillUp(layout, static_cast<int>(fields.size()), out);
    if (missing) {
      AppendNoAnswer(layout, out);
    } else {
      *out += layout.separator;
      if (layout.kindColumn) *out += layout.separator;
    }
  }
  *out += '\n';
}
