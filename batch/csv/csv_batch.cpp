#include "batch/csv/csv_batch.h"

#include <stdint.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "batch/csv/csv_cell.h"
#include "batch/csv/ordered_map.h"
#include "batch/number_text/number_text.h"

// The framer cuts the input into rows on the reader's thread; slots of rows
// go through the ordered map to the workers, who read the numbers, call the
// function and make the answers, and come back in input order to be written.
// The reader copies bytes and the writer writes them, so neither limits the
// rate at many threads.
namespace {

std::atomic<bool> interrupt_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the interrupt flag is set from a signal handler");
std::atomic<long long> progress_bytes{0}, progress_rows{0};

struct RowRef {
  uint32_t offset, length;  // in the slot's input
  FramedKind kind;
  bool header;
  bool beforeHeader;  // blank, before the first row that is not: echoed
  long long row, line;
};

// Past a row's answer in the slot's output; the top bit: the row was computed.
constexpr uint32_t kComputedBit = 1u << 31;

struct Slot {
  RowLayout layout;
  bool layoutReady;
  std::string input;
  std::vector<RowRef> rows;  // framed one by one; or, with plainRows, none:
  long long plainRows;       // input is that many lines ending in LF
  long long firstRow, firstLine;  // of the plain lines
  std::vector<uint32_t> outEnds;  // one per row answered
  bool byteOrderMark;             // the input's, answered before the first row
  std::string output, messages;
  long long computed, bad;
  long long linesAfter;  // lines framed when the slot was handed on
  BatchEnd end;
  std::string reason;
};

struct Batch {
  CsvBatchOptions options;
  PairFunction f;
  void* context;
  ByteSink out, messages;

  // The reader's.
  CsvFramer framer;
  RowLayout layout;
  bool layoutReady = false;
  bool decimalPending = false;
  bool byteOrderMarkAnswered = false;  // a tab file's decimal separator, found from its first slot
  std::string note;             // said once, before the first rows

