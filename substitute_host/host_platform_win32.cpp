// The Win32 host: LoadLibrary, calls through a thunk that sets the stack skew
// and the x87 precision as a host may, and the debugger output seen as the
// exception that OutputDebugStringA raises for a debugger.
#include <windows.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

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

__asm__(
    ".text\n"
    ".globl _HostThunkWords\n"
    ".globl _HostThunkWordsNumber\n"
    "_HostThunkWords:\n"
    "_HostThunkWordsNumber:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  pushl %ebx\n"
    "  movl 12(%ebp), %esi\n"
    "  movl 16(%ebp), %ecx\n"
    "  movl 20(%ebp), %edx\n"
    "  leal (,%ecx,4), %eax\n"
    "  movl %esp, %edi\n"
    "  subl %eax, %edi\n"
    "  subl $64, %edi\n"
    "  andl $-16, %edi\n"
    "  addl %edx, %edi\n"
    "  leal (%edi,%eax), %esp\n"
    "1:\n"
    "  testl %ecx, %ecx\n"
    "  jz 2f\n"
    "  decl %ecx\n"
    "  pushl (%esi,%ecx,4)\n"
    "  jmp 1b\n"
    "2:\n"
    "  call *8(%ebp)\n"
    "  leal -12(%ebp), %esp\n"
    "  popl %ebx\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebp\n"
    "  ret\n");

// Frame below %ebp: -44 the host's x87 environment, -48 its MXCSR, -76 the
// environment to call with, -80 the MXCSR to call with, -108 and -112 what the
// callee left; then the four argument words, which the callee pops.
__asm__(
    ".text\n"
    ".globl _HostThunkInFpState\n"
    "_HostThunkInFpState:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  pushl %ebx\n"
    "  subl $116, %esp\n"
    "  andl $-16, %esp\n"
    "  fnstenv -44(%ebp)\n"
    "  stmxcsr -48(%ebp)\n"
    "  fnstenv -76(%ebp)\n"
    "  movl 16(%ebp), %esi\n"
    "  movl 0(%esi), %eax\n"
    "  movl %eax, -80(%ebp)\n"
    "  movw 4(%esi), %ax\n"
    "  movw %ax, -76(%ebp)\n"
    "  movw -72(%ebp), %ax\n"
    "  movb 6(%esi), %al\n"
    "  movw %ax, -72(%ebp)\n"
    "  movl 12(%ebp), %edi\n"
    "  subl $16, %esp\n"
    "  movl 0(%edi), %eax\n"
    "  movl %eax, 0(%esp)\n"
    "  movl 4(%edi), %eax\n"
    "  movl %eax, 4(%esp)\n"
    "  movl 8(%edi), %eax\n"
    "  movl %eax, 8(%esp)\n"
    "  movl 12(%edi), %eax\n"
    "  movl %eax, 12(%esp)\n"
    "  ldmxcsr -80(%ebp)\n"
    "  fldenv -76(%ebp)\n"
    "  call *8(%ebp)\n"
    // No-wait store first: a pending exception the callee left must not fire here.
    "  fnstenv -108(%ebp)\n"
    "  stmxcsr -112(%ebp)\n"
    "  fnclex\n"
    "  movl 20(%ebp), %edi\n"
    "  fstpl (%edi)\n"
    "  fldenv -44(%ebp)\n"
    "  ldmxcsr -48(%ebp)\n"
    "  movl 16(%ebp), %esi\n"
    "  movl -112(%ebp), %eax\n"
    "  movl %eax, 0(%esi)\n"
    "  movw -108(%ebp), %ax\n"
    "  movw %ax, 4(%esi)\n"
    "  movw -104(%ebp), %ax\n"
    "  movw %ax, 6(%esi)\n"
    "  leal -12(%ebp), %esp\n"
    "  popl %ebx\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebp\n"
    "  ret\n");

namespace {

PlatformDebugSink debug_sink;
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

struct FpuSetting {
  uint16_t before;  // the host's own word, given back afterwards
  uint16_t set;
  explicit FpuSetting(int bits) : before(ReadFpuWord()), set(before) {
    if (bits == 53) set = static_cast<uint16_t>((before & ~0x0300) | 0x0200);
    if (bits == 64) set = static_cast<uint16_t>(before | 0x0300);
    WriteFpuWord(set);
  }
  bool Changed() const { return ReadFpuWord() != set; }
  ~FpuSetting() { WriteFpuWord(before); }
};

}  // namespace

void* PlatformLoadModule(const char* path) { return LoadLibraryA(path); }

void PlatformUnloadModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

void* PlatformFindExport(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

bool PlatformModulePath(void* module, char* out, int size) {
  const DWORD n = GetModuleFileNameA(static_cast<HMODULE>(module), out, size);
  return n > 0 && n < static_cast<DWORD>(size);
}

bool PlatformIsLoaded(const char* path) { return GetModuleHandleA(path) != nullptr; }

int PlatformCallInt(void* fn, HostCallingMode mode, bool* fpuChanged) {
  FpuSetting fpu(mode.x87Bits);
  const uint32_t r = HostThunkWords(fn, nullptr, 0, mode.stackSkew);
  *fpuChanged = fpu.Changed();
  return static_cast<int>(r);
}

LPXLOPER PlatformCallOper(void* fn, LPXLOPER arg, HostCallingMode mode, bool* fpuChanged) {
  FpuSetting fpu(mode.x87Bits);
  const uint32_t word = reinterpret_cast<uintptr_t>(arg);
  const uint32_t r = HostThunkWords(fn, &word, 1, mode.stackSkew);
  *fpuChanged = fpu.Changed();
  return reinterpret_cast<LPXLOPER>(static_cast<uintptr_t>(r));
}

double PlatformCallNumbers(void* fn, double a, double b, HostCallingMode mode, bool* fpuChanged) {
  uint32_t words[4];
  memcpy(words, &a, 8);
  memcpy(words + 2, &b, 8);
  FpuSetting fpu(mode.x87Bits);
  const double r = HostThunkWordsNumber(fn, words, 4, mode.stackSkew);
  *fpuChanged = fpu.Changed();
  return r;
}

double PlatformCallNumbersInFpState(void* fn, double a, double b, HostFpState* state) {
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

bool PlatformPathBesideProgram(const char* file, char* out, int size) {
  char self[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  char* slash = strrchr(self, '\\');
  if (!slash) return false;
  slash[1] = '\0';
  return snprintf(out, size, "%s%s", self, file) < size;
}

bool PlatformModuleVersion(const char* path, char* fileVersion, char* productVersion, int size) {
  DWORD ignored = 0;
  const DWORD n = GetFileVersionInfoSizeA(path, &ignored);
  if (n == 0 || n > 65536) return false;
  static char data[65536];
  if (!GetFileVersionInfoA(path, 0, n, data)) return false;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(data, "\\", reinterpret_cast<void**>(&info), &length) || !info) return false;
  snprintf(fileVersion, size, "%lu.%lu.%lu.%lu", info->dwFileVersionMS >> 16,
           info->dwFileVersionMS & 0xFFFF, info->dwFileVersionLS >> 16, info->dwFileVersionLS & 0xFFFF);
  snprintf(productVersion, size, "%lu.%lu.%lu.%lu", info->dwProductVersionMS >> 16,
           info->dwProductVersionMS & 0xFFFF, info->dwProductVersionLS >> 16,
           info->dwProductVersionLS & 0xFFFF);
  return true;
}
