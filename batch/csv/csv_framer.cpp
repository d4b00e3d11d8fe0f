#include "batch/csv/csv_framer.h"

#include <emmintrin.h>
#include <stdint.h>
#include <string.h>

#include "batch/csv/csv_names.h"
#include "batch/csv/find_byte.h"
#include "common/letter_case.h"

namespace {

// The buffer holds the longest row and its CRLF; the rest makes reads large.
constexpr size_t kBufferBytes = 2 * kCsvRowMax + 2;

const char kUtf16NoMarkReason[] =
    "the file looks like UTF-16 text without a byte-order mark (every other byte of its first characters is "
    "zero), not UTF-8: save it as CSV UTF-8 (in R: fileEncoding = \"UTF-8\"), or convert it, for example with "
    "iconv -f UTF-16LE -t UTF-8 (UTF-16BE when the zero bytes come first)";

// ASCII characters in UTF-16, either byte order: a zero byte and one that is
// not, in the first two code units there are.
bool LooksUtf16(const char* data, size_t size) {
  if (size < 2) return false;
  const size_t units = size >= 4 ? 2 : 1;
  for (int zero_at = 0; zero_at < 2; ++zero_at) {
    bool all = true;
    for (size_t u = 0; u < units; ++u)
      all = all && data[2 * u + zero_at] == 0 && data[2 * u + 1 - zero_at] != 0;
    if (all) return true;
  }
  return false;
}

const char kUtf16Reason[] =
    "the file is UTF-16 text (its byte-order mark says so), not UTF-8: save it as CSV UTF-8 (in the "
    "spreadsheet: Save As, CSV UTF-8), or convert it, for example with iconv -f UTF-16 -t UTF-8";

// Before the dialect is known, any of the three separates fields.
bool IsSeparator(char c, CsvDialect dialect) {
  if (dialect == CsvDialect::kDetect) return c == ',' || c == ';' || c == '\t' || c == '|';
  return c == FieldSeparator(dialect);
}

// "sep=," "sep=;" "sep=<TAB>" "sep=|": the hint a spreadsheet reads on a first line.
bool IsSepLine(std::string_view text, CsvDialect* dialect) {
  if (text.size() != 5 || SmallLetters(reinterpret_cast<const unsigned char*>(text.data()), 4) != "sep=") return false;
  switch (text[4]) {
    case ',': *dialect = CsvDialect::kComma; return true;
    case ';': *dialect = CsvDialect::kSemicolon; return true;
    case '\t': *dialect = CsvDialect::kTab; return true;
    case '|': *dialect = CsvDialect::kPipe; return true;
    default: return false;
  }
}

// Reads once into the free end of the buffer, first moving the unframed
// bytes to its front. False on a read error.
bool ReadMore(CsvFramer* f, std::string* reason) {
  if (f->skipping) f->begin = f->scan;  // a row too long is not kept
  if (f->begin > 0) {
    memmove(f->buffer.data(), f->buffer.data() + f->begin, f->have - f->begin);
    f->scan -= f->begin;
    f->have -= f->begin;
    f->begin = 0;
  }
  char* const into = f->buffer.data() + f->have;
  const size_t room = f->buffer.size() - f->have;
  const long long n = f->in.readAt ? f->in.readAt(f->in.context, f->position, into, room, reason)
                                   : f->in.read(f->in.context, into, room, reason);
  if (n < 0) return false;
  f->position += n;
  if (n == 0) f->atEnd = true;
  f->have += static_cast<size_t>(n);
  f->bytesRead += n;
  return true;
}

// The row that starts at begin and ends at end; next is past its line end.
void EndRow(CsvFramer* f, size_t end, size_t next, FramedRow* row) {
  row->row = f->row++;
  row->line = f->line;
  f->line += 1 + f->breaks;
  if (f->skipping) {
    row->kind = FramedKind::kTooLong;
    row->text = f->excerpt;
  } else {
    row->kind = FramedKind::kRow;
    row->text = std::string_view(f->buffer.data() + f->begin, end - f->begin);
  }
  f->begin = f->scan = next;
  f->state = FieldState::kStart;
  f->skipping = false;
  f->crSeen = false;
  f->breaks = 0;
}

// A whole row without quotes or CRs, found by FindByte alone: the common row.
bool FastRow(CsvFramer* f, FramedRow* row) {
  if (f->scan != f->begin || f->state != FieldState::kStart || f->skipping) return false;
  const char* data = f->buffer.data() + f->begin;
  const size_t left = f->have - f->begin;
  const char* nl = FindByte(data, data + (left < kCsvRowMax + 1 ? left : kCsvRowMax + 1), '\n');
  if (!nl) return false;
  const size_t length = static_cast<size_t>(nl - data);
  if (FindByte(data, nl, '"') || FindByte(data, nl, '\r')) return false;
  f->scan = f->begin + length;
  EndRow(f, f->begin + length, f->begin + length + 1, row);
  return true;
}

// Scans from f->scan; true when a row ended (then *row is set), false when
// more bytes are needed (or, at the end of the input, none are left).
bool ScanRow(CsvFramer* f, FramedRow* row) {
  const char* const b = f->buffer.data();
  size_t i = f->scan;
  FieldState state = f->state;
  for (; i < f->have; ++i) {
    const char c = b[i];
    if (state == FieldState::kQuoted) {
      if (c == '\n') f->breaks += !f->crSeen;
      else if (c == '\r') ++f->breaks;
      f->crSeen = c == '\r';
    } else if (c == '\n' || c == '\r') {
      size_t next = i + 1;
      if (c == '\r') {
        if (next == f->have && !f->atEnd) break;  // an LF may follow
        if (next < f->have && b[next] == '\n') ++next;
      }
      f->scan = i;
      EndRow(f, i, next, row);
      return true;
    }
    state = NextFieldState(state, c, IsSeparator(c, f->dialect));
    if (!f->skipping && i + 1 - f->begin > kCsvRowMax) {
      f->skipping = true;
      f->excerpt.assign(b + f->begin, kTooLongExcerpt);
    }
  }
  f->scan = i;
  f->state = state;
  if (i == f->have && f->atEnd && (f->begin < f->have || f->skipping)) {
    EndRow(f, f->have, f->have, row);
    return true;
  }
  return false;
}

const char* LastLineEnd(const char* begin, const char* end) {
  for (const char* c = end; c > begin; --c)
    if (c[-1] == '\n') return c - 1;
  return nullptr;
}

// Over data[0, size), which starts a line: the place of the first quote, CR
// or empty line (which may head a new block: csv_columns.h), size when none,
// and the LFs before it; sixteen bytes at a time in SSE2 registers (both
// builds have them), the LFs summed in byte lanes folded before one can pass
// 255.
size_t ScanPlain(const char* data, size_t size, long long* lineEnds) {
  const __m128i lf = _mm_set1_epi8('\n'), quote = _mm_set1_epi8('"'), cr = _mm_set1_epi8('\r');
  long long n = 0;
  size_t i = 0;
  bool special = false;
  unsigned after_lf = 1;  // the bit of an LF just before: the start is a line's
  while (i + 16 <= size && !special) {
    __m128i lanes = _mm_setzero_si128();
    const size_t stop = size - i > 255 * 16 ? i + 255 * 16 : size;
    for (; i + 16 <= stop; i += 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      const __m128i lfs = _mm_cmpeq_epi8(x, lf);
      const unsigned lf_bits = static_cast<unsigned>(_mm_movemask_epi8(lfs));
      if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, cr))) ||
          (lf_bits & ((lf_bits << 1) | after_lf))) {
        special = true;
        break;
      }
      after_lf = lf_bits >> 15;
      lanes = _mm_sub_epi8(lanes, lfs);
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    n += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
  }
  for (; i < size && data[i] != '"' && data[i] != '\r'; ++i) {
    if (data[i] == '\n' && (i == 0 || data[i - 1] == '\n')) break;
    n += data[i] == '\n';
  }
  *lineEnds = n;
  return i;
}

