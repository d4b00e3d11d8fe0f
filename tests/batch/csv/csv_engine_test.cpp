#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "batch/csv/csv_engine.h"
#include "batch/csv/csv_ranges.h"
#include "batch/number_text/number_text.h"

namespace {

// --- the CSV engine, with sources and sinks that can fail on purpose ---

struct Source {
  std::string data;
  size_t at = 0;
  size_t piece = 1 << 30;    // bytes per read at most
  size_t failAt = SIZE_MAX;  // a read error once this much has been read
  // Before each read, wait until this many bytes per earlier read are out
  // (6 for each row "a,a,2a" of a row "a,a").
  const std::atomic<size_t>* waitFor = nullptr;
  int reads = 0;
  bool waitedInVain = false;
  // Once the data is out, a read blocks until this is set, as an idle
  // terminal or pipe does; then the input ends.
  std::atomic<bool>* release = nullptr;
  std::atomic<bool> returned{false};  // the blocked read is over
  // A regular file, read at places; its size as told, less or more than the
  // data where it changed under the run.
  bool atPlaces = false;
  long long toldSize = -1;  // the data's when -1
};

long long Read(void* context, char* buffer, size_t size, std::string* reason) {
  Source& s = *static_cast<Source*>(context);
  if (s.waitFor) {
    const size_t want = 6 * static_cast<size_t>(s.reads);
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
  size_t n = std::min({size, s.piece, s.data.size() - s.at, s.failAt - s.at});
  memcpy(buffer, s.data.data() + s.at, n);
  s.at += n;
  return static_cast<long long>(n);
}

long long ReadAt(void* context, long long offset, char* buffer, size_t size, std::string* reason) {
  const Source& s = *static_cast<const Source*>(context);
  const size_t at = static_cast<size_t>(offset);
  if (at >= s.failAt) {
    *reason = "the disk is gone";
    return -1;
  }
  if (at >= s.data.size()) return 0;
  const size_t n = std::min({size, s.piece, s.data.size() - at, s.failAt - at});
  memcpy(buffer, s.data.data() + at, n);
  return static_cast<long long>(n);
}

long long SizeOf(void* context) {
  const Source& s = *static_cast<const Source*>(context);
  return s.toldSize >= 0 ? s.toldSize : static_cast<long long>(s.data.size());
}

ByteSource SourceOf(Source& in) { return in.atPlaces ? ByteSource{Read, &in, ReadAt, SizeOf} : ByteSource{Read, &in}; }

struct Sink {
  std::string text;
  size_t room = SIZE_MAX;  // bytes it takes before it is full
  std::atomic<size_t> bytes{0};  // of text, for another thread to watch
  Sink() = default;
  Sink(const Sink& other) : text(other.text), room(other.room) {}
};

bool Write(void* context, const char* data, size_t size, size_t* written, std::string* reason) {
  Sink& s = *static_cast<Sink*>(context);
  *written = std::min(size, s.room - s.text.size());
  s.text.append(data, *written);
  s.bytes = s.text.size();
  if (*written < size) *reason = "full";
  return *written == size;
}

void TakeBack(void* context, size_t bytes) {
  Sink& s = *static_cast<Sink*>(context);
  s.text.resize(s.text.size() - bytes);
}

std::string Shortest(double x) {
  std::string s;
  AppendShortest(s, x);
  return s;
}

bool Sum(double a, double b, double* t50, void* calls) {
  ++*static_cast<std::atomic<int>*>(calls);
  *t50 = a + b;
  return true;
}

struct EngineRun {
  CsvEngineResult result;
  std::string out, messages;
  int calls = 0;
};

EngineRun RunEngine(Source& in, Sink out = {}, PairFunction f = Sum, int threads = 1, CsvEngineOptions options = {}) {
  EngineRun r;
  Sink messages;
  std::atomic<int> calls{0};
  options.threads = threads;
  r.result = RunCsvEngine(SourceOf(in), f, &calls, {Write, &out, TakeBack}, {Write, &messages, nullptr}, options);
  r.calls = calls;
  r.out = out.text;
  r.messages = messages.text;
  return r;
}

// The options with the columns asked as the command line gives them; null:
// by default.
CsvEngineOptions OptionsAsking(const char* kappa, const char* tempt) {
  CsvEngineOptions options;
  if (kappa) {
    EXPECT_TRUE(ParseColumnAsked(kappa, &options.kappa)) << kappa;
  }
  if (tempt) {
    EXPECT_TRUE(ParseColumnAsked(tempt, &options.tempt)) << tempt;
  }
  return options;
}

EngineRun RunEngine(const std::string& input, CsvEngineOptions options = {}) {
  Source in;
  in.data = input;
  return RunEngine(in, {}, Sum, 1, options);
}

// Every row in gives one row out, in its place: blank ones stay blank, bad
// ones keep their cells and get an empty t50, rows longer than the header
// are computed, shorter ones filled up to it.
TEST(CsvEngine, EveryRowHasItsAnswerInItsPlace) {
  const EngineRun r = RunEngine("kappa,tempt\n1,2\n\n  \nx,1\n3, 4\r\n5\n1,2,3\n+-1,2\n1e400,1\n1,-1e-400\n,\n0.5,0.25");
  EXPECT_EQ(r.out,
            "kappa,tempt,t50\n1,2,3\n\n  ,,\nx,1,\n3, 4,7\n5,,\n1,2,3,3\n+-1,2,\n1e400,1,\n1,-1e-400,\n,,\n"
            "0.5,0.25,0.75\n");
  EXPECT_EQ(r.result.rows, 4);
  EXPECT_EQ(r.result.badRows, 5);
  EXPECT_EQ(r.result.end, CsvEngineEnd::kComplete);
  EXPECT_EQ(r.result.lines, 13);
  EXPECT_EQ(r.calls, 4);
  EXPECT_EQ(r.messages,
            "row 5, column 1 (kappa): a text 'x'\n"
            "row 7, column 2 (tempt): no such cell, the row has 1 column\n"
            "row 9, column 1 (kappa): a text '+-1'\n"
            "row 10, column 1 (kappa): a number out of the range of a double '1e400'\n"
            "row 11, column 2 (tempt): a number out of the range of a double '-1e-400'\n");
}

// A header is a first row whose kappa and tempt fields are no numbers, or
// one that names a column asked for; a header without the names asked for is
// refused, with the file's headers listed.
TEST(CsvEngine, TheColumnsComeFromTheHeaderOrAreRefused) {
  struct Case {
    const char* input;
    const char* kappa;  // --kappa, or null
    const char* tempt;
    const char* out;
    const char* messages;  // or, refused, a part of the reason
    bool refused;
  };
  const Case cases[] = {
      {"kappa,tempt\n2,3\n", nullptr, nullptr, "kappa,tempt,t50\n2,3,5\n", "", false},
      {"\xEF\xBB\xBFkappa,tempt\n2,3\n", nullptr, nullptr, "\xEF\xBB\xBFkappa,tempt,t50\n2,3,5\n", "", false},
      {"\xEF\xBB\xBF" "2,3\n", nullptr, nullptr, "\xEF\xBB\xBF" "2,3,5\n", "", false},
      {"\n \n Kappa , TEMPT \r\n2,3", nullptr, nullptr, "\n \n Kappa , TEMPT ,t50\n2,3,5\n", "", false},
      {"tempt,kappa\n10,2\n", nullptr, nullptr, "tempt,kappa,t50\n10,2,12\n", "", false},
      {"ID,kappa,tempt,notes\nA,2,3,n\nB,4,5\n", nullptr, nullptr, "ID,kappa,tempt,notes,t50\nA,2,3,n,5\nB,4,5,,9\n", "",
       false},
      {"a,b,c,d,e\n,,,1,2\n", "4", "5", "a,b,c,d,e,t50\n,,,1,2,3\n", "", false},
      {"ID,\xCE\xBA,\xCF\x84\nA,1,2\n", "\xCE\xBA", "3", "ID,\xCE\xBA,\xCF\x84,t50\nA,1,2,3\n", "", false},
      {"x,y,z\n1,2,3\n", "3", "1", "x,y,z,t50\n1,2,3,4\n", "", false},
      {"1,x\n2,3\n", nullptr, nullptr, "1,x,\n2,3,5\n", "row 1, column 2 (tempt): a text 'x'\n", false},
      {"2,3\nkappa,tempt\n", nullptr, nullptr, "2,3,5\nkappa,tempt,\n", "row 2, column 1 (kappa): a text 'kappa'\n",
       false},
      {"k,t\n2,3\n", nullptr, nullptr, "", "no column is headed 'kappa' (for kappa); the header: 1 'k', 2 't'", true},
      {"\xCE\xBA,2nd\n2,3\n", nullptr, nullptr, "", "the header: 1 '\xCE\xBA', 2 '2nd'", true},
      {"#kappa,#tempt\n2,3\n", nullptr, nullptr, "", "no column is headed 'tempt' (for tempt); the header: 1 'kappa', 2 '#tempt'", true},
      {"kappa,1\n2,3\n", nullptr, nullptr, "", "no column is headed 'tempt' (for tempt); the header: 1 'kappa', 2 '1'",
       true},
      {"kappa\n2,3\n", nullptr, nullptr, "", "no column is headed 'tempt'", true},
      {"kappa,Kappa ,tempt\n1,2,3\n", nullptr, nullptr, "", "two columns are headed 'kappa'", true},
      {"ID,kappa,tempt\n", "Kappa", "temp", "", "no column is headed 'temp'", true},
      {"1,2\n", "1", "3", "", "column 3 (for tempt) is past the first row's 2 columns; the first row: 1 '1', 2 '2'",
       true},
      {"1,2\n", "1", "1", "", "kappa and tempt are both column 1", true},
      {"1,2\n", "kappa", nullptr, "", "no column is headed 'kappa'", true},
  };
  for (const Case& c : cases) {
    const CsvEngineOptions options = OptionsAsking(c.kappa, c.tempt);
    const EngineRun r = RunEngine(c.input, options);
    EXPECT_EQ(r.out, c.out) << c.input;
    if (c.refused) {
      EXPECT_EQ(r.result.end, CsvEngineEnd::kRefused) << c.input;
      EXPECT_NE(r.result.reason.find(c.messages), std::string::npos) << c.input << "\n" << r.result.reason;
      EXPECT_EQ(r.calls, 0);
    } else {
      EXPECT_EQ(r.result.end, CsvEngineEnd::kComplete) << c.input << r.result.reason;
      EXPECT_EQ(r.messages, c.messages) << c.input;
    }
  }
}

TEST(CsvEngine, BadRowsShownSafelyTheFirstHundredThenACount) {
  std::string input = std::string("a\0b\x1b[2J,1\n", 10) + std::string(500, 'x') + ",1\n";
  for (int i = 0; i < 150; ++i) input += "bad\n";
  input += "1,1\n";
  const EngineRun r = RunEngine(input);
  EXPECT_EQ(r.out.substr(r.out.size() - 12), "bad,,\n1,1,2\n");
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 153);
  EXPECT_EQ(r.result.badRows, 152);
  EXPECT_EQ(r.messages.find("row 1, column 1 (kappa): a text 'a\\x00b\\x1b[2J'\n"), 0u) << r.messages;
  EXPECT_NE(r.messages.find("row 2, column 1 (kappa): a text '" + std::string(120, 'x') + "... (500 bytes)'\n"),
            std::string::npos);
  EXPECT_NE(r.messages.find("row 100, column 2 (tempt): no such cell, the row has 1 column\n"), std::string::npos);
  EXPECT_EQ(r.messages.find("row 101,"), std::string::npos);
  const std::string tail = "... and 52 more bad rows (only the first 100 are shown)\n";
  EXPECT_EQ(r.messages.substr(r.messages.size() - tail.size()), tail);
}

TEST(CsvEngine, TheSameWhateverHowTheInputComesInPieces) {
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
    const EngineRun r = RunEngine(in);
    EXPECT_EQ(r.out, expected) << c.piece;
    EXPECT_EQ(r.result.rows, c.rows + 1) << c.piece;
    EXPECT_EQ(r.result.lines, c.rows + 2) << c.piece;
  }
}

