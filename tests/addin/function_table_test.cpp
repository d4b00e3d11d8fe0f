/*
 * Checks the function table and its lookup inside the test program, without a host: DllMain is
 * called directly to play the load. That call writes each text's length into the byte before its
 * first character, and FindFunctionRow and CountedTextDiffers rely on those counts. The table is
 * shared and writable, so a test that alters it must put it back before it ends.
 */
#include "addin/function_table.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "tests/support/test_arguments.h"

namespace {

class Table : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr); }
};

TEST_F(Table, LoadWritesTheCountOfEveryText) {
  // One count for each column, from 9 for "LinExpT50" to 39 for the argument help; the empty texts
  // get 0.
  const int expected[kRegisterColumns] = {9, 3, 9, 13, 1, 15, 0, 0, 55, 39};
  ASSERT_EQ(kFunctionRowCount, 1);
  for (int c = 0; c < kRegisterColumns; ++c) {
    const char* text = FunctionTable[0].texts[c];
    // Through unsigned char, since a plain char may be signed and would turn counts above 127
    // negative.
    EXPECT_EQ(static_cast<unsigned char>(text[0]), expected[c]) << "column " << c;
    EXPECT_EQ(static_cast<int>(strlen(text + 1)), expected[c]) << "column " << c;
  }
  EXPECT_STREQ(FunctionTable[0].texts[kColumnFunctionHelp] + 1,
               "Returns T(50%) for LinExp model given kappa and t(empt)");
  EXPECT_STREQ(FunctionTable[0].texts[kColumnArgumentHelp] + 1, "(1+kappa*t50/tempt)*exp(-t50/tempt)=0.5");
}

// A count cut to fewer than eight bits shows only on a text past 127
// characters; the table's own are shorter, so one is lent to it for a load.
TEST_F(Table, LoadWritesCountsOfEveryLength) {
  for (int length : {128, 255}) {
    std::string text = " " + std::string(length, 'p');  // placeholder, characters, NUL
    char* const own = FunctionTable[0].texts[kColumnProcedure];
    FunctionTable[0].texts[kColumnProcedure] = &text[0];
    DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
    const int count = static_cast<unsigned char>(text[0]);
    // Capitals against the small letters in the table, so a match proves that the whole length is
    // compared with case folded.
    const auto same = CountedBytes(std::string(length, 'P'));
    const auto shorter = CountedBytes(std::string(length - 1, 'P'));
    const FunctionRow* found = FindFunctionRow(same.data());
    const FunctionRow* found_shorter = FindFunctionRow(shorter.data());
    // The table gets its own text back before anything is checked, because the lent one dies with
    // this round of the loop. The second load then restores the count of 9.
    FunctionTable[0].texts[kColumnProcedure] = own;
    DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
    EXPECT_EQ(count, length);
    EXPECT_EQ(found, &FunctionTable[0]) << length;
    EXPECT_EQ(found_shorter, nullptr) << length;
  }
  EXPECT_EQ(FunctionTable[0].texts[kColumnProcedure][0], 9);
}

TEST_F(Table, OtherNotificationsChangeNothing) {
  const unsigned char before = FunctionTable[0].texts[0][0];
  // A mark that a load would overwrite with 9, so its survival shows that the other notifications
  // write no counts.
  FunctionTable[0].texts[0][0] = 77;
  for (DWORD reason : {DLL_PROCESS_DETACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH})
    EXPECT_EQ(DllMain(nullptr, reason, nullptr), TRUE);
  EXPECT_EQ(FunctionTable[0].texts[0][0], 77);
  FunctionTable[0].texts[0][0] = static_cast<char>(before);
}

TEST_F(Table, FindsTheRowByProcedureNameInAnyCase) {
  for (const char* name : {"LinExpT50", "linexpt50", "LINEXPT50", "lInExPt50"}) {
    auto text = CountedBytes(name);
    EXPECT_EQ(FindFunctionRow(text.data()), &FunctionTable[0]) << name;
  }
  // "LinExpT500" begins with all nine characters of the name, so the counts must be compared as
  // well.
  for (const char* name : {"LinExpT5", "LinExpT500", "LinExpT50 ", "", "BBB", "kappa,t(empt)"}) {
    auto text = CountedBytes(name);
    EXPECT_EQ(FindFunctionRow(text.data()), nullptr) << "'" << name << "'";
  }
}

struct Comparison {
  std::string a, b;
  int differs;
};

TEST(CountedTextDiffers, FoldsOnlyAsciiLetters) {
  const Comparison cases[] = {
      {"", "", 0},
      {"", "a", 1},
      {"abc", "ABC", 0},
      {"abc", "abd", 1},
      {"ab", "abc", 1},
      {"\xE9", "\xC9", 1},  // 233 and 201: no fold above 127
      {"[", "{", 1},        // 91 and 123 lie 32 apart but are not letters
      {"@", "`", 1},
      {std::string(200, 'q'), std::string(199, 'q') + "r", 1},
      {std::string(200, 'q'), std::string(200, 'Q'), 0},
      {std::string(255, 'z'), std::string(255, 'Z'), 0},
  };
  for (const Comparison& c : cases) {
    auto a = CountedBytes(c.a);
    auto b = CountedBytes(c.b);
    EXPECT_EQ(CountedTextDiffers(a.data(), b.data()), c.differs) << c.a << " / " << c.b;
    // Asked both ways round, because the shorter text may be on either side.
    EXPECT_EQ(CountedTextDiffers(b.data(), a.data()), c.differs) << c.b << " / " << c.a;
  }
}

}  // namespace
