#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/csv/csv_encoding.h"

namespace {

// The first byte that is no part of a well-formed character, at every place
// across the blocks of ASCII that are passed over whole (64 and 16 bytes), in
// a buffer that ends right after the text (ASan sees a read past it); a
// well-formed character across a block's end passes.
TEST(CsvEncoding, FirstNonUtf8AtEveryPlace) {
  const std::string well_formed[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
  const std::string bad[] = {"\xFF", "\xC3", "\xE0\x80\x80", "\xED\xA0\x80"};
  for (size_t at = 0; at <= 150; ++at) {
    for (const std::string& c : well_formed) {
      const std::string text = std::string(at, 'a') + c + std::string(150 - at, 'b');
      const std::vector<char> buffer(text.begin(), text.end());
      EXPECT_EQ(FirstNonUtf8({buffer.data(), buffer.size()}), std::string::npos) << at;
    }
    for (const std::string& b : bad) {
      const std::string text = std::string(at, 'a') + b + (at % 2 ? std::string(150 - at, 'b') : "");
      const std::vector<char> buffer(text.begin(), text.end());
      EXPECT_EQ(FirstNonUtf8({buffer.data(), buffer.size()}), at) << at;
    }
  }
}

}  // namespace
