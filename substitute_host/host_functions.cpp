// The host functions an add-in of this kind calls, performed as the host does.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "substitute_host/host_platform.h"
#include "substitute_host/host_state.h"

namespace {

// A text with a null pointer does not count as text, so callers can read val.str right after this
// check.
bool IsText(LPXLOPER v) { return (v->xltype & kTypeCodeBits) == xltypeStr && v->val.str; }

// A null result means the caller wants no answer, so there is nothing to write.
void SetError(LPXLOPER result, uint16_t err) {
  if (!result) return;
  result->xltype = xltypeErr;
  result->val.err = err;
}

void SetBoolean(LPXLOPER result, bool b) {
  if (!result) return;
  result->xltype = xltypeBool;
  result->val.xbool = b ? 1 : 0;
}

int GetName(LPXLOPER result) {
  if (!result) return xlretFailed;
  unsigned char answer[256];
  // A name set by HostSetModuleNameAnswer already starts with its count byte and is used even when
  // no add-in is loaded.
  if (host.useNameAnswer) {
    memcpy(answer, host.nameAnswer, 1 + host.nameAnswer[0]);
  } else {
    const size_t n = strlen(host.modulePath);
    // The length must fit in the single count byte.
    if (!host.module || n > kCountedTextMax) return xlretFailed;
    answer[0] = static_cast<unsigned char>(n);
    memcpy(answer + 1, host.modulePath, n);
  }
  // The slot is found before the memory is taken, so each text handed out is on record for Free
  // and HostOutstandingAllocations.
  int slot = 0;
  while (slot < kHostMaxAllocations && host.allocations[slot]) ++slot;
  if (slot == kHostMaxAllocations) return xlretFailed;
  // Exactly the count byte and the characters: no NUL for a reader to lean on.
  unsigned char* memory = static_cast<unsigned char*>(malloc(1 + answer[0]));
  memcpy(memory, answer, 1 + answer[0]);
  host.allocations[slot] = memory;
  result->xltype = xltypeStr;
  result->val.str = memory;
  return xlretSuccess;
}

int Free(int count, LPXLOPER* args) {
  for (int i = 0; i < count; ++i) {
    // GetName hands out only texts, so other types are passed over and do not count as unknown.
    if ((args[i]->xltype & kTypeCodeBits) != xltypeStr) continue;
    bool known = false;
    for (void*& p : host.allocations) {
      // Only a pointer found in the table reaches free(). A foreign pointer, a null text or a text
      // already released is counted in unknownFrees instead.
      if (p && p == args[i]->val.str) {
        free(p);
        // Emptying the slot makes it available to GetName again.
        p = nullptr;
        known = true;
        break;
      }
    }
    if (!known) ++host.unknownFrees;
  }
  return xlretSuccess;
}

// A type text as the host accepts it: a result letter (or a digit for a
// function that changes an argument in place), one letter per argument, and
// at most one of the trailing marks "!" (volatile) and "#" (macro sheet).
bool WellFormedTypeText(const char* t) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPR";
  const size_t n = strlen(t);
  if (n == 0) return false;
  size_t end = n;
  while (end > 1 && (t[end - 1] == '!' || t[end - 1] == '#')) --end;
  // "BBB!#" has n = 5 and end = 3: two different marks, accepted. "BBB!!" repeats one and is
  // refused. The loop above stops at end = 1, so a lone "!" is left for the letter check, which
  // refuses it.
  if (n - end > 2 || (n - end == 2 && t[end] == t[end + 1])) return false;
  for (size_t i = 0; i < end; ++i) {
    // strchr would also find the terminating NUL, but i < end keeps it from being looked up.
    const bool letter = strchr(kLetters, t[i]) != nullptr;
    const bool digit = i == 0 && t[i] >= '1' && t[i] <= '9';
    if (!letter && !digit) return false;
  }
  return true;
}

int Register(LPXLOPER result, int count, LPXLOPER* args) {
  // Set first, so that each early return below answers #VALUE!. The return code is xlretSuccess
  // even then: a caller has to look at the result to learn that registering failed.
  SetError(result, xlerrValue);
  // The least is the module, the procedure and the type text.
  if (count < 3) return xlretSuccess;
  HostRegistration r;
  memset(&r, 0, sizeof r);
  int n;
  // One argument that is not text, a missing one included, refuses the whole registration.
  for (int i = 0; i < count; ++i)
    if (!IsText(args[i])) return xlretSuccess;
  HostReadCountedText(args[0]->val.str, r.module, &n);
  r.textCount = count - 1;
  // args[0] is the module, so the texts are shifted by one: args[1] goes to texts[0].
  for (int i = 1; i < count; ++i) HostReadCountedText(args[i]->val.str, r.texts[i - 1], &n);
  if (!host.module || r.module[0] == '\0' || !PlatformIsLoaded(r.module)) return xlretSuccess;
  r.procedure = PlatformFindExport(host.module, r.texts[kColumnProcedure]);
  if (!r.procedure || !WellFormedTypeText(r.texts[kColumnTypeText])) return xlretSuccess;
  // Without a function text the entry is kept and gets an id, but FindNumberFunction does not see
  // it.
  r.nameDefined = r.textCount > kColumnFunctionText && r.texts[kColumnFunctionText][0] != '\0';

  int slot = 0;
  // Registering a procedure again reuses its slot and so keeps its id; otherwise slot ends at
  // registrationCount, the next unused entry.
  while (slot < host.registrationCount && !HostSameTextIgnoringCase(host.registrations[slot].texts[kColumnProcedure], r.texts[kColumnProcedure]))
    ++slot;
  // Reached only when the table is full and no entry matches.
  if (slot == kHostMaxRegistrations) return xlretSuccess;
  if (slot == host.registrationCount) ++host.registrationCount;
  // The id follows from the slot: slot 2 gives 0x1002.
  r.registerId = 0x1000 + slot;
  host.registrations[slot] = r;
  if (result) {
    result->xltype = xltypeNum;
    result->val.num = r.registerId;
  }
  return xlretSuccess;
}

