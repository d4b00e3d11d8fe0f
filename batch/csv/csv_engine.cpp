#include "batch/csv/csv_engine.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/csv/csv_encoding.h"
#include "batch/csv/csv_ranges.h"
#include "batch/csv/csv_shape.h"
#include "batch/csv/find_byte.h"
#include "batch/csv/ordered_map.h"
#include "batch/number_text/number_text.h"

// The engine only drives the stages. On the reader's thread the framer cuts
// the input into rows and the shape gives each its role and layout; slots of
// rows go through the ordered map to the workers, who answer each row
// (csv_row), and come back in input order to be written.
// The reader copies bytes and the writer writes them, so neither limits the
// rate at many threads. From a file read at places, with more than one
// worker, the reader hands out byte ranges once the shape is settled, and
// each worker reads its own (csv_ranges.h): the writer checks them in order
// and rolls the reader back to the first line that no range could answer.
namespace {

// Plain slots framed one by one after a rollback before ranges again, at
// most; twice as many after each rollback, from one.
constexpr int kMostPlainSlotsBeforeRanges = 256;

// Past a row's answer in the slot's output; the top bit: the row was computed.
constexpr uint32_t kComputedBit = 1u << 31;

// A bad row of a range: its text in the input, and its place among the
// range's rows (the range's first row is not known to its worker).
struct RangeBadRow {
  uint32_t offset, length;
  uint32_t index;
};

// Apart in the cache: workers write their slots' counts row by row.
struct alignas(64) Slot {
  std::vector<RowLayout> layouts;  // the first the one in force at the slot's start
  bool layoutReady;
  std::string input;
  std::vector<RowRole> rows;  // framed one by one; or, with plainRows, none:
  long long plainRows;        // input is that many lines ending in LF
  long long firstRow, firstLine;  // of the plain lines
  std::vector<uint32_t> outEnds;  // one per row answered
  bool byteOrderMark;             // the input's, answered before the first row
  std::string output, messages;
  std::string scratch;            // a full path's answer among plain lines
  // Plain lines' answers are written by pointer into plainOutput, which
  // only grows, so that its bytes are never cleared first; plainText is the
  // lines: input's, or a range's first bytes in rangeBytes, which only grows.
  std::string plainOutput, rangeBytes;
  size_t plainUsed;
  bool plainAnswers;  // the slot's answers are plainOutput's first plainUsed bytes
  std::string_view plainText;
  std::string blockNotes;         // of blocks that lack a column, after the slot's rows
  long long computed, bad, coarse;
  long long linesAfter;  // lines framed when the slot was handed on
  long long rowAfter;    // the framer's next, then
  CsvEngineEnd end;
  std::string reason;
  // A range the worker reads: its input's first `answered` bytes were
  // answered, as plain lines; the writer rolls the reader back to the rest.
  bool range;
  ByteRange bytes;
  size_t answered;
  std::vector<RangeBadRow> badRows;  // named by the writer
  long long generation;  // of the reader's: an older one is dropped
};

struct EngineRun {
  CsvEngineOptions options;
  PairFunction f;
  void* context;
  ByteSink out, messages;

  ByteSource in;

  // The reader's.
  CsvFramer framer;
  TableShape shape;
  bool byteOrderMarkAnswered = false;  // the input's mark went out, before the first row answered
  bool ranging = false;
  long long rangeBegin = 0;  // of the next range
  long long knownSize = -1;  // of the file, as last asked
  int plainSlots = 0;        // framed since the ranges were left
  int plainSlotsBeforeRanges = 1;
  long long generation = 0;
  // Handed to the control by the caller's thread: the reader may outlive the run.
  std::atomic<long long> bytesRead{0};

  // Between the reader and the writer.
  std::mutex lock;
  std::condition_variable checked;  // a range written, or a rollback asked
  int rangesUnchecked = 0;  // of the reader's generation
  // A rollback to this offset, whose row and line are nextRow and nextLine:
  // the writer writes no more until the reader has taken it.
  bool rollBack = false;
  long long rollBackOffset = 0;
  long long nextRow = 1, nextLine = 1;  // of the row after those written
  // The writer's; workers read it to skip the work on a slot that will be dropped.
  std::atomic<long long> writtenGeneration{0};

