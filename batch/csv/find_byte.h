// A byte search over a range, as fast as the C library's at its best.
#pragma once

// The first c in [begin, end), or null: memchr, sixteen bytes at a time in
// SSE2 registers. The C library's is a byte loop in some (Wine's msvcrt).
const char* FindByte(const char* begin, const char* end, char c);