// Whether the first bytes tell the byte-order marks (UTF-8's, and UTF-16's
// after it or alone) apart from text, as soon as they can.
bool KnowsTheStart(const char* data, size_t have) {
  const auto could_be = [&](const char* mark, size_t from, size_t size) {
    for (size_t i = from; i < from + size && i < have; ++i)
      if (data[i] != mark[i - from]) return false;
    return true;
  };
  const bool utf8 = could_be(kUtf8ByteOrderMark, 0, 3);
  if (utf8 && have < 3) return false;
  const size_t from = utf8 ? 3 : 0;
  // UTF-16 without a mark: two bytes tell it from text, four confirm it.
  if (have < from + 2) return false;
  const bool could_be_utf16 = (data[from] == 0) != (data[from + 1] == 0);
  return !could_be_utf16 || have >= from + 4;
}

}  // namespace

long long NextPlainRows(CsvFramer* f, size_t maxBytes, std::string_view* block) {
  if (!f->started || !f->sawRow || f->scan != f->begin || f->state != FieldState::kStart || f->skipping) return 0;
  const char* const data = f->buffer.data() + f->begin;
  const size_t left = f->have - f->begin;
  const size_t whole = left < maxBytes ? left : maxBytes;
  if (!LastLineEnd(data, data + whole)) return left < maxBytes && !f->atEnd ? -1 : 0;
  long long rows = 0;
  const size_t size = PlainLinesAtStart(data, whole, &rows);
  if (size == 0) return 0;
  *block = std::string_view(data, size);
  f->begin = f->scan = f->begin + size;
  f->row += rows;
  f->line += rows;
  return rows;
}

