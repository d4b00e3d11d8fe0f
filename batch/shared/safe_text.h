// Text from outside (a bad row, a file name) made safe to show on a terminal.
#pragma once

#include <stddef.h>

#include <string>
#include <string_view>

// Characters that are not printable come out as escapes (\t, \r, \n, \\, \xNN;
// NUL as \x00); so do invisible and direction-changing ones, as \u{200B},
// \u{202E}, \u{FEFF} (a byte-order mark). Valid UTF-8 of other characters
// stays as it is. Text past limit bytes is cut, and the cut is marked with
// "..." and the whole length.
constexpr size_t kSafeExcerptBytes = 120;
std::string SafeExcerpt(std::string_view text, size_t limit = kSafeExcerptBytes);

// A file's name as a message shows it: made safe, cut past
// kShownNameBytes, between single quotes.
constexpr size_t kShownNameBytes = 400;
std::string ShownName(const std::string& path);
