/*
 * Trims a field before ReadDecimal, which takes no blanks, sees it, and writes doubles in their
 * shortest digits, either through std::to_chars or, in WriteShortestRead, from digits saved while
 * reading. The writers add no terminating zero: the end they return is the only mark of the
 * length.
 */
#include "kqa_host/number_text/number_text.h"

#include <string.h>

#include <charconv>

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // A carriage return is dropped at the back only, where a CRLF line cut at its LF leaves one.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

NumberRead ReadNumber(std::string_view text, double* out) {
  text = TrimBlanks(text);
  return ReadDecimal(text.data(), text.data() + text.size(), out);
}

NumberRead ReadNumber(std::string_view text, double* out, ShortDecimal* form) {
  text = TrimBlanks(text);
  return ReadDecimal(text.data(), text.data() + text.size(), out, form);
}

bool ParseNumber(std::string_view text, double* out) { return ReadNumber(text, out) == NumberRead::kNumber; }

// The library's shortest form is integer arithmetic throughout, the same on
// every platform.
char* WriteShortest(char* at, double x) { return std::to_chars(at, at + kShortestMax, x).ptr; }

void AppendShortest(std::string& out, double x) {
  char text[kShortestMax];
  out.append(text, WriteShortest(text, x));
}

char* WriteShortestRead(char* at, double x, const ShortDecimal& form) {
  if (!form.known) return WriteShortest(at, x);
  if (form.negative) *at++ = '-';
  // The sign is out already, so a negative zero gives -0.
  if (form.count == 0) {
    *at++ = '0';
    return at;
  }
  char digits[20];
  uint64_t d = form.digits;
  // Filled from the back, since the remainder by ten yields the lowest digit first.
  for (int i = form.count - 1; i >= 0; --i, d /= 10) digits[i] = static_cast<char>('0' + d % 10);
  const int n = form.count, e = form.exponent;
  const int power = n - 1 + e;  // of the first digit
  const int magnitude = power < 0 ? -power : power;
  // Both lengths leave out the sign, which they share. Digits 1 with exponent 5 take 6 characters
  // fixed (100000) but 5 scientific (1e+05), so scientific is written; with exponent 4 both take 5
  // and the tie goes to fixed.
  const int scientific = n + (n > 1) + 2 + (magnitude >= 100 ? 3 : 2);
  const int fixed = e >= 0 ? n + e : n + e > 0 ? n + 1 : 2 - (n + e) + n;
  if (fixed <= scientific) {
    // An integer from 2^53 up comes out with all its digits, as printf's %f
    // gives them, not with the zeros of its shortest digits.
    if (e > 0 && (x >= 9007199254740992.0 || x <= -9007199254740992.0))
      return WriteShortest(at - form.negative, x);
    if (e >= 0) {
      memcpy(at, digits, n);
      at += n;
      for (int i = 0; i < e; ++i) *at++ = '0';
    } else if (n + e > 0) {
      // The point falls among the digits: 125 with exponent -2 has n + e = 1, giving 1.25.
      memcpy(at, digits, n + e);
      at += n + e;
      *at++ = '.';
      memcpy(at, digits + n + e, -e);
      at += -e;
    } else {
      *at++ = '0';
      *at++ = '.';
      for (int i = 0; i < -(n + e); ++i) *at++ = '0';
      memcpy(at, digits, n);
      at += n;
    }
    return at;
  }
  *at++ = digits[0];
  if (n > 1) {
    *at++ = '.';
    memcpy(at, digits + 1, n - 1);
    at += n - 1;
  }
  *at++ = 'e';
  *at++ = power < 0 ? '-' : '+';
  if (magnitude >= 100) *at++ = static_cast<char>('0' + magnitude / 100);
  *at++ = static_cast<char>('0' + magnitude / 10 % 10);
  *at++ = static_cast<char>('0' + magnitude % 10);
  return at;
}
