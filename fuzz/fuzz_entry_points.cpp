// xlAutoRegister and xlAddInManagerInfo with any host value, through the
// substitute host, with any scripted return codes.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "substitute_host/substitute_host.h"
#include "common/letter_case.h"

namespace {

bool IsValueError(LPXLOPER r) { return r->xltype == xltypeErr && r->val.err == xlerrValue; }

// The text is counted: the first byte holds the length 15, and no zero byte ends it, hence memcmp.
bool IsLongName(LPXLOPER r) {
  return r->xltype == xltypeStr && r->val.str[0] == 15 &&
         memcmp(r->val.str + 1, "Tessarolind KQA", 15) == 0;
}

bool NamesTheFunction(const unsigned char* t) { return SmallLetters(t + 1, t[0]) == "linexpt50"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Static, so the module is loaded once and serves all later inputs; HostReset below clears the
  // host between them.
  static int loaded = HostLoadAddIn(KQA_MODULE_FILE);
  if (!loaded) abort();
  if (size < 12) return 0;
  const bool manager = data[0] & 1;
  const int scripted_register = data[1] & 0x7F;
  const int scripted_coerce = data[2] & 0xFF;
  const int scripted_name = (data[0] & 2) ? xlretFailed : 0;
  uint16_t type;
  memcpy(&type, data + 3, 2);
  XLOPER value;
  memset(&value, 0, sizeof value);
  memcpy(&value.val.num, data + 4, 8);
  value.xltype = type;
  data += 12;
  size -= 12;
  unsigned char* text = nullptr;
  // The value's bytes are arbitrary, so a pointer among them must not be followed. A string gets a
  // block of exactly its count byte and characters, a reference a null pointer.
  if ((type & kTypeCodeBits) == xltypeStr) {
    const size_t n = size < kCountedTextMax ? size : kCountedTextMax;
    text = static_cast<unsigned char*>(malloc(1 + n));
    text[0] = static_cast<unsigned char>(n);
    memcpy(text + 1, data, n);
    value.val.str = text;
  } else if ((type & kTypeCodeBits) == xltypeRef) {
    value.val.mref.lpmref = nullptr;
  }

  HostReset();
  HostDebugCaptureBegin();
  HostScriptReturnCode(xlfRegister, scripted_register);
  HostScriptReturnCode(xlCoerce, scripted_coerce);
  HostScriptReturnCode(xlGetName, scripted_name);
  LPXLOPER answer = nullptr;
  if (!HostCallOperEntry(manager ? "xlAddInManagerInfo" : "xlAutoRegister", &value, &answer)) abort();
  HostDebugCaptureEnd();
  // Holds for each scripted failure too: whatever the host allocated has been given back by the
  // time the entry returns.
  if (HostOutstandingAllocations() != 0 || HostUnknownFrees() != 0) abort();
  if (manager) {
    if (!IsLongName(answer) && !IsValueError(answer)) abort();
    // A failed coercion must give the value error. With a working one, a plain integer 1 must give
    // the name; other values may end either way.
    if (scripted_coerce != 0 && !IsValueError(answer)) abort();
    if (scripted_coerce == 0 && type == xltypeInt && value.val.w == 1 && !IsLongName(answer)) abort();
  } else {
    // The type test comes first because text is null for other types.
    const bool match = (type & kTypeCodeBits) == xltypeStr && NamesTheFunction(text);
    // Registration needs the right name and both host calls to succeed, and is then answered with
    // a number. A name that does not match must be refused without any host call.
    const bool registered = match && scripted_name == 0 && scripted_register == 0;
    if (registered != (answer->xltype == xltypeNum)) abort();
    if (!registered && !IsValueError(answer)) abort();
    if (!match && HostCallCount() != 0) abort();
  }
  free(text);
  return 0;
}