// Each read after the first waits until the rows of the reads before it are
// out; were rows held back for more input, the run would never end.
TEST(CsvEngine, RowsComeOutWithoutWaitingForMoreInput) {
  Sink out;
  Source in;
  in.data = "1,1\n2,2\n3,3\n";
  in.piece = 4;
  in.waitFor = &out.bytes;
  Sink messages;
  std::atomic<int> calls{0};
  RunCsvEngine({Read, &in}, Sum, &calls, {Write, &out, nullptr}, {Write, &messages, nullptr}, {});
  EXPECT_EQ(out.text, "1,1,2\n2,2,4\n3,3,6\n");
  EXPECT_FALSE(in.waitedInVain);
}

TEST(CsvEngine, ALineLongerThanTheChunkIsABadRowAndTheRestGoesOn) {
  const std::string input = "1,1\n" + std::string(kCsvRowMax + 10, '5') + ",1\n2,2\n";
  const EngineRun r = RunEngine(input);
  EXPECT_EQ(r.out, "1,1,2\n,,\n2,2,4\n");
  EXPECT_EQ(r.result.badRows, 1);
  EXPECT_EQ(r.result.lines, 3);
  EXPECT_EQ(r.messages.find("row 2: a row longer than " + std::to_string(kCsvRowMax) + " bytes: '5555"), 0u)
      << r.messages.substr(0, 200);
}

