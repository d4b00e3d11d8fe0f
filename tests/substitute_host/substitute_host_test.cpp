// The substitute host's checks on what an add-in asks of it, each driven
// through the host's own callbacks with a tiny add-in loaded: the type text
// and the names of a registration, the deletion of a name, the coercion to an
// integer, and the calls it refuses. Every module test leans on these.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "substitute_host/substitute_host.h"
#include "tests/support/test_arguments.h"

namespace {

// A result record the host has not written: no type code is 0.
constexpr uint16_t kUnwritten = 0;
// The rest of the record is zero too, so a test that finds type 0 afterwards knows the host left
// the result alone.
XLOPER Unwritten() { return OfType(kUnwritten); }

// Each test starts with the add-in loaded anew and ends with it unloaded. Fresh is static and can
// be called again inside a test, which the table tests do before each row so that one row's
// registration cannot count in the next.
class SubstituteHost : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  void TearDown() override { HostUnloadAddIn(); }

  // The add-in loaded anew: no registration, no call, nothing scripted.
  static void Fresh() {
    // The first SetUp gets here with nothing loaded yet, so the host has to take an unload without
    // an add-in.
    HostUnloadAddIn();
    HostReset();
    // A fatal failure leaves just this function. From SetUp googletest then skips the test body,
    // but a loop that calls Fresh itself goes on to its next statement.
    ASSERT_EQ(HostLoadAddIn(KQA_TEST_ADDIN_FILE), 1) << KQA_TEST_ADDIN_FILE;
  }

  // xlfRegister with the module's name first, as xlGetName answers it, then
  // the given texts; the host's result in *result.
  static int Register(const std::vector<std::string>& texts, XLOPER* result) {
    return RegisterAs(HostAddInPath(), texts, result);
  }
  // Builds the argument list of one xlfRegister call. The texts {"TestDifference", "BBB", "Diff"}
  // become four arguments: module, procedure, type text, function text. The return value tells
  // whether the call was taken; whether the registration was accepted is read from *result with
  // Registered or Refused.
  static int RegisterAs(const std::string& module, const std::vector<std::string>& texts, XLOPER* result) {
    // HostText can be neither copied nor moved, because its record points into its own bytes. Held
    // by pointer, each one stays where it is while the vector grows, and lives until the call
    // below has returned.
    std::vector<std::unique_ptr<HostText>> owned;
    std::vector<LPXLOPER> args;
    owned.push_back(std::make_unique<HostText>(module));
    for (const std::string& t : texts) owned.push_back(std::make_unique<HostText>(t));
    for (auto& t : owned) args.push_back(&t->oper);
    *result = Unwritten();
    return Excel4v(xlfRegister, result, static_cast<int>(args.size()), args.data());
  }
  // An accepted registration answers its register id as a number. The type is compared whole, so a
  // result still at type 0 counts as neither registered nor refused.
  static bool Registered(const XLOPER& result) { return result.xltype == xltypeNum; }
  static bool Refused(const XLOPER& result) {
    return result.xltype == xltypeErr && result.val.err == xlerrValue;
  }
};

// The rows fix the grammar of a type text. A digit may stand in the first place (1BB) but not
// later (B1B), and 0 is no code even there. The marks ! and # may each stand once, at the end, in
// either order. Small letters, blanks and the codes Q and S are refused.
TEST_F(SubstituteHost, TypeTextIsCheckedAsTheHostDoes) {
  struct Case {
    const char* typeText;
    bool accepted;
  };
  const Case kCases[] = {
      {"BBB", true},    {"BBB!", true},   {"BBB#", true},   {"BBB!#", true},  {"BBB#!", true},
      {"B", true},      {"1BB", true},    {"JAR", true},    {"", false},      {"!", false},
      {"BBB!!", false}, {"BBB##", false}, {"BBB!#!", false}, {"B!BB", false}, {"B1B", false},
      {"0BB", false},   {"BBQ", false},   {"bbb", false},   {"BB B", false},  {"BBS", false},
  };
  for (const Case& c : kCases) {
    Fresh();
    XLOPER result;
    // The call itself succeeds for the refused rows as well; the refusal is the error value in the
    // result.
    EXPECT_EQ(Register({"TestDifference", c.typeText, "Diff"}, &result), xlretSuccess) << c.typeText;
    EXPECT_EQ(Registered(result), c.accepted) << "type text '" << c.typeText << "'";
    if (!c.accepted) {
      EXPECT_TRUE(Refused(result)) << c.typeText;
    }
    EXPECT_EQ(HostRegistrationCount(), c.accepted ? 1 : 0) << c.typeText;
  }
}

