#include "kqa_host/csv/csv_batch.h"

#include <string.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "kqa_host/number_text/number_text.h"
#include "kqa_host/csv/safe_text.h"

// Three stages, each on its own thread, hand on batches of rows through a
// ring of slots: reading and parsing, evaluation (on the calling thread, one
// call at a time, as the host calls a function not declared thread-safe), and
// formatting and writing. Memory is the ring, one input chunk and one output
// buffer, whatever the size of the input.
namespace {

constexpr int kSlots = 4;
constexpr int kSlotRows = 8192;
constexpr size_t kOutputBuffer = 1 << 18;
constexpr size_t kRowMax = 3 * kShortestMax + 3;

struct Row {
  double kappa, tempt, t50;
};

struct Slot {
  Row rows[kSlotRows];
  int count;
  int evaluated;           // rows whose t50 is known
  bool header;             // answered by a header, before the rows
  long long badRows;
  long long linesAfter;    // lines read when the slot was handed on
  std::string messages;    // the bad rows of these lines
  bool last;
  BatchEnd end;
  std::string reason;
};

enum class SlotState { kFree, kParsed, kEvaluated };

struct Pipeline {
  ByteSource in;
  ByteSink out, messages;
  std::mutex lock;
  std::condition_variable changed;
  SlotState state[kSlots];
  bool stop;  // a stage has given up; the others end
  Slot slots[kSlots];

  // The reader's own state.
  char input[kCsvChunk];
  long long lines, badRows;
  bool seenRow;

