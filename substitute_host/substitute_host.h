// A substitute for the spreadsheet host: its side of the add-in interface
// (Excel4, Excel4v), a loader that drives an add-in through its life as the
// host does, and what a test needs to watch and steer it.
#pragma once

#include <stdint.h>

#include "hostframe/xlcall.h"

#if defined(_WIN32)
#define HOST_API extern "C" __declspec(dllexport)
#else
#define HOST_API extern "C" __attribute__((visibility("default")))
#endif

enum {
  kHostMaxCalls = 512,
  kHostMaxRegistrations = 16,
  kHostMaxAlerts = 64,
  kHostMaxDebugMessages = 512,
  kHostMaxScripts = 32,      // scripted return codes
  kHostMaxAllocations = 64,  // host text memory handed out at once
  kHostMaxRegisterTexts = kMaxHostArguments - 1,  // after the module name
};

// A value as the host saw it when it was passed.
struct ArgumentSnapshot {
  int isNull;  // the argument pointer itself was null
  uint16_t xltype;
  double num;
  int16_t w;
  uint16_t xbool;
  uint16_t err;
  int count;       // count byte of a text
  char text[256];  // its counted characters, NUL added
  uint32_t idSheet;
  int areas;       // reference: number of areas
  XLREF firstArea;
};

struct HostCallRecord {
  int xlfn;       // with its flag bits
  int viaExcel4;  // 1: Excel4, 0: Excel4v
  int hasResult;
  int count;
  ArgumentSnapshot args[kMaxHostArguments];
  int rc;
};

struct HostRegistration {
  char module[256];
  int textCount;           // texts after the module name
  char texts[kHostMaxRegisterTexts][256];  // procedure, type text, function text, ...
  double registerId;
  void* procedure;
  int nameDefined;
};

struct HostAlert {
  char text[256];
  int count;
  int type;
};

// How the host calls into the add-in: the stack skew at the call (0 for a
// 16-byte aligned stack, 4, 8 or 12 for one aligned to 4 only) and the x87
// precision (0 leaves the word as it is, else 53 or 64). Win32 only; the
// native host calls directly.
struct HostCallingMode {
  int stackSkew;
  int x87Bits;
};

// A thread's floating-point state as a caller leaves it: the SSE control and
// status register, and the x87 control word and status word. Of the status
// word the callee is given the low byte (flags, stack fault, summary); the
// high byte (condition codes, stack top) is the host's own.
struct HostFpState {
  uint32_t mxcsr;
  uint16_t x87Control;
  uint16_t x87Status;
};

// --- the add-in's life ---
HOST_API int HostLoadAddIn(const char* path);  // 1 when loaded
HOST_API void HostUnloadAddIn(void);
HOST_API const char* HostAddInPath(void);      // as xlGetName answers it
HOST_API void* HostAddInExport(const char* name);
HOST_API void HostSetCallingMode(HostCallingMode mode);
// Entry points: 1 when the export exists; its answer in *value / the result.
HOST_API int HostCallIntEntry(const char* name, int* value);
HOST_API int HostCallOperEntry(const char* name, LPXLOPER arg, LPXLOPER* result);
// A cell evaluation of a registered "BBB" function, by its function text.
HOST_API int HostEvaluate(const char* functionText, double a, double b, double* result);
// A registered "BBB" function bound once, as a spreadsheet binds a formula to
// its function: null when there is none. HostEvaluateBound calls it as
// HostEvaluate does (the calling mode, the x87 word watched); 0 once the
// function's name is no longer defined.
HOST_API const HostRegistration* HostBindFunction(const char* functionText);
HOST_API int HostEvaluateBound(const HostRegistration* bound, double a, double b, double* result);
// The same, with the thread in *state for the call (its exception flags
// raised as given); *state receives the state found on the callee's return.
HOST_API int HostEvaluateInFpState(const char* functionText, double a, double b, HostFpState* state,
                                   double* result);
// Times the callee left the caller's x87 control word changed.
HOST_API int HostFpuWordChanges(void);
// Nonzero while the host is inside an add-in export (and not in a callback).
HOST_API int HostInsideAddIn(void);

// --- steering ---
HOST_API void HostReset(void);  // forgets calls, alerts, scripts; keeps the add-in
HOST_API void HostScriptReturnCode(int xlfn, int code);  // code for that number
HOST_API void HostScriptAllReturnCodes(int code);        // for every number; 0 stops
// xlGetName answers this counted text (count byte first) instead of the path;
// null goes back to the path.
HOST_API void HostSetModuleNameAnswer(const unsigned char* counted);
HOST_API void HostSetActiveSheetId(uint32_t id);

// --- watching ---
HOST_API int HostCallCount(void);
HOST_API const HostCallRecord* HostCallAt(int i);
HOST_API int HostOutstandingAllocations(void);  // host text memory not yet freed
HOST_API int HostUnknownFrees(void);            // xlFree of memory the host never gave
HOST_API int HostRegistrationCount(void);
HOST_API const HostRegistration* HostRegistrationAt(int i);
HOST_API int HostAlertCount(void);
HOST_API const HostAlert* HostAlertAt(int i);

// --- the debugger output of the process ---
HOST_API void HostDebugCaptureBegin(void);
HOST_API void HostDebugCaptureEnd(void);
HOST_API int HostDebugMessageCount(void);
HOST_API const char* HostDebugMessageAt(int i);
