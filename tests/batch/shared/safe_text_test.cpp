#include <gtest/gtest.h>

#include <string>

#include "batch/shared/safe_text.h"

namespace {

TEST(SafeExcerpt, ControlAndInvisibleCharactersAsEscapesLongTextsCut) {
  struct Case {
    std::string text;
    size_t limit;
    const char* shown;
  };
  const Case cases[] = {
      {"plain 1,2", 120, "plain 1,2"},
      {std::string("a\0b", 3), 120, "a\\x00b"},
      {"\x1b[31mred\x1b[0m", 120, "\\x1b[31mred\\x1b[0m"},
      {"tab\tcr\r\\", 120, "tab\\tcr\\r\\\\"},
      {"two\nlines", 120, "two\\nlines"},
      {"\x7f\x80\xff", 120, "\\x7f\\x80\\xff"},
      {"caf\xc3\xa9 \xe2\x82\xac", 120, "caf\xc3\xa9 \xe2\x82\xac"},          // UTF-8 stays
      {"\xc2\x9b" "2J", 120, "\\xc2\\x9b2J"},                                 // C1 control: escaped
      {"\xc0\xaf \xed\xa0\x80", 120, "\\xc0\\xaf \\xed\\xa0\\x80"},           // overlong, surrogate
      {std::string(200, 'x'), 10, "xxxxxxxxxx... (200 bytes)"},
      // invisible, or changing the direction or the lines of what follows
      {"1\xe2\x80\x8b,2", 120, "1\\u{200B},2"},
      {"\xe2\x80\xae" "2,1", 120, "\\u{202E}2,1"},
      {"\xe2\x80\xaa\xe2\x81\xa6\xe2\x81\xa9", 120, "\\u{202A}\\u{2066}\\u{2069}"},
      {"a\xe2\x80\xa8" "b\xe2\x80\xa9", 120, "a\\u{2028}b\\u{2029}"},
      {"\xef\xbb\xbf" "1,2", 120, "\\u{FEFF}1,2"},
      {"\xc2\xad\xe2\x81\xa0", 120, "\\u{00AD}\\u{2060}"},
      {"\xf3\xa0\x80\x81", 120, "\\u{E0001}"},
      {"\xc2\xa0\xe2\x80\x90", 120, "\xc2\xa0\xe2\x80\x90"},  // no-break space, hyphen: visible
  };
  for (const Case& c : cases) EXPECT_EQ(SafeExcerpt(c.text, c.limit), c.shown) << c.shown;
}

// A file's name in a message: quoted, escaped, and cut only past
// kShownNameBytes, so that a long path still shows whole.
TEST(ShownName, QuotedEscapedAndCutPastItsLimit) {
  EXPECT_EQ(ShownName("in put\n.csv"), "'in put\\n.csv'");
  EXPECT_EQ(ShownName("a\tb.csv"), "'a\\tb.csv'");
  EXPECT_EQ(ShownName("x\x1b[2J.csv"), "'x\\x1b[2J.csv'");
  const std::string whole(kShownNameBytes, 'p');
  EXPECT_EQ(ShownName(whole), "'" + whole + "'");
  EXPECT_EQ(ShownName(whole + "q"), "'" + whole + "... (" + std::to_string(kShownNameBytes + 1) + " bytes)'");
}

}  // namespace
