// The native host: dlopen, direct calls, the stand-in's debugger listener.
#include <dlfcn.h>
#include <stdint.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "substitute_host/host_platform.h"
#include "winapi_posix/winapi_posix.h"

namespace {

// The path of the one loaded module. PlatformModulePath answers from here and ignores its handle,
// which relies on HostLoadAddIn refusing a second add-in.
char loaded_path[PATH_MAX];
// Initial-exec: read at a fixed offset from the thread pointer, without a
// call into the dynamic loader on every call into the add-in.
__attribute__((tls_model("initial-exec"))) thread_local int inside_addin;
PlatformDebugSink debug_sink;

void ForwardDebugOutput(const char* text, void*) {
  if (debug_sink) debug_sink(text);
}

// This thread marked inside the add-in while it lives.
struct Inside {
  const int saved = inside_addin;
  Inside() { inside_addin = 1; }
  ~Inside() { inside_addin = saved; }
};

}  // namespace

int PlatformInsideAddIn() { return inside_addin; }

void PlatformSetInsideAddIn(int inside) { inside_addin = inside; }

void* PlatformLoadModule(const char* path) {
  char full[PATH_MAX];
  // Fails for a path that does not exist. The absolute path also keeps dlopen from searching the
  // library directories, as it does for a name without a slash.
  if (!realpath(path, full)) return nullptr;
  // RTLD_NOW makes an unresolved symbol fail the load, not a later call.
  void* module = dlopen(full, RTLD_NOW | RTLD_LOCAL);
  if (module) strcpy(loaded_path, full);
  return module;
}

void PlatformUnloadModule(void* module) {
  dlclose(module);
  loaded_path[0] = '\0';
}

void* PlatformFindExport(void* module, const char* name) { return dlsym(module, name); }

bool PlatformModulePath(void*, char* out, int size) {
  const size_t n = strlen(loaded_path);
  // The NUL counts too: with size 260, 259 characters fit and 260 do not.
  if (n + 1 > static_cast<size_t>(size)) return false;
  memcpy(out, loaded_path, n + 1);
  return true;
}

bool PlatformIsLoaded(const char* path) {
  // RTLD_NOLOAD loads nothing, but when the module is present it adds a reference. The dlclose
  // below gives that back; otherwise PlatformUnloadModule could not unload the add-in.
  void* module = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (!module) return false;
  dlclose(module);
  return true;
}

int PlatformCallInt(void* fn, HostCallingMode, bool* fpuChanged) {
  Inside inside;
  *fpuChanged = false;
  return reinterpret_cast<int (*)()>(fn)();
}

LPXLOPER PlatformCallOper(void* fn, LPXLOPER arg, HostCallingMode, bool* fpuChanged) {
  Inside inside;
  *fpuChanged = false;
  return reinterpret_cast<LPXLOPER (*)(LPXLOPER)>(fn)(arg);
}

double PlatformCallNumbers(void* fn, double a, double b, HostCallingMode, bool* fpuChanged) {
  Inside inside;
  *fpuChanged = false;
  return reinterpret_cast<double (*)(double, double)>(fn)(a, b);
}

// x87 environment: control word, status word, then the rest (28 bytes).
struct X87Environment {
  uint16_t control, unused1, status, unused2;
  uint32_t rest[5];
};

double PlatformCallNumbersInFpState(void* fn, double a, double b, HostFpState* state) {
  Inside inside;
  X87Environment own, call, left;
  uint32_t own_mxcsr, left_mxcsr;
  __asm__ __volatile__("fnstenv %0\n\tstmxcsr %1" : "=m"(own), "=m"(own_mxcsr));
  call = own;
  call.control = state->x87Control;
  call.status = static_cast<uint16_t>((own.status & 0xFF00) | (state->x87Status & 0x00FF));
  double (*const volatile callee)(double, double) = reinterpret_cast<double (*)(double, double)>(fn);
  __asm__ __volatile__("fldenv %0\n\tldmxcsr %1" : : "m"(call), "m"(state->mxcsr) : "memory");
  const double result = callee(a, b);
  __asm__ __volatile__("fnstenv %0\n\tstmxcsr %1\n\tfnclex" : "=m"(left), "=m"(left_mxcsr) : : "memory");
  __asm__ __volatile__("fldenv %0\n\tldmxcsr %1" : : "m"(own), "m"(own_mxcsr) : "memory");
  state->mxcsr = left_mxcsr;
  state->x87Control = left.control;
  state->x87Status = left.status;
  return result;
}

void PlatformDebugCaptureStart(PlatformDebugSink sink) {
  // The sink is in place before the listener can be called; stopping goes the other way round.
  debug_sink = sink;
  PosixSetDebugOutputListener(ForwardDebugOutput, nullptr);
}

void PlatformDebugCaptureStop() {
  PosixSetDebugOutputListener(nullptr, nullptr);
  debug_sink = nullptr;
}
