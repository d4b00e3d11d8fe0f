#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "batch/csv/find_byte.h"

namespace {

// FindByte is memchr: every length across a 16-byte block and its tail, every
// place of the byte sought (and of bytes that differ from it in one bit), at
// every alignment, in a buffer that ends right after the range (ASan sees a
// read past it).
TEST(FindByte, IsMemchr) {
  for (size_t length = 0; length <= 40; ++length)
    for (size_t offset = 0; offset < 16; ++offset)
      for (size_t at = 0; at <= length; ++at) {
        std::vector<char> buffer(offset + length);
        for (size_t i = 0; i < length; ++i) buffer[offset + i] = static_cast<char>(',' ^ (1 << (i % 8)));
        if (at < length) buffer[offset + at] = ',';
        if (at + 3 < length) buffer[offset + at + 3] = ',';  // a later one is not found first
        const char* begin = buffer.data() + offset;
        const void* expected = length ? memchr(begin, ',', length) : nullptr;
        ASSERT_EQ(FindByte(begin, begin + length, ','), expected) << length << " " << offset << " " << at;
      }
  const char high[] = "ab\xFF\x80" "c";  // bytes above 127 compare as bytes
  EXPECT_EQ(FindByte(high, high + 5, '\x80'), high + 3);
  EXPECT_EQ(FindByte(high, high + 5, '\xFF'), high + 2);
}

}  // namespace