  // The writer's; workers read reported.
  std::atomic<long long> reported{0};
  CsvBatchResult result = {0, 0, BatchEnd::kComplete, 0, {}};
};

bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

void ClearSlot(Slot& s) {
  s.input.clear();
  s.rows.clear();
  s.plainRows = 0;
  s.outEnds.clear();
  s.byteOrderMark = false;
  s.output.clear();
  s.messages.clear();
  s.computed = s.bad = 0;
  s.end = BatchEnd::kComplete;
  s.reason.clear();
}

// The columns from the first row that is not blank; false when refused.
bool SetLayout(Batch& b, std::string_view first, Slot& s) {
  RowLayout& l = b.layout;
  l.dialect = b.framer.dialect;
  l.separator = FieldSeparator(l.dialect);
  l.kindColumn = b.options.kindColumn;
  ColumnsFound found;
  if (!FindColumns(first, l.separator, b.options.kappa, b.options.tempt, &found, &s.reason)) {
    s.reason = "in the " + std::string(DialectName(l.dialect)) + " dialect, " + s.reason;
    s.end = BatchEnd::kRefused;
    return false;
  }
  l.kappa = found.kappa;
  l.tempt = found.tempt;
  l.width = found.width;
  l.kappaName = found.kappaName;
  l.temptName = found.temptName;
  l.decimal = b.options.decimal;
  if (l.decimal == DecimalMark::kDetect) {
    if (l.dialect == CsvDialect::kSemicolon) l.decimal = DecimalMark::kComma;
    else if (l.dialect == CsvDialect::kComma) l.decimal = DecimalMark::kPoint;
    else b.decimalPending = true;
  }
  b.layoutReady = true;
  if (found.header) s.rows.back().header = true;
  return true;
}

// A tab file's decimal separator from the numbers of the slot's rows; false
// when refused.
bool FindDecimal(Batch& b, Slot& s) {
  b.decimalPending = false;
  DecimalVotes votes = {0, 0, 0, 0};
  std::vector<std::string_view> fields;
  for (const RowRef& r : s.rows) {
    if (r.kind != FramedKind::kRow || r.header) continue;
    SplitAllFields(std::string_view(s.input).substr(r.offset, r.length), b.layout.separator, &fields);
    for (int c : {b.layout.kappa, b.layout.tempt})
      if (c < static_cast<int>(fields.size())) VoteDecimal(CellContent(fields[c]), &votes);
  }
  switch (DecideDecimal(votes)) {
    case DecimalFound::kPoint: b.layout.decimal = DecimalMark::kPoint; break;
    case DecimalFound::kComma: b.layout.decimal = DecimalMark::kComma; break;
    case DecimalFound::kNone:
      b.layout.decimal = DecimalMark::kPoint;
      if (!s.rows.empty())
        b.note = "kqa_batch: note: the tab file's first numbers have no decimal separator; t50 is written with a "
                 "decimal point (--decimal comma for a comma)\n";
      break;
    case DecimalFound::kUnclear:
      s.end = BatchEnd::kRefused;
      s.reason = votes.point && votes.comma
                     ? "the tab file's numbers have decimal points in some cells and decimal commas in others"
                     : "the tab file's numbers could have a decimal separator or a thousands separator (such as "
                       "'2,500' or '1.000')";
      s.reason += "; say which is the decimal separator with --decimal comma or --decimal point";
      return false;
  }
  return true;
}

// Whole rows into a slot, as many as are in hand without another read (one
// read when the slot is still empty). Before the first row that is not blank
// it reads on, so that a refusal comes before any output (unless a slot's
// worth of blank lines comes first); so it does while a tab file's decimal
// separator is still to be found. False when the slot is the last.
bool Fill(Batch& b, Slot& s, const std::atomic<bool>& stopping) {
  ClearSlot(s);
  bool more = true;
  std::string_view plain;
  if (b.layoutReady && !b.decimalPending) {
    s.firstRow = b.framer.row;
    s.firstLine = b.framer.line;
    long long plain_rows;
    while ((plain_rows = NextPlainRows(&b.framer, kCsvSlotBytes, &plain)) < 0 && !stopping) {
      if (!ReadMoreBytes(&b.framer, &s.reason)) {
        s.end = BatchEnd::kReadError;
        plain_rows = 0;
        more = false;
        break;
      }
    }
    if (plain_rows > 0) {
      s.plainRows = plain_rows;
      s.input.assign(plain);
    }
  }
  while (more && s.plainRows == 0 && s.input.size() < kCsvSlotBytes && s.rows.size() < kCsvSlotRows && !stopping) {
    FramedRow row;
    const FrameStep step = NextRow(&b.framer, &row, s.rows.empty() || !b.layoutReady || b.decimalPending, &s.reason);
    if (step == FrameStep::kNeedsRead) break;
    if (step != FrameStep::kRow) {
      if (step != FrameStep::kEnd) s.end = BatchEnd::kReadError;
      more = false;
      break;
    }
    s.rows.push_back({static_cast<uint32_t>(s.input.size()), static_cast<uint32_t>(row.text.size()), row.kind,
                      false, !b.layoutReady && row.kind == FramedKind::kRow && IsBlank(row.text), row.row, row.line});
    s.input.append(row.text);
    if (!b.layoutReady && row.kind == FramedKind::kRow && !IsBlank(row.text) && !SetLayout(b, row.text, s)) {
      more = false;
      break;
    }
  }
  if (b.decimalPending && s.end != BatchEnd::kRefused && !FindDecimal(b, s)) more = false;
  if (s.end == BatchEnd::kRefused) s.rows.clear();  // nothing is answered
  s.layout = b.layout;
  s.layoutReady = b.layoutReady;
  s.byteOrderMark = !b.byteOrderMarkAnswered && b.framer.byteOrderMark && (!s.rows.empty() || s.plainRows);
  b.byteOrderMarkAnswered = b.byteOrderMarkAnswered || s.byteOrderMark;
  s.linesAfter = b.framer.line - 1;
  progress_bytes.store(b.framer.bytesRead, std::memory_order_relaxed);
  return more;
}

// Answers one row; false when f failed (the slot then ends the batch there).
bool Answer(Batch& b, Slot& s, const FramedRow& row, bool header, bool echo) {
  uint32_t computed = 0;
  if (echo || row.kind == FramedKind::kSepLine || (!s.layoutReady && row.kind == FramedKind::kRow)) {
    s.output.append(row.text);
    s.output += '\n';
  } else if (header) {
    AnswerHeader(s.layout, row.text, &s.output);
  } else {
    const bool say = s.bad < kCsvReportedBadRows && b.reported.load(std::memory_order_relaxed) < kCsvReportedBadRows;
    // A row too long before any other: in the layout of a file of two columns.
    static const RowLayout kNoLayout = {CsvDialect::kComma, ',', DecimalMark::kPoint, 0, 1, 2, false, "kappa", "tempt"};
    const RowOutcome o = AnswerRow(s.layoutReady ? s.layout : kNoLayout, row, b.f, b.context, &s.output,
                                   say ? &s.messages : nullptr);
    if (o == RowOutcome::kFailed) {
      s.end = BatchEnd::kEvaluationFailed;
      s.linesAfter = row.line - 1;
      return false;
    }
    s.computed += o == RowOutcome::kComputed;
    s.bad += o == RowOutcome::kBad;
    if (o == RowOutcome::kComputed) computed = kComputedBit;
  }
  s.outEnds.push_back(static_cast<uint32_t>(s.output.size()) | computed);
  return true;
}

// Answers the slot's rows; false when f failed (the slot ends the batch).
bool Map(Batch& b, Slot& s, const std::atomic<bool>& stopping) {
  const size_t rows = s.plainRows ? static_cast<size_t>(s.plainRows) : s.rows.size();
  s.output.reserve(s.input.size() + rows * (kShortestMax + 16));
  s.outEnds.reserve(rows);
  if (s.byteOrderMark) s.output = "\xEF\xBB\xBF";
  const std::string_view input(s.input);
  if (s.plainRows) {
    size_t at = 0;
    for (long long i = 0; i < s.plainRows; ++i) {
      if ((i & 255) == 255 && stopping) return true;
      const size_t nl = static_cast<size_t>(FindByte(input.data() + at, input.data() + input.size(), '\n') - input.data());
      if (!Answer(b, s, {FramedKind::kRow, input.substr(at, nl - at), s.firstRow + i, s.firstLine + i}, false, false))
        return false;
      at = nl + 1;
    }
    return true;
  }
  for (size_t i = 0; i < s.rows.size(); ++i) {
    if ((i & 255) == 255 && stopping) return true;
    const RowRef& r = s.rows[i];
    if (!Answer(b, s, {r.kind, input.substr(r.offset, r.length), r.row, r.line}, r.header, r.beforeHeader && !r.header)) return false;
  }
  return true;
}

void Say(Batch& b, const std::string& text) {
  size_t ignored;
  std::string reason;
  if (!text.empty()) b.messages.write(b.messages.context, text.data(), text.size(), &ignored, &reason);
}

// The slot's messages while fewer than kCsvReportedBadRows have been shown.
void SayBadRows(Batch& b, const Slot& s) {
  size_t shown = 0;
  long long reported = b.reported.load(std::memory_order_relaxed);
  while (shown < s.messages.size() && reported < kCsvReportedBadRows) {
    shown = s.messages.find('\n', shown) + 1;
    ++reported;
  }
  b.reported.store(reported, std::memory_order_relaxed);
  Say(b, s.messages.substr(0, shown));
}

// Writes the slot's answers; on a failed write, keeps only whole rows.
bool WriteAnswers(Batch& b, const Slot& s) {
  size_t written = 0;
  std::string reason;
  if (s.output.empty() || b.out.write(b.out.context, s.output.data(), s.output.size(), &written, &reason)) {
    b.result.rows += s.computed;
    return true;
  }
  size_t whole = 0;
  for (const uint32_t e : s.outEnds) {
    if ((e & ~kComputedBit) > written) break;
    whole = e & ~kComputedBit;
    b.result.rows += (e & kComputedBit) != 0;
  }
  if (whole < written && b.out.takeBack) b.out.takeBack(b.out.context, written - whole);
  b.result.end = BatchEnd::kWriteError;
  b.result.reason = reason;
  return false;
}

bool Drain(Batch& b, Slot& s) {
  if (!b.note.empty()) {
    Say(b, b.note);
    b.note.clear();
  }
  const bool written = WriteAnswers(b, s);
  SayBadRows(b, s);
  b.result.badRows += s.bad;
  b.result.lines = s.linesAfter;
  progress_rows.fetch_add(static_cast<long long>(s.outEnds.size()), std::memory_order_relaxed);
  if (!written) return false;
  if (s.end != BatchEnd::kComplete) {
    b.result.end = s.end;
    b.result.reason = s.reason;
    return false;
  }
  return true;
}

}  // namespace