  // The writer's.
  char output[kOutputBuffer];
  size_t used;
  long long rowsInOutput;
  bool headerInOutput;
  CsvBatchResult result;
};

// Waits for slot i to be in state s; false when the pipeline stops first.
bool Await(Pipeline& p, int i, SlotState s) {
  std::unique_lock<std::mutex> hold(p.lock);
  p.changed.wait(hold, [&] { return p.state[i] == s || p.stop; });
  return p.state[i] == s;
}

void Pass(Pipeline& p, int i, SlotState s) {
  {
    std::lock_guard<std::mutex> hold(p.lock);
    p.state[i] = s;
  }
  p.changed.notify_all();
}

void Stop(Pipeline& p) {
  {
    std::lock_guard<std::mutex> hold(p.lock);
    p.stop = true;
  }
  p.changed.notify_all();
}

// --- reading and parsing ---

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool SplitPair(std::string_view line, std::string_view* a, std::string_view* b) {
  const size_t comma = line.find(',');
  if (comma == std::string_view::npos || line.find(',', comma + 1) != std::string_view::npos)
    return false;
  *a = TrimBlanks(line.substr(0, comma));
  *b = TrimBlanks(line.substr(comma + 1));
  return true;
}

void ReportBadRow(Pipeline& p, Slot& s, long long number, const std::string& what, std::string_view line) {
  ++p.badRows;
  ++s.badRows;
  if (p.badRows > kCsvReportedBadRows) return;
  s.messages += "line " + std::to_string(number) + ": " + what + ": '" + SafeExcerpt(TrimBlanks(line)) + "'\n";
}

void TakeLine(Pipeline& p, Slot& s, std::string_view line) {
  ++p.lines;
  if (p.lines == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  if (TrimBlanks(line).empty()) return;
  const bool first = !p.seenRow;
  p.seenRow = true;
  std::string_view a, b;
  const bool two = SplitPair(line, &a, &b);
  if (first && two && !a.empty() && !b.empty() && IsLetter(a[0]) && IsLetter(b[0])) {
    s.header = true;
    return;
  }
  Row& r = s.rows[s.count];
  const NumberRead k = two ? ReadNumber(a, &r.kappa) : NumberRead::kNotANumber;
  const NumberRead t = two ? ReadNumber(b, &r.tempt) : NumberRead::kNotANumber;
  if (k == NumberRead::kNumber && t == NumberRead::kNumber) {
    ++s.count;
  } else if (k == NumberRead::kOutOfRange) {
    ReportBadRow(p, s, p.lines, "kappa is out of the range of a double", line);
  } else if (t == NumberRead::kOutOfRange && k == NumberRead::kNumber) {
    ReportBadRow(p, s, p.lines, "tempt is out of the range of a double", line);
  } else {
    ReportBadRow(p, s, p.lines, "not two numbers kappa,tempt", line);
  }
}

void ClearSlot(Slot& s) {
  s.count = 0;
  s.evaluated = 0;
  s.header = false;
  s.badRows = 0;
  s.messages.clear();
  s.last = false;
  s.end = BatchEnd::kComplete;
  s.reason.clear();
}

void ReadAndParse(Pipeline& p) {
  size_t have = 0, taken = 0;  // input[taken, have): read, not yet parsed
  bool skipping = false;       // inside a row too long to hold; its start was reported
  for (int i = 0;; i = (i + 1) % kSlots) {
    if (!Await(p, i, SlotState::kFree)) return;
    Slot& s = p.slots[i];
    ClearSlot(s);
    // Fill the slot from the lines in hand and at most one read that brings
    // some: rows come out as they are computed, not when the chunk is full.
    bool read_some = false;
    for (;;) {
      while (s.count < kSlotRows) {
        const char* start = p.input + taken;
        const char* nl = static_cast<const char*>(memchr(start, '\n', have - taken));
        if (!nl) break;
        if (skipping) {
          skipping = false;
          ++p.lines;
        } else {
          TakeLine(p, s, std::string_view(start, static_cast<size_t>(nl - start)));
        }
        taken = static_cast<size_t>(nl + 1 - p.input);
      }
      if (s.count == kSlotRows || (read_some && (s.count > 0 || s.header || s.badRows > 0))) break;
      if (taken > 0) {
        memmove(p.input, p.input + taken, have - taken);
        have -= taken;
        taken = 0;
      }
      if (have == kCsvChunk) {  // a row longer than the chunk
        if (!skipping) {
          p.seenRow = true;
          ReportBadRow(p, s, p.lines + 1, "a row longer than " + std::to_string(kCsvChunk) + " bytes",
                       std::string_view(p.input, have));
        }
        skipping = true;
        have = 0;
      }
      std::string reason;
      const long long n = p.in.read(p.in.context, p.input + have, kCsvChunk - have, &reason);
      if (n < 0) {
        s.last = true;
        s.end = BatchEnd::kReadError;
        s.reason = reason;
        break;
      }
      if (n == 0) {
        if (skipping) ++p.lines;
        else if (have > 0) TakeLine(p, s, std::string_view(p.input, have));
        s.last = true;
        break;
      }
      have += static_cast<size_t>(n);
      read_some = true;
    }
    s.linesAfter = p.lines;
    Pass(p, i, SlotState::kParsed);
    if (s.last) return;
  }
}

// --- formatting and writing ---

bool Flush(Pipeline& p) {
  size_t written = 0;
  std::string reason;
  if (p.used == 0 || p.out.write(p.out.context, p.output, p.used, &written, &reason)) {
    p.result.rows += p.rowsInOutput;
  } else {
    long long whole = 0;  // rows whose every byte went out
    for (const char* c = p.output; (c = static_cast<const char*>(memchr(c, '\n', p.output + written - c))); ++c)
      ++whole;
    if (p.headerInOutput && whole > 0) --whole;
    p.result.rows += whole;
    p.result.end = BatchEnd::kWriteError;
    p.result.reason = reason;
  }
  p.used = 0;
  p.rowsInOutput = 0;
  p.headerInOutput = false;
  return p.result.end != BatchEnd::kWriteError;
}

void Say(Pipeline& p, const std::string& text) {
  size_t ignored;
  std::string reason;
  if (!text.empty()) p.messages.write(p.messages.context, text.data(), text.size(), &ignored, &reason);
}

// Writes one slot; false when the batch ends with it.
bool WriteSlot(Pipeline& p, const Slot& s) {
  if (s.header) {
    memcpy(p.output + p.used, "kappa,tempt,t50\n", 16);
    p.used += 16;
    p.headerInOutput = true;
  }
  for (int r = 0; r < s.evaluated; ++r) {
    if (p.used + kRowMax > kOutputBuffer && !Flush(p)) return false;
    char* c = p.output + p.used;
    c = WriteShortest(c, s.rows[r].kappa);
    *c++ = ',';
    c = WriteShortest(c, s.rows[r].tempt);
    *c++ = ',';
    c = WriteShortest(c, s.rows[r].t50);
    *c++ = '\n';
    p.used = static_cast<size_t>(c - p.output);
    ++p.rowsInOutput;
  }
  if (!Flush(p)) return false;
  Say(p, s.messages);
  p.result.badRows += s.badRows;
  p.result.lines = s.linesAfter;
  if (s.end != BatchEnd::kComplete) {
    p.result.end = s.end;
    p.result.reason = s.reason;
  }
  return !s.last;
}

void FormatAndWrite(Pipeline& p) {
  for (int i = 0;; i = (i + 1) % kSlots) {
    if (!Await(p, i, SlotState::kEvaluated)) return;
    const bool more = WriteSlot(p, p.slots[i]);
    const bool failed = p.result.end == BatchEnd::kWriteError;
    Pass(p, i, SlotState::kFree);
    if (failed) Stop(p);
    if (!more) return;
  }
}

}  // namespace

CsvBatchResult RunCsvBatch(ByteSource in, PairFunction f, void* context, ByteSink out,
                           ByteSink messages) {
  static Pipeline p;  // too large for a stack
  p.in = in;
  p.out = out;
  p.messages = messages;
  for (SlotState& s : p.state) s = SlotState::kFree;
  p.stop = false;
  p.lines = p.badRows = 0;
  p.seenRow = false;
  p.used = 0;
  p.rowsInOutput = 0;
  p.headerInOutput = false;
  p.result = {0, 0, BatchEnd::kComplete, 0, {}};

  std::thread reader(ReadAndParse, std::ref(p));
  std::thread writer(FormatAndWrite, std::ref(p));
  for (int i = 0;; i = (i + 1) % kSlots) {
    if (!Await(p, i, SlotState::kParsed)) break;
    Slot& s = p.slots[i];
    for (; s.evaluated < s.count; ++s.evaluated) {
      Row& r = s.rows[s.evaluated];
      if (!f(r.kappa, r.tempt, &r.t50, context)) {
        s.last = true;
        s.end = BatchEnd::kEvaluationFailed;
        break;
      }
    }
    const bool last = s.last;
    Pass(p, i, SlotState::kEvaluated);
    if (last) break;
  }
  writer.join();
  Stop(p);
  reader.join();
  if (p.result.badRows > kCsvReportedBadRows)
    Say(p, "... and " + std::to_string(p.result.badRows - kCsvReportedBadRows) +
               " more bad rows (only the first " + std::to_string(kCsvReportedBadRows) + " are shown)\n");
  return p.result;
}
