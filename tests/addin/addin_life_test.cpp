// The real module, loaded with the platform loader into the substitute host
// and driven through its life as the host drives it.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "addin/function_table.h"
#include "tests/support/test_arguments.h"
#include "tests/support/host_watch.h"

namespace {

using Texts = std::vector<std::string>;

// Drives the add-in module through the entry points its host calls, then compares the calls the
// host recorded, the values the module answered and the texts it wrote for the debugger with
// values written out here. The fixture loads the module once for the suite and resets the host
// before each test, so recorded calls count from 0 in a test while the module itself stays loaded.
// The ExpectCall, ExpectText and ExpectRegistration helpers read those records by index, which
// makes the order of calls part of what is tested. The last test stands outside the fixture
// because it loads and unloads the module itself.
const char* const kColumnTexts[] = {
    "LinExpT50", "BBB", "LinExpT50", "kappa,t(empt)", "1", "KQA Tessarolind", "", "",
    "Returns T(50%) for LinExp model given kappa and t(empt)",
    "(1+kappa*t50/tempt)*exp(-t50/tempt)=0.5"};

// The greeting the module must show, from the epoch it was built with, in
// the compiler's __DATE__ and __TIME__ forms.
std::string ExpectedGreeting() {
  // The test must be compiled with the same KQA_BUILD_EPOCH as the module; a difference of one
  // second already changes the expected text.
  const time_t epoch = static_cast<time_t>(KQA_BUILD_EPOCH);
  const struct tm* utc = gmtime(&epoch);
  if (!utc) return "no UTC time for the build epoch";
  char month[8], clock[16], text[128];
  strftime(month, sizeof month, "%b", utc);
  strftime(clock, sizeof clock, "%H:%M:%S", utc);
  // "%2d" pads the day with a space as __DATE__ does: day 5 gives "Jan  5", not "Jan 5", which
  // keeps the length fixed. tm_year counts from 1900.
  snprintf(text, sizeof text, "Thank you for adding KQATessarolind.XLL\n built on %s %2d %d at %s",
           month, utc->tm_mday, utc->tm_year + 1900, clock);
  return text;
}

// Every greeting has this length: the date is "Mmm dd yyyy", the time "hh:mm:ss".
const int kGreetingCount =
    sizeof "Thank you for adding KQATessarolind.XLL\n built on Mmm dd yyyy at hh:mm:ss" - 1;

// The gateway's description of a refused call: the head, the function's
// flags and number as given, then the texts of the code's bits.
Texts Refused(const Texts& function, const Texts& code_texts) {
  // The order is the order of output. With the function {"88) callback failed:"} and code 127 the
  // result has nine texts: the head, one for the function and seven for the bits.
  Texts t{"Error! Excel4("};
  t.insert(t.end(), function.begin(), function.end());
  t.insert(t.end(), code_texts.begin(), code_texts.end());
  return t;
}

// Return codes and the texts the gateway writes for them, written out.
const struct Refusal {
  // A code is a set of bits: 127 is 1+2+4+8+16+32+64, so its row repeats the seven single texts,
  // lowest bit first.
  int code;
  Texts texts;
} kRefusals[] = {
    {1, {" Macro Halted\r"}},
    {2, {" Invalid Function Number\r"}},
    {4, {" Invalid Number of Arguments\r"}},
    {8, {" Invalid XLOPER\r"}},
    {16, {" Stack Overflow\r"}},
    {32, {" Command failed\r"}},
    {64, {" Uncalced cell\r"}},
    {127, {" Macro Halted\r", " Invalid Function Number\r", " Invalid Number of Arguments\r",
           " Invalid XLOPER\r", " Stack Overflow\r", " Command failed\r", " Uncalced cell\r"}},
    {128, {}},  // no text of its own: the head alone
};

// Starting from -1 keeps an entry that was not reached from looking like an answer of 1. EXPECT is
// used because gtest's ASSERT macros need a function that returns void.
int CallInt(const char* name) {
  int value = -1;
  EXPECT_EQ(HostCallIntEntry(name, &value), 1) << name;
  return value;
}

// Hands back the module's own pointer, not a copy. xlAddInManagerInfo rewrites one record on each
// call, so read an answer before calling that entry again. The result stays null if the host sets
// none.
LPXLOPER CallOper(const char* name, LPXLOPER arg) {
  LPXLOPER result = nullptr;
  EXPECT_EQ(HostCallOperEntry(name, arg, &result), 1) << name;
  return result;
}

// The checks in TearDown apply to each test of the suite: whatever text the host allocated for the
// module must have been given back by the end, and nothing may be freed that the host does not
// know.
class AddIn : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(HostLoadAddIn(KQA_MODULE_FILE), 1); }
  static void TearDownTestSuite() { HostUnloadAddIn(); }
  void SetUp() override {
    HostReset();
    // Undoes the mode left by an earlier test; ResultsDoNotDependOnHowTheHostCalls ends with one
    // of its own still set.
    HostSetCallingMode({0, 0});
    HostDebugCaptureBegin();
  }
  void TearDown() override {
    HostDebugCaptureEnd();
    EXPECT_EQ(HostOutstandingAllocations(), 0);
    EXPECT_EQ(HostUnknownFrees(), 0);
  }

  // Checks the shape of one recorded call, counted from 0: the function, whether a result was
  // asked for and the number of arguments. Argument values are left to ExpectText.
  static void ExpectCall(int i, int xlfn, bool hasResult, int count) {
    const HostCallRecord* c = HostCallAt(i);
    // ASSERT leaves only this helper, not the test that called it, so callers that go on to read
    // the record need their own check of the call count or pointer.
    ASSERT_NE(c, nullptr) << "call " << i;
    EXPECT_EQ(c->xlfn, xlfn) << "call " << i;
    EXPECT_EQ(c->hasResult, hasResult ? 1 : 0) << "call " << i;
    EXPECT_EQ(c->count, count) << "call " << i;
    EXPECT_EQ(c->viaExcel4, 0) << "call " << i;
  }

  // The type must be exactly xltypeStr, with no flag bits added, and the count is the length
  // without a terminator.
  static void ExpectText(const ArgumentSnapshot& v, const std::string& text) {
    EXPECT_EQ(v.xltype, xltypeStr);
    EXPECT_EQ(v.count, static_cast<int>(text.size())) << text;
    EXPECT_EQ(std::string(v.text), text);
  }

  // The three calls of a registration, from call `first` on.
  static void ExpectRegistration(int first, bool withResult) {
    // The sequence is fetch the module's path, register with it, free it. Only the middle call
    // varies: xlAutoRegister asks for a result because it answers with it, while xlAutoOpen does
    // not. The 11 arguments are the path and the ten texts of kColumnTexts.
    ExpectCall(first, xlGetName, true, 0);
    ExpectCall(first + 1, xlfRegister, withResult, 11);
    const HostCallRecord* reg = HostCallAt(first + 1);
    ASSERT_NE(reg, nullptr);
    ExpectText(reg->args[0], HostAddInPath());
    // Argument 0 is the path, so column c sits at c + 1. The two empty columns, 6 and 7, are still
    // passed, as texts of length 0.
    for (int c = 0; c < 10; ++c) ExpectText(reg->args[1 + c], kColumnTexts[c]);
    ExpectCall(first + 2, xlFree, false, 1);
    // The freed value must be the path fetched in the first call, not one of the module's own
    // texts.
    ExpectText(HostCallAt(first + 2)->args[0], HostAddInPath());
  }
};

