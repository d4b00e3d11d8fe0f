/*
 * Gathers a variable list of value records into an array, hands it to the host through Excel4v and
 * returns the host's code. Null arguments and oversized counts are turned away before that call.
 * Each way out empties the scratch pool, so records built there serve one call and must be built
 * anew for the next.
 */
#include "hostframe/call_host.h"

#include <stdarg.h>

#include "hostframe/scratch_pool.h"
#include "hostframe/trace.h"

namespace {

struct FlagText {
  int bit;
  const char* text;
};

const FlagText kFunctionFlags[] = {
    {xlCommand, "xlCommand | "},
    {xlSpecial, "xlSpecial | "},
    {xlIntl, "xlIntl | "},
    {xlPrompt, "xlPrompt | "},
};

const FlagText kReturnBits[] = {
    {xlretAbort, " Macro Halted\r"},
    {xlretInvXlfn, " Invalid Function Number\r"},
    {xlretInvCount, " Invalid Number of Arguments\r"},
    {xlretInvXloper, " Invalid XLOPER\r"},
    {xlretStackOvfl, " Stack Overflow\r"},
    {xlretFailed, " Command failed\r"},
    {xlretUncalced, " Uncalced cell\r"},
};

void TraceFailedCall(int xlfn, int code) {
  TraceMessage("Error! Excel4(");
  for (const FlagText& f : kFunctionFlags)
    if (xlfn & f.bit) TraceMessage(f.text);
  // The flag bits are masked off here, so xlcAlert, 118 | 0x8000, is shown as xlCommand | 118.
  TraceMessage("%u) callback failed:", static_cast<unsigned>(xlfn & kFunctionNumberBits));
  for (const FlagText& r : kReturnBits)
    if (code & r.bit) TraceMessage(r.text);
}

}  // namespace

int CallHost(int xlfn, LPXLOPER result, int count, ...) {
  LPXLOPER args[kMaxHostArguments] = {};
  // With a count of 31, thirty arguments are read and checked for null, then the call ends in
  // xlretInvCount.
  const int taken = ArgumentsTaken(count);
  va_list list;
  va_start(list, count);
  for (int i = 0; i < taken; ++i) args[i] = va_arg(list, LPXLOPER);
  va_end(list);

  for (int i = 0; i < taken; ++i) {
    if (!args[i]) {
      TraceMessage("Error! A zero parameter is being passed to Excel. Check memory...\r");
      ScratchReset();
      return xlretFailed;
    }
  }
  // More records than the host takes cannot be passed on; the host would
  // answer so itself.
  const int code =
      count > kMaxHostArguments ? xlretInvCount : Excel4v(xlfn, result, count, args);
  if (code != xlretSuccess) TraceFailedCall(xlfn, code);
  ScratchReset();
  return code;
}
