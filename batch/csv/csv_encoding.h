// The text's encoding past its start (the framer refuses UTF-16 there): the
// rows are UTF-8, and a byte that cannot be is named with the encoding its
// bytes most likely are in and the command that converts it.
#pragma once

#include <stddef.h>

#include <string>
#include <string_view>

// The place of the first byte of text that is no part of a well-formed
// UTF-8 character (overlong forms, surrogates and code points past U+10FFFF
// included); npos when every byte is.
size_t FirstNonUtf8(std::string_view text);

// Why a row is not read: its line, the byte at `at` and what it would be in
// Windows-1252 where the row's bytes fit it, and the remedy (iconv).
std::string NotUtf8Reason(std::string_view row, size_t at, long long line);
