// The Win32 host: LoadLibrary, calls through a thunk that sets the stack skew
// and the x87 precision as a host may, and the debugger output seen as the
// exception that OutputDebugStringA raises for a debugger.
#include <windows.h>
#include <winternl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "common/wide_text.h"
#include "substitute_host/host_platform.h"

extern "C" {
// Pushes nwords words (the first one last) so that the stack pointer at the
// call is skew bytes past a 16-byte boundary, and calls fn (__stdcall).
uint32_t HostThunkWords(void* fn, const uint32_t* words, int nwords, int skew);
double HostThunkWordsNumber(void* fn, const uint32_t* words, int nwords, int skew);
// Calls fn (__stdcall, four words) with the thread in *state, and writes the
// state the callee left into *state and its st(0) into *result.
void HostThunkInFpState(void* fn, const uint32_t* words, HostFpState* state, double* result);
}

namespace {

PlatformDebugSink debug_sink;

// Whether each thread is inside the add-in, in a TLS slot of the host's own:
// mingw's thread_local is emulated, a call into the threads library on every
// access. A slot among the thread block's first 64 is read there, as
// TlsGetValue does, without the call.
DWORD TakeInsideSlot() {
  const DWORD slot = TlsAlloc();
  if (slot == TLS_OUT_OF_INDEXES) {
    fputs("XLCall32: no thread-local slot is left for the host's own\n", stderr);
    abort();
  }
  return slot;
}
const DWORD inside_slot = TakeInsideSlot();
const DWORD kTebSlots = sizeof(TEB::TlsSlots) / sizeof(TEB::TlsSlots[0]);
static_assert(offsetof(TEB, TlsSlots) == 0xE10, "the thread block's TLS slots, where Win32 has them");

// This thread's block, from its own pointer to itself (what NtCurrentTeb
// reads, without the warning its header's inline form draws).
TEB* ThreadBlock() {
  TEB* teb;
  __asm__("movl %%fs:%c1, %0" : "=r"(teb) : "i"(offsetof(NT_TIB, Self)));
  return teb;
}

void* debug_handler;

const DWORD kDebugPrintException = 0x40010006;  // DBG_PRINTEXCEPTION_C

LONG CALLBACK SeeDebugOutput(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* r = info->ExceptionRecord;
  if (r->ExceptionCode == kDebugPrintException && r->NumberParameters >= 2 && debug_sink)
    debug_sink(reinterpret_cast<const char*>(r->ExceptionInformation[1]));
  return EXCEPTION_CONTINUE_SEARCH;  // the system's own handler finishes the call
}

uint16_t ReadFpuWord() {
  uint16_t w;
  __asm__ __volatile__("fnstcw %0" : "=m"(w));
  return w;
}

void WriteFpuWord(uint16_t w) { __asm__ __volatile__("fldcw %0" : : "m"(w)); }

// The word a call is made with, and the host's own given back afterwards.
// Each fldcw waits for the x87 work before it (the add-in's, on the way
// back): a word that stays as it is is not written again.
struct FpuSetting {
  uint16_t before;  // the host's own word
  uint16_t set;
  explicit FpuSetting(int bits) : before(ReadFpuWord()), set(before) {
    if (bits == 53) set = static_cast<uint16_t>((before & ~0x0300) | 0x0200);
    if (bits == 64) set = static_cast<uint16_t>(before | 0x0300);
    if (set != before) WriteFpuWord(set);
  }
  // After the call: gives the host its word back, and tells whether the
  // callee left a word other than the one it was called with.
  bool GiveBack() const {
    const uint16_t left = ReadFpuWord();
    if (left != before) WriteFpuWord(before);
    return left != set;
  }
};

}  // namespace

int PlatformInsideAddIn() {
  void* const value = inside_slot < kTebSlots ? ThreadBlock()->TlsSlots[inside_slot] : TlsGetValue(inside_slot);
  return static_cast<int>(reinterpret_cast<intptr_t>(value));
}

