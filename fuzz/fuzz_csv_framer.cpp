// The framer on any bytes, read in pieces of any size, against a reading of
// RFC 4180 written apart from it: a field at a time over the whole input.
// The first byte picks the dialect, the pieces and how rows are taken (one
// by one, or in blocks of plain lines where the framer offers them).
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <string_view>
#include <vector>

#include "batch/csv/csv_framer.h"

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

// Both readings are compared in this form. The text is the row's raw bytes, with quotes, blanks
// and separators kept and the line end dropped; line is the one the row starts on.
struct Row {
  FramedKind kind;
  std::string text;
  long long row, line;
  bool operator==(const Row& o) const { return kind == o.kind && text == o.text && row == o.row && line == o.line; }
};

// --- the reference: the whole input at once ---

struct Reading {
  std::string s;
  size_t at = 0;
  CsvDialect dialect;
  long long line = 1;

  // While the dialect is undecided, each of the four candidates ends a field.
  bool Separator(char c) const {
    if (dialect == CsvDialect::kDetect) return c == ',' || c == ';' || c == '\t' || c == '|';
    return c == FieldSeparator(dialect);
  }
  bool AtLineEnd() const { return at < s.size() && (s[at] == '\n' || s[at] == '\r'); }
  // Call only when AtLineEnd() holds, since s[at] is read unchecked. "\r\n" is stepped over as one
  // line end, a lone '\r' or '\n' too.
  void SkipLineEnd() {
    if (s[at] == '\r' && at + 1 < s.size() && s[at + 1] == '\n') ++at;
    ++at;
  }
  // One field; true when a separator follows it.
  bool Field() {
    // k only looks ahead: a quote opens a quoted field even after blanks, and the blanks stay in
    // the row's text.
    size_t k = at;
    while (k < s.size() && s[k] == ' ') ++k;
    if (k < s.size() && s[k] == '"') {
      at = k + 1;
      for (;;) {
        // A quote that is never closed takes the rest of the input into this row, line ends
        // included.
        if (at >= s.size()) return false;
        const char c = s[at];
        if (c == '"') {
          if (at + 1 < s.size() && s[at + 1] == '"') {
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        // Line ends inside quotes don't end the row but still count as lines. In "\r\n" the '\r'
        // counts and the '\n' after it doesn't, so the pair adds one.
        if (c == '\r' || (c == '\n' && !(at > 0 && s[at - 1] == '\r'))) ++line;
        ++at;
      }
    }
    while (at < s.size() && !AtLineEnd() && !Separator(s[at])) ++at;
    if (at < s.size() && Separator(s[at])) {
      ++at;
      return true;
    }
    return false;
  }
};

// Votes on one row's text, counting separators outside quotes only. The first tab decides at once.
// Pipes must outnumber commas and semicolons together: "a|b|c,d" gives pipe (2 > 1), "a|b,c" gives
// comma (1 > 1 fails). Otherwise one semicolon beats any number of commas, and a row without
// separators is comma.
CsvDialect ReferenceDetect(const std::string& text) {
  Reading r{text, 0, CsvDialect::kDetect};
  size_t semicolons = 0, commas = 0, pipes = 0;
  while (r.at < text.size()) {
    const size_t start = r.at;
    const bool more = r.Field();
    if (more) {
      if (text[r.at - 1] == '\t') return CsvDialect::kTab;
      semicolons += text[r.at - 1] == ';';
      commas += text[r.at - 1] == ',';
      pipes += text[r.at - 1] == '|';
    }
    if (!more) break;
    (void)start;
  }
  if (pipes > commas + semicolons) return CsvDialect::kPipe;
  return semicolons ? CsvDialect::kSemicolon : CsvDialect::kComma;
}

// The rows, or false for UTF-16.
bool ReferenceRows(std::string s, CsvDialect dialect, std::vector<Row>* rows) {
  if (s.compare(0, 3, "\xEF\xBB\xBF") == 0) s.erase(0, 3);
  if (s.compare(0, 2, "\xFF\xFE") == 0 || s.compare(0, 2, "\xFE\xFF") == 0) return false;
  // Without a mark: a zero byte beside one that is not, in each of the first
  // two code units (the first alone when there are fewer than four bytes).
  if (s.size() >= 2) {
    const size_t units = s.size() >= 4 ? 2 : 1;
    bool little = true, big = true;
    for (size_t u = 0; u < units; ++u) {
      little = little && s[2 * u] != 0 && s[2 * u + 1] == 0;
      big = big && s[2 * u] == 0 && s[2 * u + 1] != 0;
    }
    if (little || big) return false;
  }
  Reading r{s, 0, dialect};
  long long number = 1;
  bool seen = false;
  while (r.at < s.size()) {
    const size_t start = r.at;
    const long long line = r.line;
    // Each true result has moved past a separator, so the loop ends at the row's line end or at
    // the end of the input.
    while (r.Field()) {
    }
    Row row{FramedKind::kRow, s.substr(start, r.at - start), number, line};
    if (r.at < s.size()) r.SkipLineEnd();
    ++r.line;
    // Tested after the whole row is read, so the next row still starts in the right place; from
    // here on only the excerpt stands for this one, in the detection below too.
    if (row.text.size() > kCsvRowMax) row = {FramedKind::kTooLong, row.text.substr(0, kTooLongExcerpt), number, line};
    ++number;
    if (!seen) {
      const std::string& t = row.text;
      if (line == 1 && row.kind == FramedKind::kRow && t.size() == 5 && (t[0] | 32) == 's' && (t[1] | 32) == 'e' &&
          (t[2] | 32) == 'p' && t[3] == '=' && (t[4] == ',' || t[4] == ';' || t[4] == '\t' || t[4] == '|')) {
        if (r.dialect == CsvDialect::kDetect)
          r.dialect = t[4] == ',' ? CsvDialect::kComma : t[4] == ';' ? CsvDialect::kSemicolon
                    : t[4] == '\t' ? CsvDialect::kTab : CsvDialect::kPipe;
        row.kind = FramedKind::kSepLine;
        row.row = 0;
        number = 1;
      } else if (t.find_first_not_of(' ') != std::string::npos) {
        seen = true;
        // The first row that isn't blank decides. It was itself split with all four separators;
        // the chosen one applies from the next row on.
        if (r.dialect == CsvDialect::kDetect) r.dialect = ReferenceDetect(t);
      }
    }
    rows->push_back(row);
  }
  return true;
}

// --- the framer, in pieces ---

struct Pieces {
  const uint8_t* data;
  size_t size, at, piece;
};

long long Read(void* context, char* buffer, size_t size, std::string*) {
  Pieces& p = *static_cast<Pieces*>(context);
  size_t n = p.size - p.at;
  if (n > size) n = size;
  if (n > p.piece) n = p.piece;
  memcpy(buffer, p.data + p.at, n);
  p.at += n;
  return static_cast<long long>(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const CsvDialect dialects[] = {CsvDialect::kDetect, CsvDialect::kComma, CsvDialect::kSemicolon, CsvDialect::kTab,
                                 CsvDialect::kPipe};
  const CsvDialect dialect = dialects[data[0] % 5];
  // Two three-bit factors give pieces of 1 to 50 bytes: 0xFF gives 1 + 7 * 7 = 50, and a zero
  // factor gives single bytes.
  const size_t piece = 1 + (data[0] >> 2 & 7) * (data[0] >> 5 & 7);
  const bool blocks = data[0] & 0x80;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

  std::vector<Row> want;
  const bool utf8 = ReferenceRows(input, dialect, &want);

  Pieces p = {data + 1, size - 1, 0, piece};
  CsvFramer f;
  StartFraming(&f, {Read, &p}, dialect);
  std::vector<Row> got;
  std::string reason;
  for (int turn = 0;; ++turn) {
    std::string_view block;
    // Taken before the call, because a block brings no numbers of its own: its i-th line must be
    // row first + i on line first_line + i.
    const long long first = f.row, first_line = f.line;
    const long long n = blocks ? NextPlainRows(&f, 1 + turn % 64, &block) : 0;
    if (n > 0) {
      size_t at = 0;
      for (long long i = 0; i < n; ++i) {
        const size_t nl = block.find('\n', at);
        Check(nl != std::string_view::npos);
        got.push_back({FramedKind::kRow, std::string(block.substr(at, nl - at)), first + i, first_line + i});
        at = nl + 1;
      }
      // The block must hold exactly n lines, with nothing after the last '\n'.
      Check(at == block.size());
      continue;
    }
    FramedRow row;
    const FrameStep step = NextRow(&f, &row, true, &reason);
    if (step == FrameStep::kEnd) break;
    if (step == FrameStep::kUtf16) {
      Check(!utf8);
      return 0;
    }
    // Read reports no errors, so any other step is a failure.
    Check(step == FrameStep::kRow);
    got.push_back({row.kind, std::string(row.text), row.row, row.line});
  }
  Check(utf8);
  Check(got.size() == want.size());
  for (size_t i = 0; i < got.size(); ++i) Check(got[i] == want[i]);
  // The count covers every input byte, a byte order mark included.
  Check(f.bytesRead == static_cast<long long>(size - 1));
  return 0;
}