TEST_F(SubstituteHost, FunctionTextNamesTheFunctionWhateverItsCase) {
  XLOPER result;
  ASSERT_EQ(Register({"TestDifference", "BBB", "Diff", "a,b"}, &result), xlretSuccess);
  ASSERT_TRUE(Registered(result));
  ASSERT_EQ(HostRegistrationCount(), 1);
  const HostRegistration* r = HostRegistrationAt(0);
  EXPECT_STREQ(r->module, HostAddInPath());
  // Procedure, type text, function text and argument text make four; the module is kept in its own
  // field and not counted.
  EXPECT_EQ(r->textCount, 4);
  EXPECT_STREQ(r->texts[kColumnProcedure], "TestDifference");
  EXPECT_STREQ(r->texts[kColumnArgumentText], "a,b");
  EXPECT_EQ(r->registerId, result.val.num);

  double t = 0;
  // 7 - 2 is 5, while swapped arguments would give -5. The two lookups after it show that neither
  // a beginning of the name nor the name with a blank added is taken for it.
  ASSERT_EQ(HostEvaluate("dIFF", 7, 2, &t), 1);
  EXPECT_EQ(t, 5);  // the arguments in their order
  EXPECT_EQ(HostEvaluate("Dif", 7, 2, &t), 0);
  EXPECT_EQ(HostEvaluate("Diff ", 7, 2, &t), 0);
}

// The same procedure registered twice gives two slots for three registrations. Quot is registered
// in between, so the slot that is kept is not simply the latest one.
TEST_F(SubstituteHost, RegistrationOfAProcedureAgainKeepsItsSlot) {
  XLOPER first, second, other;
  ASSERT_EQ(Register({"TestDifference", "BBB", "Diff"}, &first), xlretSuccess);
  ASSERT_EQ(Register({"TestQuotient", "BBB", "Quot"}, &other), xlretSuccess);
  ASSERT_EQ(Register({"TestDifference", "BBB", "Minus"}, &second), xlretSuccess);
  ASSERT_TRUE(Registered(first) && Registered(second) && Registered(other));
  // The id belongs to the procedure's slot, so the first id stays good after the function text has
  // changed.
  EXPECT_EQ(second.val.num, first.val.num);
  EXPECT_NE(other.val.num, first.val.num);
  EXPECT_EQ(HostRegistrationCount(), 2);
  double t = 0;
  EXPECT_EQ(HostEvaluate("Diff", 1, 1, &t), 0) << "the first function text is replaced";
  ASSERT_EQ(HostEvaluate("Minus", 9, 4, &t), 1);
  EXPECT_EQ(t, 5);
  ASSERT_EQ(HostEvaluate("QUOT", 9, 4, &t), 1);
  // 9 / 4 is 2.25 exactly in binary, so plain equality will do.
  EXPECT_EQ(t, 2.25);
}

TEST_F(SubstituteHost, OnlyANumberFunctionWithANameIsEvaluated) {
  XLOPER result;
  double t = 0;
  ASSERT_EQ(Register({"TestDifference", "BBB"}, &result), xlretSuccess);
  ASSERT_TRUE(Registered(result)) << "no function text: registered, but without a name";
  ASSERT_EQ(Register({"TestQuotient", "BBB", ""}, &result), xlretSuccess);
  ASSERT_TRUE(Registered(result));
  ASSERT_EQ(Register({"TestQuotient", "JJJ", "Quot"}, &result), xlretSuccess);
  ASSERT_TRUE(Registered(result));
  // TestDifference is registered without a function text, and an empty name must not find it.
  EXPECT_EQ(HostEvaluate("", 1, 1, &t), 0);
  EXPECT_EQ(HostEvaluate("Quot", 1, 1, &t), 0) << "not taking and giving numbers";
  EXPECT_EQ(HostEvaluate("TestDifference", 1, 1, &t), 0) << "a procedure is not a name";
}

