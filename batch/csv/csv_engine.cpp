#include "batch/csv/csv_engine.h"

#include <stdint.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/csv/csv_encoding.h"
#include "batch/number_text/number_text.h"
#include "batch/shared/find_byte.h"
#include "batch/shared/ordered_map.h"

// The framer cuts the input into rows on the reader's thread; slots of rows
// go through the ordered map to the workers, who read the numbers, call the
// function and make the answers, and come back in input order to be written.
// The reader copies bytes and the writer writes them, so neither limits the
// rate at many threads.
namespace {

struct RowRef {
  uint32_t offset, length;  // in the slot's input
  FramedKind kind;
  bool header;
  bool echo;     // blank, before the first row that is not: echoed as it came
  bool notData;  // leads the table but is not its header: an empty t50
  bool counted;  // such a row under the header: counted as bad
  uint32_t layout;  // in the slot's layouts
  long long row, line;
};

// Past a row's answer in the slot's output; the top bit: the row was computed.
constexpr uint32_t kComputedBit = 1u << 31;

struct Slot {
  std::vector<RowLayout> layouts;  // the first the one in force at the slot's start
  bool layoutReady;
  std::string input;
  std::vector<RowRef> rows;  // framed one by one; or, with plainRows, none:
  long long plainRows;       // input is that many lines ending in LF
  long long firstRow, firstLine;  // of the plain lines
  std::vector<uint32_t> outEnds;  // one per row answered
  bool byteOrderMark;             // the input's, answered before the first row
  std::string output, messages;
  std::string blockNotes;         // of blocks that lack a column, after the slot's rows
  long long computed, bad, coarse;
  long long linesAfter;  // lines framed when the slot was handed on
  CsvEngineEnd end;
  std::string reason;
};

struct EngineRun {
  CsvEngineOptions options;
  ColumnsAsked asked;
  RowLayout noLayout;  // of a row too long before any other: a file of two columns
  PairFunction f;
  void* context;
  ByteSink out, messages;

  // The reader's.
  CsvFramer framer;
  RowLayout layout;
  bool layoutReady = false;
  bool decimalPending = false;  // the decimal separator is still to be found from the numbers
  bool byteOrderMarkAnswered = false;  // the input's mark went out, before the first row answered
  std::vector<size_t> leadingRows;  // of the first slot, not blank, while the columns are sought
  bool allLead = false;  // FindColumns needed a row after two or more leading rows
  std::vector<std::string> headerNames;  // of the header in force
  bool lastEmpty = false;       // the row framed last was an empty line
  long long blockFrom = 0;      // the header's row of a block that lacks a column
  long long lastFilledRow = 0;  // the last row framed that is no empty line
  std::string blockLacking;
  std::string note;             // said once, before the first rows
  // Handed to the control by the caller's thread: the reader may outlive the run.
  std::atomic<long long> bytesRead{0};

