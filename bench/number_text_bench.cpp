// The batch's numbers as text: the shortest form of a half-time written by
// each well-kept library against std::to_chars, and the batch's two inputs
// read by fast_float against double-conversion. Each is timed in rounds in
// which they all take turns, so that a busy machine's drift falls on each
// alike; the medians of the rounds are compared. Ends with one table.
#define FMT_HEADER_ONLY
#include <double-conversion/double-to-string.h>
#include <double-conversion/string-to-double.h>
#include <fmt/format.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "batch/number_text/number_text.h"
#include "model/linexp.h"

namespace {

using double_conversion::DoubleToStringConverter;
using double_conversion::StringToDoubleConverter;

// The bench's batch files: kappa -1000..1100, tempt 10^(-3..3), each row's
// half-time the number written.
struct Workload {
  std::vector<double> half_times;
  std::vector<std::string> short_fields, full_fields;  // "%.6g" and "%.17g", as the files hold them
};

Workload MakeWorkload() {
  Workload w;
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  char text[40];
  for (int i = 0; i < 20000; ++i) {
    const double kappa = -1000 + 2100 * unit(random), tempt = pow(10, -3 + 6 * unit(random));
    w.half_times.push_back(LinExpT50(kappa, tempt));
    for (double x : {kappa, tempt}) {
      snprintf(text, sizeof text, "%.6g", x);
      w.short_fields.push_back(text);
      snprintf(text, sizeof text, "%.17g", x);
      w.full_fields.push_back(text);
    }
  }
  return w;
}

const Workload kWork = MakeWorkload();

// A writer's byte, summed so that nothing is optimized away.
volatile unsigned sink;

template <class Write>
double WriterPass(Write write) {
  char text[64];
  unsigned sum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (double x : kWork.half_times) sum += static_cast<unsigned char>(*(write(text, x) - 1));
  const auto stop = std::chrono::steady_clock::now();
  sink = sum;
  return std::chrono::duration<double, std::nano>(stop - start).count() / kWork.half_times.size();
}

template <class Read>
double ReaderPass(const std::vector<std::string>& fields, Read read) {
  double sum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& f : fields) sum += read(f.data(), f.data() + f.size());
  const auto stop = std::chrono::steady_clock::now();
  sink = static_cast<unsigned>(sum != 0);
  return std::chrono::duration<double, std::nano>(stop - start).count() / fields.size();
}

char* ToChars(char* at, double x) { return std::to_chars(at, at + kShortestMax, x).ptr; }
char* Shortest(char* at, double x) { return WriteShortest(at, x); }
char* FmtOwnLayout(char* at, double x) { return fmt::format_to(at, "{}", x); }

char* DoubleConversionShortest(char* at, double x) {
  double_conversion::StringBuilder builder(at, 64);
  DoubleToStringConverter::EcmaScriptConverter().ToShortest(x, &builder);
  const int length = builder.position();
  builder.Finalize();
  return at + length;
}

// The digits alone, which are what the libraries compute; the rest is layout.
char* DragonboxDigits(char* at, double x) {
  const auto decimal = fmt::detail::dragonbox::to_decimal(x);
  memcpy(at, &decimal, sizeof decimal.exponent);
  return at + 1;
}

char* DoubleConversionDigits(char* at, double x) {
  bool negative;
  int length, point;
  DoubleToStringConverter::DoubleToAscii(x, DoubleToStringConverter::SHORTEST, 0, at, 18, &negative, &length,
                                         &point);
  return at + length;
}

double FastFloat(const char* begin, const char* end) {
  double x = 0;
  ReadDecimal(begin, end, &x);
  return x;
}

const StringToDoubleConverter kReader(StringToDoubleConverter::NO_FLAGS, 0, 0, nullptr, nullptr);

double DoubleConversionRead(const char* begin, const char* end) {
  int used = 0;
  return kReader.StringToDouble(begin, static_cast<int>(end - begin), &used);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Bytes unlike to_chars's among the half-times: a writer that could replace
// it must have none.
template <class Write>
int DifferentFromToChars(Write write) {
  int differ = 0;
  for (double x : kWork.half_times) {
    char a[64], b[64];
    differ += std::string(a, write(a, x)) != std::string(b, ToChars(b, x));
  }
  return differ;
}

struct Method {
  const char* name;
  double (*pass)();
  int (*differ)();  // null: not a whole form
  int against;      // the method its ratio is to: to_chars, or fast_float on the same fields
};

const Method kMethods[] = {
    {"write: std::to_chars", [] { return WriterPass(ToChars); }, nullptr, 0},
    {"write: WriteShortest (Dragonbox)", [] { return WriterPass(Shortest); },
     [] { return DifferentFromToChars(Shortest); }, 0},
    {"write: {fmt} \"{}\", its own layout", [] { return WriterPass(FmtOwnLayout); },
     [] { return DifferentFromToChars(FmtOwnLayout); }, 0},
    {"write: double-conversion, its layout", [] { return WriterPass(DoubleConversionShortest); },
     [] { return DifferentFromToChars(DoubleConversionShortest); }, 0},
    {"digits: Dragonbox", [] { return WriterPass(DragonboxDigits); }, nullptr, 0},
    {"digits: double-conversion", [] { return WriterPass(DoubleConversionDigits); }, nullptr, 0},
    {"read 6 digits: fast_float", [] { return ReaderPass(kWork.short_fields, FastFloat); }, nullptr, 6},
    {"read 6 digits: double-conversion", [] { return ReaderPass(kWork.short_fields, DoubleConversionRead); },
     nullptr, 6},
    {"read 17 digits: fast_float", [] { return ReaderPass(kWork.full_fields, FastFloat); }, nullptr, 8},
    {"read 17 digits: double-conversion", [] { return ReaderPass(kWork.full_fields, DoubleConversionRead); },
     nullptr, 8},
};

}  // namespace

int main() {
  const int kRounds = 51;
  const size_t n = std::size(kMethods);
  std::vector<std::vector<double>> ns(n);
  for (int round = 0; round < kRounds; ++round)
    for (size_t i = 0; i < n; ++i) ns[i].push_back(kMethods[i].pass());
  printf("numbers as text: %d half-times written, %d fields read; median ns per number of %d interleaved rounds\n",
         static_cast<int>(kWork.half_times.size()), static_cast<int>(kWork.short_fields.size()), kRounds);
  printf("%-38s %8s %8s %s\n", "method", "ns", "ratio", "half-times unlike to_chars's");
  for (size_t i = 0; i < n; ++i) {
    const double m = Median(ns[i]);
    char differ[32] = "-";
    if (kMethods[i].differ) snprintf(differ, sizeof differ, "%d", kMethods[i].differ());
    printf("%-38s %8.1f %8.2f %s\n", kMethods[i].name, m, m / Median(ns[kMethods[i].against]), differ);
  }
  printf("ratio: to std::to_chars for writing, to fast_float on the same fields for reading\n");
  return 0;
}
