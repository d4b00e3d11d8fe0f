// The batch path: rows "kappa,tempt" in, rows "kappa,tempt,t50" out, read and
// written in bounded chunks whatever the size of the input.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

// Up to size bytes into buffer: the count, 0 at the end, -1 on a read error
// (its reason in *reason).
struct ByteSource {
  long long (*read)(void* context, char* buffer, size_t size, std::string* reason);
  void* context;
};

// All of data, or false with the reason and in *written how much went out.
// After a failed write, takeBack (where set) drops the last bytes written, a
// cut row, where the sink can (a regular file can; a pipe's reader has them).
struct ByteSink {
  bool (*write)(void* context, const char* data, size_t size, size_t* written, std::string* reason);
  void* context;
  void (*takeBack)(void* context, size_t bytes);
};

// T50 of one pair; false when it cannot be evaluated at all.
typedef bool (*PairFunction)(double kappa, double tempt, double* t50, void* context);

enum class BatchEnd { kComplete, kReadError, kWriteError, kEvaluationFailed, kInterrupted };

struct CsvBatchResult {
  long long rows;     // rows computed and written out whole
  long long badRows;  // rows that are not two numbers
  BatchEnd end;
  long long lines;    // lines answered before the end
  std::string reason; // of a read or write error
};

// A row of more bytes than this (its line end not counted) is a bad row. The
// batch holds one such row and, per slot of a ring of threads + 3, up to
// kCsvSlotBytes of lines and their answers (about 0.6 MB): some 12 MB at 15
// threads, at most some 45 MB.
constexpr size_t kCsvRowMax = 1 << 20;
constexpr size_t kCsvSlotBytes = 1 << 18;
constexpr int kCsvMaxThreads = 64;
// Bad rows are reported one by one up to this many, then counted.
constexpr long long kCsvReportedBadRows = 100;

// How the fields of a row are separated, and the decimal separator.
//   kComma:     1.5,2        (RFC 4180)
//   kSemicolon: 1,5;2        the spreadsheet's CSV where the decimal
//                            separator is a comma (German, French, ...)
//   kTab:       1.5<TAB>2    tab-separated text; a decimal comma is read too
// kDetect picks one from the first row that is not blank: a tab, else a
// semicolon, else a comma.
enum class CsvDialect { kDetect, kComma, kSemicolon, kTab };

// Reads rows from in, writes the answers to out as they are computed (a
// slot of rows goes out once evaluated, without waiting for more input) and
// one message per bad row (line number and text) to messages. Lines end in
// LF, CRLF or CR; a field may be quoted ("1.5"); the answers are in the
// input's dialect. A first row is a header, answered by a header, when both
// of its fields begin with a letter; a UTF-8 byte-order mark in front is
// skipped, and UTF-16 text (its byte-order mark) is refused as a read error
// before the first line.
// in is read on a thread of its own, out and messages written on another;
// threads workers (1 to kCsvMaxThreads) parse, call f and format, each on a
// slot of its own, so f is called from that many threads at once. Rows come
// out in input order, and the output is the same for every thread count; the
// first row whose f fails ends the batch there. One batch at a time.
CsvBatchResult RunCsvBatch(ByteSource in, PairFunction f, void* context, ByteSink out,
                           ByteSink messages, int threads, CsvDialect dialect = CsvDialect::kDetect);

// How far the running batch is: input bytes read and rows written. Safe from
// any thread; updated once per slot.
void ReadCsvBatchProgress(long long* bytesRead, long long* rowsWritten);

// Ends the running batch after the slot being written, at a whole row, with
// kInterrupted; made before a batch, ends it before its first row. Safe in a
// signal handler and from any thread.
void InterruptCsvBatch();
