/*
 * Sends calls through CallHost to the substitute host, then checks what the host recorded, which
 * debug texts were traced and whether the scratch pool was given back. The argument records come
 * from that pool, so they last only until CallHost returns. Loops over several cases begin each
 * round with HostReset and HostDebugCaptureBegin, so that counts and messages belong to the case
 * at hand.
 */
#include "hostframe/call_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostframe/host_values.h"
#include "hostframe/scratch_pool.h"
#include "hostframe/trace.h"
#include "tests/support/host_watch.h"

namespace {

using Texts = std::vector<std::string>;

class Gateway : public ::testing::Test {
 protected:
  void SetUp() override { ScratchReset(); }
  // Only an unused pool can grant its whole size at once, so a single block still taken gives
  // false. The reset hands the probe back, and with it anything else in the pool.
  bool PoolIsEmpty() {
    void* a = ScratchAlloc(kScratchPoolSize);
    ScratchReset();
    return a != nullptr;
  }
  HostFixture host_;
};

TEST_F(Gateway, PassesTheArgumentsInOrderAndReleasesThePool) {
  // The leading space is room for the count: MakeCountedText overwrites it with 5, the length of
  // the text after it.
  char text[] = " hello";
  XLOPER result = {};
  const int code =
      CallHost(xlcAlert, &result, 2, MakeCountedText(text), MakeInteger(2));
  EXPECT_EQ(code, xlretSuccess);
  EXPECT_TRUE(DebugMessages().empty());
  EXPECT_TRUE(PoolIsEmpty());
  ASSERT_EQ(HostCallCount(), 1);
  const HostCallRecord* c = HostCallAt(0);
  EXPECT_EQ(c->xlfn, xlcAlert);
  EXPECT_EQ(c->viaExcel4, 0);
  EXPECT_EQ(c->hasResult, 1);
  EXPECT_EQ(c->count, 2);
  EXPECT_EQ(c->args[0].xltype, xltypeStr);
  EXPECT_EQ(c->args[0].count, 5);
  EXPECT_STREQ(c->args[0].text, "hello");
  EXPECT_EQ(c->args[1].xltype, xltypeInt);
  EXPECT_EQ(c->args[1].w, 2);
}

TEST_F(Gateway, NullArgumentIsRefusedBeforeTheHost) {
  char t[] = " x";
  // The first, a middle and the last of the eleven arguments, so a check that leaves out either
  // end fails here.
  for (int null_at : {0, 5, 10}) {
    HostReset();
    HostDebugCaptureBegin();
    // Taken before the arguments are made: a refused call must release this block too.
    ASSERT_NE(ScratchAlloc(100), nullptr);
    auto arg = [&](int i) { return i == null_at ? nullptr : MakeCountedText(t); };
    const int code = CallHost(xlfRegister, nullptr, 11, arg(0), arg(1), arg(2), arg(3), arg(4),
                              arg(5), arg(6), arg(7), arg(8), arg(9), arg(10));
    EXPECT_EQ(code, xlretFailed) << null_at;
    EXPECT_EQ(HostCallCount(), 0) << null_at;
    EXPECT_EQ(DebugMessages(),
              Texts{"Error! A zero parameter is being passed to Excel. Check memory...\r"});
    EXPECT_TRUE(PoolIsEmpty());
  }
}

TEST_F(Gateway, CountOfZeroOrLessSkipsTheArgumentCheck) {
  XLOPER name = {};
  HostScriptReturnCode(xlGetName, xlretFailed);
  EXPECT_EQ(CallHost(xlGetName, &name, 0), xlretFailed);
  EXPECT_EQ(HostCallCount(), 1);
  EXPECT_EQ(DebugMessages(),
            (Texts{"Error! Excel4(", "xlSpecial | ", "9) callback failed:", " Command failed\r"}));
}

struct Diagnosis {
  int xlfn;
  int code;
  Texts texts;
};

// The return code is a set of bits, and each bit with a text adds it: 36 is 32 + 4, a failed
// command and a wrong argument count. 127 sets all seven; 128 sets none of them, so the message
// stops after its heading. Of the function number, the flag bits are named and the low twelve bits
// printed.
const Diagnosis kDiagnoses[] = {
    {xlcAlert, xlretAbort, {"Error! Excel4(", "xlCommand | ", "118) callback failed:", " Macro Halted\r"}},
    {xlfSetName, 36,
     {"Error! Excel4(", "88) callback failed:", " Invalid Number of Arguments\r", " Command failed\r"}},
    {xlfRegister, 128, {"Error! Excel4(", "149) callback failed:"}},
    {xlIntl | 5, xlretInvXloper,
     {"Error! Excel4(", "xlIntl | ", "5) callback failed:", " Invalid XLOPER\r"}},
    {xlPrompt | 7, xlretStackOvfl,
     {"Error! Excel4(", "xlPrompt | ", "7) callback failed:", " Stack Overflow\r"}},
    {0xF000 | 4095, 127,
     {"Error! Excel4(", "xlCommand | ", "xlSpecial | ", "xlIntl | ", "xlPrompt | ",
      "4095) callback failed:", " Macro Halted\r", " Invalid Function Number\r",
      " Invalid Number of Arguments\r", " Invalid XLOPER\r", " Stack Overflow\r",
      " Command failed\r", " Uncalced cell\r"}},
};

TEST_F(Gateway, DescribesAFailedCall) {
  for (const Diagnosis& d : kDiagnoses) {
    HostReset();
    HostDebugCaptureBegin();
    HostScriptReturnCode(d.xlfn, d.code);
    EXPECT_EQ(CallHost(d.xlfn, nullptr, 1, MakeInteger(1)), d.code);
    EXPECT_EQ(DebugMessages(), d.texts) << d.code;
    EXPECT_TRUE(PoolIsEmpty());
  }
}

TEST_F(Gateway, MoreArgumentsThanTheHostTakesAreNotPassedOn) {
  LPXLOPER a = MakeInteger(1);
  // Only the last record differs, so finding 30 at index 29 shows that no argument was dropped or
  // shifted.
  LPXLOPER last = MakeInteger(30);
  CallHost(xlcAlert, nullptr, 30, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a,
           a, a, a, a, a, a, a, a, last);
  ASSERT_EQ(HostCallCount(), 1);  // as many as the host takes: all passed on
  EXPECT_EQ(HostCallAt(0)->count, 30);
  EXPECT_EQ(HostCallAt(0)->args[29].w, 30);
  HostReset();
  HostDebugCaptureBegin();
  // The call above released the pool, so the record has to be made again.
  a = MakeInteger(1);
  const int code = CallHost(xlcAlert, nullptr, 31, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a,
                            a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a);
  // The code comes from CallHost itself, as the host saw no call, yet it is traced like a failure
  // of the host.
  EXPECT_EQ(code, xlretInvCount);
  EXPECT_EQ(HostCallCount(), 0);
  EXPECT_EQ(DebugMessages(), (Texts{"Error! Excel4(", "xlCommand | ", "118) callback failed:",
                                    " Invalid Number of Arguments\r"}));
}

TEST(TraceMessage, FormatsAndCutsAt255Characters) {
  HostFixture host;
  const std::string long_text(300, 'y');
  TraceMessage("%s", long_text.c_str());
  TraceMessage("%u) at %s", 118u, "noon");
  const Texts got = DebugMessages();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], std::string(255, 'y'));
  EXPECT_EQ(got[1], "118) at noon");
}

}  // namespace
