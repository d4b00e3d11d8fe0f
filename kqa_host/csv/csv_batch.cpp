#include "kqa_host/csv/csv_batch.h"

#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "kqa_host/csv/csv_row.h"
#include "kqa_host/csv/safe_text.h"

// A ring of slots, each a run of whole lines, passes from the reader (who
// cuts the input at line ends) to the workers (each takes the next slot and
// parses, evaluates and formats it) and, in input order, to the writer.
// Parsing and formatting in the workers keep the reader and the writer to
// copying bytes, so neither limits the rate at many threads.
namespace {

// The longest row and a CRLF: a full buffer without a line end holds a row too long.
constexpr size_t kInputBuffer = kCsvRowMax + 2;

std::string RowTooLong() { return "a row longer than " + std::to_string(kCsvRowMax) + " bytes"; }

std::atomic<bool> interrupt_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the interrupt flag is set from a signal handler");
std::atomic<long long> bytes_read{0}, rows_written{0};

enum class SlotState { kFree, kFilled, kWorking, kDone };

struct Slot {
  std::string input;      // whole lines (the input's last may lack its "\\n")
  long long firstLine;    // the number of input's first line
  long long linesAfter;   // lines read when the slot was handed on
  bool header;            // answered by a header, before the rows
  CsvDialect dialect;
  std::string messages;   // the bad rows, one per line; the reader's first
  long long badRows;
  std::string output;     // the answers
  long long rows;
  bool last;
  BatchEnd end;
  std::string reason;
};

struct Pipeline {
  ByteSource in;
  ByteSink out, messages;
  PairFunction f;
  void* context;

  std::mutex lock;
  // One for each that waits, so that a change wakes only who can act on it
  // (under Wine every wake-up is a round trip to its server).
  std::condition_variable freed, filled, done;
  std::vector<SlotState> state;
  std::vector<Slot> slots;
  int nextToWork = 0;
  bool stop = false;          // a stage has given up, or the batch is over
  bool readerDone = false;
  std::atomic<bool> stopping{false};  // stop, for workers to look at without the lock

  // The reader's own.
  std::vector<char> input = std::vector<char>(kInputBuffer);
  long long lines = 0;
  bool seenRow = false;
  CsvDialect dialect = CsvDialect::kDetect;