  // The writer's; workers read reported.
  std::atomic<long long> reported{0};
  long long coarse = 0;
  CsvEngineResult result = {0, 0, CsvEngineEnd::kComplete, 0, {}};
};

// The slot was filled before the rollback the writer took last: it is dropped.
bool Dropped(const EngineRun& b, const Slot& s) {
  return s.generation < b.writtenGeneration.load(std::memory_order_relaxed);
}

void ClearSlot(Slot& s) {
  s.layouts.clear();
  s.input.clear();
  s.rows.clear();
  s.plainRows = 0;
  s.outEnds.clear();
  s.byteOrderMark = false;
  s.output.clear();
  s.plainUsed = 0;
  s.plainAnswers = false;
  s.plainText = {};
  s.messages.clear();
  s.blockNotes.clear();
  s.computed = s.bad = s.coarse = 0;
  s.end = CsvEngineEnd::kComplete;
  s.reason.clear();
  s.range = false;
  s.answered = 0;
  s.badRows.clear();
}

ShapedRows ShapedOf(Slot& s) { return {&s.input, &s.rows, &s.layouts, &s.blockNotes, &s.reason}; }

// A rollback the writer asked for, taken: the framer frames on from the
// first line that no range answered, and the ranges after it are dropped.
void TakeRollBack(EngineRun& b) {
  long long offset, row, line;
  {
    std::lock_guard<std::mutex> hold(b.lock);
    if (!b.rollBack) return;
    b.rollBack = false;
    offset = b.rollBackOffset;
    row = b.nextRow;
    line = b.nextLine;
    b.rangesUnchecked = 0;
  }
  ++b.generation;
  b.ranging = false;
  b.plainSlots = 0;
  b.plainSlotsBeforeRanges = std::min(2 * b.plainSlotsBeforeRanges, kMostPlainSlotsBeforeRanges);
  PlaceFraming(&b.framer, offset, row, line);
  TakePlainRows(&b.shape, row - 1);
}

// Leaves the ranges once every one is written, or rolled back: the framer
// frames on after the last, or from the rollback's line.
void LeaveRanges(EngineRun& b, const std::atomic<bool>& stopping) {
  b.ranging = false;
  std::unique_lock<std::mutex> hold(b.lock);
  while (b.rangesUnchecked > 0 && !b.rollBack && !stopping) b.checked.wait_for(hold, std::chrono::milliseconds(20));
  if (b.rollBack || stopping) {
    hold.unlock();
    TakeRollBack(b);
    return;
  }
  PlaceFraming(&b.framer, b.rangeBegin, b.nextRow, b.nextLine);
  TakePlainRows(&b.shape, b.nextRow - 1);
}

bool MayRange(const EngineRun& b) {
  return b.in.readAt && b.options.threads > 1 && ShapeIsSettled(b.shape) && TakesPlainPath(b.shape.layout) &&
         AtPlainLineStart(b.framer) && b.plainSlots >= b.plainSlotsBeforeRanges &&
         (b.byteOrderMarkAnswered || !b.framer.byteOrderMark);
}

// The next range into a slot; false when there is none to plan.
bool FillRange(EngineRun& b, Slot& s) {
  if (!b.ranging) b.rangeBegin = FramingOffset(b.framer);
  ByteRange range;
  if (!PlanRange(b.in, b.rangeBegin, kCsvSlotBytes, b.options.threads, &b.knownSize, &range)) return false;
  b.ranging = true;
  s.generation = b.generation;
  BeginShapedSlot(b.shape, ShapedOf(s));
  s.layoutReady = true;
  s.range = true;
  s.bytes = range;
  b.rangeBegin = range.end;
  {
    std::lock_guard<std::mutex> hold(b.lock);
    ++b.rangesUnchecked;
  }
  b.bytesRead.store(range.end, std::memory_order_relaxed);
  return true;
}

// Whole rows into a slot, as many as are in hand without another read (one
// read when the slot is still empty). Until the columns are found it reads
// on, so that a refusal comes before any output (unless a slot's worth of
// lines of spaces comes first); so it does while the decimal separator is still
// to be found and the rows in hand leave it open. False when the slot is the
// last.
bool Fill(EngineRun& b, Slot& s, const std::atomic<bool>& stopping) {
  ClearSlot(s);
  TakeRollBack(b);
  if (b.ranging || MayRange(b)) {
    if (FillRange(b, s)) return true;
    if (b.ranging) LeaveRanges(b, stopping);
    if (stopping) return false;
  }
  s.generation = b.generation;
  const ShapedRows shaped = ShapedOf(s);
  BeginShapedSlot(b.shape, shaped);
  bool more = true;
  std::string_view plain;
  // The row after an empty line is framed alone: it may head a block.
  if (ShapeIsSettled(b.shape)) {
    s.firstRow = b.framer.row;
    s.firstLine = b.framer.line;
    long long plain_rows;
    while ((plain_rows = NextPlainRows(&b.framer, kCsvSlotBytes, &plain)) < 0 && !stopping) {
      if (!ReadMoreBytes(&b.framer, &s.reason)) {
        s.end = CsvEngineEnd::kReadError;
        plain_rows = 0;
        more = false;
        break;
      }
    }
    if (plain_rows > 0) {
      s.plainRows = plain_rows;
      s.input.assign(plain);
      TakePlainRows(&b.shape, s.firstRow + plain_rows - 1);
    }
  }
  bool read_on = false;  // the rows in hand leave the decimal separator open
  while (more && s.plainRows == 0 && s.input.size() < kCsvSlotBytes && s.rows.size() < kCsvSlotRows && !stopping) {
    FramedRow row;
    const FrameStep step = NextRow(&b.framer, &row, s.rows.empty() || !b.shape.layoutReady || read_on, &s.reason);
    if (step == FrameStep::kNeedsRead) {
      const ShapeStep shaped_step = TryShapeBeforeRead(&b.shape, shaped);
      if (shaped_step == ShapeStep::kNeedsRows) {
        read_on = true;
        continue;
      }
      if (shaped_step == ShapeStep::kRefused) s.end = CsvEngineEnd::kRefused;
      more = shaped_step != ShapeStep::kRefused;
      break;
    }
    if (step != FrameStep::kRow) {
      if (step != FrameStep::kEnd) s.end = CsvEngineEnd::kReadError;
      more = false;
      break;
    }
    read_on = false;
    s.rows.push_back({static_cast<uint32_t>(s.input.size()), static_cast<uint32_t>(row.text.size()), row.kind,
                      false, false, false, false, static_cast<uint32_t>(s.layouts.size() - 1), row.row, row.line});
    s.input.append(row.text);
    if (TakeRow(&b.shape, shaped, b.framer.dialect) == ShapeStep::kRefused) {
      s.end = CsvEngineEnd::kRefused;
      more = false;
      break;
    }
    // Settled, the rest goes by plain lines in the next slots, the workers' sooner.
    if (ShapeIsSettled(b.shape) && AtPlainLineStart(b.framer)) break;
  }
  if (EndShapedSlot(&b.shape, shaped, !more) == ShapeStep::kRefused) {
    s.end = CsvEngineEnd::kRefused;
    more = false;
  }
  s.layoutReady = b.shape.layoutReady;
  s.byteOrderMark = !b.byteOrderMarkAnswered && b.framer.byteOrderMark && (!s.rows.empty() || s.plainRows);
  b.byteOrderMarkAnswered = b.byteOrderMarkAnswered || s.byteOrderMark;
  s.linesAfter = b.framer.line - 1;
  s.rowAfter = b.framer.row;
  b.plainSlots += s.plainRows > 0;
  b.bytesRead.store(b.framer.bytesRead, std::memory_order_relaxed);
  return more;
}

// Answers one row onto out by the full path; false when f failed (the slot
// then ends the run there). The row's end goes into s.outEnds at `at` past
// the slot's output before it.
bool Answer(EngineRun& b, Slot& s, const RowLayout& layout, const FramedRow& row, const RowRole& how,
            std::string* out, size_t at) {
  uint32_t computed = 0;
  if (how.echo || row.kind == FramedKind::kSepLine || (!s.layoutReady && row.kind == FramedKind::kRow)) {
    out->append(row.text);
    *out += '\n';
  } else if (how.header) {
    AnswerHeader(layout, row.text, out);
  } else if (how.notData) {
    AnswerNotData(layout, row.text, how.counted, out);
    s.bad += how.counted;
  } else {
    const bool say =
        !s.range && s.bad < kCsvReportedBadRows && b.reported.load(std::memory_order_relaxed) < kCsvReportedBadRows;
    const RowOutcome o = AnswerRow(s.layoutReady ? layout : b.shape.beforeColumns, row, b.f, b.context, out,
                                   say ? &s.messages : nullptr);
    if (o == RowOutcome::kFailed) {
      s.end = CsvEngineEnd::kEvaluationFailed;
      s.linesAfter = row.line - 1;
      return false;
    }
    const bool done = o == RowOutcome::kComputed || o == RowOutcome::kCoarse;
    s.computed += done;
    s.coarse += o == RowOutcome::kCoarse;
    s.bad += o == RowOutcome::kBad;
    if (done) computed = kComputedBit;
  }
  s.outEnds.push_back(static_cast<uint32_t>(at + out->size()) | computed);
  return true;
}

// Ends the slot at a row that is not UTF-8, its byte at `at`: the rows
// before it are answered (none but a byte-order mark: nothing is).
bool NotUtf8(Slot& s, const FramedRow& row, size_t at) {
  s.end = CsvEngineEnd::kNotUtf8;
  s.reason = NotUtf8Reason(row.text, at, row.line);
  s.linesAfter = row.line - 1;
  if (s.outEnds.empty()) {
    s.output.clear();
    s.plainUsed = 0;
  }
  return false;
}

// Room for need more bytes past used in out, which stays at its full size
// while answers are written into it by pointer.
char* Room(std::string& out, size_t used, size_t need) {
  if (out.size() - used < need) out.resize(std::max(used + need, 2 * out.size()));
  return out.data() + used;
}

// Answers a block of plain lines; as Map.
bool MapPlain(EngineRun& b, Slot& s, const std::atomic<bool>& stopping) {
  static const RowRole kPlain = {};
  const RowLayout& layout = s.layouts[0];
  const bool plain_path = TakesPlainPath(layout);
  const std::string_view input = s.plainText;
  const size_t not_utf8 = FirstNonUtf8(input);
  std::string& out = s.plainOutput;
  s.plainAnswers = true;
  size_t used = 0;
  if (s.byteOrderMark) used = static_cast<size_t>(std::copy_n(kUtf8ByteOrderMark, 3, Room(out, 0, 3)) - out.data());
  // Room for the common answers.
  const size_t room = used + input.size() + static_cast<size_t>(s.plainRows) * (kShortestMax + 16);
  if (out.size() < room) out.resize(room);
  s.outEnds.reserve(static_cast<size_t>(s.plainRows));
  size_t at = 0, answered = 0;
  long long computed = 0, coarse = 0;  // by the plain path; kept here, not in the slot, row by row
  bool whole = true;
  for (long long i = 0; i < s.plainRows; ++i) {
    if ((i & 255) == 255 && stopping) break;
    const size_t nl = static_cast<size_t>(FindByte(input.data() + at, input.data() + input.size(), '\n') - input.data());
    const FramedRow row = {FramedKind::kRow, input.substr(at, nl - at), s.firstRow + i, s.firstLine + i};
    answered = at;
    at = nl + 1;
    if (not_utf8 < nl) {
      if (s.range) break;
      s.plainUsed = used;
      s.computed += computed;
      s.coarse += coarse;
      return NotUtf8(s, row, not_utf8 - (row.text.data() - input.data()));
    }
    if (plain_path) {
      char* const room = Room(out, used, AnswerRoom(layout, row.text.size()));
      char* end;
      const RowOutcome o = AnswerPlainRow(layout, row.text, b.f, b.context, room, &end);
      if (s.range && o == RowOutcome::kFailed) break;
      if (o == RowOutcome::kFailed) {
        s.end = CsvEngineEnd::kEvaluationFailed;
        s.linesAfter = row.line - 1;
        whole = false;
        break;
      }
      if (o != RowOutcome::kNotPlain) {
        used = static_cast<size_t>(end - out.data());
        ++computed;
        coarse += o == RowOutcome::kCoarse;
        s.outEnds.push_back(static_cast<uint32_t>(used) | kComputedBit);
        continue;
      }
    }
    s.scratch.clear();
    const long long bad = s.bad;
    if (!Answer(b, s, layout, row, kPlain, &s.scratch, used)) {
      if (s.range) {  // the framer meets the row again in its place
        s.end = CsvEngineEnd::kComplete;
        break;
      }
      whole = false;
      break;
    }
    if (s.range && s.bad > bad)
      s.badRows.push_back({static_cast<uint32_t>(row.text.data() - input.data()),
                           static_cast<uint32_t>(row.text.size()), static_cast<uint32_t>(i)});
    memcpy(Room(out, used, s.scratch.size()), s.scratch.data(), s.scratch.size());
    used += s.scratch.size();
  }
  // A range answers its rows up to the first that needs more than the plain path.
  s.answered = s.outEnds.size() == static_cast<size_t>(s.plainRows) ? at : answered;
  s.computed += computed;
  s.coarse += coarse;
  s.plainUsed = used;
  return whole;
}

// Reads and answers a range, unless it will be dropped.
bool MapRange(EngineRun& b, Slot& s, const std::atomic<bool>& stopping) {
  if (Dropped(b, s)) return true;
  const size_t read = ReadRange(b.in, s.bytes, &s.rangeBytes);
  s.plainText = std::string_view(s.rangeBytes.data(), PlainLinesAtStart(s.rangeBytes.data(), read, &s.plainRows));
  s.firstRow = s.firstLine = 0;  // not known here: no row of a range is named
  return MapPlain(b, s, stopping);
}

// Answers the slot's rows; false when f failed or a row is not UTF-8 (the
// slot ends the run).
bool Map(EngineRun& b, Slot& s, const std::atomic<bool>& stopping) {
  if (s.range) return MapRange(b, s, stopping);
  if (s.plainRows) {
    s.plainText = s.input;
    return MapPlain(b, s, stopping);
  }
  s.output.reserve(s.input.size() + s.rows.size() * (kShortestMax + 16));
  s.outEnds.reserve(s.rows.size());
  if (s.byteOrderMark) s.output = kUtf8ByteOrderMark;
  const std::string_view input(s.input);
  for (size_t i = 0; i < s.rows.size(); ++i) {
    if ((i & 255) == 255 && stopping) return true;
    const RowRole& r = s.rows[i];
    const FramedRow row = {r.kind, input.substr(r.offset, r.length), r.row, r.line};
    // A row too long keeps only the first bytes of its text, perhaps part of a character.
    const size_t not_utf8 = r.kind == FramedKind::kTooLong ? std::string_view::npos : FirstNonUtf8(row.text);
    if (not_utf8 != std::string_view::npos) return NotUtf8(s, row, not_utf8);
    if (!Answer(b, s, s.layouts[r.layout], row, r, &s.output, 0)) return false;
  }
  return true;
}

void Say(EngineRun& b, const std::string& text) {
  size_t ignored;
  std::string reason;
  if (!text.empty()) b.messages.write(b.messages.context, text.data(), text.size(), &ignored, &reason);
}

// Notes, each line that is one with the program's name before it.
void SayNotes(EngineRun& b, const std::string& text) {
  std::string spoken;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at) + 1;
    if (text.compare(at, 6, "note: ") == 0) spoken += b.options.speaker;
    spoken.append(text, at, end - at);
    at = end;
  }
  Say(b, spoken);
}

