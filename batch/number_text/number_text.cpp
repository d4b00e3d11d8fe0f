#include "batch/number_text/number_text.h"

#include <charconv>

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

NumberRead ReadNumber(std::string_view text, double* out) {
  text = TrimBlanks(text);
  return ReadDecimal(text.data(), text.data() + text.size(), out);
}

// The library's shortest form is integer arithmetic throughout, the same on
// every platform.
char* WriteShortest(char* at, double x) { return std::to_chars(at, at + kShortestMax, x).ptr; }

void AppendShortest(std::string& out, double x) {
  char text[kShortestMax];
  out.append(text, WriteShortest(text, x));
}