  // The writer's.
  std::atomic<long long> reported{0};  // bad rows shown; at the limit, workers make no more messages
  CsvBatchResult result = {0, 0, BatchEnd::kComplete, 0, {}};
};

int Next(const Pipeline& p, int i) { return (i + 1) % static_cast<int>(p.slots.size()); }

// Waits for slot i to be in state s; false when the pipeline stops first.
bool Await(Pipeline& p, int i, SlotState s) {
  std::unique_lock<std::mutex> hold(p.lock);
  p.freed.wait(hold, [&] { return p.state[i] == s || p.stop; });
  return p.state[i] == s;
}

void Pass(Pipeline& p, int i, SlotState s) {
  {
    std::lock_guard<std::mutex> hold(p.lock);
    p.state[i] = s;
  }
  if (s == SlotState::kFree) p.freed.notify_one();
  else if (s == SlotState::kFilled) p.filled.notify_one();
  else if (s == SlotState::kDone) p.done.notify_one();
}

void Stop(Pipeline& p) {
  {
    std::lock_guard<std::mutex> hold(p.lock);
    p.stop = true;
    p.stopping = true;
  }
  p.freed.notify_all();
  p.filled.notify_all();
  p.done.notify_all();
}

std::string BadRowMessage(long long number, const std::string& what, std::string_view line) {
  return "line " + std::to_string(number) + ": " + what + ": '" + SafeExcerpt(TrimBlanks(line)) + "'\n";
}

// --- the reader: whole lines into slots ---

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsHeader(std::string_view line, CsvDialect dialect) {
  std::string_view a, b;
  return SplitRow(line, dialect, &a, &b) && !a.empty() && !b.empty() && IsLetter(a[0]) && IsLetter(b[0]);
}

// Hands [begin, end) of whole lines to slot s, the header taken out when the
// first row is one.
void FillSlot(Pipeline& p, Slot& s, const char* begin, const char* end, bool ends_input) {
  s.firstLine = p.lines + 1;
  for (const char* line = begin; !p.seenRow && line < end;) {
    const char* nl = static_cast<const char*>(memchr(line, '\n', static_cast<size_t>(end - line)));
    const char* line_end = nl ? nl : end;
    const std::string_view text(line, static_cast<size_t>(line_end - line));
    if (!TrimBlanks(text).empty()) {
      p.seenRow = true;
      if (p.dialect == CsvDialect::kDetect) p.dialect = DetectDialect(text);
      if (IsHeader(text, p.dialect)) {
        s.header = true;
        s.firstLine += std::count(begin, line_end, '\n') + 1;
        begin = nl ? nl + 1 : end;
      }
      break;
    }
    line = nl ? nl + 1 : end;
  }
  s.input.assign(begin, end);
  s.dialect = p.dialect == CsvDialect::kDetect ? CsvDialect::kComma : p.dialect;
  p.lines = s.firstLine - 1 + std::count(begin, end, '\n') + (ends_input && begin < end && end[-1] != '\n');
  s.linesAfter = p.lines;
}

const char* LastLineEnd(const char* begin, size_t size) {
  for (const char* c = begin + size; c > begin; --c)
    if (c[-1] == '\n') return c - 1;
  return nullptr;
}

void ClearSlot(Slot& s) {
  s.input.clear();
  s.header = false;
  s.dialect = CsvDialect::kComma;
  s.messages.clear();
  s.badRows = 0;
  s.output.clear();
  s.rows = 0;
  s.last = false;
  s.end = BatchEnd::kComplete;
  s.reason.clear();
}

// CR-only line ends made LF in buffer[from, have); a CR at the very end waits
// for the byte after it, unless the input ends. Returns how far it got.
size_t MarkLineEnds(char* buffer, size_t from, size_t have, bool at_end) {
  for (size_t k = from; k < have; ++k) {
    if (buffer[k] != '\r') continue;
    if (k + 1 == have) return at_end ? (buffer[k] = '\n', have) : k;
    if (buffer[k + 1] != '\n') buffer[k] = '\n';
  }
  return have;
}

const char kUtf16Remedy[] =
    ": save it as CSV UTF-8 (in the spreadsheet: Save As, CSV UTF-8), or convert it, "
    "for example with iconv -f UTF-16 -t UTF-8";

void ReadInto(std::shared_ptr<Pipeline> pipeline) {
  Pipeline& p = *pipeline;
  char* const buffer = p.input.data();
  // buffer[taken, have): read, not yet handed on; buffer[0, marked): line
  // ends made LF. Moved to the front only before a read: once per read, not
  // once per slot.
  size_t taken = 0, have = 0, marked = 0;
  bool skipping = false;  // inside a row too long to hold; its start was reported
  bool at_end = false;
  bool start_checked = false;  // for a byte-order mark
  std::string long_row;   // the report of a row too long, for the next slot
  for (int i = 0;; i = Next(p, i)) {
    if (!Await(p, i, SlotState::kFree)) break;
    Slot& s = p.slots[i];
    ClearSlot(s);
    // Whole lines in hand, at most kCsvSlotBytes of them unless one line is
    // longer; otherwise one more read.
    for (;;) {
      const char* data = buffer + taken;
      size_t left = have - taken;
      if (!start_checked && (left >= 3 || at_end)) {
        start_checked = true;
        if (left >= 3 && memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
          taken += 3;
          data += 3;
          left -= 3;
        }
        if (left >= 2 && (memcmp(data, "\xFF\xFE", 2) == 0 || memcmp(data, "\xFE\xFF", 2) == 0)) {
          s.firstLine = s.linesAfter = 0;
          s.last = true;
          s.end = BatchEnd::kReadError;
          s.reason = std::string("the file is UTF-16 text (its byte-order mark says so), not UTF-8") + kUtf16Remedy;
          break;
        }
      }
      marked = MarkLineEnds(buffer, std::max(marked, taken), have, at_end);
      if (skipping && left > 0) {
        const char* nl = static_cast<const char*>(memchr(data, '\n', left));
        if (nl) {
          skipping = false;
          ++p.lines;
          taken = static_cast<size_t>(nl + 1 - buffer);
        } else {
          taken = marked;  // a CR waiting at the end stays
        }
        data = buffer + taken;
        left = have - taken;
      }
      if (!skipping && left > 0 && start_checked) {
        const char* cut = LastLineEnd(data, std::min(left, kCsvSlotBytes));
        if (!cut) cut = static_cast<const char*>(memchr(data, '\n', left));
        if (cut || at_end) {
          const char* end = cut ? cut + 1 : data + left;
          s.messages = long_row;
          s.badRows = !long_row.empty();
          long_row.clear();
          FillSlot(p, s, data, end, !cut);
          taken = static_cast<size_t>(end - buffer);
          s.last = at_end && taken == have;
          break;
        }
        if (left == kInputBuffer) {
          p.seenRow = true;
          long_row = BadRowMessage(p.lines + 1, RowTooLong(),
                                   std::string_view(data, left));
          skipping = true;
          taken = marked;
        }
      }
      if (at_end) {  // nothing left but a row being skipped
        if (skipping) ++p.lines;
        s.messages = long_row;
        s.badRows = !long_row.empty();
        s.firstLine = s.linesAfter = p.lines;
        s.last = true;
        break;
      }
      if (taken > 0) {
        memmove(buffer, buffer + taken, have - taken);
        have -= taken;
        marked -= std::min(marked, taken);
        taken = 0;
      }
      std::string reason;
      const long long n = p.in.read(p.in.context, buffer + have, kInputBuffer - have, &reason);
      if (p.stopping) break;
      if (n < 0) {
        s.messages = long_row;
        s.badRows = !long_row.empty();
        s.firstLine = s.linesAfter = p.lines;
        s.last = true;
        s.end = BatchEnd::kReadError;
        s.reason = reason;
        break;
      }
      if (n == 0) at_end = true;
      have += static_cast<size_t>(n);
      bytes_read.fetch_add(n, std::memory_order_relaxed);
    }
    if (p.stopping) break;
    const bool last = s.last;  // the slot is the workers' once passed
    Pass(p, i, SlotState::kFilled);
    if (last) break;
  }
  std::lock_guard<std::mutex> hold(p.lock);
  p.readerDone = true;
  p.done.notify_all();
}

// --- the workers: parse, evaluate, format ---

// False when f fails: the slot then ends the batch after the rows before it.
bool TakeLine(Pipeline& p, Slot& s, long long number, std::string_view line) {
  if (TrimBlanks(line).empty()) return true;
  std::string_view a, b;
  double kappa = 0, tempt = 0;
  const size_t length = line.size() - (!line.empty() && line.back() == '\r');
  const bool two = length <= kCsvRowMax && SplitRow(line, s.dialect, &a, &b);
  const NumberRead k = two ? ReadField(a, s.dialect, &kappa) : NumberRead::kNotANumber;
  const NumberRead t = two ? ReadField(b, s.dialect, &tempt) : NumberRead::kNotANumber;
  if (k == NumberRead::kNumber && t == NumberRead::kNumber) {
    double t50 = 0;
    if (!p.f(kappa, tempt, &t50, p.context)) return false;
    char row[kAnswerRowMax];
    s.output.append(row, WriteAnswerRow(row, s.dialect, kappa, tempt, t50));
    ++s.rows;
    return true;
  }
  ++s.badRows;
  if (s.badRows <= kCsvReportedBadRows && p.reported < kCsvReportedBadRows) {
    std::string what;
    if (length > kCsvRowMax) what = RowTooLong();
    else if (k == NumberRead::kOutOfRange) what = "kappa is out of the range of a double";
    else if (t == NumberRead::kOutOfRange && k == NumberRead::kNumber) what = "tempt is out of the range of a double";
    else what = std::string("not two numbers ") + RowShape(s.dialect);
    s.messages += BadRowMessage(number, what, line);
  }
  return true;
}

void Work(Slot& s, Pipeline& p) {
  const char* at = s.input.data();
  const char* const end = at + s.input.size();
  for (long long number = s.firstLine; at < end; ++number) {
    if ((number & 255) == 0 && p.stopping) return;
    const char* nl = static_cast<const char*>(memchr(at, '\n', static_cast<size_t>(end - at)));
    const char* line_end = nl ? nl : end;
    if (!TakeLine(p, s, number, std::string_view(at, static_cast<size_t>(line_end - at)))) {
      s.last = true;
      s.end = BatchEnd::kEvaluationFailed;
      s.linesAfter = number - 1;
      return;
    }
    at = nl ? nl + 1 : end;
  }
}

void WorkOnSlots(Pipeline& p) {
  for (;;) {
    int i;
    {
      std::unique_lock<std::mutex> hold(p.lock);
      p.filled.wait(hold, [&] { return p.state[p.nextToWork] == SlotState::kFilled || p.stop; });
      if (p.stop) return;
      i = p.nextToWork;
      p.state[i] = SlotState::kWorking;
      p.nextToWork = Next(p, i);
      if (p.state[p.nextToWork] == SlotState::kFilled) p.filled.notify_one();  // for another worker
    }
    Work(p.slots[i], p);
    const bool last = p.slots[i].last;
    Pass(p, i, SlotState::kDone);
    if (last) return;  // later slots are not read; the others wait for the stop
  }
}

// --- the writer, in input order ---

void Say(Pipeline& p, const std::string& text) {
  size_t ignored;
  std::string reason;
  if (!text.empty()) p.messages.write(p.messages.context, text.data(), text.size(), &ignored, &reason);
}

// The slot's messages while fewer than kCsvReportedBadRows have been shown.
void SayBadRows(Pipeline& p, const Slot& s) {
  size_t shown = 0;
  while (shown < s.messages.size() && p.reported < kCsvReportedBadRows) {
    shown = s.messages.find('\n', shown) + 1;
    ++p.reported;
  }
  Say(p, s.messages.substr(0, shown));
}

bool Write(Pipeline& p, const std::string& text, long long rows) {
  size_t written = 0;
  std::string reason;
  if (text.empty() || p.out.write(p.out.context, text.data(), text.size(), &written, &reason)) {
    p.result.rows += rows;
    return true;
  }
  p.result.rows += std::count(text.data(), text.data() + written, '\n');  // rows whose every byte went out
  size_t whole = written;
  while (whole > 0 && text[whole - 1] != '\n') --whole;
  if (whole < written && p.out.takeBack) p.out.takeBack(p.out.context, written - whole);
  p.result.end = BatchEnd::kWriteError;
  p.result.reason = reason;
  return false;
}

// Writes one slot; false when the batch ends with it.
bool WriteSlot(Pipeline& p, const Slot& s) {
  const bool written = (!s.header || Write(p, HeaderRow(s.dialect), 0)) && Write(p, s.output, s.rows);
  SayBadRows(p, s);
  p.result.badRows += s.badRows;
  p.result.lines = s.linesAfter;
  rows_written.store(p.result.rows, std::memory_order_relaxed);
  if (!written) return false;
  if (s.end != BatchEnd::kComplete) {
    p.result.end = s.end;
    p.result.reason = s.reason;
  }
  return !s.last;
}

void WriteInOrder(Pipeline& p) {
  for (int i = 0;; i = Next(p, i)) {
    bool done;
    {
      std::unique_lock<std::mutex> hold(p.lock);
      // Woken now and then to see an interrupt while every stage waits.
      while (p.state[i] != SlotState::kDone && !interrupt_requested)
        p.done.wait_for(hold, std::chrono::milliseconds(20));
      done = p.state[i] == SlotState::kDone;
    }
    if (!done || interrupt_requested) {
      p.result.end = BatchEnd::kInterrupted;
      return;
    }
    const bool more = WriteSlot(p, p.slots[i]);
    Pass(p, i, SlotState::kFree);
    if (!more) return;
  }
}

}  // namespace