// Line ends of every kind, read in pieces that cut a CRLF between reads.
TEST(CsvEngine, LineEndsLfCrlfAndCrTheSameInAnyPieces) {
  for (const char* end : {"\n", "\r\n", "\r"}) {
    std::string input = std::string("kappa,tempt") + end + end;  // a blank line too
    for (int i = 0; i < 500; ++i) input += std::to_string(i) + ",1" + end;
    for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{1} << 30}) {
      Source in;
      in.data = input;
      in.piece = piece;
      const EngineRun r = RunEngine(in);
      EXPECT_EQ(r.result.rows, 500) << piece;
      EXPECT_EQ(r.result.lines, 502) << piece;
      EXPECT_EQ(r.result.badRows, 0) << piece << r.messages;
      EXPECT_EQ(r.out.substr(0, 23), "kappa,tempt,t50\n\n0,1,1\n");
    }
  }
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

TEST(CsvEngine, DialectsQuotesAndDecimalSeparators) {
  struct Case {
    const char* input;
    CsvDialect dialect;
    DecimalMark decimal;
    const char* out;
    const char* messages;  // the start of each message, one per line
  };
  const Case cases[] = {
      {"\"1.5\",\"2\"\n", CsvDialect::kDetect, DecimalMark::kDetect, "\"1.5\",\"2\",3.5\n", ""},
      // Separators inside quotes neither split a cell nor make the dialect.
      {"\"kappa\",\"tempt\",\"note; x\"\n1,2,\"a;b\"\n", CsvDialect::kDetect, DecimalMark::kDetect,
       "\"kappa\",\"tempt\",\"note; x\",t50\n1,2,\"a;b\",3\n", ""},
      // Quoted decimal commas in a comma file (Gnumeric in German, pandas' decimal=","):
      // found from the numbers, answered quoted.
      {" \"1\" , \"2\" \n\"1,5\",2\n\"1\"\"\",2\n", CsvDialect::kDetect, DecimalMark::kDetect,
       " \"1\" , \"2\" ,3\n\"1,5\",2,\"3,5\"\n\"1\"\"\",2,\n", "row 3, column 1 (kappa): a text '1\"\"'\n"},
      // German Calc: a formatted 2.500 stays refused, with how the point would read it.
      {"kappa;tempt\n2,5;10\n2.500;1\n1,5,0;1\n1.234,5;1\n", CsvDialect::kDetect, DecimalMark::kDetect,
       "kappa;tempt;t50\n2,5;10;12,5\n2.500;1;\n1,5,0;1;\n1.234,5;1;\n",
       "row 3, column 1 (kappa): a thousands separator '2.500'; the cells' number format was saved with the file: "
       "save it without formatting (turn off \"Save cell content as shown\") or give the cells a plain number "
       "format; or, if the file's decimal separator is the point, say so with --decimal point (this cell is then "
       "2.5)\n"
       "row 4, column 1 (kappa): a thousands separator '1,5,0'\n"
       "row 5, column 1 (kappa): a thousands separator '1.234,5'; the cells' number format was saved with the "
       "file: save it without formatting (turn off \"Save cell content as shown\") or give the cells a plain number "
       "format\n"},
      // Semicolons with decimal points (pandas' sep=";", Python's csv, Miller): read with the point.
      {"kappa;tempt\n0.5;2.5\n2;10\n", CsvDialect::kDetect, DecimalMark::kDetect,
       "kappa;tempt;t50\n0.5;2.5;3\n2;10;12\n", ""},
      {"1;2,5\n", CsvDialect::kDetect, DecimalMark::kPoint, "1;2,5;\n",
       "row 1, column 2 (tempt): a thousands separator '2,5'; the cells' number format was saved with the file: save "
       "it without formatting (turn off \"Save cell content as shown\") or give the cells a plain number format; or, "
       "if the file's decimal separator is the comma, say so with --decimal comma (this cell is then 2.5)\n"},
      // The minus sign U+2212, in the mantissa and the exponent.
      {"\xE2\x88\x92" "1,5.000E\xE2\x88\x92" "01\n", CsvDialect::kDetect, DecimalMark::kDetect,
       "\xE2\x88\x92" "1,5.000E\xE2\x88\x92" "01,-0.5\n", ""},
      // Thousands grouped with spaces, named.
      {"1,2\n\"1\xC2\xA0" "000\",1\n1,2\xE2\x80\xAF" "000\n", CsvDialect::kDetect, DecimalMark::kDetect,
       "1,2,3\n\"1\xC2\xA0" "000\",1,\n1,2\xE2\x80\xAF" "000,\n",
       "row 2, column 1 (kappa): a thousands separator (a no-break space, U+00A0) '1\xC2\xA0" "000'\n"
       "row 3, column 2 (tempt): a thousands separator (a narrow no-break space, U+202F) '2\xE2\x80\xAF" "000'\n"},
      // Tab files: the decimal separator from the numbers, answered in it.
      {"1\t2,5\n", CsvDialect::kDetect, DecimalMark::kDetect, "1\t2,5\t3,5\n", ""},
      {"1\t2.5\n", CsvDialect::kDetect, DecimalMark::kDetect, "1\t2.5\t3.5\n", ""},
      {"1\t2,5\n1\t2.500\n", CsvDialect::kDetect, DecimalMark::kDetect, "1\t2,5\t3,5\n1\t2.500\t\n",
       "row 2, column 2 (tempt): a thousands separator '2.500'; the cells' number format\n"},
      {"1\t2\n", CsvDialect::kDetect, DecimalMark::kDetect, "1\t2\t3\n",
       "note: the tab file's first numbers have no decimal separator\n"},
      {"1\t2,500\n", CsvDialect::kDetect, DecimalMark::kPoint, "1\t2,500\t\n",
       "row 1, column 2 (tempt): a thousands separator '2,500'; the cells' number format\n"},
      {"1\t2,500\n", CsvDialect::kDetect, DecimalMark::kComma, "1\t2,500\t3,5\n", ""},
      {"1,5;2\n", CsvDialect::kComma, DecimalMark::kDetect, "1,5;2,\n", "row 1, column 2 (tempt): a text '5;2'\n"},
      {"1;2\n", CsvDialect::kSemicolon, DecimalMark::kDetect, "1;2;3\n", ""},
      {"\"1,5\",\"2\"\n", CsvDialect::kComma, DecimalMark::kComma, "\"1,5\",\"2\",\"3,5\"\n", ""},
      // The spreadsheet's hint on the first line sets the dialect, and is kept.
      {"sep=;\nkappa;tempt\n1,5;2\n", CsvDialect::kDetect, DecimalMark::kDetect, "sep=;\nkappa;tempt;t50\n1,5;2;3,5\n",
       ""},
      {"SEP=\t\n1,5\t2\n", CsvDialect::kDetect, DecimalMark::kDetect, "SEP=\t\n1,5\t2\t3,5\n", ""},
      {"sep=,\n1;2,3\n", CsvDialect::kDetect, DecimalMark::kDetect, "sep=,\n1;2,3,\n",
       "row 1 (line 2), column 1 (kappa): a text '1;2'\n"},
      {"25%,2\n\"2,500\",1\n2 500,1\n", CsvDialect::kDetect, DecimalMark::kPoint, "25%,2,\n\"2,500\",1,\n2 500,1,\n",
       "row 1, column 1 (kappa): a percentage '25%'; the cells' number format\n"
       "row 2, column 1 (kappa): a thousands separator '2,500'; the cells' number format\n"
       "row 3, column 1 (kappa): a thousands separator (a space) '2 500'; the cells' number format\n"},
  };
  for (const Case& c : cases) {
    Source in;
    in.data = c.input;
    Sink out, messages;
    std::atomic<int> calls{0};
    CsvEngineOptions options;
    options.threads = 2;
    options.dialect = c.dialect;
    options.decimal = c.decimal;
    const CsvEngineResult r =
        RunCsvEngine({Read, &in}, Sum, &calls, {Write, &out, nullptr}, {Write, &messages, nullptr}, options);
    EXPECT_EQ(r.end, CsvEngineEnd::kComplete) << c.input << r.reason;
    EXPECT_EQ(out.text, c.out) << c.input;
    // Each message begins as expected.
    const std::vector<std::string> got = Lines(messages.text), want = Lines(c.messages);
    ASSERT_EQ(got.size(), want.size()) << c.input << "\n" << messages.text;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].substr(0, want[i].size()), want[i]) << c.input;
  }
}