// Stands first on purpose of order: in gtest's default order no xlAutoOpen has run in this suite
// yet, so registering by name is shown to work on what loading alone has set up.
TEST_F(AddIn, RegistersByNameBeforeOpenWithTheCountsWrittenAtLoad) {
  HostText name("LINEXPT50");
  LPXLOPER answer = CallOper("xlAutoRegister", &name.oper);
  ASSERT_EQ(HostCallCount(), 3);
  ExpectRegistration(0, true);
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->xltype, xltypeNum);  // the registration's own result
  EXPECT_EQ(answer->val.num, HostRegistrationAt(0)->registerId);
}

TEST_F(AddIn, OpenRegistersTheFunctionAndCellsReachIt) {
  EXPECT_EQ(CallInt("xlAutoOpen"), 1);
  ASSERT_EQ(HostCallCount(), 3);
  ExpectRegistration(0, false);
  ASSERT_EQ(HostRegistrationCount(), 1);
  const HostRegistration* r = HostRegistrationAt(0);
  EXPECT_STREQ(r->texts[kColumnArgumentText], "kappa,t(empt)");
  EXPECT_STREQ(r->texts[kColumnCategory], "KQA Tessarolind");
  EXPECT_EQ(r->procedure, HostAddInExport("LinExpT50"));

  double t50 = 0;
  // Checks against the formula: with kappa 2 and tempt 10, t50/tempt is 2.47731752, and (1 +
  // 2*2.47731752) * exp(-2.47731752) is 0.5.
  ASSERT_EQ(HostEvaluate("LinExpT50", 2, 10, &t50), 1);
  char shown[32];
  // Comparing nine significant digits as text leaves room for a difference in the last bits of the
  // double.
  snprintf(shown, sizeof shown, "%.9g", t50);
  EXPECT_STREQ(shown, "24.7731752");
  // The lower-case name must reach the same function. The answer is exactly ten times tempt
  // although the formula's left side is still 15001*exp(-10), about 0.68, there: it is a bound,
  // not a root.
  ASSERT_EQ(HostEvaluate("linexpt50", 1500, 1, &t50), 1);
  EXPECT_EQ(t50, 10);
  // A tempt of 0 would be a divisor in the formula; the expected answer is a plain 0.
  ASSERT_EQ(HostEvaluate("LinExpT50", 7, 0, &t50), 1);
  EXPECT_EQ(t50, 0);
  EXPECT_EQ(HostCallCount(), 3);  // a cell evaluation calls no host function
}

