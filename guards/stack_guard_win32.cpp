// The stack guard's support for the Windows module, in place of the
// toolchain's libssp: its set-up asks the crypto provider for the guard value,
// which loads DLLs and takes heap memory while the host's loader holds its
// lock. This one mixes what kernel32 tells at once, as other compilers' guards
// do, and a failed check ends the process on the spot: nothing a corrupted
// stack points to runs, and no handler of the host's can resume it.
#include <stdint.h>
#include <windows.h>

extern "C" {

uintptr_t __stack_chk_guard = 0x2B992DDFu;  // until set-up; never zero

// Since Windows 8 the fast-fail interrupt ends the process in the kernel,
// with no user-mode code run and no handler asked. Where it is not offered it
// would be an access violation that handlers see: there the process is ended
// the old way.
[[noreturn]] void __stack_chk_fail(void) {
  if (IsProcessorFeaturePresent(PF_FASTFAIL_AVAILABLE))
    __asm__ __volatile__("int $0x29" : : "c"(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE));
  TerminateProcess(GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
  __builtin_trap();
}

}  // extern "C"

namespace {

uint32_t Mix(uint32_t h, uint32_t x) {
  h ^= x;
  h *= 0x9E3779B1u;
  return h ^ (h >> 15);
}

// Runs before the attach notification and before any guarded function.
__attribute__((constructor, no_stack_protector)) void SetUpStackGuard() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  uint32_t h = 0x85EBCA6Bu;
  h = Mix(h, static_cast<uint32_t>(counter.QuadPart));
  h = Mix(h, static_cast<uint32_t>(counter.QuadPart >> 32));
  h = Mix(h, now.dwLowDateTime);
  h = Mix(h, now.dwHighDateTime);
  h = Mix(h, GetCurrentProcessId());
  h = Mix(h, GetCurrentThreadId());
  h = Mix(h, GetTickCount());
  h = Mix(h, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&counter)));  // where the stack lies
  h = Mix(h, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&SetUpStackGuard)));  // where we were loaded
  __stack_chk_guard = h ? h : 0x2B992DDFu;
}

}  // namespace