// Tables as R, pandas, Gnumeric and Miller write them: each t50 from its own
// row's kappa and tempt, or the table refused with the remedy.
TEST(CsvEngine, HeadersAsRPandasAndMillerWriteThem) {
  struct Case {
    const char* input;
    const char* kappa;  // --kappa, or null
    const char* tempt;
    const char* out;
    const char* messages;  // each line's start; or, refused, a part of the reason
    bool refused;
  };
  const Case cases[] = {
      // write.table: a header one field short of the rows, the row names first.
      {"\"kappa\"\t\"tempt\"\n\"1\"\t0.5\t10\n\"2\"\t2\t1\n", nullptr, nullptr,
       "\"kappa\"\t\"tempt\"\tt50\n\"1\"\t0.5\t10\t10.5\n\"2\"\t2\t1\t3\n", "", false},
      {"\"ID\",\"kappa\",\"tempt\"\n\"1\",\"S-001\",2,10\n", nullptr, nullptr,
       "\"ID\",\"kappa\",\"tempt\",t50\n\"1\",\"S-001\",2,10,12\n", "", false},
      {"\"a\",\"b\",\"c\"\n\"1\",\"S\",2,10\n", "3", "4", "\"a\",\"b\",\"c\",t50\n\"1\",\"S\",2,10,12\n", "", false},
      // Or a separator at the end of every row: nothing tells them apart.
      {"kappa,tempt\n2,10,\n", nullptr, nullptr, "",
       "the header is one field shorter than the row under it, whose last cell is empty", true},
      {"kappa,tempt\n2,10,\n", "1", "2", "kappa,tempt,t50\n2,10,,12\n", "", false},
      // write.csv and to_csv: an empty first cell over the row names.
      {"\"\",\"kappa\",\"tempt\"\n\"1\",2,10\n", nullptr, nullptr, "\"\",\"kappa\",\"tempt\",t50\n\"1\",2,10,12\n", "",
       false},
      {"\"\",\"k\",\"tau\"\n\"1\",2,10\n", nullptr, nullptr, "",
       "no column is headed 'kappa' (for kappa); the header: 1 '', 2 'k', 3 'tau'", true},
      {"\"\",\"k\",\"tau\"\n\"1\",2,10\n", "k", "tau", "\"\",\"k\",\"tau\",t50\n\"1\",2,10,12\n", "", false},
      {",0,1\n0,2,10\n", nullptr, nullptr, "", "no column is headed 'kappa' (for kappa); the header: 1 '', 2 '0', 3 '1'",
       true},
      {",0,1\n0,2,10\n", "2", "3", ",0,1,t50\n0,2,10,12\n", "", false},
      {",2,10\n,3,4\n", nullptr, nullptr, "", "the file has no header (its first row holds numbers), and columns 1 and "
       "2 are not its only columns of numbers: columns 2 and 3 hold numbers; the first row: 1 '', 2 '2', 3 '10'; name "
       "the columns by number from 1 with --kappa N --tempt M (here perhaps --kappa 2 --tempt 3)", true},
      {",2,10\n,3,4\n", "2", "3", ",2,10,12\n,3,4,7\n", "", false},
      // Rows before the first row of numbers: the one naming both is the header.
      {",fit,fit\n,kappa,tempt\n0,2.0,10.0\n", nullptr, nullptr, ",fit,fit,\n,kappa,tempt,t50\n0,2.0,10.0,12\n",
       "note: row 1 leads the table above its header (row 2) and is no data (a title, another header "
       "row): t50 is left empty there\n",
       false},
      {"Experiment 3\n\nRun 2\nID,kappa,tempt\n,1/h,h\nS-0,n/a,x\nA,2,10\n", nullptr, nullptr,
       "Experiment 3,,,\n\nRun 2,,,\nID,kappa,tempt,t50\n,1/h,h,\nS-0,n/a,x,\nA,2,10,12\n",
       "note: rows 1 and 3 lead the table above its header (row 4) and are no data (a title, another "
       "header row): t50 is left empty there\n"
       "rows 5 and 6, under the header (row 4) and before the first row of numbers, have no number (units, or cells "
       "that are all texts): t50 is left empty there, and they count as bad\n",
       false},
      {"Title\nID,k,t\nA,2,10\n", nullptr, nullptr, "",
       "no column is headed 'kappa' (for kappa); the header: 1 'ID', 2 'k', 3 't'; name the columns with --kappa and "
       "--tempt, by header or by number from 1 (of rows 1 to 2, which come before the first row of numbers, none "
       "names both)",
       true},
      // Miller: after an empty line, a new header finds the columns again.
      {"ID,kappa,tempt\nA,2,10\n\nID,tempt,dose\nB,3,7\nC,3,7\n\nID,tempt,kappa\nD,10,2\n", nullptr, nullptr,
       "ID,kappa,tempt,t50\nA,2,10,12\n\nID,tempt,dose,t50\nB,3,7,\nC,3,7,\n\nID,tempt,kappa,t50\nD,10,2,12\n",
       "rows 5 to 6, under the header of row 4 (after an empty line): no column is headed 'kappa' (for kappa); "
       "their t50 is empty: name the column in that header, or give it with --kappa or --tempt\n",
       false},
      {"ID,kappa,tempt\nA,2,10\n\nID,tempt\nB,3\n", nullptr, nullptr, "ID,kappa,tempt,t50\nA,2,10,12\n\nID,tempt,t50\nB,3,\n",
       "row 5, under the header of row 4", false},
      {"kappa,tempt\n1,2\n\n3,4\n\nnotes,here\n", nullptr, nullptr, "kappa,tempt,t50\n1,2,3\n\n3,4,7\n\nnotes,here,\n",
       "row 6, column 1 (kappa): a text 'notes'\n", false},
      // A second run on its own output.
      {"kappa,tempt,t50\n1,2,3\n", nullptr, nullptr, "",
       "the table already has a column headed 't50' (column 3), as an earlier run adds; run on the original table, "
       "or name the new column with --t50-header NAME",
       true},
  };
  for (const Case& c : cases) {
    const CsvEngineOptions options = OptionsAsking(c.kappa, c.tempt);
    for (size_t piece : {size_t{1}, size_t{1} << 30}) {
      Source in;
      in.data = c.input;
      in.piece = piece;
      const EngineRun r = RunEngine(in, {}, Sum, 2, options);
      EXPECT_EQ(r.out, c.out) << c.input;
      if (c.refused) {
        EXPECT_EQ(r.result.end, CsvEngineEnd::kRefused) << c.input;
        EXPECT_NE(r.result.reason.find(c.messages), std::string::npos) << c.input << "\n" << r.result.reason;
        EXPECT_EQ(r.calls, 0);
        continue;
      }
      EXPECT_EQ(r.result.end, CsvEngineEnd::kComplete) << c.input << r.result.reason;
      const std::vector<std::string> got = Lines(r.messages), want = Lines(c.messages);
      ASSERT_EQ(got.size(), want.size()) << c.input << "\n" << r.messages;
      for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].substr(0, want[i].size()), want[i]) << c.input;
    }
  }
}