// The slot's messages while fewer than kCsvReportedBadRows have been shown.
void SayBadRows(EngineRun& b, const Slot& s) {
  size_t shown = 0;
  long long reported = b.reported.load(std::memory_order_relaxed);
  while (shown < s.messages.size() && reported < kCsvReportedBadRows) {
    shown = s.messages.find('\n', shown) + 1;
    ++reported;
  }
  b.reported.store(reported, std::memory_order_relaxed);
  Say(b, s.messages.substr(0, shown));
}

// A range's bad rows named, as many as are still to be shown, now that the
// range's first row is known.
void NameRangeBadRows(EngineRun& b, Slot& s) {
  const long long reported = b.reported.load(std::memory_order_relaxed);
  std::string ignored;
  for (const RangeBadRow& bad : s.badRows) {
    if (reported + static_cast<long long>(&bad - s.badRows.data()) >= kCsvReportedBadRows) break;
    const FramedRow row = {FramedKind::kRow, s.plainText.substr(bad.offset, bad.length),
                           b.nextRow + bad.index, b.nextLine + bad.index};
    ignored.clear();
    AnswerRow(s.layouts[0], row, b.f, b.context, &ignored, &s.messages);
  }
}

// Writes the slot's answers; on a failed write, keeps only whole rows.
bool WriteAnswers(EngineRun& b, const Slot& s) {
  size_t written = 0;
  std::string reason;
  const std::string_view answers =
      s.plainAnswers ? std::string_view(s.plainOutput.data(), s.plainUsed) : std::string_view(s.output);
  if (answers.empty() || b.out.write(b.out.context, answers.data(), answers.size(), &written, &reason)) {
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
  b.result.end = CsvEngineEnd::kWriteError;
  b.result.reason = reason;
  return false;
}

// A range written: its rows counted, and where it answered fewer than its
// bytes, the reader rolled back to the rest.
void CheckRange(EngineRun& b, const Slot& s) {
  {
    std::lock_guard<std::mutex> hold(b.lock);
    const long long rows = static_cast<long long>(s.outEnds.size());
    b.nextRow += rows;
    b.nextLine += rows;
    if (s.answered < static_cast<size_t>(s.bytes.end - s.bytes.begin)) {
      b.rollBack = true;
      b.rollBackOffset = s.bytes.begin + static_cast<long long>(s.answered);
      b.writtenGeneration.store(s.generation + 1, std::memory_order_relaxed);
    } else {
      --b.rangesUnchecked;
    }
    b.result.lines = b.nextLine - 1;
  }
  b.checked.notify_one();
}

bool Drain(EngineRun& b, Slot& s) {
  if (Dropped(b, s)) return true;
  if (!b.shape.notes.empty()) {
    SayNotes(b, b.shape.notes);
    b.shape.notes.clear();
  }
  const bool written = WriteAnswers(b, s);
  if (s.range) NameRangeBadRows(b, s);
  SayBadRows(b, s);
  Say(b, s.blockNotes);
  if (written) b.coarse += s.coarse;
  b.result.badRows += s.bad;
  if (s.range) {
    CheckRange(b, s);
  } else {
    std::lock_guard<std::mutex> hold(b.lock);
    b.nextRow = s.rowAfter;
    b.nextLine = s.linesAfter + 1;
    b.result.lines = s.linesAfter;
  }
  if (CsvEngineControl* const control = b.options.control) {
    control->bytesRead.store(b.bytesRead.load(std::memory_order_relaxed), std::memory_order_relaxed);
    control->rowsWritten.fetch_add(static_cast<long long>(s.outEnds.size()), std::memory_order_relaxed);
  }
  if (!written) return false;
  if (s.end != CsvEngineEnd::kComplete) {
    b.result.end = s.end;
    b.result.reason = s.reason;
    return false;
  }
  return true;
}

}  // namespace