// Each row spoils one thing in a registration that would otherwise be accepted. The call still
// answers xlretSuccess, the result is #VALUE!, and no slot is used.
TEST_F(SubstituteHost, RegistrationIsRefusedForWhatTheHostCannotCall) {
  struct Case {
    const char* what;
    std::string module;
    std::vector<std::string> texts;
  };
  const std::string self = HostAddInPath();
  const Case kCases[] = {
      {"no type text", self, {"TestDifference"}},
      {"a procedure the add-in does not export", self, {"NoSuchExport", "BBB", "Nope"}},
      {"a procedure in another case", self, {"testdifference", "BBB", "Diff"}},
      {"an empty module name", "", {"TestDifference", "BBB", "Diff"}},
      {"a module that is not loaded", self + ".other", {"TestDifference", "BBB", "Diff"}},
  };
  for (const Case& c : kCases) {
    Fresh();
    XLOPER result;
    EXPECT_EQ(RegisterAs(c.module, c.texts, &result), xlretSuccess) << c.what;
    EXPECT_TRUE(Refused(result)) << c.what;
    EXPECT_EQ(HostRegistrationCount(), 0) << c.what;
  }

  // A number where a text belongs.
  HostText module(self), procedure("TestDifference"), type("BBB");
  // The number stands in the fourth place, where the function text belongs. The three texts before
  // it are good, so the refusal can come from nothing else.
  XLOPER number = Number(1), result = Unwritten();
  LPXLOPER args[] = {&module.oper, &procedure.oper, &type.oper, &number};
  EXPECT_EQ(Excel4v(xlfRegister, &result, 4, args), xlretSuccess);
  EXPECT_TRUE(Refused(result));
  EXPECT_EQ(HostRegistrationCount(), 0);
}

// One argument deletes a name and two would define one. The order matters: both refusals are tried
// while Diff still exists, so that the evaluation after them can show they left it in place.
TEST_F(SubstituteHost, SetNameDeletesTheNameWhateverItsCase) {
  XLOPER result;
  ASSERT_EQ(Register({"TestDifference", "BBB", "Diff"}, &result), xlretSuccess);
  double t = 0;
  ASSERT_EQ(HostEvaluate("Diff", 3, 1, &t), 1);

  HostText other("Other");
  EXPECT_EQ(Excel4(xlfSetName, &result, 1, &other.oper), xlretSuccess);
  EXPECT_TRUE(Refused(result)) << "no such name";
  HostText name("DIFF"), value("=1");
  EXPECT_EQ(Excel4(xlfSetName, &result, 2, &name.oper, &value.oper), xlretSuccess);
  EXPECT_TRUE(Refused(result)) << "defining a name";
  ASSERT_EQ(HostEvaluate("Diff", 3, 1, &t), 1);

  // The same record, DIFF in capitals, was refused above with a value beside it; alone it deletes
  // Diff and the answer is TRUE.
  EXPECT_EQ(Excel4(xlfSetName, &result, 1, &name.oper), xlretSuccess);
  EXPECT_EQ(result.xltype, xltypeBool);
  EXPECT_EQ(result.val.xbool, 1);
  EXPECT_EQ(HostEvaluate("Diff", 3, 1, &t), 0);
  EXPECT_EQ(HostRegistrationCount(), 1) << "the registration stays; only its name goes";
}

