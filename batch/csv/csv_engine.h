// The CSV engine: a CSV table in, the same table out with a t50 column
// added, read and written in bounded chunks whatever the size of the input.
#pragma once

#include <stddef.h>

#include <atomic>
#include <string>

#include "batch/csv/byte_stream.h"
#include "batch/csv/csv_columns.h"
#include "batch/csv/csv_dialect.h"
#include "batch/csv/csv_framer.h"
#include "batch/csv/csv_row.h"

enum class CsvEngineEnd {
  kComplete,
  kRefused,  // nothing computed: the columns or the decimal separator cannot be told (reason)
  kReadError,
  kNotUtf8,  // a row is not UTF-8 (reason): the rows before it are written
  kWriteError,
  kEvaluationFailed,
  kInterrupted,
};

struct CsvEngineResult {
  long long rows;     // rows computed and written out whole
  long long badRows;  // rows whose kappa or tempt is no number
  CsvEngineEnd end;
  long long lines;    // lines answered before the end
  std::string reason; // of a refusal, a read or a write error
  long long coarseRows = 0;  // of rows, half-times below kCoarseT50
};

// What the caller watches and steers while a run goes on; every member
// safe from any thread, the interrupt from a signal handler too.
struct CsvEngineControl {
  // Ends the run after the slot being written, at a whole row, with
  // kInterrupted; set before a run, ends it before its first row. A run
  // takes it: it is clear again once the run is over.
  std::atomic<bool> interrupt{false};
  // How far the run is: input bytes read and rows written, from 0 at its
  // start; updated once per slot.
  std::atomic<long long> bytesRead{0}, rowsWritten{0};
};
static_assert(std::atomic<bool>::is_always_lock_free, "the interrupt is set from a signal handler");

struct CsvEngineOptions {
  CsvDialect dialect = CsvDialect::kDetect;
  DecimalMark decimal = DecimalMark::kDetect;
  ColumnAsked kappa = DefaultKappaColumn();
  ColumnAsked tempt = DefaultTemptColumn();
  bool kindColumn = false;  // a column t50_kind: "half-time", "coarse half-time" or "interval end"
  std::string t50Header = kDefaultT50Header;  // the added column's header
  std::string missing;      // the t50 of a row without an answer (empty, NaN, NA)
  int threads = 1;          // 1 to kCsvMaxThreads
  CsvEngineControl* control = nullptr;  // none: a run that nothing interrupts or watches
  std::string speaker;      // put before each note (the program's name); the other messages go bare
};

// Per slot of a ring of kCsvSlotsPerWorker a worker + 2 (room for every
// worker to go on while the slot before theirs is still being worked on):
// up to kCsvSlotBytes of rows (or kCsvSlotRows rows framed one by one) and
// one more row of up to kCsvRowMax, their answers and their places: under
// 1 MB for rows of ordinary length, some 3 MB at most. Slots this large keep
// the hand-overs between the threads few (under Wine each may be a call to
// its server).
constexpr size_t kCsvSlotBytes = 1 << 18;
constexpr size_t kCsvSlotRows = 8192;
constexpr int kCsvSlotsPerWorker = 2;
constexpr int kCsvMaxThreads = 64;
// Bad rows are reported one by one up to this many, then counted.
constexpr long long kCsvReportedBadRows = 100;

// Reads the table from in and writes to out, as they are computed (a slot of
// rows goes out once evaluated, without waiting for more input), one row out
// for every row in, in order: the row's bytes as they came, then t50 in the
// file's dialect and decimal separator. A header gets "t50" (or as named);
// a bad row an empty t50 and a message on messages naming its row, column and
// cell; a row that leads the table but is no header an empty t50, and a note;
// an empty line stays empty. The columns are found from the rows that lead the
// table, and again from a new header after an empty line (csv_columns.h);
// when they cannot be, or the decimal separator cannot be told from the
// numbers, the run is refused (kRefused) before any output. threads workers read the numbers, call f and make the answers,
// each on a slot of its own, so f is called from that many threads at once;
// the output is the same for every thread count, and the first row whose f
// fails ends the run there. Runs may go on at once, each with its own control.
CsvEngineResult RunCsvEngine(ByteSource in, PairFunction f, void* context, ByteSink out, ByteSink messages,
                             const CsvEngineOptions& options);

