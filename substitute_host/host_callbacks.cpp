// Excel4 and Excel4v: every call recorded, scripted codes answered, the rest
// performed as the host does.
#include <stdarg.h>
#include <string.h>

#include "substitute_host/host_platform.h"
#include "substitute_host/host_state.h"

namespace {

void Snapshot(LPXLOPER v, ArgumentSnapshot* out) {
  // Fields that do not belong to the argument's type stay zero.
  memset(out, 0, sizeof *out);
  if (!v) {
    out->isNull = 1;
    return;
  }
  out->xltype = v->xltype;
  // The switch looks at the type code without the flag bits, while out->xltype keeps the value as
  // it was passed.
  switch (v->xltype & kTypeCodeBits) {
    case xltypeNum: out->num = v->val.num; break;
    case xltypeStr: HostReadCountedText(v->val.str, out->text, &out->count); break;
    case xltypeBool: out->xbool = v->val.xbool; break;
    case xltypeErr: out->err = v->val.err; break;
    case xltypeInt: out->w = v->val.w; break;
    case xltypeRef:
      out->idSheet = v->val.mref.idSheet;
      // A reference may carry only a sheet id, as SheetId answers it, with a null lpmref. Of
      // several areas just the first is kept, beside their number.
      if (v->val.mref.lpmref) {
        out->areas = v->val.mref.lpmref->count;
        if (out->areas > 0) out->firstArea = v->val.mref.lpmref->reftbl[0];
      }
      break;
    default: break;
  }
}

// A script for this function wins over allCode, even when its code is xlretSuccess: one function
// can be performed while all the others fail.
int ScriptedCode(int xlfn) {
  for (int i = 0; i < host.scriptCount; ++i)
    if (host.scripts[i].xlfn == xlfn) return host.scripts[i].code;
  return host.allCode;
}

int Dispatch(int xlfn, LPXLOPER result, int count, LPXLOPER* args, bool viaExcel4) {
  const int saved_inside = PlatformInsideAddIn();
  // The host's own work is not the add-in's, so the mark is lifted for the length of the callback
  // and put back before returning.
  PlatformSetInsideAddIn(0);
  // Calls past kHostMaxCalls are still performed and counted, only not recorded.
  HostCallRecord* rec = host.callCount < kHostMaxCalls ? &host.calls[host.callCount] : nullptr;
  ++host.callCount;
  const int taken = ArgumentsTaken(count);
  if (rec) {
    rec->xlfn = xlfn;
    rec->viaExcel4 = viaExcel4;
    rec->hasResult = result != nullptr;
    rec->count = count;
    // Taken before the call is performed, because xlFree releases the very text an argument points
    // to. Null arguments are recorded too, ahead of the check that refuses them.
    for (int i = 0; i < taken; ++i) Snapshot(args[i], &rec->args[i]);
  }
  int code = ScriptedCode(xlfn);
  // Any other scripted code is returned at once: nothing is performed and *result is not written.
  if (code == xlretSuccess) {
    if (count < 0 || count > kMaxHostArguments) {
      code = xlretInvCount;
    } else {
      // The functions behind HostPerform read args[i] without a null check and rely on this loop.
      for (int i = 0; i < count && code == xlretSuccess; ++i)
        if (!args[i]) code = xlretInvXloper;
      if (code == xlretSuccess) code = HostPerform(xlfn, result, count, args);
    }
  }
  if (rec) rec->rc = code;
  PlatformSetInsideAddIn(saved_inside);
  return code;
}

}  // namespace

extern "C" int XLAPI Excel4v(int xlfn, LPXLOPER result, int count, LPXLOPER opers[]) {
  return Dispatch(xlfn, result, count, opers, false);
}

extern "C" int Excel4(int xlfn, LPXLOPER result, int count, ...) {
  // Gathers the variable arguments into an array so that both entry points share Dispatch; entries
  // not filled stay null.
  LPXLOPER args[kMaxHostArguments] = {};
  const int taken = ArgumentsTaken(count);
  va_list list;
  va_start(list, count);
  for (int i = 0; i < taken; ++i) args[i] = va_arg(list, LPXLOPER);
  va_end(list);
  return Dispatch(xlfn, result, count, args, true);
}
