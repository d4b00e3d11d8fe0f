// What the substitute host needs of the platform: the loader, the calls into
// an add-in's exports, and the receiving end of the debugger output.
#pragma once

#include "substitute_host/substitute_host.h"

// The host's own: called directly inside the library, not through its
// table of exports, on every call into the add-in.
#if !defined(_WIN32)
#pragma GCC visibility push(hidden)
#endif

void* PlatformLoadModule(const char* path);
void PlatformUnloadModule(void* module);
void* PlatformFindExport(void* module, const char* name);
// The module's path as the loader knows it; false when it does not fit.
bool PlatformModulePath(void* module, char* out, int size);
// Whether a module of this path is loaded in the process.
bool PlatformIsLoaded(const char* path);

// Whether this thread is inside a call into the add-in (its own, so that
// calls on several threads at once do not mix).
int PlatformInsideAddIn();
void PlatformSetInsideAddIn(int inside);

// Calls through an export with the given mode, the thread marked inside the
// add-in for the call; *fpuChanged tells whether the callee gave back a
// different x87 control word.
int PlatformCallInt(void* fn, HostCallingMode mode, bool* fpuChanged);
LPXLOPER PlatformCallOper(void* fn, LPXLOPER arg, HostCallingMode mode, bool* fpuChanged);
double PlatformCallNumbers(void* fn, double a, double b, HostCallingMode mode, bool* fpuChanged);
// Calls a two-number export with the thread in *state (16-byte aligned stack),
// marked inside the add-in; *state receives the state the callee left. The
// host's own state is kept.
double PlatformCallNumbersInFpState(void* fn, double a, double b, HostFpState* state);

typedef void (*PlatformDebugSink)(const char* text);
void PlatformDebugCaptureStart(PlatformDebugSink sink);
void PlatformDebugCaptureStop();

#if !defined(_WIN32)
#pragma GCC visibility pop
#endif
