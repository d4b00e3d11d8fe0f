/*
 * Walks the input once, splitting each row at its comma, parsing both fields and passing the pair
 * to f. Results and messages go to separate strings, so a bad row leaves no trace in out and the
 * rows after it are still computed.
 */
#include "demo/csv_batch.h"

#include <string.h>

#include "demo/number_text.h"

namespace {

bool SplitPair(std::string_view line, std::string_view* a, std::string_view* b) {
  const size_t comma = line.find(',');
  if (comma == std::string_view::npos || line.find(',', comma + 1) != std::string_view::npos)
    return false;
  *a = line.substr(0, comma);
  *b = line.substr(comma + 1);
  return true;
}

bool LooksLikeHeader(std::string_view a, std::string_view b) {
  double x;
  a = TrimBlanks(a);
  b = TrimBlanks(b);
  return !a.empty() && !b.empty() && !ParseNumber(a, &x) && !ParseNumber(b, &x);
}

}  // namespace

CsvBatchResult RunCsvBatch(const char* input, size_t size, PairFunction f, void* context,
                           std::string& out, std::string& errors) {
  CsvBatchResult result = {0, 0};
  bool first = true;
  long number = 0;
  size_t at = 0;
  while (at < size) {
    const char* start = input + at;
    const char* nl = static_cast<const char*>(memchr(start, '\n', size - at));
    const size_t length = nl ? static_cast<size_t>(nl - start) : size - at;
    // Steps past the newline. Without a final one, "1,2" moves at to 4 with size 3, which still
    // ends the loop.
    at += length + 1;
    ++number;
    const std::string_view line(start, length);
    // Blank lines count in number but do not use up first, so a header may follow them.
    if (TrimBlanks(line).empty()) continue;
    std::string_view a, b;
    const bool two = SplitPair(line, &a, &b);
    // A first row such as "3,x" is no header, since one field parses; it is reported as bad below.
    if (first) {
      first = false;
      if (two && LooksLikeHeader(a, b)) {
        out += "kappa,tempt,t50\n";
        continue;
      }
    }
    double kappa, tempt;
    if (!two || !ParseNumber(a, &kappa) || !ParseNumber(b, &tempt)) {
      errors += "line " + std::to_string(number) + ": not two numbers kappa,tempt: '" +
                std::string(TrimBlanks(line)) + "'\n";
      ++result.badRows;
      continue;
    }
    AppendShortest(out, kappa);
    out += ',';
    AppendShortest(out, tempt);
    out += ',';
    AppendShortest(out, f(kappa, tempt, context));
    out += '\n';
    ++result.rows;
  }
  return result;
}