int SetName(LPXLOPER result, int count, LPXLOPER* args) {
  SetError(result, xlerrValue);
  if (count < 1 || !IsText(args[0])) return xlretSuccess;
  char name[256];
  int n;
  HostReadCountedText(args[0]->val.str, name, &n);
  if (count >= 2) return xlretSuccess;  // defining names: not needed by add-ins of this kind
  // No break: every entry with this name loses it. If none has it, the result stays #VALUE!.
  for (int i = 0; i < host.registrationCount; ++i) {
    HostRegistration& r = host.registrations[i];
    if (r.nameDefined && HostSameTextIgnoringCase(r.texts[kColumnFunctionText], name)) {
      // Only the name goes; the entry keeps its slot and id, and HostRegistrationCount does not
      // change.
      r.nameDefined = 0;
      SetBoolean(result, true);
    }
  }
  return xlretSuccess;
}

int Alert(LPXLOPER result, int count, LPXLOPER* args) {
  if (count < 1 || count > 3 || !IsText(args[0])) return xlretInvXloper;
  // The type used when the second argument is absent or missing. A number is cut to an integer, so
  // 2.9 counts as 2.
  int type = 2;
  if (count >= 2) {
    const uint16_t t = args[1]->xltype & kTypeCodeBits;
    if (t == xltypeInt) type = args[1]->val.w;
    else if (t == xltypeNum) type = static_cast<int>(args[1]->val.num);
    else if (t != xltypeMissing) return xlretInvXloper;
  }
  if (host.alertCount < kHostMaxAlerts) {
    HostAlert& a = host.alerts[host.alertCount];
    HostReadCountedText(args[0]->val.str, a.text, &a.count);
    a.type = type;
  }
  // Counted even when the list is full, so HostAlertCount tells the true number.
  ++host.alertCount;
  SetBoolean(result, true);
  return xlretSuccess;
}

// Halves round away from zero: 2.5 gives 3. 32767.4 gives 32767, but 32767.5 would become 32768
// and is refused before the cast could overflow.
bool NumberToInteger(double x, int16_t* out) {
  // -32768.5 rounds away from zero, out of range. NaN fails too.
  if (!(x > -32768.5 && x < 32767.5)) return false;
  *out = static_cast<int16_t>(lround(x));
  return true;
}

int Coerce(LPXLOPER result, int count, LPXLOPER* args) {
  if (count < 1 || count > 2 || !result) return xlretInvXloper;
  // The target type arrives as an integer argument whose value is itself a type code. Without it
  // the conversion fails.
  if (count == 1 || (args[1]->xltype & kTypeCodeBits) != xltypeInt || args[1]->val.w != xltypeInt)
    return xlretFailed;  // this host converts to integers only
  LPXLOPER v = args[0];
  int16_t w = 0;
  switch (v->xltype & kTypeCodeBits) {
    case xltypeInt: w = v->val.w; break;
    case xltypeBool: w = v->val.xbool ? 1 : 0; break;
    case xltypeNum:
      if (!NumberToInteger(v->val.num, &w)) return xlretFailed;
      break;
    case xltypeStr: {
      if (!v->val.str) return xlretInvXloper;
      char text[256];
      int n;
      HostReadCountedText(v->val.str, text, &n);
      char* end = nullptr;
      // strtod skips leading blanks and takes fractions and exponents: " 1e2 " gives 100 and the
      // trailing blank is skipped below, while "12x" stops at the x and fails.
      const double x = strtod(text, &end);
      if (end == text) return xlretFailed;  // no number: empty, blank or a word
      while (*end == ' ') ++end;
      // Every counted character read: a NUL inside the text ends no number.
      if (end != text + n || !NumberToInteger(x, &w)) return xlretFailed;
      break;
    }
    default: return xlretFailed;
  }
  // Written only after the conversion succeeded: a failure leaves *result alone.
  result->xltype = xltypeInt;
  result->val.w = w;
  return xlretSuccess;
}

int SheetId(LPXLOPER result) {
  if (!result) return xlretFailed;
  result->xltype = xltypeRef;
  // No area list, only the sheet id, so the caller has nothing to free.
  result->val.mref.lpmref = nullptr;
  result->val.mref.idSheet = host.activeSheetId;
  return xlretSuccess;
}

}  // namespace

// Dispatch comes here only when the scripted code is xlretSuccess. A function not listed answers
// xlretInvXlfn, which the caller can tell from a failed call.
int HostPerform(int xlfn, LPXLOPER result, int count, LPXLOPER* args) {
  switch (xlfn) {
    case xlGetName: return GetName(result);
    case xlFree: return Free(count, args);
    case xlfRegister: return Register(result, count, args);
    case xlfSetName: return SetName(result, count, args);
    case xlcAlert: return Alert(result, count, args);
    case xlCoerce: return Coerce(result, count, args);
    case xlSheetId: return SheetId(result);
    default: return xlretInvXlfn;
  }
}
