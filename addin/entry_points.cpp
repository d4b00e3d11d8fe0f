// The add-in's entry points, called by the host on its life events.
#include <stdint.h>

#include "addin/function_table.h"
#include "build_time.h"
#include "hostframe/call_host.h"
#include "hostframe/counted_text.h"
#include "hostframe/host_values.h"

namespace {

XLOPER ModuleName;         // the host's text, from fetch to release in one call
XLOPER RegisterResult;     // answer of xlAutoRegister
XLOPER ManagerInfoAction;  // the action code as an integer
XLOPER ManagerInfoResult;  // answer of xlAddInManagerInfo

// Nothing rewrites it: its count is the build's.
CountedLiteral<sizeof "Tessarolind KQA"> AddInLongName = Counted("Tessarolind KQA");
char FarewellText[] = " Farewell to KQATessarolind.XLL!";
char GreetingFormat[] = " Thank you for adding KQATessarolind.XLL\n built on %s at %s";
// From the build's epoch, in the compiler's __DATE__ and __TIME__ forms.
const char BuildDate[] = KQA_BUILD_DATE;
const char BuildTime[] = KQA_BUILD_TIME;

const int16_t kInformationAlert = 2;

void SetValueError(XLOPER& r) {
  r.xltype = xltypeErr;
  r.val.err = xlerrValue;
}

// Registers one row under the module's own name; result may be null.
int RegisterRow(FunctionRow& row, LPXLOPER result) {
  // Without the name there is nothing to register and no host memory to free.
  if (CallHost(xlGetName, &ModuleName, 0) != xlretSuccess) return xlretFailed;
  char** t = row.texts;
  const int code = CallHost(
      xlfRegister, result, 11, &ModuleName, MakeCountedText(t[0]), MakeCountedText(t[1]),
      MakeCountedText(t[2]), MakeCountedText(t[3]), MakeCountedText(t[4]), MakeCountedText(t[5]),
      MakeCountedText(t[6]), MakeCountedText(t[7]), MakeCountedText(t[8]), MakeCountedText(t[9]));
  CallHost(xlFree, nullptr, 1, &ModuleName);
  return code;
}

}  // namespace

extern "C" {

int XLAPI xlAutoOpen() {
  RegisterRow(FunctionTable[0], nullptr);
  return 1;
}

int XLAPI xlAutoClose() {
  CallHost(xlfSetName, nullptr, 1, MakeCountedText(FunctionTable[0].texts[kColumnFunctionText]));
  return 1;
}

LPXLOPER XLAPI xlAutoRegister(LPXLOPER name) {
  SetValueError(RegisterResult);
  if (!name || (name->xltype & kTypeCodeBits) != xltypeStr || !name->val.str) return &RegisterResult;
  FunctionRow* row = FindFunctionRow(name->val.str);
  if (!row) return &RegisterResult;
  // The host's answer is what the registration returned.
  if (RegisterRow(*row, &RegisterResult) != xlretSuccess) SetValueError(RegisterResult);
  return &RegisterResult;
}

int XLAPI xlAutoAdd() {
  char greeting[256];
  wsprintfA(greeting, GreetingFormat, BuildDate, BuildTime);
  CallHost(xlcAlert, nullptr, 2, MakeCountedText(greeting), MakeInteger(kInformationAlert));
  return 1;
}

int XLAPI xlAutoRemove() {
  CallHost(xlcAlert, nullptr, 2, MakeCountedText(FarewellText), MakeInteger(kInformationAlert));
  return 1;
}

LPXLOPER XLAPI xlAddInManagerInfo(LPXLOPER action) {
  const int code =
      CallHost(xlCoerce, &ManagerInfoAction, 2, action, MakeInteger(static_cast<int16_t>(xltypeInt)));
  // A failed conversion answers #VALUE!, whatever an earlier call left behind.
  if (code == xlretSuccess && ManagerInfoAction.xltype == xltypeInt &&
      ManagerInfoAction.val.w == 1) {
    ManagerInfoResult.xltype = xltypeStr;
    ManagerInfoResult.val.str = reinterpret_cast<unsigned char*>(AddInLongName.bytes);
  } else {
    SetValueError(ManagerInfoResult);
  }
  return &ManagerInfoResult;
}

}  // extern "C"
