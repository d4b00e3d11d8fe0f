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

// Input memory: one chunk; a longer row is a bad row. The batch holds the
// chunk and, per slot of a ring of 2 * threads + 2, up to kCsvSlotBytes of
// lines and their answers: a few MB, at most a few tens at the most threads.
constexpr size_t kCsvChunk = 1 << 20;
constexpr size_t kCsvSlotBytes = 1 << 16;
constexpr int kCsvMaxThreads = 64;
// Bad rows are reported one by one up to this many, then counted.
constexpr long long kCsvReportedBadRows = 100;

// Reads rows from in, writes the answers to out as they are computed (a
// slot of rows goes out once evaluated, without waiting for more input) and
// one message per bad row (line number and text) to messages. A first row is
// a header, answered by a header, when both of its fields begin with a
// letter; a UTF-8 byte-order mark in front is skipped.
// in is read on a thread of its own, out and messages written on another;
// threads workers (1 to kCsvMaxThreads) parse, call f and format, each on a
// slot of its own, so f is called from that many threads at once. Rows come
// out in input order, and the output is the same for every thread count; the
// first row whose f fails ends the batch there. One batch at a time.
CsvBatchResult RunCsvBatch(ByteSource in, PairFunction f, void* context, ByteSink out,
                           ByteSink messages, int threads);

// Ends the running batch after the slot being written, at a whole row, with
// kInterrupted; made before a batch, ends it before its first row. Safe in a
// signal handler and from any thread.
void InterruptCsvBatch();