// The range is judged after rounding: 32767.49 becomes 32767 and fits, 32767.5 becomes 32768 and
// does not. Below zero, -32768.49 gives -32768 and -32768.5 would give -32769. In the rows that
// fail, w is a filler and is not compared.
TEST_F(SubstituteHost, CoercesToAnIntegerAsTheHostRounds) {
  struct Case {
    const char* what;
    XLOPER value;
    int rc;
    int16_t w;
  };
  const Case kCases[] = {
      {"an integer", Integer(-7), xlretSuccess, -7},
      {"true", [] { XLOPER v = OfType(xltypeBool); v.val.xbool = 1; return v; }(), xlretSuccess, 1},
      {"false", OfType(xltypeBool), xlretSuccess, 0},
      {"2.5, half away from zero", Number(2.5), xlretSuccess, 3},
      {"-2.5", Number(-2.5), xlretSuccess, -3},
      {"the largest", Number(32767.49), xlretSuccess, 32767},
      {"the smallest", Number(-32768.49), xlretSuccess, -32768},
      {"one past the largest", Number(32767.5), xlretFailed, 0},
      {"one past the smallest", Number(-32768.5), xlretFailed, 0},
      {"NaN", Number(NAN), xlretFailed, 0},
      {"infinity", Number(INFINITY), xlretFailed, 0},
      {"an error", [] { XLOPER v = OfType(xltypeErr); v.val.err = xlerrValue; return v; }(), xlretFailed, 0},
      {"missing", OfType(xltypeMissing), xlretFailed, 0},
  };
  // The wanted type is itself passed as an integer argument whose value is the type code.
  XLOPER target = Integer(xltypeInt);
  for (const Case& c : kCases) {
    // The table is const and the callback takes pointers to records that can be written, so each
    // row's value is copied first.
    XLOPER value = c.value, result = Unwritten();
    EXPECT_EQ(Excel4(xlCoerce, &result, 2, &value, &target), c.rc) << c.what;
    if (c.rc != xlretSuccess) continue;
    EXPECT_EQ(result.xltype, xltypeInt) << c.what;
    EXPECT_EQ(result.val.w, c.w) << c.what;
  }
}

TEST_F(SubstituteHost, CoercesATextOnlyWhenAllOfItIsANumber) {
  struct Case {
    std::string text;
    int rc;
    int16_t w;
  };
  // Blanks on either side are allowed, but blanks alone are no number. 40000 is a number, yet past
  // 32767. The last row is three bytes, 1, NUL and 5: a reader that stopped at the NUL would see a
  // good "1". Its literal is split so that the 5 is not read as part of the octal escape.
  const Case kCases[] = {
      {"12", xlretSuccess, 12},     {"12  ", xlretSuccess, 12},  {" 12", xlretSuccess, 12},
      {"1e3", xlretSuccess, 1000},  {"-0.4", xlretSuccess, 0},   {"", xlretFailed, 0},
      {"  ", xlretFailed, 0},       {"12x", xlretFailed, 0},     {"x12", xlretFailed, 0},
      {"40000", xlretFailed, 0},    {std::string("1\0" "5", 3), xlretFailed, 0},
  };
  XLOPER target = Integer(xltypeInt);
  for (const Case& c : kCases) {
    HostText text(c.text);
    XLOPER result = Unwritten();
    EXPECT_EQ(Excel4(xlCoerce, &result, 2, &text.oper, &target), c.rc) << "'" << c.text << "'";
    if (c.rc == xlretSuccess) {
      EXPECT_EQ(result.val.w, c.w) << "'" << c.text << "'";
    }
  }
}

// Two kinds of refusal are kept apart: a target type that is absent or not the integer answers
// xlretFailed, while a null result or a third argument answers xlretInvXloper.
TEST_F(SubstituteHost, CoercionOtherThanToAnIntegerIsRefused) {
  XLOPER value = Number(3), result = Unwritten();
  XLOPER toNumber = Integer(xltypeNum), toInteger = Integer(xltypeInt);
  EXPECT_EQ(Excel4(xlCoerce, &result, 1, &value), xlretFailed) << "no target type";
  EXPECT_EQ(Excel4(xlCoerce, &result, 2, &value, &toNumber), xlretFailed);
  EXPECT_EQ(Excel4(xlCoerce, nullptr, 2, &value, &toInteger), xlretInvXloper) << "no result";
  EXPECT_EQ(Excel4(xlCoerce, &result, 3, &value, &toInteger, &value), xlretInvXloper);
  // One check after all the calls is enough, since a write by any of them would have replaced type
  // 0.
  EXPECT_EQ(result.xltype, kUnwritten) << "a refused call writes no result";
}

