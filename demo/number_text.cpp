/*
 * Converts between text and doubles with from_chars and to_chars, which ignore the locale.
 * ParseNumber trims with TrimBlanks and drops one leading '+', which from_chars does not take.
 */
#include "demo/number_text.h"

#include <charconv>

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // A carriage return is trimmed at this end alone, where a CRLF line leaves it.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

bool ParseNumber(std::string_view text, double* out) {
  text = TrimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return false;
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, *out);
  // Both tests are needed: 1e999 fails on its range, 1.5x on the x left over.
  return r.ec == std::errc() && r.ptr == end;
}

void AppendShortest(std::string& out, double x) {
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, x);
  out.append(text, r.ptr);
}