TEST_F(AddIn, CloseDeletesTheFunctionsName) {
  EXPECT_EQ(CallInt("xlAutoOpen"), 1);
  // Drops the three calls made by opening, so that the call made by closing is number 0.
  HostReset();
  EXPECT_EQ(CallInt("xlAutoClose"), 1);
  ASSERT_EQ(HostCallCount(), 1);
  // xlfSetName with the name alone, and no second argument, deletes the name. The failed
  // evaluation below shows the effect in the host.
  ExpectCall(0, xlfSetName, false, 1);
  ExpectText(HostCallAt(0)->args[0], "LinExpT50");
  double t50;
  EXPECT_EQ(HostEvaluate("LinExpT50", 2, 10, &t50), 0);
  EXPECT_EQ(CallInt("xlAutoClose"), 1);  // again, with no name left: the same one call
  EXPECT_EQ(HostCallCount(), 2);
}

TEST_F(AddIn, AddGreetsAndRemoveBidsFarewell) {
  // The second round shows that the texts come out the same again, so nothing the module does to
  // them while showing an alert may last.
  for (int round = 0; round < 2; ++round) {
    HostReset();
    EXPECT_EQ(CallInt("xlAutoAdd"), 1);
    EXPECT_EQ(CallInt("xlAutoRemove"), 1);
    ASSERT_EQ(HostCallCount(), 2);
    ExpectCall(0, xlcAlert, false, 2);
    ExpectText(HostCallAt(0)->args[0], ExpectedGreeting());
    EXPECT_EQ(HostCallAt(0)->args[0].count, kGreetingCount);
    EXPECT_EQ(HostCallAt(0)->args[1].xltype, xltypeInt);
    EXPECT_EQ(HostCallAt(0)->args[1].w, 2);
    ExpectCall(1, xlcAlert, false, 2);
    ExpectText(HostCallAt(1)->args[0], "Farewell to KQATessarolind.XLL!");
    EXPECT_EQ(HostCallAt(1)->args[1].w, 2);
    ASSERT_EQ(HostAlertCount(), 2);
    EXPECT_EQ(HostAlertAt(0)->type, 2);
  }
}

// The module leaves the conversion to the host through xlCoerce, which is why the number 1.0 and
// the text "1" count as action 1. A value that does not convert, or converts to something else,
// gets the value error.
TEST_F(AddIn, ManagerInfoAnswersTheLongNameForActionOne) {
  HostText one_text("1");
  HostText word("one");
  struct Case {
    // A copied XLOPER still points at the text it was made from, so one_text and word must outlive
    // this table.
    XLOPER action;
    bool long_name;
  } cases[] = {
      {Integer(1), true},  {Number(1.0), true}, {one_text.oper, true},
      {Integer(0), false}, {Integer(2), false}, {Integer(-1), false},
      {word.oper, false},  {OfType(xltypeErr), false}, {OfType(xltypeMissing), false},
      {Integer(1), true},
      {Number(1e300), false},  // a failed conversion, right after an answer of 1
  };
  LPXLOPER first = nullptr;
  for (Case& c : cases) {
    HostReset();
    LPXLOPER answer = CallOper("xlAddInManagerInfo", &c.action);
    ASSERT_NE(answer, nullptr);
    if (!first) first = answer;
    EXPECT_EQ(answer, first);  // one record, rewritten
    ASSERT_EQ(HostCallCount(), 1);
    ExpectCall(0, xlCoerce, true, 2);
    EXPECT_EQ(HostCallAt(0)->args[0].xltype, c.action.xltype);
    EXPECT_EQ(HostCallAt(0)->args[1].xltype, xltypeInt);
    EXPECT_EQ(HostCallAt(0)->args[1].w, xltypeInt);  // the type to convert to
    if (c.long_name) {
      ASSERT_EQ(answer->xltype, xltypeStr);
      // The text is length-prefixed: byte 0 holds 15 and the characters follow. The words stand in
      // the opposite order to the category text "KQA Tessarolind".
      EXPECT_EQ(answer->val.str[0], 15);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(answer->val.str) + 1, 15), "Tessarolind KQA");
    } else {
      EXPECT_EQ(answer->xltype, xltypeErr);
      EXPECT_EQ(answer->val.err, xlerrValue);
    }
  }
}