TEST_F(SubstituteHost, RefusesCallsNoHostCouldTake) {
  XLOPER result = Unwritten(), number = Number(1);
  EXPECT_EQ(Excel4(12345, &result, 0), xlretInvXlfn) << "an unknown function";
  EXPECT_EQ(Excel4(xlCoerce, &result, 2, &number, nullptr), xlretInvXloper) << "a null argument";
  // Every entry points to the same good record, so the count is the one thing wrong with the two
  // calls that follow.
  std::vector<LPXLOPER> many(kMaxHostArguments + 1, &number);
  EXPECT_EQ(Excel4v(xlcAlert, &result, kMaxHostArguments + 1, many.data()), xlretInvCount);
  EXPECT_EQ(Excel4v(xlcAlert, &result, -1, many.data()), xlretInvCount);
  EXPECT_EQ(HostAlertCount(), 0);
}

// The type may be an integer or a number, and a missing argument counts as none given. The calls
// refused at the end leave the count of alerts at four.
TEST_F(SubstituteHost, AlertTakesATextAndAType) {
  HostText text("Hello");
  XLOPER result, asInteger = Integer(3), asNumber = Number(1), missing = OfType(xltypeMissing);
  EXPECT_EQ(Excel4(xlcAlert, &result, 1, &text.oper), xlretSuccess);
  EXPECT_EQ(Excel4(xlcAlert, &result, 2, &text.oper, &asInteger), xlretSuccess);
  EXPECT_EQ(Excel4(xlcAlert, &result, 2, &text.oper, &asNumber), xlretSuccess);
  EXPECT_EQ(Excel4(xlcAlert, &result, 2, &text.oper, &missing), xlretSuccess);
  // Fatal on purpose: the loop below dereferences HostAlertAt for four alerts.
  ASSERT_EQ(HostAlertCount(), 4);
  const int kTypes[] = {2, 3, 1, 2};  // 2 when none is given
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(HostAlertAt(i)->text, "Hello");
    EXPECT_EQ(HostAlertAt(i)->type, kTypes[i]) << i;
  }

  XLOPER number = Number(5);
  EXPECT_EQ(Excel4(xlcAlert, &result, 0), xlretInvXloper) << "no text";
  EXPECT_EQ(Excel4(xlcAlert, &result, 1, &number), xlretInvXloper) << "a number for the text";
  EXPECT_EQ(Excel4(xlcAlert, &result, 2, &text.oper, &text.oper), xlretInvXloper) << "a text for the type";
  EXPECT_EQ(Excel4(xlcAlert, &result, 4, &text.oper, &asInteger, &missing, &missing), xlretInvXloper);
  EXPECT_EQ(HostAlertCount(), 4);
}

TEST_F(SubstituteHost, GetNameHandsOutCountedMemoryToBeFreed) {
  XLOPER name = Unwritten();
  ASSERT_EQ(Excel4(xlGetName, &name, 0), xlretSuccess);
  ASSERT_EQ(name.xltype, xltypeStr);
  // The first byte is the length and the characters follow it, so the string is built from the
  // count and not from a closing NUL.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.val.str + 1), name.val.str[0]), HostAddInPath());
  EXPECT_EQ(HostOutstandingAllocations(), 1);
  // xlFree is called without a result record, which xlCoerce refuses.
  EXPECT_EQ(Excel4(xlFree, nullptr, 1, &name), xlretSuccess);
  EXPECT_EQ(HostOutstandingAllocations(), 0);
  EXPECT_EQ(HostUnknownFrees(), 0);

  HostText own("not the host's");
  // Freeing a text the host did not hand out still answers xlretSuccess; only the count of unknown
  // frees tells of it.
  EXPECT_EQ(Excel4(xlFree, nullptr, 1, &own.oper), xlretSuccess);
  EXPECT_EQ(HostUnknownFrees(), 1);
}

// TestInside's answer where the host marks its calls as it should: inside on
// entry and after a callback, and on no other thread.
constexpr double kMarkedInside = 4 + 2 + 0;

