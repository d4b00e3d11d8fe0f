/*
 * Tells whether a cell's text is a calendar date, and writes the day out when only one reading
 * fits. The text is cut into three numbers, their digit counts and separator decide which orders
 * are tried, and days the calendar lacks drop out. Both public functions rest on the number of
 * readings left: one or two make a date, exactly one can be shown.
 */
#include "batch/csv/csv_date.h"

namespace {

struct DateParts {
  int first, second, third;  // the numbers in order
  int firstDigits, thirdDigits;
  char separator;
};

// Three groups of digits with one separator between them ('-', '/' or '.').
bool SplitDate(std::string_view s, DateParts* d) {
  int values[3] = {0, 0, 0}, digits[3] = {0, 0, 0};
  int group = 0;
  char separator = 0;
  for (const char c : s) {
    if (c >= '0' && c <= '9') {
      // The cap of four digits a group also keeps the int from overflowing on a long run of
      // digits.
      if (++digits[group] > 4) return false;
      values[group] = values[group] * 10 + (c - '0');
    } else if ((c == '-' || c == '/' || c == '.') && group < 2 && digits[group] > 0 &&
               (separator == 0 || c == separator)) {
      separator = c;
      ++group;
    } else {
      return false;
    }
  }
  if (group != 2 || digits[2] == 0 || digits[1] > 2) return false;
  *d = {values[0], values[1], values[2], digits[0], digits[2], separator};
  return true;
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool IsDay(int year, int month, int day) {
  static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked first because it indexes kDays; the table grants February 29 days, so
  // only the 29th needs the leap year test.
  return month >= 1 && month <= 12 && day >= 1 && day <= kDays[month - 1] && (month != 2 || day < 29 || IsLeap(year));
}

// The readings of a date as (year, month, day): up to two.
int Readings(std::string_view s, int years[2], int months[2], int days[2]) {
  DateParts d;
  if (!SplitDate(s, &d)) return 0;
  int n = 0;
  const auto add = [&](int y, int m, int day) {
    if (IsDay(y, m, day)) years[n] = y, months[n] = m, days[n] = day, ++n;
  };
  if (d.firstDigits == 4) {  // year first: ISO 8601, or with slashes
    if (d.separator != '.' && d.thirdDigits <= 2) add(d.first, d.second, d.third);
    return n;
  }
  if (d.thirdDigits != 4 || d.firstDigits > 2) return 0;
  add(d.third, d.second, d.first);  // day first: 15.01.2024, 15/01/2024
  // 1/15/2024 has no month 15, so only 15 January stays; 01/02/2024 keeps both readings, and
  // 05/05/2024 is not counted twice.
  if (d.separator == '/' && d.first != d.second) add(d.third, d.first, d.second);  // month first: 1/15/2024
  return n;
}

}  // namespace

bool IsDate(std::string_view content) {
  int y[2], m[2], d[2];
  return Readings(content, y, m, d) > 0;
}

std::string DateShown(std::string_view content) {
  static const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
  int y[2], m[2], d[2];
  if (Readings(content, y, m, d) != 1) return "";
  return std::to_string(d[0]) + " " + kMonths[m[0] - 1] + " " + std::to_string(y[0]);
}