void InterruptCsvBatch() { interrupt_requested = true; }

void ReadCsvBatchProgress(long long* bytesRead, long long* rowsWritten) {
  *bytesRead = bytes_read.load(std::memory_order_relaxed);
  *rowsWritten = rows_written.load(std::memory_order_relaxed);
}

CsvBatchResult RunCsvBatch(ByteSource in, PairFunction f, void* context, ByteSink out, ByteSink messages,
                           int threads, CsvDialect dialect) {
  threads = std::max(1, std::min(threads, kCsvMaxThreads));
  bytes_read = 0;
  rows_written = 0;
  // Shared with the reader, which may outlive the batch (below).
  auto pipeline = std::make_shared<Pipeline>();
  Pipeline& p = *pipeline;
  p.in = in;
  p.out = out;
  p.messages = messages;
  p.f = f;
  p.context = context;
  p.dialect = dialect;
  p.state.assign(static_cast<size_t>(threads + 3), SlotState::kFree);
  p.slots.resize(p.state.size());

  std::thread reader(ReadInto, pipeline);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) workers.emplace_back(WorkOnSlots, std::ref(p));
  WriteInOrder(p);
  Stop(p);
  for (std::thread& w : workers) w.join();
  // A reader blocked in a read of an idle input is not waited for: it ends
  // with its read, or with the process.
  bool reader_done;
  {
    std::unique_lock<std::mutex> hold(p.lock);
    reader_done = p.done.wait_for(hold, std::chrono::milliseconds(200), [&] { return p.readerDone; });
  }
  if (reader_done) reader.join();
  else reader.detach();
  if (p.result.badRows > kCsvReportedBadRows)
    Say(p, "... and " + std::to_string(p.result.badRows - kCsvReportedBadRows) +
               " more bad rows (only the first " + std::to_string(kCsvReportedBadRows) + " are shown)\n");
  interrupt_requested = false;  // one made before the batch is kept for it
  return p.result;
}
