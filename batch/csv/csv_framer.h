// Bytes to rows. The framer checks the encoding (a UTF-8 byte-order mark is
// skipped, UTF-16 refused), takes a first line "sep=X" as the dialect's hint,
// finds the dialect from the first row that is not a line of spaces, and
// cuts rows at line ends (LF, CRLF, CR) outside quotes: a quoted field
// (RFC 4180) keeps its separators, doubled quotes and line breaks inside its
// row, by the quote rule of csv_field.h. Synchronous: it reads its source on the
// caller's thread, when it needs more bytes.
#pragma once

#include <stddef.h>

#include <string>
#include <string_view>
#include <vector>

#include "batch/csv/byte_stream.h"
#include "batch/csv/csv_dialect.h"
#include "batch/csv/csv_field.h"

// A row of more bytes than this (its line end not counted, its quoted line
// breaks counted) is too long: reported, its bytes not kept.
constexpr size_t kCsvRowMax = 1 << 20;
// Of a row too long, this many bytes are kept to show.
constexpr size_t kTooLongExcerpt = 200;

enum class FramedKind { kRow, kSepLine, kTooLong };

struct FramedRow {
  FramedKind kind;
  std::string_view text;  // without its line end (too long: its first bytes); valid until the next call
  long long row;          // as a sheet counts rows, from 1; the sep= line is row 0
  long long line;         // the line it starts on, from 1
};

enum class FrameStep { kRow, kNeedsRead, kEnd, kReadError, kUtf16 };

struct CsvFramer {
  ByteSource in;
  CsvDialect dialect;    // kDetect until the first row that is not a line of spaces
  std::vector<char> buffer;
  size_t begin, scan, have;  // buffer[begin, have): not yet framed; scan: framed up to
  bool atEnd, started, sawRow;
  bool byteOrderMark;    // the input began with UTF-8's
  FieldState state;      // of the field being scanned
  bool skipping;         // inside a row too long
  bool crSeen;           // the byte before scan was a CR inside quotes
  long long breaks;      // line breaks inside quotes in the row being scanned
  long long row, line;   // of the next row
  long long bytesRead;
  long long position;    // of a source read at places: the offset of buffer[have]
  std::string excerpt;   // of a row too long
};

void StartFraming(CsvFramer* f, ByteSource in, CsvDialect dialect);

// The next row. With mayRead false, kNeedsRead when a read is needed first.
// kReadError and kUtf16 carry the reason.
FrameStep NextRow(CsvFramer* f, FramedRow* row, bool mayRead, std::string* reason);

// Whole rows that need no framing, from those in hand: lines ending in LF,
// without quotes or CRs, none too long, at most maxBytes of them (less than
// kCsvRowMax). *block holds them, each with its LF; the count of rows, 0 when
// the next row is not such a line, -1 when no whole line is in hand but more
// bytes may come (then ReadMoreBytes). Only once the first row that is not
// a line of spaces has been framed.
long long NextPlainRows(CsvFramer* f, size_t maxBytes, std::string_view* block);
// Reads once more into the framer; false on a read error (its reason).
bool ReadMoreBytes(CsvFramer* f, std::string* reason);
// Of whole lines at the start of data[0, size), the bytes of those that
// NextPlainRows would take (up to the line of the first quote, CR or empty
// line), and their count in *rows.
size_t PlainLinesAtStart(const char* data, size_t size, long long* rows);

// Of a source read at places (ByteSource::readAt): the offset of the next
// byte to frame, and whether it starts a line that NextPlainRows may take.
long long FramingOffset(const CsvFramer& f);
bool AtPlainLineStart(const CsvFramer& f);
// Frames on from offset, a line's start, as row and line; what the framer
// held is dropped. The rows before it were plain lines, the first row that
// is not a line of spaces among them.
void PlaceFraming(CsvFramer* f, long long offset, long long row, long long line);

// A framer's dialect as a first row shows it, outside quotes: a tab, else a
// pipe where pipes outnumber commas and semicolons, else a semicolon, else a
// comma.
CsvDialect DetectDialect(std::string_view row);
