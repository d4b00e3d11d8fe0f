// Loads an add-in and calls into it as the host does.
#include <string.h>

#include "substitute_host/host_platform.h"
#include "substitute_host/host_state.h"

namespace {

// Calls into the add-in (the platform marks the thread inside it, for an
// allocation counter), and notes whether it gave the caller back a different
// x87 control word.
template <class Call>
auto CallIntoAddIn(Call call) {
  bool changed = false;
  const auto answer = call(&changed);
  if (changed) __atomic_add_fetch(&host.fpuWordChanges, 1, __ATOMIC_RELAXED);
  return answer;
}

// The registered "BBB" function of this function text, or null.
const HostRegistration* FindNumberFunction(const char* functionText) {
  // "BBB" means a double result and two double arguments, the signature PlatformCallNumbers calls
  // with. Entries whose name was removed are passed over. The pointer returned leads into
  // host.registrations, not to a copy.
  for (int i = 0; i < host.registrationCount; ++i) {
    const HostRegistration& r = host.registrations[i];
    if (r.nameDefined && strcmp(r.texts[kColumnTypeText], "BBB") == 0 &&
        HostSameTextIgnoringCase(r.texts[kColumnFunctionText], functionText))
      return &r;
  }
  return nullptr;
}

}  // namespace

HOST_API int HostLoadAddIn(const char* path) {
  // One add-in at a time: a second load answers 0 until HostUnloadAddIn has run.
  if (host.module) return 0;
  void* module = PlatformLoadModule(path);
  if (!module) return 0;
  // The path must fit host.modulePath with its NUL, since GetName later answers from it. On
  // failure the module is released and host.module stays null.
  if (!PlatformModulePath(module, host.modulePath, sizeof host.modulePath)) {
    PlatformUnloadModule(module);
    return 0;
  }
  host.module = module;
  return 1;
}

HOST_API void HostUnloadAddIn(void) {
  if (!host.module) return;
  PlatformUnloadModule(host.module);
  host.module = nullptr;
  host.modulePath[0] = '\0';
  // The registrations hold procedure addresses inside the module, so the table is emptied along
  // with it.
  host.registrationCount = 0;
}

HOST_API const char* HostAddInPath(void) { return host.modulePath; }

HOST_API void* HostAddInExport(const char* name) {
  return host.module ? PlatformFindExport(host.module, name) : nullptr;
}

HOST_API void HostSetCallingMode(HostCallingMode mode) { host.mode = mode; }

HOST_API int HostCallIntEntry(const char* name, int* value) {
  // A missing export, or no loaded add-in, answers 0 and leaves *value as it was.
  void* fn = HostAddInExport(name);
  if (!fn) return 0;
  *value = CallIntoAddIn([&](bool* changed) { return PlatformCallInt(fn, host.mode, changed); });
  return 1;
}

HOST_API int HostCallOperEntry(const char* name, LPXLOPER arg, LPXLOPER* result) {
  void* fn = HostAddInExport(name);
  if (!fn) return 0;
  *result =
      CallIntoAddIn([&](bool* changed) { return PlatformCallOper(fn, arg, host.mode, changed); });
  return 1;
}

HOST_API int HostEvaluate(const char* functionText, double a, double b, double* result) {
  // The table is searched on every call, so a name removed or registered again between two calls
  // takes effect at once.
  const HostRegistration* r = FindNumberFunction(functionText);
  if (!r) return 0;
  *result = CallIntoAddIn(
      [&](bool* changed) { return PlatformCallNumbers(r->procedure, a, b, host.mode, changed); });
  return 1;
}

// Lets a caller look the function up once and then use HostEvaluateBound, which compares no texts.
HOST_API const HostRegistration* HostBindFunction(const char* functionText) {
  return FindNumberFunction(functionText);
}

HOST_API int HostEvaluateBound(const HostRegistration* bound, double a, double b, double* result) {
  // bound still points at the table slot. Once xlfSetName has removed the name this answers 0;
  // registering the same procedure again refills the same slot, and the bound pointer then calls
  // the new entry.
  if (!bound || !__atomic_load_n(&bound->nameDefined, __ATOMIC_RELAXED)) return 0;
  *result = CallIntoAddIn(
      [&](bool* changed) { return PlatformCallNumbers(bound->procedure, a, b, host.mode, changed); });
  return 1;
}

HOST_API int HostEvaluateInFpState(const char* functionText, double a, double b, HostFpState* state,
                                   double* result) {
  const HostRegistration* r = FindNumberFunction(functionText);
  if (!r) return 0;
  *result = PlatformCallNumbersInFpState(r->procedure, a, b, state);
  return 1;
}

HOST_API int HostFpuWordChanges(void) { return __atomic_load_n(&host.fpuWordChanges, __ATOMIC_RELAXED); }

HOST_API int HostInsideAddIn(void) { return PlatformInsideAddIn(); }
