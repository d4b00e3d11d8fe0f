// The batch program's input on any bytes: the first byte picks what reads the
// rest. Numbers are checked against the C library's correctly rounded strtod,
// the CSV engine's output rows against what it read, the arguments for sanity.
#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "batch/csv/csv_engine.h"
#include "batch/number_text/number_text.h"
#include "batch/program/options.h"

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

void CheckNumber(const std::string& text) {
  double x = 0;
  const NumberRead r = ReadDecimal(text.data(), text.data() + text.size(), &x);
  const bool plain = !text.empty() && text.find_first_not_of("0123456789+-.eE") == std::string::npos;
  errno = 0;
  char* end = nullptr;
  const double reference = strtod(text.c_str(), &end);
  const bool whole = plain && end == text.c_str() + text.size();
  if (r == NumberRead::kNotANumber) {
    Check(!whole);
    return;
  }
  Check(whole);
  if (r == NumberRead::kOutOfRange) {
    Check(isinf(reference) || (reference == 0 && errno == ERANGE));
    return;
  }
  Check(memcmp(&x, &reference, sizeof x) == 0);
  char shortest[kShortestMax];
  const std::string s(shortest, WriteShortest(shortest, x));
  double back = 0;
  Check(ReadNumber(s, &back) == NumberRead::kNumber && memcmp(&back, &x, sizeof x) == 0);
}

struct Input {
  const uint8_t* data;
  size_t size, at;
};

long long Read(void* context, char* buffer, size_t size, std::string*) {
  Input& in = *static_cast<Input*>(context);
  size_t n = in.size - in.at < size ? in.size - in.at : size;
  if (n > 3) n = n / 2 + 1;  // several reads, lines split between them
  memcpy(buffer, in.data + in.at, n);
  in.at += n;
  return static_cast<long long>(n);
}

long long ReadAt(void* context, long long offset, char* buffer, size_t size, std::string*) {
  const Input& in = *static_cast<const Input*>(context);
  const size_t at = static_cast<size_t>(offset);
  if (at >= in.size) return 0;
  size_t n = in.size - at < size ? in.size - at : size;
  if (n > 3) n = n / 2 + 1;
  memcpy(buffer, in.data + at, n);
  return static_cast<long long>(n);
}

long long SizeOf(void* context) { return static_cast<long long>(static_cast<const Input*>(context)->size); }

bool Collect(void* context, const char* data, size_t size, size_t* written, std::string*) {
  static_cast<std::string*>(context)->append(data, size);
  *written = size;
  return true;
}

bool Difference(double a, double b, double* t50, void*) {
  *t50 = a - b;
  return true;
}

// The CSV engine on any bytes: it ends as it may on them, computes only rows it
// counts, and its messages are safe to show. The rows themselves are the
// framer's (fuzz_csv_framer).
void CheckBatch(const uint8_t* data, size_t size) {
  const CsvDialect dialects[] = {CsvDialect::kDetect, CsvDialect::kComma, CsvDialect::kSemicolon, CsvDialect::kTab,
                                 CsvDialect::kPipe};
  Input in = {data, size, 0};
  std::string out, messages;
  CsvEngineOptions options;
  options.threads = 1 + static_cast<int>(size % 3);
  options.dialect = dialects[size / 3 % 5];
  options.kindColumn = size & 1;
  const CsvEngineResult r =
      RunCsvEngine({Read, &in}, Difference, nullptr, {Collect, &out, nullptr}, {Collect, &messages, nullptr}, options);
  Check(r.end == CsvEngineEnd::kComplete || r.end == CsvEngineEnd::kRefused || r.end == CsvEngineEnd::kNotUtf8 ||
        (r.end == CsvEngineEnd::kReadError && r.lines == 0));  // UTF-16
  if (r.end != CsvEngineEnd::kComplete && r.end != CsvEngineEnd::kNotUtf8) Check(out.empty() && r.rows == 0);
  if (r.end == CsvEngineEnd::kNotUtf8) Check(r.lines > 0 || out.empty());
  Check(r.rows + r.badRows <= r.lines);
  // One row out for every row in: at least as many line ends out as rows.
  Check(std::count(out.begin(), out.end(), '\n') >= r.rows + r.badRows);
  for (char c : messages) Check(c == '\n' || (c >= 0x20 && c != 0x7F) || (c & 0x80));
}

// A file read at places, by ranges, gives the bytes, messages and end of one
// read in turn: the bytes over and over, past the size where ranges begin.
void CheckRangesAgree(const uint8_t* data, size_t size) {
  if (size == 0) return;
  std::string file;
  while (file.size() < (1 << 17)) file.append(reinterpret_cast<const char*>(data), size);
  CsvEngineOptions options;
  options.threads = 2 + static_cast<int>(size % 3);
  std::string out[2], messages[2];
  CsvEngineResult r[2];
  for (int at_places = 0; at_places < 2; ++at_places) {
    Input in = {reinterpret_cast<const uint8_t*>(file.data()), file.size(), 0};
    const ByteSource source = at_places ? ByteSource{Read, &in, ReadAt, SizeOf} : ByteSource{Read, &in};
    r[at_places] = RunCsvEngine(source, Difference, nullptr, {Collect, &out[at_places], nullptr},
                                {Collect, &messages[at_places], nullptr}, options);
  }
  Check(out[0] == out[1] && messages[0] == messages[1]);
  Check(r[0].end == r[1].end && r[0].rows == r[1].rows && r[0].badRows == r[1].badRows && r[0].lines == r[1].lines &&
        r[0].reason == r[1].reason && r[0].coarseRows == r[1].coarseRows);
}

void CheckArguments(const uint8_t* data, size_t size) {
  std::vector<std::string> texts(1, "kqa_batch");
  texts.emplace_back();
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) texts.emplace_back();
    else texts.back() += static_cast<char>(data[i]);
  }
  std::vector<const char*> argv;
  for (const std::string& t : texts) argv.push_back(t.c_str());
  const ProgramOptions o = ParseProgramOptions(static_cast<int>(argv.size()), argv.data());
  if (!o.usageError.empty()) return;
  if (o.mode == ProgramMode::kPairs) Check(!o.pairs.empty() || !o.badArguments.empty());
  for (const std::string& m : o.badArguments)
    for (char c : m) Check((c >= 0x20 && c != 0x7F) || (c & 0x80));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  switch (data[0] % 3) {
    case 0: CheckNumber(std::string(reinterpret_cast<const char*>(data + 1), size - 1)); break;
    case 1:
      CheckBatch(data + 1, size - 1);
      if (size % 4 == 1) CheckRangesAgree(data + 1, size - 1);  // a quarter: each run reads 128 KiB
      break;
    case 2: CheckArguments(data + 1, size - 1); break;
  }
  return 0;
}