void InterruptCsvBatch() { interrupt_requested = true; }

void ReadCsvBatchProgress(long long* bytesRead, long long* rowsWritten) {
  *bytesRead = progress_bytes.load(std::memory_order_relaxed);
  *rowsWritten = progress_rows.load(std::memory_order_relaxed);
}

CsvBatchResult RunCsvBatch(ByteSource in, PairFunction f, void* context, ByteSink out, ByteSink messages,
                           const CsvBatchOptions& options) {
  const int threads = std::max(1, std::min(options.threads, kCsvMaxThreads));
  progress_bytes = 0;
  progress_rows = 0;
  // Shared with the reader, which may outlive the batch (ordered_map.h).
  auto batch = std::make_shared<Batch>();
  Batch& b = *batch;
  b.options = options;
  b.f = f;
  b.context = context;
  b.out = out;
  b.messages = messages;
  StartFraming(&b.framer, in, options.dialect);

  OrderedMapStages<Slot> stages;
  stages.fill = [batch](Slot& s, const std::atomic<bool>& stopping) { return Fill(*batch, s, stopping); };
  stages.map = [&b](Slot& s, const std::atomic<bool>& stopping) { return Map(b, s, stopping); };
  stages.drain = [&b](Slot& s) { return Drain(b, s); };
  stages.interrupted = [] { return interrupt_requested.load(); };
  // Two slots a worker, so that one slow slot holds none of the others up.
  if (RunOrderedMap(std::move(stages), threads, 2 * threads + 2) == MapEnd::kInterrupted)
    b.result.end = BatchEnd::kInterrupted;
  if (b.result.badRows > kCsvReportedBadRows)
    Say(b, "... and " + std::to_string(b.result.badRows - kCsvReportedBadRows) + " more bad rows (only the first " +
               std::to_string(kCsvReportedBadRows) + " are shown)\n");
  interrupt_requested = false;  // one made before the batch is kept for it
  return b.result;
}