size_t PlainLinesAtStart(const char* data, size_t size, long long* rows) {
  *rows = 0;
  const char* end = LastLineEnd(data, data + size);
  if (!end) return 0;
  // Cut before the line of the first quote, CR or empty line.
  size = static_cast<size_t>(end + 1 - data);
  const size_t special = ScanPlain(data, size, rows);
  if (special < size) {
    if (!(end = LastLineEnd(data, data + special))) {
      *rows = 0;
      return 0;
    }
    size = static_cast<size_t>(end + 1 - data);
    ScanPlain(data, size, rows);
  }
  return size;
}

long long FramingOffset(const CsvFramer& f) { return f.position - static_cast<long long>(f.have - f.begin); }

bool AtPlainLineStart(const CsvFramer& f) {
  return f.started && f.sawRow && f.scan == f.begin && f.state == FieldState::kStart && !f.skipping;
}

void PlaceFraming(CsvFramer* f, long long offset, long long row, long long line) {
  f->begin = f->scan = f->have = 0;
  f->position = offset;
  f->atEnd = false;
  f->state = FieldState::kStart;
  f->skipping = f->crSeen = false;
  f->breaks = 0;
  f->row = row;
  f->line = line;
  f->bytesRead = offset;
}

bool ReadMoreBytes(CsvFramer* f, std::string* reason) {
  if (ReadMore(f, reason)) return true;
  f->atEnd = true;
  f->begin = f->scan = f->have;
  return false;
}

CsvDialect DetectDialect(std::string_view text) {
  size_t semicolons = 0, commas = 0, pipes = 0;
  FieldState state = FieldState::kStart;
  for (const char c : text) {
    if (state != FieldState::kQuoted) {
      if (c == '\t') return CsvDialect::kTab;
      semicolons += c == ';';
      commas += c == ',';
      pipes += c == '|';
    }
    state = NextFieldState(state, c, c == ',' || c == ';' || c == '|');
  }
  // A pipe in a comma file's cell ("m|s") is no separator; sqlite3's notes' commas are none either.
  if (pipes > commas + semicolons) return CsvDialect::kPipe;
  return semicolons ? CsvDialect::kSemicolon : CsvDialect::kComma;
}

void StartFraming(CsvFramer* f, ByteSource in, CsvDialect dialect) {
  f->in = in;
  f->dialect = dialect;
  f->buffer.assign(kBufferBytes, '\0');
  f->begin = f->scan = f->have = 0;
  f->atEnd = f->started = f->sawRow = f->byteOrderMark = false;
  f->state = FieldState::kStart;
  f->skipping = f->crSeen = false;
  f->breaks = 0;
  f->row = f->line = 1;
  f->bytesRead = f->position = 0;
  f->excerpt.clear();
}

FrameStep NextRow(CsvFramer* f, FramedRow* row, bool mayRead, std::string* reason) {
  for (;;) {
    if (!f->started && (f->atEnd || KnowsTheStart(f->buffer.data(), f->have))) {
      f->started = true;
      const char* data = f->buffer.data();
      if (f->have >= 3 && memcmp(data, kUtf8ByteOrderMark, 3) == 0) {
        f->begin = f->scan = 3;
        f->byteOrderMark = true;
      }
      if (f->have - f->begin >= 2 &&
          (memcmp(data + f->begin, "\xFF\xFE", 2) == 0 || memcmp(data + f->begin, "\xFE\xFF", 2) == 0)) {
        *reason = kUtf16Reason;
        f->begin = f->scan = f->have;
        f->atEnd = true;
        return FrameStep::kUtf16;
      }
      if (LooksUtf16(data + f->begin, f->have - f->begin)) {
        *reason = kUtf16NoMarkReason;
        f->begin = f->scan = f->have;
        f->atEnd = true;
        return FrameStep::kUtf16;
      }
    }
    if (f->started && (FastRow(f, row) || ScanRow(f, row))) {
      if (!f->sawRow) {
        CsvDialect hinted;
        if (row->kind == FramedKind::kRow && row->line == 1 && IsSepLine(row->text, &hinted)) {
          if (f->dialect == CsvDialect::kDetect) f->dialect = hinted;
          row->kind = FramedKind::kSepLine;
          row->row = 0;
          f->row = 1;
          return FrameStep::kRow;
        }
        if (!IsSpacesOnly(row->text)) {
          f->sawRow = true;
          if (f->dialect == CsvDialect::kDetect) f->dialect = DetectDialect(row->text);
        }
      }
      return FrameStep::kRow;
    }
    if (f->atEnd) return FrameStep::kEnd;
    if (!mayRead) return FrameStep::kNeedsRead;
    if (!ReadMore(f, reason)) {
      f->atEnd = true;
      f->begin = f->scan = f->have;
      return FrameStep::kReadError;
    }
  }
}