CsvEngineResult RunCsvEngine(ByteSource in, PairFunction f, void* context, ByteSink out, ByteSink messages,
                             const CsvEngineOptions& options) {
  const int threads = std::max(1, std::min(options.threads, kCsvMaxThreads));
  CsvEngineControl* const control = options.control;
  if (control) {
    control->bytesRead = 0;
    control->rowsWritten = 0;
  }
  // Shared with the reader, which may outlive the run (ordered_map.h).
  auto run = std::make_shared<EngineRun>();
  EngineRun& b = *run;
  b.options = options;
  StartShape(&b.shape, {options.kappa, options.tempt, options.t50Header, options.kindColumn, options.missing},
             options.decimal);
  b.f = f;
  b.context = context;
  b.out = out;
  b.messages = messages;
  b.in = in;
  b.options.threads = threads;
  StartFraming(&b.framer, in, options.dialect);

  OrderedMapStages<Slot> stages;
  stages.fill = [run](Slot& s, const std::atomic<bool>& stopping) { return Fill(*run, s, stopping); };
  stages.map = [&b](Slot& s, const std::atomic<bool>& stopping) { return Map(b, s, stopping); };
  stages.drain = [&b](Slot& s) { return Drain(b, s); };
  stages.interrupted = [&b, control] {
    if (!control) return false;
    control->bytesRead.store(b.bytesRead.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return control->interrupt.load();
  };
  if (RunOrderedMap(std::move(stages), threads, kCsvSlotsPerWorker * threads + 2) == MapEnd::kInterrupted)
    b.result.end = CsvEngineEnd::kInterrupted;
  if (b.result.badRows > kCsvReportedBadRows)
    Say(b, "... and " + std::to_string(b.result.badRows - kCsvReportedBadRows) + " more bad rows (only the first " +
               std::to_string(kCsvReportedBadRows) + " are shown)\n");
  if (b.coarse)
    SayNotes(b, "note: " + std::to_string(b.coarse) + (b.coarse == 1 ? " row has" : " rows have") + " a t50 " +
                    CoarseRuleWords() + " (t50_kind: coarse half-time): write tempt in a smaller unit (minutes for "
                    "hours, say) for more digits\n");
  b.result.coarseRows = b.coarse;
  if (control) control->interrupt = false;  // one made before the run is kept for it
  return b.result;
}
