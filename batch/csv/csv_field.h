// The fields of a row: one scanner of the quote rule, for the framer (which
// finds the row's end outside quotes), the dialect's detection and the row's
// cells. A quote opens a field only at its start, spaces before it allowed;
// elsewhere it is a character of the field. In a quoted field a doubled
// quote stands for one, and the next quote closes it; what follows the
// close up to the separator belongs to the field too.
#pragma once

#include <stddef.h>

#include <string_view>
#include <vector>

enum class FieldState : unsigned char { kStart, kUnquoted, kQuoted, kQuoteInQuoted };

// The state after c; separator: c separates fields where it is outside quotes.
inline FieldState NextFieldState(FieldState state, char c, bool separator) {
  switch (state) {
    case FieldState::kQuoted: return c == '"' ? FieldState::kQuoteInQuoted : FieldState::kQuoted;
    case FieldState::kQuoteInQuoted:
      return c == '"' ? FieldState::kQuoted : separator ? FieldState::kStart : FieldState::kUnquoted;
    case FieldState::kStart:
      if (separator || c == ' ') return FieldState::kStart;
      return c == '"' ? FieldState::kQuoted : FieldState::kUnquoted;
    case FieldState::kUnquoted: break;
  }
  return separator ? FieldState::kStart : FieldState::kUnquoted;
}

// A line of spaces only, the empty line too: no row yet for the dialect or
// the columns.
inline bool IsSpacesOnly(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// The end of the field of row that starts at i: the separator's place, or
// the row's end.
size_t FieldEnd(std::string_view row, size_t i, char separator);

// Every field of a row, as it stands (quotes and blanks kept).
void SplitAllFields(std::string_view row, char separator, std::vector<std::string_view>* fields);
