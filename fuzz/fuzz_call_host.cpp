// CallHost with any function number, argument count, null positions and
// return code: the diagnosis exactly as the rules say, the pool released.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "hostframe/call_host.h"
#include "hostframe/host_values.h"
#include "hostframe/scratch_pool.h"
#include "substitute_host/substitute_host.h"

namespace {

// Lists the debugger messages in the order CallHost must send them: the opening, one for each flag
// set in xlfn, the bare function number, then one for each code bit from the lowest up. Code 5 has
// bits 0 and 2, so it ends with the macro and the argument count texts. Code 0 expects silence.
std::vector<std::string> Expected(int xlfn, int code) {
  std::vector<std::string> t;
  if (code == 0) return t;
  t.push_back("Error! Excel4(");
  if (xlfn & 0x8000) t.push_back("xlCommand | ");
  if (xlfn & 0x4000) t.push_back("xlSpecial | ");
  if (xlfn & 0x2000) t.push_back("xlIntl | ");
  if (xlfn & 0x1000) t.push_back("xlPrompt | ");
  t.push_back(std::to_string(xlfn & kFunctionNumberBits) + ") callback failed:");
  static const char* const bits[] = {" Macro Halted\r", " Invalid Function Number\r",
                                     " Invalid Number of Arguments\r", " Invalid XLOPER\r",
                                     " Stack Overflow\r", " Command failed\r", " Uncalced cell\r"};
  for (int b = 0; b < 7; ++b)
    if (code & (1 << b)) t.push_back(bits[b]);
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) return 0;
  int32_t xlfn;
  memcpy(&xlfn, data, 4);
  const int count = static_cast<int>(data[4] % 36) - 3;  // -3 to 32
  uint32_t nulls;
  memcpy(&nulls, data + 5, 4);
  int32_t code;
  memcpy(&code, data + 8, 4);
  // Clears the sign bit, so that a scripted code is not negative.
  code &= 0x7FFFFFFF;
  if (data[4] & 0x80) code = 0;  // let the host answer itself, too

  HostReset();
  HostDebugCaptureBegin();
  HostScriptAllReturnCodes(code);
  ScratchReset();
  LPXLOPER a[32];
  bool any_null = false;
  // The call below passes all 32 arguments whatever count says, so positions past count get a
  // record too. Nulls count towards any_null in the first 30 positions only.
  for (int i = 0; i < 32; ++i) {
    const bool null = i < count && (nulls >> i) & 1;
    a[i] = null ? nullptr : MakeInteger(static_cast<int16_t>(i));
    if (!null && i < count && !a[i]) abort();  // 32 records fit in the pool
    any_null = any_null || (null && i < count && i < 30);
  }
  XLOPER result = {};
  const int got = CallHost(xlfn, &result, count, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7],
                           a[8], a[9], a[10], a[11], a[12], a[13], a[14], a[15], a[16], a[17],
                           a[18], a[19], a[20], a[21], a[22], a[23], a[24], a[25], a[26], a[27],
                           a[28], a[29], a[30], a[31]);
  HostDebugCaptureEnd();
  std::vector<std::string> seen;
  for (int i = 0; i < HostDebugMessageCount(); ++i) seen.push_back(HostDebugMessageAt(i));
  // A null argument must stop the call before it reaches the host, whatever code was scripted, and
  // leave exactly one message.
  if (any_null) {
    if (got != xlretFailed || HostCallCount() != 0) abort();
    if (seen != std::vector<std::string>{
                    "Error! A zero parameter is being passed to Excel. Check memory...\r"})
      abort();
  } else {
    // Zero and negative counts must reach the host as well. For counts above the limit just the
    // messages are checked, against the code that came back.
    if (count <= kMaxHostArguments && HostCallCount() != 1) abort();
    if (count <= kMaxHostArguments && got != HostCallAt(0)->rc) abort();
    if (seen != Expected(xlfn, got)) abort();
  }
  // The full pool can be had only when nothing is left in it, so this proves that CallHost
  // released the records made above. The reset then frees it for the next input.
  if (!ScratchAlloc(kScratchPoolSize)) abort();  // released on every path
  ScratchReset();
  return 0;
}
