// The real module, called by the substitute host through the registered
// pointer with the thread in the floating-point states that hosts and their
// other add-ins leave behind. Each call must give the default state's bits and
// leave the caller its state: its control words and MXCSR exactly, every x87
// flag it had, and of the module's x87 flags only those its word masks; the
// x87 flags exactly when one of its own was pending on entry. A trap ends
// this program.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <iterator>
#include <limits>
#include <vector>

#include "substitute_host/substitute_host.h"
#include "tests/support/double_bits.h"

namespace {

// MXCSR: exception flags in bits 0-5, their masks in 7-12; DAZ, rounding, FTZ.
const uint32_t kSseMasks = 0x1F80, kSseFlags = 0x003F, kSseDaz = 0x0040, kSseFtz = 0x8000;
const uint32_t kSseDown = 0x2000, kSseUp = 0x4000, kSseTowardZero = 0x6000;
// x87 control word: masks in bits 0-5, precision in 8-9, rounding in 10-11.
const uint16_t kX87Masks = 0x003F, kX87Precision24 = 0x0000, kX87Precision53 = 0x0200,
               kX87Precision64 = 0x0300, kX87Down = 0x0400, kX87Up = 0x0800, kX87TowardZero = 0x0C00;
// Bit 6 of the control word is reserved and always reads as one.
const uint16_t kX87Reserved = 0x0040;
// x87 status word: the six exception flags; with the stack fault and the
// summary bit (a flag is pending) they make the low byte, which the caller's
// promise is about. (The condition codes and the stack top are the call's.)
const uint16_t kX87Flags = 0x003F, kX87Summary = 0x0080, kX87FlagByte = 0x00FF;
const uint16_t kX87Inexact = 0x0020;
// Left behind by add-ins of some Pascal toolchains: invalid, zero-divide and
// overflow unmasked, 64-bit precision.
const uint16_t kPascalWord = 0x1332;

struct CallerState {
  const char* name;
  HostFpState state;
};

const uint16_t kX87Default = kX87Masks | kX87Reserved | kX87Precision53;  // Windows' own: 0x027F
const uint16_t kModuleX87Word = kX87Masks | kX87Reserved | kX87Precision64;  // 0x037F
// Windows' word with the precision exception unmasked: the inexact flag of
// the module's exp would be pending under it.
const uint16_t kInexactUnmaskedWord = kX87Default & ~kX87Inexact;

const CallerState kStates[] = {
    {"default", {kSseMasks, kX87Default, 0}},
    {"SSE invalid unmasked", {kSseMasks & ~0x0080u, kX87Default, 0}},
    {"SSE denormal unmasked", {kSseMasks & ~0x0100u, kX87Default, 0}},
    {"SSE zero-divide unmasked", {kSseMasks & ~0x0200u, kX87Default, 0}},
    {"SSE overflow unmasked", {kSseMasks & ~0x0400u, kX87Default, 0}},
    {"SSE underflow unmasked", {kSseMasks & ~0x0800u, kX87Default, 0}},
    {"SSE precision unmasked", {kSseMasks & ~0x1000u, kX87Default, 0}},
    {"SSE all unmasked", {0, kX87Default, 0}},
    {"flush-to-zero", {kSseMasks | kSseFtz, kX87Default, 0}},
    {"denormals-are-zero", {kSseMasks | kSseDaz, kX87Default, 0}},
    {"FTZ and DAZ", {kSseMasks | kSseFtz | kSseDaz, kX87Default, 0}},
    {"SSE round down", {kSseMasks | kSseDown, kX87Default, 0}},
    {"SSE round up", {kSseMasks | kSseUp, kX87Default, 0}},
    {"SSE round toward zero", {kSseMasks | kSseTowardZero, kX87Default, 0}},
    {"x87 0x1332", {kSseMasks, kPascalWord, 0}},
    // Denormal unmasked too: a subnormal result must reach st(0) under the module's word.
    {"x87 all unmasked", {kSseMasks, kX87Reserved | kX87Precision53, 0}},
    {"x87 24-bit", {kSseMasks, kX87Reserved | kX87Masks | kX87Precision24, 0}},
    {"x87 53-bit", {kSseMasks, kX87Reserved | kX87Masks | kX87Precision53, 0}},
    {"x87 64-bit", {kSseMasks, kX87Reserved | kX87Masks | kX87Precision64, 0}},
    {"x87 round down", {kSseMasks, kX87Default | kX87Down, 0}},
    {"x87 round up", {kSseMasks, kX87Default | kX87Up, 0}},
    {"x87 round toward zero", {kSseMasks, kX87Default | kX87TowardZero, 0}},
    {"x87 module's word, inexact raised", {kSseMasks, kModuleX87Word, kX87Inexact}},
    {"x87 53-bit, inexact raised", {kSseMasks, kX87Default, kX87Inexact}},
    {"flags raised", {kSseMasks | kSseFlags, kX87Default, kX87Flags}},
    {"SSE all unmasked, flags raised", {kSseFlags, kX87Default, kX87Flags}},
    {"x87 invalid flag raised, no inexact", {kSseMasks, kX87Default, 0x0001}},
    // Flags that the Pascal word masks; then one that it unmasks, pending
    // (with the summary bit) until the caller's next x87 instruction.
    {"x87 0x1332, masked flags raised", {kSseMasks | 0x0020, kPascalWord, 0x0032}},
    {"x87 0x1332, invalid pending", {kSseMasks, kPascalWord, 0x0081}},
    {"x87 0x1332, invalid pending, masked flags raised", {kSseMasks, kPascalWord, 0x00A3}},
    // The module's inexact flag would be pending: cleared for a caller
    // without flags, the caller's own flags set again for one with them.
    {"x87 inexact unmasked", {kSseMasks, kInexactUnmaskedWord, 0}},
    {"x87 inexact unmasked, invalid raised", {kSseMasks, kInexactUnmaskedWord, 0x0001}},
    {"x87 all unmasked, invalid pending", {kSseMasks, kX87Reserved | kX87Precision53, 0x0081}},
    {"everything at once", {kSseFtz | kSseDaz | kSseTowardZero | 0x0011,
                            kPascalWord | kX87Up, 0x0030}},
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double kSubnormal = std::numeric_limits<double>::denorm_min();

struct Input {
  double kappa, tempt;
};

// The special paths and ordinary rows.
const Input kInputs[] = {
    {7, 0},           {0, -0.0},         {1, kSubnormal},   {1, -kSubnormal},
    {-0.05, 3e-310},  {2500, 3e-310},    {1, 1e308},        {1, -1e308},
    {0.5, 1.7e308},   {kNaN, 1},         {kInf, 1},         {-kInf, 1},
    {1, kNaN},        {1, kInf},         {5000, 1},         {1500, 1},
    {1500, 10},       {0, 1},            {1, 1},            {0.5, 2},
    {2, 10},          {10, 60},          {-1, 1},           {-1000, 1},
    {1000, 1},        {1101, 1},         {1, -1},           {1, 0.0001},
    {1, 0.00001},     {3.5, 1e-300},     {-7.25, 2.5e-5},   {0.3, 123456.789},
};

class ModuleArithmetic : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(HostLoadAddIn(KQA_MODULE_FILE), 1);
    int opened = 0;
    ASSERT_EQ(HostCallIntEntry("xlAutoOpen", &opened), 1);
  }
  static void TearDownTestSuite() { HostUnloadAddIn(); }