// Rows above the header are no data; rows under it without a number may be
// data gone bad, so they count as bad, as pandas' row of index names does.
TEST(CsvEngine, LeadingRowsUnderTheHeaderCountAsBad) {
  EngineRun r = RunEngine(",fit,fit\n,kappa,tempt\nidx,,\n0,2,10\n");
  EXPECT_EQ(r.out, ",fit,fit,\n,kappa,tempt,t50\nidx,,,\n0,2,10,12\n");
  EXPECT_EQ(r.result.rows, 1);
  EXPECT_EQ(r.result.badRows, 1);
  r = RunEngine("Title\nkappa,tempt\n2,10\n");
  EXPECT_EQ(r.out, "Title,,\nkappa,tempt,t50\n2,10,12\n");
  EXPECT_EQ(r.result.badRows, 0);
}

// The added column's header as asked: quoted where it must be, and itself
// refused where the table has it already.
TEST(CsvEngine, TheAddedColumnsHeaderAsAsked) {
  CsvEngineOptions options;
  options.t50Header = "t50, again";
  options.kindColumn = true;
  EngineRun r = RunEngine("kappa,tempt,t50\n1,2,3\n", options);
  EXPECT_EQ(r.out, "kappa,tempt,t50,\"t50, again\",\"t50, again_kind\"\n1,2,3,3,half-time\n");
  options.t50Header = "Kappa";
  r = RunEngine("kappa,tempt\n1,2\n", options);
  EXPECT_EQ(r.result.end, CsvEngineEnd::kRefused);
  EXPECT_NE(r.result.reason.find("already has a column headed 'Kappa' (column 1)"), std::string::npos) << r.result.reason;
  options.t50Header = "t50";
  r = RunEngine("kappa,tempt,t50_kind\n1,2,x\n", options);
  EXPECT_NE(r.result.reason.find("already has a column headed 't50_kind' (column 3)"), std::string::npos)
      << r.result.reason;
}

// Below a |t50| of 0.1 the search's tolerance is over 0.1 % of it: such rows
// are named in the kind column and counted in a note; interval ends are not.
TEST(CsvEngine, TinyTimeScalesAreFlagged) {
  CsvEngineOptions options;
  options.kindColumn = true;
  const EngineRun r = RunEngine("kappa,tempt\n0.01,0.02\n-0.2,0.1\n0.05,0.05\n0,0.001\n", options);
  EXPECT_EQ(r.out,
            "kappa,tempt,t50,t50_kind\n0.01,0.02,0.03,coarse half-time\n-0.2,0.1,-0.1,half-time\n"
            "0.05,0.05,0.1,half-time\n0,0.001,0.001,coarse half-time\n");
  EXPECT_EQ(r.result.coarseRows, 2);
  EXPECT_EQ(r.messages,
            "note: 2 rows have a t50 below 0.1 in absolute value, where the search's tolerance of 0.0001 is more "
            "than 0.1 % of t50 (t50_kind: coarse half-time): write tempt in a smaller unit (minutes for hours, say) "
            "for more digits\n");
  EXPECT_FALSE(IsCoarseHalfTime(1, 10)) << "an interval end";
  EXPECT_FALSE(IsCoarseHalfTime(0.001, 0)) << "an interval end";
  EXPECT_TRUE(IsCoarseHalfTime(0.001, 0.0005));
  EXPECT_FALSE(IsCoarseHalfTime(0.2, -0.1));
  EXPECT_TRUE(IsCoarseHalfTime(0.2, -0.09999));
}

