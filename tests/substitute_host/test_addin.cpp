// A tiny add-in for the substitute host's own tests: two number functions
// whose results tell their arguments apart, one that tells what the host
// marks while it runs, and one that gives the host back another x87 control
// word. It registers nothing itself; the tests make every registration.
#include <stdint.h>

#include <thread>

#include "platform/calling_convention.h"
#include "substitute_host/substitute_host.h"

#if defined(_WIN32)
#define TEST_ADDIN_EXPORT extern "C"  // test_addin.def exports them undecorated, as a host looks them up
#else
#define TEST_ADDIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

TEST_ADDIN_EXPORT double XLAPI TestDifference(double a, double b) { return a - b; }
TEST_ADDIN_EXPORT double XLAPI TestQuotient(double a, double b) { return a / b; }

// Whether the host marks this thread inside the add-in: 4 on entry, 2 still
// after a call back into the host, 1 on another thread meanwhile.
TEST_ADDIN_EXPORT double XLAPI TestInside(double, double) {
  const int on_entry = HostInsideAddIn();
  XLOPER ignored;
  Excel4v(xlSheetId, &ignored, 0, nullptr);
  const int after_callback = HostInsideAddIn();
  int elsewhere = -1;
  std::thread([&] { elsewhere = HostInsideAddIn(); }).join();
  return 4 * on_entry + 2 * after_callback + elsewhere;
}

#if defined(_WIN32)
// a - b, leaving the x87 unit at the other precision (53 and 64 bits swap).
TEST_ADDIN_EXPORT double XLAPI TestSwapsPrecision(double a, double b) {
  uint16_t word;
  __asm__ __volatile__("fnstcw %0" : "=m"(word));
  word = static_cast<uint16_t>(word ^ 0x0100);
  __asm__ __volatile__("fldcw %0" : : "m"(word));
  return a - b;
}
#endif