  // The x87 flags the module raises for each input (its arithmetic is the
  // same from every state): what a caller whose word masks every exception
  // and who has no flags of its own finds on return.
  static std::vector<uint16_t> ModuleFlags() {
    std::vector<uint16_t> flags;
    for (const Input& in : kInputs) {
      HostFpState state = {kSseMasks, kX87Default, 0};
      double t50 = 0;
      EXPECT_EQ(HostEvaluateInFpState("LinExpT50", in.kappa, in.tempt, &state, &t50), 1);
      flags.push_back(state.x87Status & kX87FlagByte);
    }
    return flags;
  }

  // The results of every input with the caller in `caller`; each call must
  // keep the promise to the caller's state.
  static std::vector<uint64_t> ResultsIn(const CallerState& caller, const std::vector<uint16_t>& module_flags) {
    const uint16_t own = caller.state.x87Status;
    const uint16_t unmasked = ~caller.state.x87Control & kX87Flags;
    std::vector<uint64_t> bits;
    for (size_t i = 0; i < std::size(kInputs); ++i) {
      const Input& in = kInputs[i];
      HostFpState state = caller.state;
      double t50 = 0;
      EXPECT_EQ(HostEvaluateInFpState("LinExpT50", in.kappa, in.tempt, &state, &t50), 1);
      EXPECT_EQ(state.mxcsr, caller.state.mxcsr)
          << caller.name << ": MXCSR after LinExpT50(" << in.kappa << ", " << in.tempt << ")";
      EXPECT_EQ(state.x87Control, caller.state.x87Control | kX87Reserved)
          << caller.name << ": x87 control word";
      const uint16_t got = state.x87Status & kX87FlagByte;
      const uint16_t added = got & ~own;
      const char* what = "";
      if (own & kX87Summary) {
        if (got != own) what = "not the caller's own flags, which were pending";
      } else if ((got & own) != own) {
        what = "a flag of the caller's cleared";
      } else if (added & ~module_flags[i]) {
        what = "a flag added that the module does not raise";
      } else if (added & (unmasked | kX87Summary)) {
        what = "a flag left pending under the caller's word";
      }
      EXPECT_STREQ(what, "") << caller.name << ": x87 status 0x" << std::hex << got << " for the caller's 0x"
                             << own << " after LinExpT50(" << in.kappa << ", " << in.tempt << ")";
      bits.push_back(Bits(t50));
    }
    return bits;
  }
};

