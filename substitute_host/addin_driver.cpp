// Loads an add-in and calls into it as the host does.
#include <string.h>

#include "substitute_host/host_platform.h"
#include "substitute_host/host_state.h"

namespace {

// Marks the time spent inside the add-in, for an allocation counter.
struct InsideAddIn {
  int saved;
  InsideAddIn() : saved(host.insideAddIn) { host.insideAddIn = 1; }
  ~InsideAddIn() { host.insideAddIn = saved; }
};

void NoteFpu(bool changed) {
  if (changed) ++host.fpuWordChanges;
}

}  // namespace

HOST_API int HostLoadAddIn(const char* path) {
  if (host.module) return 0;
  void* module = PlatformLoadModule(path);
  if (!module) return 0;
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
  host.registrationCount = 0;
}

HOST_API const char* HostAddInPath(void) { return host.modulePath; }

HOST_API void* HostAddInExport(const char* name) {
  return host.module ? PlatformFindExport(host.module, name) : nullptr;
}

HOST_API void HostSetCallingMode(HostCallingMode mode) { host.mode = mode; }

HOST_API int HostCallIntEntry(const char* name, int* value) {
  void* fn = HostAddInExport(name);
  if (!fn) return 0;
  bool changed;
  {
    InsideAddIn inside;
    *value = PlatformCallInt(fn, host.mode, &changed);
  }
  NoteFpu(changed);
  return 1;
}

HOST_API int HostCallOperEntry(const char* name, LPXLOPER arg, LPXLOPER* result) {
  void* fn = HostAddInExport(name);
  if (!fn) return 0;
  bool changed;
  {
    InsideAddIn inside;
    *result = PlatformCallOper(fn, arg, host.mode, &changed);
  }
  NoteFpu(changed);
  return 1;
}

HOST_API int HostEvaluate(const char* functionText, double a, double b, double* result) {
  for (int i = 0; i < host.registrationCount; ++i) {
    const HostRegistration& r = host.registrations[i];
    if (!r.nameDefined || strcmp(r.texts[1], "BBB") != 0) continue;
    const char* x = r.texts[2];
    const char* y = functionText;
    while (*x && *y && ((*x | 32) == (*y | 32))) ++x, ++y;
    if (*x || *y) continue;
    bool changed;
    {
      InsideAddIn inside;
      *result = PlatformCallNumbers(r.procedure, a, b, host.mode, &changed);
    }
    NoteFpu(changed);
    return 1;
  }
  return 0;
}

HOST_API int HostFpuWordChanges(void) { return host.fpuWordChanges; }

HOST_API int HostInsideAddIn(void) { return host.insideAddIn; }

HOST_API int HostPathBesideProgram(const char* file, char* out, int size) {
  return PlatformPathBesideProgram(file, out, size) ? 1 : 0;
}

HOST_API int HostModuleVersion(char* fileVersion, char* productVersion, int size) {
  return host.module && PlatformModuleVersion(host.modulePath, fileVersion, productVersion, size) ? 1 : 0;
}