// The comparison ignores case but wants the whole name. A match runs the full registration, and a
// miss is answered without calling the host.
TEST_F(AddIn, RegisterByNameMatchesOnlyTheProcedureName) {
  // Bits above the low twelve of a type are the host's memory flags; a text
  // that carries them is still a text.
  const uint16_t kFlaggedTexts[] = {xltypeStr | 0x1000, xltypeStr | 0x4000};
  for (const char* name : {"linexpt50", "LINEXPT50", "LinExpT50"}) {
    HostReset();
    HostText text(name);
    LPXLOPER answer = CallOper("xlAutoRegister", &text.oper);
    ASSERT_EQ(HostCallCount(), 3) << name;
    // The texts registered are the module's own, in their own spelling, however the caller wrote
    // the name.
    ExpectRegistration(0, true);
    EXPECT_EQ(answer->xltype, xltypeNum);
  }
  for (uint16_t type : kFlaggedTexts) {
    HostReset();
    HostText text("LinExpT50", type);
    EXPECT_EQ(CallOper("xlAutoRegister", &text.oper)->xltype, xltypeNum) << type;
    EXPECT_EQ(HostCallCount(), 3) << type;
  }
  // One character short, one blank too many, nothing at all, and "BBB", which is another column of
  // the same function and must not match.
  for (const char* name : {"LinExpT5", "LinExpT50 ", "", "BBB"}) {
    HostReset();
    HostText text(name);
    LPXLOPER answer = CallOper("xlAutoRegister", &text.oper);
    EXPECT_EQ(HostCallCount(), 0) << "'" << name << "'";
    EXPECT_EQ(answer->xltype, xltypeErr);
    EXPECT_EQ(answer->val.err, xlerrValue);
  }
}

// The type has to be checked before the text is read: for a number the same bytes are no pointer.
// The null text needs a check of its own, since its type is right.
TEST_F(AddIn, RegisterByNameOfAValueThatIsNoTextAnswersValueError) {
  XLOPER values[] = {Number(1), Integer(9), OfType(xltypeErr), OfType(xltypeMissing),
                     OfType(xltypeBool), OfType(xltypeRef)};
  // A text type whose pointer happens to be null, as from a broken host.
  XLOPER broken = OfType(xltypeStr);
  for (XLOPER* v : {&values[0], &values[1], &values[2], &values[3], &values[4], &values[5], &broken}) {
    HostReset();
    LPXLOPER answer = CallOper("xlAutoRegister", v);
    EXPECT_EQ(HostCallCount(), 0);
    EXPECT_EQ(answer->xltype, xltypeErr);
    EXPECT_EQ(answer->val.err, xlerrValue);
  }
}

// The path was fetched before the refusal, so it must still be freed; without the third call the
// check in TearDown would find it outstanding.
TEST_F(AddIn, RefusedRegistrationAnswersValueError) {
  HostText name("LinExpT50");
  HostScriptReturnCode(xlfRegister, xlretAbort);
  LPXLOPER answer = CallOper("xlAutoRegister", &name.oper);
  ASSERT_EQ(HostCallCount(), 3);
  ExpectCall(2, xlFree, false, 1);
  EXPECT_EQ(answer->xltype, xltypeErr);
  EXPECT_EQ(answer->val.err, xlerrValue);
  EXPECT_EQ(DebugMessages(), (Texts{"Error! Excel4(", "149) callback failed:", " Macro Halted\r"}));
}

