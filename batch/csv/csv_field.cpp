/*
 * Cuts a row into views of its own bytes, valid only while those last, resuming past each
 * separator.
 */
#include "batch/csv/csv_field.h"

#include "batch/csv/find_byte.h"

size_t FieldEnd(std::string_view row, size_t i, char separator) {
  FieldState state = FieldState::kStart;
  size_t k = i;
  // Past the quotes byte by byte; an unquoted rest ends at the separator.
  for (; k < row.size() && state != FieldState::kUnquoted; ++k) {
    const bool is_separator = row[k] == separator;
    state = NextFieldState(state, row[k], is_separator);
    // A leading space also gives kStart, and a quoted separator stays kQuoted, so both tests are
    // needed.
    if (state == FieldState::kStart && is_separator) return k;
  }
  const char* sep = FindByte(row.data() + k, row.data() + row.size(), separator);
  return sep ? static_cast<size_t>(sep - row.data()) : row.size();
}

void SplitAllFields(std::string_view row, char separator, std::vector<std::string_view>* fields) {
  fields->clear();
  for (size_t i = 0;;) {
    const size_t end = FieldEnd(row, i, separator);
    fields->push_back(row.substr(i, end - i));
    // "a," ends with an empty second field; an empty row gives one.
    if (end == row.size()) return;
    i = end + 1;
  }
}