void PlatformSetInsideAddIn(int inside) {
  void* const value = reinterpret_cast<void*>(static_cast<intptr_t>(inside));
  if (inside_slot < kTebSlots)
    ThreadBlock()->TlsSlots[inside_slot] = value;
  else
    TlsSetValue(inside_slot, value);
}

namespace {

// This thread marked inside the add-in while it lives.
struct Inside {
  const int saved = PlatformInsideAddIn();
  Inside() { PlatformSetInsideAddIn(1); }
  ~Inside() { PlatformSetInsideAddIn(saved); }
};

}  // namespace

// By its full path, and its imports (this host, already loaded, among them)
// from its own folder and the system's only: never from the current folder
// or the PATH, where anyone may have put a DLL of the same name. A bare name
// is sought beside the program.
void* PlatformLoadModule(const char* path) {
  const std::wstring wide = WideFromUtf8(path);
  if (wide.find_first_of(L"\\/:") == std::wstring::npos)
    return LoadLibraryExW(wide.c_str(), nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (wide.empty() || n == 0) return nullptr;
  std::wstring full(n, L'\0');
  full.resize(GetFullPathNameW(wide.c_str(), n, &full[0], nullptr));
  return LoadLibraryExW(full.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}

void PlatformUnloadModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

void* PlatformFindExport(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

bool PlatformModulePath(void* module, char* out, int size) {
  wchar_t wide[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(static_cast<HMODULE>(module), wide, sizeof wide / sizeof wide[0]);
  if (n == 0 || n >= sizeof wide / sizeof wide[0]) return false;
  return WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, size, nullptr, nullptr) > 0;
}

bool PlatformIsLoaded(const char* path) { return GetModuleHandleW(WideFromUtf8(path).c_str()) != nullptr; }

int PlatformCallInt(void* fn, HostCallingMode mode, bool* fpuChanged) {
  Inside inside;
  FpuSetting fpu(mode.x87Bits);
  const uint32_t r = HostThunkWords(fn, nullptr, 0, mode.stackSkew);
  *fpuChanged = fpu.GiveBack();
  return static_cast<int>(r);
}

LPXLOPER PlatformCallOper(void* fn, LPXLOPER arg, HostCallingMode mode, bool* fpuChanged) {
  Inside inside;
  FpuSetting fpu(mode.x87Bits);
  const uint32_t word = reinterpret_cast<uintptr_t>(arg);
  const uint32_t r = HostThunkWords(fn, &word, 1, mode.stackSkew);
  *fpuChanged = fpu.GiveBack();
  return reinterpret_cast<LPXLOPER>(static_cast<uintptr_t>(r));
}

double PlatformCallNumbers(void* fn, double a, double b, HostCallingMode mode, bool* fpuChanged) {
  Inside inside;
  uint32_t words[4];
  memcpy(words, &a, 8);
  memcpy(words + 2, &b, 8);
  FpuSetting fpu(mode.x87Bits);
  const double r = HostThunkWordsNumber(fn, words, 4, mode.stackSkew);
  *fpuChanged = fpu.GiveBack();
  return r;
}

double PlatformCallNumbersInFpState(void* fn, double a, double b, HostFpState* state) {
  Inside inside;
  uint32_t words[4];
  memcpy(words, &a, 8);
  memcpy(words + 2, &b, 8);
  double result;
  HostThunkInFpState(fn, words, state, &result);
  return result;
}

void PlatformDebugCaptureStart(PlatformDebugSink sink) {
  debug_sink = sink;
  if (!debug_handler) debug_handler = AddVectoredExceptionHandler(1, SeeDebugOutput);
}

void PlatformDebugCaptureStop() {
  if (debug_handler) RemoveVectoredExceptionHandler(debug_handler);
  debug_handler = nullptr;
  debug_sink = nullptr;
}