// When the path cannot be fetched there is nothing to register with and nothing to free, so each
// of the two entries stops after one call. xlAutoOpen answers 1 all the same.
TEST_F(AddIn, WithoutItsNameNothingIsRegisteredOrFreed) {
  HostScriptReturnCode(xlGetName, xlretFailed);
  HostText name("LinExpT50");
  EXPECT_EQ(CallOper("xlAutoRegister", &name.oper)->xltype, xltypeErr);
  EXPECT_EQ(CallInt("xlAutoOpen"), 1);
  ASSERT_EQ(HostCallCount(), 2);
  ExpectCall(0, xlGetName, true, 0);
  ExpectCall(1, xlGetName, true, 0);
  // The gateway writes a function's flag as a text of its own before the bare number. xlfRegister
  // carries no flag, so its message starts with the number.
  const Texts head{"Error! Excel4(", "xlSpecial | ", "9) callback failed:", " Command failed\r"};
  Texts twice = head;
  twice.insert(twice.end(), head.begin(), head.end());
  EXPECT_EQ(DebugMessages(), twice);
}

TEST_F(AddIn, EntryPointsAnswerAsUsualWhenTheHostRefusesEverything) {
  for (const Refusal& refusal : kRefusals) {
    const int code = refusal.code;
    HostReset();
    HostDebugCaptureBegin();
    HostScriptAllReturnCodes(code);
    for (const char* entry : {"xlAutoOpen", "xlAutoClose", "xlAutoAdd", "xlAutoRemove"})
      EXPECT_EQ(CallInt(entry), 1) << entry << " code " << code;
    HostText name("LinExpT50");
    EXPECT_EQ(CallOper("xlAutoRegister", &name.oper)->xltype, xltypeErr);
    XLOPER one = Integer(1);
    EXPECT_EQ(CallOper("xlAddInManagerInfo", &one)->xltype, xltypeErr);
    // Each of the six entries makes one call: a name fetch, the name's deletion, two alerts, a
    // second name fetch and a conversion.
    EXPECT_EQ(HostCallCount(), 6);  // every name fetch refused: no registration, no free
    const Texts get_name{"xlSpecial | ", "9) callback failed:"};
    const Texts alert{"xlCommand | ", "118) callback failed:"};
    Texts expected;
    // Follows the order of the entry calls above. The six refusals take 17 texts before the code's
    // own: 17 in all for code 128, and 17 + 6*7 = 59 for code 127.
    for (const Texts& function : {get_name, Texts{"88) callback failed:"}, alert, alert, get_name,
                                  Texts{"xlSpecial | ", "2) callback failed:"}}) {
      const Texts d = Refused(function, refusal.texts);
      expected.insert(expected.end(), d.begin(), d.end());
    }
    EXPECT_EQ(DebugMessages(), expected) << "code " << code;
  }
}

TEST_F(AddIn, HaltedAlertIsDescribedOnTheDebuggerOutput) {
  HostScriptReturnCode(xlcAlert, xlretAbort);
  EXPECT_EQ(CallInt("xlAutoAdd"), 1);
  EXPECT_EQ(DebugMessages(),
            (Texts{"Error! Excel4(", "xlCommand | ", "118) callback failed:", " Macro Halted\r"}));
}

TEST_F(AddIn, WholeLifeInTheHostsOrder) {
  EXPECT_EQ(CallInt("xlAutoOpen"), 1);
  double t50;
  ASSERT_EQ(HostEvaluate("LinExpT50", 0, 1, &t50), 1);
  EXPECT_EQ(CallInt("xlAutoAdd"), 1);
  XLOPER one = Integer(1);
  EXPECT_EQ(CallOper("xlAddInManagerInfo", &one)->xltype, xltypeStr);
  HostText name("LinExpT50");
  EXPECT_EQ(CallOper("xlAutoRegister", &name.oper)->xltype, xltypeNum);
  EXPECT_EQ(CallInt("xlAutoRemove"), 1);
  EXPECT_EQ(CallInt("xlAutoClose"), 1);
  // Each row holds the function, whether a result is asked for, and the argument count. Opening
  // makes three calls, adding and the manager's question one each, registering three, removing and
  // closing one each. The evaluation adds none.
  const int expected[][3] = {
      {xlGetName, 1, 0}, {xlfRegister, 0, 11}, {xlFree, 0, 1}, {xlcAlert, 0, 2},
      {xlCoerce, 1, 2},  {xlGetName, 1, 0},    {xlfRegister, 1, 11}, {xlFree, 0, 1},
      {xlcAlert, 0, 2},  {xlfSetName, 0, 1},
  };
  ASSERT_EQ(HostCallCount(), 10);
  for (int i = 0; i < 10; ++i) ExpectCall(i, expected[i][0], expected[i][1] != 0, expected[i][2]);
  EXPECT_TRUE(DebugMessages().empty());
}