TEST_F(ModuleArithmetic, EveryCallerStateGetsTheDefaultBitsAndItsOwnStateBack) {
  const std::vector<uint16_t> module_flags = ModuleFlags();
#if defined(__i386__)
  // exp is x87 code here: an ordinary row raises the inexact flag, which the
  // states that unmask it must not get back.
  EXPECT_TRUE(module_flags[std::size(kInputs) - 1] & kX87Inexact);
#endif
  const std::vector<uint64_t> baseline = ResultsIn(kStates[0], module_flags);
  for (const CallerState& caller : kStates) {
    const std::vector<uint64_t> got = ResultsIn(caller, module_flags);
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(got[i], baseline[i]) << caller.name << ": LinExpT50(" << kInputs[i].kappa << ", "
                                     << kInputs[i].tempt << ")";
  }
}

// The default state's results are the documented ones, so that the states
// above are compared with the right bits.
TEST_F(ModuleArithmetic, DefaultStateGivesTheDocumentedEdges) {
  const struct {
    double kappa, tempt, result;
  } cases[] = {
      {7, 0, 0}, {1, 1e308, kInf}, {1, -1e308, -kInf}, {5000, 1, 0}, {1500, 1, 10},
      {1, kSubnormal, 10 * kSubnormal}, {1, -kSubnormal, -10 * kSubnormal},
  };
  for (const auto& c : cases) {
    HostFpState state = kStates[0].state;
    double t50 = kNaN;
    ASSERT_EQ(HostEvaluateInFpState("LinExpT50", c.kappa, c.tempt, &state, &t50), 1);
    EXPECT_EQ(Bits(t50), Bits(c.result)) << "LinExpT50(" << c.kappa << ", " << c.tempt << ")";
  }
}

}  // namespace
