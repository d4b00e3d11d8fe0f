#include "addin/function_table.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// A counted text in a buffer of exactly its count byte and characters.
std::vector<unsigned char> Counted(const std::string& s) {
  std::vector<unsigned char> v(1 + s.size());
  v[0] = static_cast<unsigned char>(s.size());
  memcpy(v.data() + 1, s.data(), s.size());
  return v;
}

class Table : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr); }
};

TEST_F(Table, LoadWritesTheCountOfEveryText) {
  const int expected[kRegisterColumns] = {9, 3, 9, 13, 1, 15, 0, 0, 55, 39};
  ASSERT_EQ(kFunctionRowCount, 1);
  for (int c = 0; c < kRegisterColumns; ++c) {
    const char* text = FunctionTable[0].texts[c];
    EXPECT_EQ(static_cast<unsigned char>(text[0]), expected[c]) << "column " << c;
    EXPECT_EQ(static_cast<int>(strlen(text + 1)), expected[c]) << "column " << c;
  }
  EXPECT_STREQ(FunctionTable[0].texts[8] + 1, "Returns T(50%) for LinExp model given kappa and t(empt)");
  EXPECT_STREQ(FunctionTable[0].texts[9] + 1, "(1+kappa*t50/tempt)*exp(-t50/tempt)=0.5");
}

TEST_F(Table, OtherNotificationsChangeNothing) {
  const unsigned char before = FunctionTable[0].texts[0][0];
  FunctionTable[0].texts[0][0] = 77;
  for (DWORD reason : {DLL_PROCESS_DETACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH})
    EXPECT_EQ(DllMain(nullptr, reason, nullptr), TRUE);
  EXPECT_EQ(FunctionTable[0].texts[0][0], 77);
  FunctionTable[0].texts[0][0] = static_cast<char>(before);
}

TEST_F(Table, FindsTheRowByProcedureNameInAnyCase) {
  for (const char* name : {"LinExpT50", "linexpt50", "LINEXPT50", "lInExPt50"}) {
    auto text = Counted(name);
    EXPECT_EQ(FindFunctionRow(text.data()), &FunctionTable[0]) << name;
  }
  for (const char* name : {"LinExpT5", "LinExpT500", "LinExpT50 ", "", "BBB", "kappa,t(empt)"}) {
    auto text = Counted(name);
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
    auto a = Counted(c.a);
    auto b = Counted(c.b);
    EXPECT_EQ(CountedTextDiffers(a.data(), b.data()), c.differs) << c.a << " / " << c.b;
    EXPECT_EQ(CountedTextDiffers(b.data(), a.data()), c.differs) << c.b << " / " << c.a;
  }
}

}  // namespace