// TestInside adds 4, 2 and 1 for its three looks, so 6 is the right answer. A mark lost in the
// callback would give 4, and one shared by all threads would give 7.
TEST_F(SubstituteHost, MarksOnlyTheCallingThreadInsideTheAddInWhileItRuns) {
  XLOPER result;
  ASSERT_EQ(Register({"TestInside", "BBB", "Inside"}, &result), xlretSuccess);
  ASSERT_TRUE(Registered(result));
  const HostRegistration* bound = HostBindFunction("Inside");
  ASSERT_NE(bound, nullptr);
  // Calls the function by name and through the binding, since both ways must set the mark and take
  // it off. The binding is made once and used from both threads.
  auto evaluate_both_ways = [&](const char* where) {
    double by_name = 0, by_binding = 0;
    EXPECT_EQ(HostInsideAddIn(), 0) << where;
    EXPECT_EQ(HostEvaluate("Inside", 0, 0, &by_name), 1) << where;
    EXPECT_EQ(by_name, kMarkedInside) << where;
    EXPECT_EQ(HostInsideAddIn(), 0) << where << ": the mark is taken off after the call";
    EXPECT_EQ(HostEvaluateBound(bound, 0, 0, &by_binding), 1) << where;
    EXPECT_EQ(by_binding, kMarkedInside) << where;
    EXPECT_EQ(HostInsideAddIn(), 0) << where << ": the mark is taken off after the call";
  };
  evaluate_both_ways("first thread");
  // Joined at once, so the two threads do not evaluate at the same time. The new thread did not
  // exist when the add-in was loaded or bound.
  std::thread([&] { evaluate_both_ways("a thread started afterwards"); }).join();
  evaluate_both_ways("first thread again");
}

#if defined(_WIN32)
// fnstcw stores the control word of the calling thread's x87 unit without first raising pending
// exceptions.
uint16_t X87Word() {
  uint16_t w;
  __asm__ __volatile__("fnstcw %0" : "=m"(w));
  return w;
}

void SetX87Word(uint16_t w) { __asm__ __volatile__("fldcw %0" : : "m"(w)); }

// Whatever the precision the host calls with, and whether that is its own or
// not: it gets its own control word back, and counts the calls whose callee
// gave back another than it was called with, and only those.
TEST_F(SubstituteHost, GivesItsOwnX87WordBackAndCountsTheCalleesThatChangedIt) {
  XLOPER result;
  ASSERT_EQ(Register({"TestDifference", "BBB", "Keeps"}, &result), xlretSuccess);
  ASSERT_EQ(Register({"TestSwapsPrecision", "BBB", "Swaps"}, &result), xlretSuccess);
  // The control word outlives the test on this thread; unless it is put back, the next test would
  // run with the last of own_words.
  const uint16_t saved = X87Word();
  const uint16_t own_words[] = {0x027F, 0x037F};  // 53 and 64 bits, every exception masked
  const HostCallingMode modes[] = {{0, 0}, {0, 53}, {0, 64}, {4, 53}, {12, 64}};
  for (const uint16_t own : own_words)
    for (const HostCallingMode& mode : modes) {
      // Set anew for every mode, so the comparisons after the calls do not depend on the pass
      // before.
      SetX87Word(own);
      HostSetCallingMode(mode);
      // The count runs on through the passes, so each pass compares with the value it started
      // from.
      const int changes = HostFpuWordChanges();
      double t = 0;
      const std::string where = "own word " + std::to_string(own) + ", x87 " + std::to_string(mode.x87Bits) +
                                ", skew " + std::to_string(mode.stackSkew);
      EXPECT_EQ(HostEvaluate("Keeps", 5, 3, &t), 1) << where;
      EXPECT_EQ(t, 2) << where;
      EXPECT_EQ(X87Word(), own) << where;
      EXPECT_EQ(HostFpuWordChanges(), changes) << where << ": a callee that kept the word";
      // The callee flips bit 0x0100, which turns 0x027F into 0x037F and back. Whichever of the two
      // precisions it is called with, it returns with the other, and the count must rise by
      // exactly one.
      EXPECT_EQ(HostEvaluate("Swaps", 5, 3, &t), 1) << where;
      EXPECT_EQ(t, 2) << where;
      EXPECT_EQ(X87Word(), own) << where << ": given back after a callee that changed it";
      EXPECT_EQ(HostFpuWordChanges(), changes + 1) << where;
    }
  HostSetCallingMode({0, 0});
  SetX87Word(saved);
}
#endif

}  // namespace