// A file whose numbers show both separators, or only groups of three, is
// refused in every dialect: a guess could read every number a thousandfold wrong.
TEST(CsvEngine, AFileOfUnclearDecimalsIsRefused) {
  for (const char* input : {"1\t2,5\n1\t2.5\n", "1\t2,500\n", "1.000\t2\n", "kappa\ttempt\n1,5\t1.5\n",
                            "kappa;tempt\n2,5;10\n0.5;1\n", "1;2.500\n3;4\n", "\"2,500\",1\n", "1,2.500\n",
                            "kappa,tempt\n\"0,5\",1\n0.5,1\n"}) {
    const EngineRun r = RunEngine(input);
    EXPECT_EQ(r.result.end, CsvEngineEnd::kRefused) << input;
    EXPECT_NE(r.result.reason.find("--decimal comma or --decimal point"), std::string::npos) << r.result.reason;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.calls, 0);
  }
}

// Where asked, what kind of result t50 is: pairs mode's '*' as a column.
TEST(CsvEngine, TheKindColumnNamesTheEndsOfTheInterval) {
  CsvEngineOptions options;
  options.kindColumn = true;
  const EngineRun r = RunEngine("kappa;tempt\n1;2\n;\nx;1\n\n", options);
  EXPECT_EQ(r.out, "kappa;tempt;t50;t50_kind\n1;2;3;half-time\n;;;\nx;1;;\n\n");
  EXPECT_TRUE(IsIntervalEnd(2, 20));
  EXPECT_TRUE(IsIntervalEnd(2, 0));
  EXPECT_FALSE(IsIntervalEnd(2, 1.3862943611198906));
  EXPECT_FALSE(IsIntervalEnd(0, 0));
}

// Rows with line breaks inside quotes stay whole, and the messages name the
// row as the sheet counts it, with its line where that differs.
TEST(CsvEngine, QuotedLineBreaksStayInTheirRow) {
  const EngineRun r = RunEngine("ID,kappa,tempt,notes\r\nA,1,1,\"two\r\nlines\"\r\nB,x,1,\"a\nb\nc\"\r\nC,1,1,\r\nD,1,\"\",x\r\n");
  EXPECT_EQ(r.out, "ID,kappa,tempt,notes,t50\nA,1,1,\"two\r\nlines\",2\nB,x,1,\"a\nb\nc\",\nC,1,1,,2\nD,1,\"\",x,\n");
  EXPECT_EQ(r.messages,
            "row 3 (line 4), column 2 (kappa): a text 'x'\n"
            "row 5 (line 8), column 3 (tempt): an empty cell\n");
  EXPECT_EQ(r.result.lines, 8);
}

// The limit is on the row, its line end not counted: exact at the boundary.
TEST(CsvEngine, TheRowLimitIsExact) {
  for (const char* end : {"\n", "\r\n"}) {
    for (size_t extra : {size_t{0}, size_t{1}}) {
      const std::string input = "1," + std::string(kCsvRowMax - 2 + extra, '1') + end + "2,2" + end;
      const EngineRun r = RunEngine(input);
      EXPECT_EQ(r.out.substr(r.out.size() - 6), "2,2,4\n");
      EXPECT_EQ(r.out.size(), (extra ? 3 : kCsvRowMax + 2) + 6) << "a row too long answered by empty cells";
      EXPECT_EQ(r.result.badRows, 1);
      EXPECT_EQ(r.result.lines, 2);
      const std::string longer = "row 1: a row longer than " + std::to_string(kCsvRowMax) + " bytes";
      const std::string plain = "row 1, column 2 (tempt): a number out of the range of a double";
      EXPECT_EQ(r.messages.substr(0, (extra ? longer : plain).size()), extra ? longer : plain) << extra;
    }
  }
}

TEST(CsvEngine, Utf16IsRefusedBeforeTheFirstLine) {
  for (const char* bom : {"\xFF\xFE", "\xFE\xFF"}) {
    const EngineRun r = RunEngine(std::string(bom) + std::string("1\0,\0" "2\0\n\0", 8));
    EXPECT_EQ(r.result.end, CsvEngineEnd::kReadError);
    EXPECT_EQ(r.result.lines, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.result.reason.find("UTF-16"), std::string::npos) << r.result.reason;
  }
}

TEST(CsvEngine, AReadErrorMidwayKeepsTheRowsBeforeIt) {
  Source in;
  for (int i = 0; i < 20000; ++i) in.data += "1,1\n";
  in.failAt = 4 * 12345 + 2;  // inside a row
  in.piece = 4096;
  const EngineRun r = RunEngine(in);
  EXPECT_EQ(r.result.end, CsvEngineEnd::kReadError);
  EXPECT_EQ(r.result.reason, "the disk is gone");
  EXPECT_EQ(r.result.rows, 12345);
  EXPECT_EQ(r.result.lines, 12345);
  EXPECT_EQ(r.out.size(), 12345u * 6);
}

// Read in turn, and by ranges at places.
TEST(CsvEngine, AWriteErrorKeepsAndCountsOnlyTheRowsWrittenWhole) {
  for (size_t room :
       {size_t{0}, size_t{5}, size_t{16 + 6 * 1000 + 3}, size_t{16 + 6 * 50000}, size_t{16 + 6 * 150000 + 1}})
    for (bool at_places : {false, true}) {
      Source in;
      in.data = "kappa,tempt\n";
      for (int i = 0; i < 200000; ++i) in.data += "1,1\n";
      in.atPlaces = at_places;
      Sink out;
      out.room = room;
      const EngineRun r = RunEngine(in, out, Sum, at_places ? 4 : 1);
      EXPECT_EQ(r.result.end, CsvEngineEnd::kWriteError) << room;
      EXPECT_EQ(r.result.reason, "full");
      const long long rows = room < 16 ? 0 : static_cast<long long>((room - 16) / 6);
      EXPECT_EQ(r.result.rows, rows) << room;
      EXPECT_EQ(r.out.size(), room < 16 ? 0 : 16 + 6 * rows) << "the cut row taken back, " << room;
    }
}

bool FailAfterThree(double a, double b, double* t50, void* calls) {
  if (++*static_cast<std::atomic<int>*>(calls) > 3) return false;
  *t50 = a + b;
  return true;
}

