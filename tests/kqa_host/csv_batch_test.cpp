/*
 * Runs RunCsvBatch from a Source in memory into Sinks in memory and compares the output bytes, the
 * messages and the counts. Read, Write and TakeBack are the callbacks, and their contexts can cut
 * the input into pieces, stall, fail midway or fill up. Simple functions such as Sum take the
 * place of the real arithmetic, so results can be worked out by hand. The Batch helper joins these
 * parts and gathers the outcome in a BatchRun; tests that must watch the output while the batch
 * runs, or choose a dialect, call RunCsvBatch themselves.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "kqa_host/csv/csv_batch.h"
#include "kqa_host/number_text/number_text.h"

namespace {

// --- the batch, with sources and sinks that can fail on purpose ---

struct Source {
  std::string data;
  size_t at = 0;
  size_t piece = 1 << 30;    // bytes per read at most
  size_t failAt = SIZE_MAX;  // a read error once this much has been read
  // Before each read, wait until this many bytes per earlier read are out
  // (6 for each row "a,a,2a" of a row "a,a").
  const std::atomic<size_t>* waitFor = nullptr;
  int reads = 0;
  // Set when the wait for output ran out of time, so that the test fails and does not hang.
  bool waitedInVain = false;
  // Once the data is out, a read blocks until this is set, as an idle
  // terminal or pipe does; then the input ends.
  std::atomic<bool>* release = nullptr;
  std::atomic<bool> returned{false};  // the blocked read is over
};

// Returns the number of bytes delivered, 0 at the end of the input, or -1 with a reason. A read
// may deliver less than was asked for.
long long Read(void* context, char* buffer, size_t size, std::string* reason) {
  Source& s = *static_cast<Source*>(context);
  if (s.waitFor) {
    // The counter still holds the earlier reads only: the first read waits for nothing, the second
    // for 6 bytes, the third for 12.
    const size_t want = 6 * static_cast<size_t>(s.reads);
    // At most 20000 rounds of a millisecond or more; after that the read goes on and records the
    // failure.
    for (int i = 0; i < 20000 && s.waitFor->load() < want; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (s.waitFor->load() < want) s.waitedInVain = true;
  }
  ++s.reads;
  if (s.at >= s.failAt) {
    *reason = "the disk is gone";
    return -1;
  }
  if (s.release && s.at == s.data.size()) {
    while (!*s.release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    s.returned = true;
    return 0;
  }
  // The difference failAt - at cannot wrap below zero, since the error branch above has returned
  // for that case. With the data used up the minimum is 0, which ends the input.
  size_t n = std::min({size, s.piece, s.data.size() - s.at, s.failAt - s.at});
  memcpy(buffer, s.data.data() + s.at, n);
  s.at += n;
  return static_cast<long long>(n);
}

struct Sink {
  std::string text;
  size_t room = SIZE_MAX;  // bytes it takes before it is full
  std::atomic<size_t> bytes{0};  // of text, for another thread to watch
  Sink() = default;
  // The atomic member cannot be copied, so the copy is written by hand; its byte counter starts
  // again at zero.
  Sink(const Sink& other) : text(other.text), room(other.room) {}
};

// Takes as much as there is room for and reports a short write as a failure, with the part taken
// in *written. The text never outgrows room, so the subtraction cannot wrap.
bool Write(void* context, const char* data, size_t size, size_t* written, std::string* reason) {
  Sink& s = *static_cast<Sink*>(context);
  *written = std::min(size, s.room - s.text.size());
  s.text.append(data, *written);
  // Another thread may read this counter while the batch appends; reading the string's own size
  // would be a data race.
  s.bytes = s.text.size();
  if (*written < size) *reason = "full";
  return *written == size;
}

// Drops the last bytes written, which is how the batch removes a row that was cut by a full sink.
void TakeBack(void* context, size_t bytes) {
  Sink& s = *static_cast<Sink*>(context);
  s.text.resize(s.text.size() - bytes);
}

std::string Shortest(double x) {
  std::string s;
  AppendShortest(s, x);
  return s;
}

// The counter is atomic because the batch may evaluate on several threads.
bool Sum(double a, double b, double* t50, void* calls) {
  ++*static_cast<std::atomic<int>*>(calls);
  *t50 = a + b;
  return true;
}

struct BatchRun {
  CsvBatchResult result;
  std::string out, messages;
  int calls = 0;
};

// The source is taken by reference, as the batch may still be reading from it and the test needs
// its flags. The sink is a copy: its text comes back in the result, and the caller's own sink
// stays empty.
BatchRun Batch(Source& in, Sink out = {}, PairFunction f = Sum, int threads = 1) {
  BatchRun r;
  Sink messages;
  std::atomic<int> calls{0};
  r.result = RunCsvBatch({Read, &in}, f, &calls, {Write, &out, TakeBack}, {Write, &messages, nullptr}, threads);
  r.calls = calls;
  r.out = out.text;
  r.messages = messages.text;
  return r;
}

BatchRun Batch(const std::string& input) {
  Source in;
  in.data = input;
  return Batch(in);
}

// Blank lines count as lines but not as bad rows, so the 12 lines are 3 rows, 6 bad rows, the
// header and two blanks. The last row needs no line end. A value too small for a double is refused
// like one too large.
TEST(CsvBatch, HeaderBlankLinesAndBadRows) {
  const BatchRun r = Batch("kappa,tempt\n1,2\n\n  \nx,1\n3, 4\r\n5\n1,2,3\n+-1,2\n1e400,1\n1,-1e-400\n0.5,0.25");
  EXPECT_EQ(r.out, "kappa,tempt,t50\n1,2,3\n3,4,7\n0.5,0.25,0.75\n");
  EXPECT_EQ(r.result.rows, 3);
  EXPECT_EQ(r.result.badRows, 6);
  EXPECT_EQ(r.result.end, BatchEnd::kComplete);
  EXPECT_EQ(r.result.lines, 12);
  // Bad rows never reach the evaluation.
  EXPECT_EQ(r.calls, 3);
  EXPECT_EQ(r.messages,
            "line 5: not two numbers kappa,tempt: 'x,1'\n"
            "line 7: not two numbers kappa,tempt: '5'\n"
            "line 8: not two numbers kappa,tempt: '1,2,3'\n"
            "line 9: not two numbers kappa,tempt: '+-1,2'\n"
            "line 10: kappa is out of the range of a double: '1e400,1'\n"
            "line 11: tempt is out of the range of a double: '1,-1e-400'\n");
}

// A header in the input gives the fixed header in the output, whatever its own names; without one,
// none is written. A byte order mark and blank lines may come before it. From the first row on, a
// line of names is a bad row.
TEST(CsvBatch, AFirstRowIsAHeaderOnlyWhenBothFieldsBeginWithALetter) {
  struct Case {
    const char* input;
    const char* out;
    const char* messages;
  };
  const Case cases[] = {
      {"kappa,tempt\n2,3\n", "kappa,tempt,t50\n2,3,5\n", ""},
      {"\xEF\xBB\xBFk,t\n2,3\n", "kappa,tempt,t50\n2,3,5\n", ""},
      {"\xEF\xBB\xBF" "2,3\n", "2,3,5\n", ""},
      {"\n \nK , T\r\n2,3", "kappa,tempt,t50\n2,3,5\n", ""},
      {"1,x\n2,3\n", "2,3,5\n", "line 1: not two numbers kappa,tempt: '1,x'\n"},
      {"kappa,1\n2,3\n", "2,3,5\n", "line 1: not two numbers kappa,tempt: 'kappa,1'\n"},
      {"kappa\n2,3\n", "2,3,5\n", "line 1: not two numbers kappa,tempt: 'kappa'\n"},
      {"#kappa,#tempt\n2,3\n", "2,3,5\n", "line 1: not two numbers kappa,tempt: '#kappa,#tempt'\n"},
      {"2,3\nkappa,tempt\n", "2,3,5\n", "line 2: not two numbers kappa,tempt: 'kappa,tempt'\n"},
  };
  for (const Case& c : cases) {
    const BatchRun r = Batch(c.input);
    EXPECT_EQ(r.out, c.out) << c.input;
    EXPECT_EQ(r.messages, c.messages) << c.input;
  }
}

TEST(CsvBatch, BadRowsShownSafelyTheFirstHundredThenACount) {
  // The length is given because the text holds a zero byte, which would otherwise end it after the
  // first letter.
  std::string input = std::string("a\0b\x1b[2J,1\n", 10) + std::string(500, 'x') + ",1\n";
  for (int i = 0; i < 150; ++i) input += "bad\n";
  input += "1,1\n";
  const BatchRun r = Batch(input);
  EXPECT_EQ(r.out, "1,1,2\n");
  EXPECT_EQ(r.result.badRows, 152);
  EXPECT_EQ(r.messages.find("line 1: not two numbers kappa,tempt: 'a\\x00b\\x1b[2J,1'\n"), 0u) << r.messages;
  EXPECT_NE(r.messages.find("line 2: not two numbers kappa,tempt: '" + std::string(120, 'x') + "... (502 bytes)'\n"),
            std::string::npos);
  EXPECT_NE(r.messages.find("line 100: not two numbers kappa,tempt: 'bad'\n"), std::string::npos);
  EXPECT_EQ(r.messages.find("line 101:"), std::string::npos);
  const std::string tail = "... and 52 more bad rows (only the first 100 are shown)\n";
  EXPECT_EQ(r.messages.substr(r.messages.size() - tail.size()), tail);
}

// Pieces of 7 bytes and of 1 cut rows at every kind of place, inside numbers and before line ends;
// the large ones leave the size to the batch's own buffer.
TEST(CsvBatch, TheSameWhateverHowTheInputComesInPieces) {
  struct Case {
    int rows;
    size_t piece;
  };
  for (const Case c : {Case{30000, size_t{1} << 30}, Case{30000, 65536}, Case{3000, 7}, Case{300, 1}}) {
    std::string input = "kappa,tempt\n";
    std::string expected = "kappa,tempt,t50\n";
    for (int i = 0; i < c.rows; ++i) {
      input += std::to_string(i) + ",0.5\n";
      expected += std::to_string(i) + ",0.5," + Shortest(i + 0.5) + "\n";
    }
    input += "7,1";  // no line end
    expected += "7,1,8\n";
    Source in;
    in.data = input;
    in.piece = c.piece;
    const BatchRun r = Batch(in);
    EXPECT_EQ(r.out, expected) << c.piece;
    // The loop's rows and the unfinished last one; the line count has the header on top.
    EXPECT_EQ(r.result.rows, c.rows + 1) << c.piece;
    EXPECT_EQ(r.result.lines, c.rows + 2) << c.piece;
  }
}

// Each read after the first waits until the rows of the reads before it are
// out; were rows held back for more input, the batch would never end.
TEST(CsvBatch, RowsComeOutWithoutWaitingForMoreInput) {
  // Handed over directly, because the Batch helper would write to a copy and the source would
  // watch a counter that never moves.
  Sink out;
  Source in;
  in.data = "1,1\n2,2\n3,3\n";
  // Exactly one input row with its line end per read.
  in.piece = 4;
  in.waitFor = &out.bytes;
  Sink messages;
  std::atomic<int> calls{0};
  RunCsvBatch({Read, &in}, Sum, &calls, {Write, &out, nullptr}, {Write, &messages, nullptr}, 1);
  EXPECT_EQ(out.text, "1,1,2\n2,2,4\n3,3,6\n");
  EXPECT_FALSE(in.waitedInVain);
}

// The long row is dropped up to its own line end, so its tail is not taken for another row and the
// numbering stays right for what follows.
TEST(CsvBatch, ALineLongerThanTheChunkIsABadRowAndTheRestGoesOn) {
  const std::string input = "1,1\n" + std::string(kCsvRowMax + 10, '5') + ",1\n2,2\n";
  const BatchRun r = Batch(input);
  EXPECT_EQ(r.out, "1,1,2\n2,2,4\n");
  EXPECT_EQ(r.result.badRows, 1);
  EXPECT_EQ(r.result.lines, 3);
  EXPECT_EQ(r.messages.find("line 2: a row longer than " + std::to_string(kCsvRowMax) + " bytes: '5555"), 0u)
      << r.messages.substr(0, 200);
}

// Line ends of every kind, read in pieces that cut a CRLF between reads.
TEST(CsvBatch, LineEndsLfCrlfAndCrTheSameInAnyPieces) {
  for (const char* end : {"\n", "\r\n", "\r"}) {
    std::string input = std::string("k,t") + end + end;  // a blank line too
    for (int i = 0; i < 500; ++i) input += std::to_string(i) + ",1" + end;
    for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{1} << 30}) {
      Source in;
      in.data = input;
      in.piece = piece;
      const BatchRun r = Batch(in);
      EXPECT_EQ(r.result.rows, 500) << piece;
      // 500 rows, the header and the blank line. If a CRLF cut between two reads counted twice,
      // pieces of one byte would give 1004.
      EXPECT_EQ(r.result.lines, 502) << piece;
      EXPECT_EQ(r.result.badRows, 0) << piece << r.messages;
      // 16 bytes of header and 6 of the first row.
      EXPECT_EQ(r.out.substr(0, 22), "kappa,tempt,t50\n0,1,1\n");
    }
  }
}

TEST(CsvBatch, DialectsQuotesAndDecimalCommas) {
  struct Case {
    const char* input;
    CsvDialect dialect;
    const char* out;
    const char* messages;
  };
  // Quotes are removed before a field is read, and a separator inside them does not split it. A
  // comma works as the decimal sign only where it is not the separator, so a quoted "1,5" is bad
  // in a comma file. Semicolon files get decimal commas in the output even for input with a point;
  // tab files get points. A dialect given by the caller is not overruled by what the row looks
  // like.
  const Case cases[] = {
      {"\"1.5\",\"2\"\n", CsvDialect::kDetect, "1.5,2,3.5\n", ""},
      {"\"k,1\",\"t\"\n1,2\n", CsvDialect::kDetect, "kappa,tempt,t50\n1,2,3\n", ""},
      {" \"1\" , \"2\" \n\"1,5\",2\n\"1\"\"\",2\n", CsvDialect::kDetect, "1,2,3\n",
       "line 2: not two numbers kappa,tempt: '\"1,5\",2'\nline 3: not two numbers kappa,tempt: '\"1\"\"\",2'\n"},
      {"kappa;tempt\n2,5;10\n0.5;1\n1,5,0;1\n", CsvDialect::kDetect, "kappa;tempt;t50\n2,5;10;12,5\n0,5;1;1,5\n",
       "line 4: not two numbers kappa;tempt: '1,5,0;1'\n"},
      {"1\t2,5\n", CsvDialect::kDetect, "1\t2.5\t3.5\n", ""},
      {"1,5;2\n", CsvDialect::kComma, "", "line 1: not two numbers kappa,tempt: '1,5;2'\n"},
      {"1;2\n", CsvDialect::kSemicolon, "1;2;3\n", ""},
      {"1,2\n", CsvDialect::kTab, "", "line 1: not two numbers kappa<tab>tempt: '1,2'\n"},
  };
  for (const Case& c : cases) {
    Source in;
    in.data = c.input;
    Sink out, messages;
    std::atomic<int> calls{0};
    RunCsvBatch({Read, &in}, Sum, &calls, {Write, &out, nullptr}, {Write, &messages, nullptr}, 2, c.dialect);
    EXPECT_EQ(out.text, c.out) << c.input;
    EXPECT_EQ(messages.text, c.messages) << c.input;
  }
}

// The limit is on the row, its line end not counted: exact at the boundary.
TEST(CsvBatch, TheRowLimitIsExact) {
  for (const char* end : {"\n", "\r\n"}) {
    for (size_t extra : {size_t{0}, size_t{1}}) {
      // The row is "1," and kCsvRowMax - 2 digits, so exactly the limit, or one byte over it with
      // extra.
      const std::string input = "1," + std::string(kCsvRowMax - 2 + extra, '1') + end + "2,2" + end;
      const BatchRun r = Batch(input);
      EXPECT_EQ(r.out, "2,2,4\n");
      EXPECT_EQ(r.result.badRows, 1);
      EXPECT_EQ(r.result.lines, 2);
      const std::string longer = "line 1: a row longer than " + std::to_string(kCsvRowMax) + " bytes";
      const std::string plain = "line 1: tempt is out of the range of a double";
      // Both rows are bad, so only the wording tells them apart: at the limit the row is still
      // parsed, and its huge number overflows a double; one byte more and the length is the
      // reason.
      EXPECT_EQ(r.messages.substr(0, (extra ? longer : plain).size()), extra ? longer : plain) << extra;
    }
  }
}

TEST(CsvBatch, Utf16IsRefusedBeforeTheFirstLine) {
  for (const char* bom : {"\xFF\xFE", "\xFE\xFF"}) {
    // The length keeps the zero bytes. The literal is split before the 2 because \02 would be read
    // as a single octal escape.
    const BatchRun r = Batch(std::string(bom) + std::string("1\0,\0" "2\0\n\0", 8));
    EXPECT_EQ(r.result.end, BatchEnd::kReadError);
    EXPECT_EQ(r.result.lines, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.result.reason.find("UTF-16"), std::string::npos) << r.result.reason;
  }
}

TEST(CsvBatch, AReadErrorMidwayKeepsTheRowsBeforeIt) {
  Source in;
  for (int i = 0; i < 20000; ++i) in.data += "1,1\n";
  // 12345 whole rows of 4 bytes and 2 bytes of the next, which is neither evaluated nor counted as
  // a line.
  in.failAt = 4 * 12345 + 2;  // inside a row
  in.piece = 4096;
  const BatchRun r = Batch(in);
  EXPECT_EQ(r.result.end, BatchEnd::kReadError);
  EXPECT_EQ(r.result.reason, "the disk is gone");
  EXPECT_EQ(r.result.rows, 12345);
  EXPECT_EQ(r.result.lines, 12345);
  EXPECT_EQ(r.out.size(), 12345u * 6);
}

TEST(CsvBatch, AWriteErrorKeepsAndCountsOnlyTheRowsWrittenWhole) {
  // The header takes 16 bytes and each row 6. The rooms are nothing, part of the header, 1000 rows
  // and half of another, and exactly 50000 rows, where the next one finds no space at all.
  for (size_t room : {size_t{0}, size_t{5}, size_t{16 + 6 * 1000 + 3}, size_t{16 + 6 * 50000}}) {
    Source in;
    in.data = "k,t\n";
    for (int i = 0; i < 60000; ++i) in.data += "1,1\n";
    Sink out;
    out.room = room;
    const BatchRun r = Batch(in, out);
    EXPECT_EQ(r.result.end, BatchEnd::kWriteError) << room;
    EXPECT_EQ(r.result.reason, "full");
    const long long rows = room < 16 ? 0 : static_cast<long long>((room - 16) / 6);
    EXPECT_EQ(r.result.rows, rows) << room;
    EXPECT_EQ(r.out.size(), room < 16 ? 0 : 16 + 6 * rows) << "the cut row taken back, " << room;
  }
}

// Counts calls, not rows, so the failing row is known only with one thread, where the fourth call
// is the fourth row.
bool FailAfterThree(double a, double b, double* t50, void* calls) {
  if (++*static_cast<std::atomic<int>*>(calls) > 3) return false;
  *t50 = a + b;
  return true;
}

TEST(CsvBatch, AnEvaluationThatFailsStopsTheBatchAfterTheRowsBeforeIt) {
  Source in;
  for (int i = 0; i < 10; ++i) in.data += "1,1\n";
  const BatchRun r = Batch(in, {}, FailAfterThree);
  EXPECT_EQ(r.result.end, BatchEnd::kEvaluationFailed);
  EXPECT_EQ(r.out, "1,1,2\n1,1,2\n1,1,2\n");
  EXPECT_EQ(r.result.rows, 3);
}

// Evaluation fails at kappa 7777 only: the first failure in input order.
bool FailAtKappa7777(double a, double b, double* t50, void*) {
  *t50 = a * b;
  return a != 7777;
}

TEST(CsvBatch, EveryThreadCountGivesTheSameBytesAndStopsAtTheSameRow) {
  std::string input = "\xEF\xBB\xBFkappa,tempt\n";
  for (int i = 0; i < 120000; ++i) {
    // Row i = 7777 is the first to fail: 7777 is divisible by 7, so its kappa is written "7777.0".
    // Later rows with the same whole part count only if their decimal is 0 too.
    input += std::to_string(i % 9000) + "." + std::to_string(i % 7) + "," + std::to_string(1 + i % 13) + "e-3\n";
    if (i % 61 == 0) input += "bad," + std::to_string(i) + "\n\n";
  }
  for (PairFunction f : {PairFunction{Sum}, PairFunction{FailAtKappa7777}}) {
    BatchRun one;
    for (int threads : {1, 2, 3, 8, 64}) {
      Source in;
      in.data = input;
      // The piece size changes with the thread count, so the input is also cut at different
      // places.
      in.piece = 50000 + 1000 * threads;
      const BatchRun r = Batch(in, {}, f, threads);
      if (threads == 1) {
        one.out = r.out;
        one.messages = r.messages;
        one.result = r.result;
        EXPECT_EQ(r.result.end, f == Sum ? BatchEnd::kComplete : BatchEnd::kEvaluationFailed);
        // More bad rows than are reported one by one, so the closing count is compared between
        // thread counts as well. This holds for the failing function too: 128 bad rows come before
        // its stop.
        EXPECT_GT(r.result.badRows, kCsvReportedBadRows);
        continue;
      }
      EXPECT_TRUE(r.out == one.out) << threads << " threads";
      EXPECT_EQ(r.messages, one.messages) << threads << " threads";
      EXPECT_EQ(r.result.rows, one.result.rows) << threads;
      EXPECT_EQ(r.result.badRows, one.result.badRows) << threads;
      EXPECT_EQ(r.result.lines, one.result.lines) << threads;
      EXPECT_EQ(r.result.end, one.result.end) << threads;
    }
    if (f == FailAtKappa7777) {
      EXPECT_EQ(one.result.rows, 7777);  // up to the row before, i = 7776
      // The search from size - 2 passes over the final line end and finds the one before the last
      // row. That row must be i = 7776: 7776 % 7 is 6, and 1 + 7776 % 13 is 3, hence 7776.6 and
      // 0.003.
      EXPECT_EQ(one.out.rfind("\n7776.6,0.003,"), one.out.rfind('\n', one.out.size() - 2));
    }
  }
}

// A failure ends the batch at once though the input is open and idle.
TEST(CsvBatch, AFailureEndsTheBatchWhileTheInputIsIdle) {
  for (int failure = 0; failure < 3; ++failure) {
    std::atomic<bool> release{false};
    Source in;
    in.data = "1,1\n7777,1\n2,2\n";
    in.release = &release;
    Sink out;
    // Less than the 6 bytes of the first row, so no row is written whole.
    if (failure == 0) out.room = 3;
    const auto start = std::chrono::steady_clock::now();
    if (failure == 2) {
      // Captures nothing and is detached, as InterruptCsvBatch needs no handle to the batch. The
      // delay gives the three rows time to come out before the interruption.
      std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        InterruptCsvBatch();
      }).detach();
    }
    const BatchRun r = Batch(in, out, failure == 1 ? FailAtKappa7777 : Sum, 4);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The read is released only further down, so a batch that waited for it to return would never
    // get here.
    EXPECT_LT(seconds, 1.0) << failure;
    const BatchEnd want[] = {BatchEnd::kWriteError, BatchEnd::kEvaluationFailed, BatchEnd::kInterrupted};
    EXPECT_EQ(r.result.end, want[failure]);
    // The write fails in the first row and the evaluation in the second; the interruption comes
    // after all three.
    EXPECT_EQ(r.result.rows, failure == 0 ? 0 : failure == 1 ? 1 : 3);
    // The blocked read may still be using the source after the batch has ended. It is let go and
    // waited for before the source and the flag go out of scope.
    release = true;
    while (!in.returned) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The output shows the double that was read, not its text: 1.50 becomes 1.5, and -0 keeps its
// sign. 9007199254740993 is 2^53 + 1, which no double holds, so it is echoed as the even neighbour
// ending in 992.
TEST(CsvBatch, EchoedNumbersReadBackToTheNumbersRead) {
  const BatchRun r = Batch("2.788352380314237e+32,1.50\n000.10,1e-5\n-0,5e-324\n9007199254740993,1E23\n");
  EXPECT_EQ(r.out,
            "2.788352380314237e+32,1.5,2.788352380314237e+32\n"
            "0.1,1e-05,0.10001\n"
            "-0,5e-324,5e-324\n"
            "9007199254740992,1e+23,1.0000000900719925e+23\n");
}

}  // namespace
