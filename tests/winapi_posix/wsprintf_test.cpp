// The formats of the wsprintf family, as this module uses them. Under Wine the
// system's functions answer; natively the stand-ins must answer the same.
#include <gtest/gtest.h>
#include <stdarg.h>

#include <string>

#include "platform/winapi.h"

namespace {

// Runs the va_list form into 1024 bytes, the most wvsprintfA fills, and checks on each call that
// the returned count equals the text length without the NUL.
std::string Formatted(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  const int n = wvsprintfA(buffer, format, args);
  va_end(args);
  EXPECT_EQ(n, static_cast<int>(std::string(buffer).size())) << format;
  return buffer;
}

// Drops the return value, so a caller sees only the text that was kept. The size must not exceed
// the 64 bytes of the buffer.
std::string Bounded(int size, const char* format, ...) {
  char buffer[64];
  va_list args;
  va_start(args, format);
  wvnsprintfA(buffer, size, format, args);
  va_end(args);
  return buffer;
}

TEST(Wsprintf, FormatsTextsAndIntegers) {
  EXPECT_EQ(Formatted("%s at %s", "Dec 22 2026", "02:48:56"), "Dec 22 2026 at 02:48:56");
  EXPECT_EQ(Formatted("%u) callback", 4095u), "4095) callback");
  EXPECT_EQ(Formatted("%d|%i|%u", -7, 42, 4294967295u), "-7|42|4294967295");
  // The sign counts towards the width: -42 in %05d gives a minus and four digits, five characters
  // in all.
  EXPECT_EQ(Formatted("%5d|%-5d|%05d", 42, 42, -42), "   42|42   |-0042");
  EXPECT_EQ(Formatted("%x|%X|%c|%%", 0xbeefu, 0xbeefu, 'Z'), "beef|BEEF|Z|%");
  EXPECT_EQ(Formatted("%.3s|%6s|%-6s|", "abcdef", "ab", "ab"), "abc|    ab|ab    |");
  EXPECT_EQ(Formatted(" Thank you\n built on %s at %s", "Dec  2 2026", "23:59:01"),
            " Thank you\n built on Dec  2 2026 at 23:59:01");
}

TEST(Wsprintf, PublicEntryFormatsLikeTheListForm) {
  char out[1024];
  EXPECT_EQ(wsprintfA(out, "%s-%u", "a", 7u), 3);
  EXPECT_STREQ(out, "a-7");
}

TEST(Wsprintf, BoundedFormatterStopsAtItsSize) {
  // Size 8 includes the NUL, so seven of the eleven letters remain.
  EXPECT_EQ(Bounded(8, "%s", "abcdefghijk"), "abcdefg");
  EXPECT_EQ(Bounded(8, "%u", 123u), "123");
}

TEST(Lstrlen, CountsUpToTheNul) {
  EXPECT_EQ(lstrlenA(""), 0);
  EXPECT_EQ(lstrlenA("LinExpT50"), 9);
}

}  // namespace