TEST(CsvEngine, AnEvaluationThatFailsStopsTheRunAfterTheRowsBeforeIt) {
  Source in;
  for (int i = 0; i < 10; ++i) in.data += "1,1\n";
  const EngineRun r = RunEngine(in, {}, FailAfterThree);
  EXPECT_EQ(r.result.end, CsvEngineEnd::kEvaluationFailed);
  EXPECT_EQ(r.out, "1,1,2\n1,1,2\n1,1,2\n");
  EXPECT_EQ(r.result.rows, 3);
}

// Evaluation fails at kappa 7777 only: the first failure in input order.
bool FailAtKappa7777(double a, double b, double* t50, void*) {
  *t50 = a * b;
  return a != 7777;
}

TEST(CsvEngine, EveryThreadCountGivesTheSameBytesAndStopsAtTheSameRow) {
  std::string input = "\xEF\xBB\xBFkappa,tempt\n";
  for (int i = 0; i < 120000; ++i) {
    input += std::to_string(i % 9000) + "." + std::to_string(i % 7) + "," + std::to_string(1 + i % 13) + "e-3\n";
    if (i % 61 == 0) input += "bad," + std::to_string(i) + "\n\n";
  }
  for (PairFunction f : {PairFunction{Sum}, PairFunction{FailAtKappa7777}}) {
    EngineRun one;
    for (int threads : {1, 2, 3, 8, 64}) {
      Source in;
      in.data = input;
      in.piece = 50000 + 1000 * threads;
      const EngineRun r = RunEngine(in, {}, f, threads);
      if (threads == 1) {
        one.out = r.out;
        one.messages = r.messages;
        one.result = r.result;
        EXPECT_EQ(r.result.end, f == Sum ? CsvEngineEnd::kComplete : CsvEngineEnd::kEvaluationFailed);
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
      EXPECT_EQ(one.out.rfind("\n7776.6,3e-3,"), one.out.rfind('\n', one.out.size() - 2));
    }
  }
}

// A file read at places is read by the workers in ranges, which are checked
// in order: wherever a line needs more than the plain path, or the file is
// not as its size said, the run goes on from that line as a file read in
// turn does, to the same bytes, messages and end.
TEST(CsvEngine, AFileReadAtPlacesGivesTheBytesOfOneReadInTurn) {
  std::string plain;
  for (int i = 0; i < 150000; ++i)
    plain += std::to_string(i % 9000) + "." + std::to_string(i % 7) + "," + std::to_string(1 + i % 13) + "e-3\n";
  const size_t middle = plain.find('\n', plain.size() * 3 / 5) + 1;
  const auto with = [&](const std::string& line) { return plain.substr(0, middle) + line + plain.substr(middle); };
  std::string bad_often = "kappa,tempt\n", bad_more_than_shown = bad_often;
  for (int i = 0; i < 150000; ++i) {
    bad_often += i % 5000 == 4999 ? "NA,1\n" : "1.5,2\n";
    bad_more_than_shown += i % 500 == 499 ? "1.5,\n" : "1.5,2\n";
  }
  struct Case {
    const char* what;
    std::string data;
    PairFunction f;
    long long toldSize;
    size_t failAt;
  };
  const std::string header = "kappa,tempt\n";
  const Case cases[] = {
      {"plain", header + plain, Sum, -1, SIZE_MAX},
      {"no header", plain, Sum, -1, SIZE_MAX},
      {"a bad row", header + with("NA,3\n"), Sum, -1, SIZE_MAX},
      {"bad rows often", bad_often, Sum, -1, SIZE_MAX},
      {"more bad rows than are shown", bad_more_than_shown, Sum, -1, SIZE_MAX},
      {"an evaluation that fails on the full path", header + with(" 7777,1\n"), FailAtKappa7777, -1, SIZE_MAX},
      {"a quoted line break", header + with("\"1\n2\",3\n"), Sum, -1, SIZE_MAX},
      {"a CRLF", header + with("1,2\r\n"), Sum, -1, SIZE_MAX},
      {"a new block", header + with("\ntempt,kappa\n"), Sum, -1, SIZE_MAX},
      {"a line of spaces", header + with("   \n"), Sum, -1, SIZE_MAX},
      {"a sign of U+2212", header + with("\xE2\x88\x92" "1,2\n"), Sum, -1, SIZE_MAX},
      {"not UTF-8", header + with("1\xFF,2\n"), Sum, -1, SIZE_MAX},
      {"a row too long", header + with(std::string(kCsvRowMax + 10, '7') + ",1\n"), Sum, -1, SIZE_MAX},
      {"a row longer than a range's look ahead", header + with(std::string(kRangeLookahead + 9, '7') + ",1\n"), Sum,
       -1, SIZE_MAX},
      {"an evaluation that fails", header + with("7777,1\n"), FailAtKappa7777, -1, SIZE_MAX},
      {"no last line end", header + plain + "5,5", Sum, -1, SIZE_MAX},
      {"a read error", header + plain, Sum, -1, middle + 3},
      {"shorter than its size", header + plain, Sum, static_cast<long long>(header.size() + plain.size() + 99999),
       SIZE_MAX},
      {"longer than its size", header + plain, Sum, static_cast<long long>(middle), SIZE_MAX},
  };
  for (const Case& c : cases) {
    Source in_turn;
    in_turn.data = c.data;
    in_turn.failAt = c.failAt;
    in_turn.piece = 1 << 16;
    const EngineRun want = RunEngine(in_turn, {}, c.f, 1);
    for (int threads : {2, 5, 16}) {
      Source at_places;
      at_places.data = c.data;
      at_places.failAt = c.failAt;
      at_places.atPlaces = true;
      at_places.toldSize = c.toldSize;
      const EngineRun r = RunEngine(at_places, {}, c.f, threads);
      EXPECT_EQ(at_places.reads, 0) << c.what << ": read in turn";
      EXPECT_TRUE(r.out == want.out) << c.what << ", " << threads << " threads: " << r.out.size() << " bytes, not "
                                     << want.out.size();
      EXPECT_EQ(r.messages, want.messages) << c.what << ", " << threads << " threads";
      EXPECT_EQ(r.result.end, want.result.end) << c.what << ", " << threads << " threads";
      EXPECT_EQ(r.result.reason, want.result.reason) << c.what;
      EXPECT_EQ(r.result.rows, want.result.rows) << c.what << ", " << threads << " threads";
      EXPECT_EQ(r.result.badRows, want.result.badRows) << c.what;
      EXPECT_EQ(r.result.lines, want.result.lines) << c.what << ", " << threads << " threads";
      EXPECT_EQ(r.result.coarseRows, want.result.coarseRows) << c.what;
    }
  }
}

// A failure ends the run at once though the input is open and idle.
TEST(CsvEngine, AFailureEndsTheRunWhileTheInputIsIdle) {
  for (int failure = 0; failure < 3; ++failure) {
    std::atomic<bool> release{false};
    Source in;
    in.data = "1,1\n7777,1\n2,2\n";
    in.release = &release;
    Sink out;
    if (failure == 0) out.room = 3;
    CsvEngineControl control;
    CsvEngineOptions options;
    options.control = &control;
    // Should the run wait for the idle input after all, the input is let go
    // after a while, so that the test fails instead of hanging.
    std::atomic<bool> returned{false}, let_go{false};
    std::thread watchdog([&] {
      for (int i = 0; i < 1000 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (!returned) {
        let_go = true;
        release = true;
      }
    });
    std::thread interrupter;
    if (failure == 2) {
      interrupter = std::thread([&control] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        control.interrupt = true;
      });
    }
    const EngineRun r = RunEngine(in, out, failure == 1 ? FailAtKappa7777 : Sum, 4, options);
    returned = true;
    watchdog.join();
    if (interrupter.joinable()) interrupter.join();
    EXPECT_FALSE(let_go) << failure << ": the run ended only once its input was let go";
    const CsvEngineEnd want[] = {CsvEngineEnd::kWriteError, CsvEngineEnd::kEvaluationFailed, CsvEngineEnd::kInterrupted};
    EXPECT_EQ(r.result.end, want[failure]);
    EXPECT_EQ(r.result.rows, failure == 0 ? 0 : failure == 1 ? 1 : 3);
    release = true;
    while (!in.returned) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The cells are echoed as written; t50 is the sum of the numbers read exactly.
TEST(CsvEngine, CellsEchoedAsWrittenNumbersReadExactly) {
  const EngineRun r = RunEngine("2.788352380314237e+32,1.50\n000.10,1e-5\n-0,5e-324\n9007199254740993,1E23\n");
  EXPECT_EQ(r.out,
            "2.788352380314237e+32,1.50,2.788352380314237e+32\n"
            "000.10,1e-5,0.10001\n"
            "-0,5e-324,5e-324\n"
            "9007199254740993,1E23,1.0000000900719925e+23\n");
}

}  // namespace


// The control: an interrupt made before a run ends it before its first row
// and is taken by it; the next run goes through, its progress counted whole.
TEST(CsvEngine, TheControlInterruptsOneRunAndCountsItsProgress) {
  const std::string input = "kappa,tempt\n1,2\n\n3,4\n";
  CsvEngineControl control;
  CsvEngineOptions options;
  options.control = &control;
  control.interrupt = true;
  const EngineRun stopped = RunEngine(input, options);
  EXPECT_EQ(stopped.result.end, CsvEngineEnd::kInterrupted);
  EXPECT_EQ(stopped.out, "");
  EXPECT_FALSE(control.interrupt);
  const EngineRun whole = RunEngine(input, options);
  EXPECT_EQ(whole.result.end, CsvEngineEnd::kComplete);
  EXPECT_EQ(whole.out, "kappa,tempt,t50\n1,2,3\n\n3,4,7\n");
  EXPECT_EQ(control.bytesRead, static_cast<long long>(input.size()));
  EXPECT_EQ(control.rowsWritten, 4);
}

namespace {

// A byte that cannot be UTF-8 ends the run at its row, the rows before it
// answered, whichever path framed them; in the rows that lead the table it
// is named in place of the header that cannot match. Well-formed UTF-8 of
// every length passes.
TEST(CsvEngine, TextThatIsNotUtf8EndsTheRunAtItsRow) {
  const std::string rows = "kappa,tempt,notes\n2,3,caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\n";
  for (const char* bad : {"caf\xE9", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"}) {
    for (const std::string& tail : {std::string("4,5,") + bad + "\n6,7\n", "\"4\",5," + std::string(bad) + "\n"}) {
      const EngineRun r = RunEngine(rows + tail);
      EXPECT_EQ(r.result.end, CsvEngineEnd::kNotUtf8) << tail;
      EXPECT_EQ(r.out, "kappa,tempt,notes,t50\n2,3,caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80,5\n") << tail;
      EXPECT_EQ(r.result.lines, 2);
      EXPECT_EQ(r.result.reason.find("line 3 is not UTF-8: its byte "), 0u) << r.result.reason;
    }
  }
  // Past the first slot, in a block of plain rows.
  std::string many = "kappa,tempt\n";
  for (int i = 0; i < 20000; ++i) many += "1,2\n";
  const EngineRun plain = RunEngine(many + "1,2,\xFF\n1,2\n");
  EXPECT_EQ(plain.result.end, CsvEngineEnd::kNotUtf8);
  EXPECT_EQ(plain.result.lines, 20001);
  EXPECT_EQ(plain.result.rows, 20000);
  EXPECT_EQ(plain.result.reason.find("line 20002 is not UTF-8: its byte 5 is 0xFF"), 0u) << plain.result.reason;
  CsvEngineOptions asking = OptionsAsking("Kappa (\xC2\xB5)", nullptr);
  const EngineRun header = RunEngine("\xEF\xBB\xBFID,Kappa (\xB5),tempt\nA,2,10\n", asking);
  EXPECT_EQ(header.result.end, CsvEngineEnd::kRefused);
  EXPECT_EQ(header.out, "");
  EXPECT_EQ(header.result.reason,
            "line 1 is not UTF-8: its byte 11 is 0xB5, in 'ID,Kappa (\\xb5),tempt'; its bytes fit Windows-1252 (a "
            "spreadsheet's CSV on Windows in Western Europe or America), where 0xB5 is '\xC2\xB5': save the file as CSV "
            "UTF-8, or convert it, for example with iconv -f WINDOWS-1252 -t UTF-8");
  const EngineRun found = RunEngine("\xEF\xBB\xBFkappa,tempt,\x81\nA,2,10\n");  // found, then not answered
  EXPECT_EQ(found.result.end, CsvEngineEnd::kNotUtf8);
  EXPECT_EQ(found.out, "");
  EXPECT_EQ(found.result.lines, 0);
  EXPECT_NE(found.result.reason.find("iconv -f ENCODING -t UTF-8"), std::string::npos) << found.result.reason;
}

}  // namespace