  // The writer's; workers read reported.
  std::atomic<long long> reported{0};
  long long coarse = 0;
  CsvEngineResult result = {0, 0, CsvEngineEnd::kComplete, 0, {}};
};

bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

bool IsEmptyRow(std::string_view text, char separator) {
  for (const char c : text)
    if (c != ' ' && c != '"' && c != separator) return false;
  return true;
}

void ClearSlot(Slot& s) {
  s.layouts.clear();
  s.input.clear();
  s.rows.clear();
  s.plainRows = 0;
  s.outEnds.clear();
  s.byteOrderMark = false;
  s.output.clear();
  s.messages.clear();
  s.blockNotes.clear();
  s.computed = s.bad = s.coarse = 0;
  s.end = CsvEngineEnd::kComplete;
  s.reason.clear();
}

// The columns from the first rows that are not blank: true once found or
// refused (then s.end is kRefused), false while more rows are needed.
bool TryLayout(EngineRun& b, Slot& s, bool complete) {
  // A title or a header block of thousands of rows is no reason to go over
  // them all again for every row.
  const RowRef& last = s.rows[b.leadingRows.back()];
  if (!complete && b.allLead &&
      RowLeads(std::string_view(s.input).substr(last.offset, last.length), b.framer.dialect, b.asked))
    return false;
  std::vector<std::string_view> rows;
  for (const size_t i : b.leadingRows) rows.push_back(std::string_view(s.input).substr(s.rows[i].offset, s.rows[i].length));
  ColumnsFound found;
  const ColumnsStep step = FindColumns(rows, complete, b.framer.dialect, b.asked, &found, &s.reason);
  if (step == ColumnsStep::kNeedsRow) {
    b.allLead = rows.size() >= 2;
    return false;
  }
  if (step == ColumnsStep::kRefused) {
    s.end = CsvEngineEnd::kRefused;
    // A name that cannot match in a file not in UTF-8: say that, not the name.
    for (const size_t i : b.leadingRows) {
      const std::string_view row = std::string_view(s.input).substr(s.rows[i].offset, s.rows[i].length);
      const size_t at = FirstNonUtf8(row);
      if (at != std::string_view::npos) {
        s.reason = NotUtf8Reason(row, at, s.rows[i].line);
        break;
      }
    }
    return true;
  }
  b.layout = TableLayout(found, b.framer.dialect, b.asked, b.options.decimal);
  b.decimalPending = b.layout.decimal == DecimalMark::kDetect;
  b.headerNames = found.headerNames;
  b.layoutReady = true;
  // Above the header: a title, another header row. Under it, before the
  // numbers: units, or rows whose cells are all bad; they count as bad.
  std::vector<long long> above, under;
  for (int i = 0; i < found.leading && i < static_cast<int>(b.leadingRows.size()); ++i) {
    RowRef& r = s.rows[b.leadingRows[i]];
    r.header = i == found.header;
    r.notData = !r.header;
    r.counted = i > found.header;
    if (r.notData) (r.counted ? under : above).push_back(r.row);
  }
  if (!above.empty() || !under.empty())
    b.note += LeadingRowsNote(above, under, found.header >= 0 ? s.rows[b.leadingRows[found.header]].row : 0);
  s.layouts.assign(1, b.layout);
  b.leadingRows.clear();
  return true;
}

void SetDecimal(EngineRun& b, Slot& s, DecimalMark mark) {
  b.decimalPending = false;
  b.layout.decimal = mark;
  for (RowLayout& l : s.layouts) l.decimal = mark;
}

// The decimal separator from the numbers of the slot's rows: true once found
// or refused (then s.end is kRefused), false while more rows are needed.
// complete: no more rows come for it.
bool TryDecimal(EngineRun& b, Slot& s, bool complete) {
  DecimalVotes votes = {0, 0, 0, 0};
  for (const RowRef& r : s.rows) {
    const RowLayout& l = s.layouts[r.layout];
    if (r.kind != FramedKind::kRow || r.header || r.notData || r.echo || !l.lacking.empty()) continue;
    VoteRowDecimal(std::string_view(s.input).substr(r.offset, r.length), l, &votes);
  }
  DecimalMark mark = DecimalMark::kDetect;
  std::string note;
  switch (DecimalFromVotes(votes, b.layout.dialect, complete, &mark, &note, &s.reason)) {
    case DecimalStep::kNeedsRows: return false;
    case DecimalStep::kRefused: s.end = CsvEngineEnd::kRefused; return true;
    case DecimalStep::kFound: break;
  }
  SetDecimal(b, s, mark);
  if (!s.rows.empty()) b.note += note;  // said over rows only
  return true;
}

// The message of a block that lacked a column, once its last row is known.
void CloseBlock(EngineRun& b, Slot& s) {
  if (!b.blockFrom) return;
  const long long lastRow = b.lastFilledRow;
  if (lastRow > b.blockFrom)
    s.blockNotes += (lastRow == b.blockFrom + 1 ? "row " + std::to_string(lastRow)
                                                : "rows " + std::to_string(b.blockFrom + 1) + " to " +
                                                      std::to_string(lastRow)) +
                    ", under the header of row " + std::to_string(b.blockFrom) + " (after an empty line): " +
                    b.blockLacking + "; their t50 is empty: name the column in that header, or give it with "
                    "--kappa or --tempt\n";
  b.blockFrom = 0;
}

// The slot's last row heads a block of its own.
void NewBlock(EngineRun& b, Slot& s) {
  RowRef& r = s.rows.back();
  CloseBlock(b, s);
  RowLayout l;
  const bool whole = BlockLayout(std::string_view(s.input).substr(r.offset, r.length), b.layout, b.asked, &l,
                                 &b.headerNames);
  b.layout = l;
  s.layouts.push_back(l);
  r.layout = static_cast<uint32_t>(s.layouts.size() - 1);
  r.header = true;
  if (!whole) {
    b.blockFrom = r.row;
    b.blockLacking = l.lacking;
  }
}

// Whole rows into a slot, as many as are in hand without another read (one
// read when the slot is still empty). Until the columns are found it reads
// on, so that a refusal comes before any output (unless a slot's worth of
// blank lines comes first); so it does while the decimal separator is still
// to be found and the rows in hand leave it open. False when the slot is the
// last.
bool Fill(EngineRun& b, Slot& s, const std::atomic<bool>& stopping) {
  ClearSlot(s);
  s.layouts.push_back(b.layout);
  bool more = true;
  std::string_view plain;
  // The row after an empty line is framed alone: it may head a block.
  if (b.layoutReady && !b.decimalPending && !b.lastEmpty) {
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
      b.lastEmpty = false;  // a plain block holds no empty line
      b.lastFilledRow = s.firstRow + plain_rows - 1;
    }
  }
  bool read_on = false;  // the rows in hand leave the decimal separator open
  while (more && s.plainRows == 0 && s.input.size() < kCsvSlotBytes && s.rows.size() < kCsvSlotRows && !stopping) {
    FramedRow row;
    const FrameStep step = NextRow(&b.framer, &row, s.rows.empty() || !b.layoutReady || read_on, &s.reason);
    if (step == FrameStep::kNeedsRead) {
      if (b.decimalPending && !TryDecimal(b, s, false)) {
        read_on = true;
        continue;
      }
      more = s.end != CsvEngineEnd::kRefused;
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
    if (row.kind != FramedKind::kRow) {
      b.lastEmpty = false;
      continue;
    }
    if (!b.layoutReady) {
      if (IsBlank(row.text) && b.leadingRows.empty()) {
        s.rows.back().echo = true;
      } else if (!IsEmptyRow(row.text, FieldSeparator(b.framer.dialect))) {
        b.leadingRows.push_back(s.rows.size() - 1);
        if (TryLayout(b, s, false) && s.end == CsvEngineEnd::kRefused) {
          more = false;
          break;
        }
      }
    } else if (b.lastEmpty && IsRepeatedHeader(row.text, b.layout.separator, b.headerNames)) {
      NewBlock(b, s);
    }
    b.lastEmpty = row.text.empty();
    if (!b.lastEmpty) b.lastFilledRow = row.row;
  }
  if (!b.layoutReady && !b.leadingRows.empty() && (TryLayout(b, s, true), s.end == CsvEngineEnd::kRefused)) more = false;
  if (b.layoutReady && b.decimalPending && s.end != CsvEngineEnd::kRefused && TryDecimal(b, s, true) &&
      s.end == CsvEngineEnd::kRefused)
    more = false;
  if (!more && s.end != CsvEngineEnd::kRefused) CloseBlock(b, s);
  if (s.end == CsvEngineEnd::kRefused) s.rows.clear();  // nothing is answered
  s.layoutReady = b.layoutReady;
  s.byteOrderMark = !b.byteOrderMarkAnswered && b.framer.byteOrderMark && (!s.rows.empty() || s.plainRows);
  b.byteOrderMarkAnswered = b.byteOrderMarkAnswered || s.byteOrderMark;
  s.linesAfter = b.framer.line - 1;
  b.bytesRead.store(b.framer.bytesRead, std::memory_order_relaxed);
  return more;
}

// Answers one row; false when f failed (the slot then ends the run there).
bool Answer(EngineRun& b, Slot& s, const RowLayout& layout, const FramedRow& row, const RowRef& how) {
  uint32_t computed = 0;
  if (how.echo || row.kind == FramedKind::kSepLine || (!s.layoutReady && row.kind == FramedKind::kRow)) {
    s.output.append(row.text);
    s.output += '\n';
  } else if (how.header) {
    AnswerHeader(layout, row.text, &s.output);
  } else if (how.notData) {
    AnswerNotData(layout, row.text, how.counted, &s.output);
    s.bad += how.counted;
  } else {
    const bool say = s.bad < kCsvReportedBadRows && b.reported.load(std::memory_order_relaxed) < kCsvReportedBadRows;
    const RowOutcome o = AnswerRow(s.layoutReady ? layout : b.noLayout, row, b.f, b.context, &s.output,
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
  s.outEnds.push_back(static_cast<uint32_t>(s.output.size()) | computed);
  return true;
}

// Ends the slot at a row that is not UTF-8, its byte at `at`: the rows
// before it are answered (none but a byte-order mark: nothing is).
bool NotUtf8(Slot& s, const FramedRow& row, size_t at) {
  s.end = CsvEngineEnd::kNotUtf8;
  s.reason = NotUtf8Reason(row.text, at, row.line);
  s.linesAfter = row.line - 1;
  if (s.outEnds.empty()) s.output.clear();
  return false;
}

// Answers the slot's rows; false when f failed or a row is not UTF-8 (the
// slot ends the run).
bool Map(EngineRun& b, Slot& s, const std::atomic<bool>& stopping) {
  const size_t rows = s.plainRows ? static_cast<size_t>(s.plainRows) : s.rows.size();
  s.output.reserve(s.input.size() + rows * (kShortestMax + 16));
  s.outEnds.reserve(rows);
  if (s.byteOrderMark) s.output = "\xEF\xBB\xBF";
  const std::string_view input(s.input);
  if (s.plainRows) {
    static const RowRef kPlain = {};
    const size_t not_utf8 = FirstNonUtf8(input);
    size_t at = 0;
    for (long long i = 0; i < s.plainRows; ++i) {
      if ((i & 255) == 255 && stopping) return true;
      const size_t nl = static_cast<size_t>(FindByte(input.data() + at, input.data() + input.size(), '\n') - input.data());
      const FramedRow row = {FramedKind::kRow, input.substr(at, nl - at), s.firstRow + i, s.firstLine + i};
      if (not_utf8 < nl) return NotUtf8(s, row, not_utf8 - at);
      if (!Answer(b, s, s.layouts[0], row, kPlain)) return false;
      at = nl + 1;
    }
    return true;
  }
  for (size_t i = 0; i < s.rows.size(); ++i) {
    if ((i & 255) == 255 && stopping) return true;
    const RowRef& r = s.rows[i];
    const FramedRow row = {r.kind, input.substr(r.offset, r.length), r.row, r.line};
    // A row too long keeps only the first bytes of its text, perhaps part of a character.
    const size_t not_utf8 = r.kind == FramedKind::kTooLong ? std::string_view::npos : FirstNonUtf8(row.text);
    if (not_utf8 != std::string_view::npos) return NotUtf8(s, row, not_utf8);
    if (!Answer(b, s, s.layouts[r.layout], row, r)) return false;
  }
  return true;
}

void Say(EngineRun& b, const std::string& text) {
  size_t ignored;
  std::string reason;
  if (!text.empty()) b.messages.write(b.messages.context, text.data(), text.size(), &ignored, &reason);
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

// Writes the slot's answers; on a failed write, keeps only whole rows.
bool WriteAnswers(EngineRun& b, const Slot& s) {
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
  b.result.end = CsvEngineEnd::kWriteError;
  b.result.reason = reason;
  return false;
}

bool Drain(EngineRun& b, Slot& s) {
  if (!b.note.empty()) {
    Say(b, b.note);
    b.note.clear();
  }
  const bool written = WriteAnswers(b, s);
  SayBadRows(b, s);
  Say(b, s.blockNotes);
  if (written) b.coarse += s.coarse;
  b.result.badRows += s.bad;
  b.result.lines = s.linesAfter;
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
  b.asked = {options.kappa, options.tempt, options.t50Header, options.kindColumn, options.missing};
  b.noLayout = {CsvDialect::kComma, ',', DecimalMark::kPoint, 0, 1, 2, false, "kappa", "tempt", false, "t50", "",
                options.missing};
  b.f = f;
  b.context = context;
  b.out = out;
  b.messages = messages;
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
  // Two slots a worker, so that one slow slot holds none of the others up.
  if (RunOrderedMap(std::move(stages), threads, 2 * threads + 2) == MapEnd::kInterrupted)
    b.result.end = CsvEngineEnd::kInterrupted;
  if (b.result.badRows > kCsvReportedBadRows)
    Say(b, "... and " + std::to_string(b.result.badRows - kCsvReportedBadRows) + " more bad rows (only the first " +
               std::to_string(kCsvReportedBadRows) + " are shown)\n");
  if (b.coarse)
    Say(b, "kqa_batch: note: " + std::to_string(b.coarse) + (b.coarse == 1 ? " row has" : " rows have") +
               " a t50 below 0.1 in absolute value, where the search's tolerance of 0.0001 is more than 0.1 % of "
               "t50 (t50_kind: coarse half-time): write tempt in a smaller unit (minutes for hours, say) for more "
               "digits\n");
  b.result.coarseRows = b.coarse;
  if (control) control->interrupt = false;  // one made before the run is kept for it
  return b.result;
}