// Hosts call with a stack aligned to 4 bytes only and with x87 precision at
// 53 or 64 bits; the answers must not change by a bit.
TEST_F(AddIn, ResultsDoNotDependOnHowTheHostCalls) {
  EXPECT_EQ(CallInt("xlAutoOpen"), 1);
  std::vector<double> baseline;
  // Each pair is the stack skew in bytes and the x87 precision in bits. The first mode supplies
  // the baseline for the rest.
  const HostCallingMode modes[] = {{0, 64}, {4, 53}, {8, 53}, {12, 64}, {4, 64}, {0, 53}};
  for (const HostCallingMode& mode : modes) {
    HostSetCallingMode(mode);
    std::vector<double> got;
    for (int i = 0; i < 60; ++i)
      for (int j = 0; j < 40; ++j) {
        double t50 = 0;
        // Kappa runs from -1000 to about 1106. Tempt doubles from 0.001 to 524.288 for j below 20,
        // then does so again with a negative sign.
        EXPECT_EQ(HostEvaluate("LinExpT50", -1000 + 35.7 * i, 0.001 * (1 << (j % 20)) * (j < 20 ? 1 : -1), &t50), 1);
        got.push_back(t50);
      }
    if (baseline.empty()) baseline = got;
    // Comparing bytes is stricter than ==: it tells 0 from -0, and accepts a NaN only where the
    // bits are the same.
    EXPECT_EQ(memcmp(got.data(), baseline.data(), got.size() * sizeof(double)), 0)
        << "skew " << mode.stackSkew << " x87 " << mode.x87Bits;
    EXPECT_EQ(CallInt("xlAutoAdd"), 1);
    HostText name("LinExpT50");
    EXPECT_EQ(CallOper("xlAutoRegister", &name.oper)->xltype, xltypeNum);
  }
  EXPECT_EQ(HostFpuWordChanges(), 0);  // the caller gets its own control word back
}

TEST_F(AddIn, ModuleNamesOfNoAndOfFullLength) {
  // The shortest and the longest name that a single length byte can describe.
  for (int count : {0, 255}) {
    std::vector<unsigned char> answer(1 + count, 'n');
    answer[0] = static_cast<unsigned char>(count);
    HostReset();
    HostSetModuleNameAnswer(answer.data());
    EXPECT_EQ(CallInt("xlAutoOpen"), 1);
    HostText name("LinExpT50");
    LPXLOPER reply = CallOper("xlAutoRegister", &name.oper);
    EXPECT_EQ(reply->xltype, xltypeErr);  // the host refuses a module it has not loaded
    // Both entries run all three calls, since the refused registration does not stop the name from
    // being freed.
    ASSERT_EQ(HostCallCount(), 6);
    EXPECT_EQ(HostCallAt(1)->args[0].count, count);
    EXPECT_EQ(HostCallAt(2)->args[0].count, count);  // the same text handed back
    EXPECT_EQ(HostOutstandingAllocations(), 0);
  }
}

// Loads the module twice in one process. The second load registers by name without xlAutoOpen, so
// it cannot lean on the first load, and the final count covers both.
TEST(AddInLoad, UnloadAndLoadAgain) {
  HostReset();
  ASSERT_EQ(HostLoadAddIn(KQA_MODULE_FILE), 1);
  int value = 0;
  EXPECT_EQ(HostCallIntEntry("xlAutoOpen", &value), 1);
  EXPECT_EQ(HostRegistrationCount(), 1);
  HostUnloadAddIn();
  EXPECT_EQ(HostAddInExport("xlAutoOpen"), nullptr);
  ASSERT_EQ(HostLoadAddIn(KQA_MODULE_FILE), 1);
  HostText name("linexpt50");
  LPXLOPER answer = nullptr;
  EXPECT_EQ(HostCallOperEntry("xlAutoRegister", &name.oper, &answer), 1);
  EXPECT_EQ(answer->xltype, xltypeNum);
  HostUnloadAddIn();
  EXPECT_EQ(HostOutstandingAllocations(), 0);
}

}  // namespace
