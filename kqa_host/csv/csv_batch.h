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
struct ByteSink {
  bool (*write)(void* context, const char* data, size_t size, size_t* written, std::string* reason);
  void* context;
};

// T50 of one pair; false when it cannot be evaluated at all.
typedef bool (*PairFunction)(double kappa, double tempt, double* t50, void* context);

enum class BatchEnd { kComplete, kReadError, kWriteError, kEvaluationFailed };

struct CsvBatchResult {
  long long rows;     // rows computed and written out whole
  long long badRows;  // rows that are not two numbers
  BatchEnd end;
  long long lines;    // lines answered before the end
  std::string reason; // of a read or write error
};

// Input memory: one chunk; a longer row is a bad row. The whole batch holds
// a few MB (the chunk, four batches of rows, an output buffer).
constexpr size_t kCsvChunk = 1 << 20;
// Bad rows are reported one by one up to this many, then counted.
constexpr long long kCsvReportedBadRows = 100;

// Reads rows from in, writes the answers to out as they are computed (a
// batch of rows goes out once evaluated, without waiting for more input) and
// one message per bad row (line number and text) to messages. A first row is a header, answered by a header, when both of its
// fields begin with a letter; a UTF-8 byte-order mark in front is skipped.
// f is called on the calling thread only, one call at a time; in is read on
// a thread of its own, out and messages written on another. One batch at a
// time.
CsvBatchResult RunCsvBatch(ByteSource in, PairFunction f, void* context, ByteSink out,
                           ByteSink messages);
