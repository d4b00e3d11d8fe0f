// A tiny add-in for the substitute host's own tests: two number functions
// whose results tell their arguments apart, and nothing else. It registers
// nothing itself; the tests make every registration.
#include "platform/calling_convention.h"

#if defined(_WIN32)
#define TEST_ADDIN_EXPORT extern "C"  // test_addin.def exports them undecorated, as a host looks them up
#else
#define TEST_ADDIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

TEST_ADDIN_EXPORT double XLAPI TestDifference(double a, double b) { return a - b; }
TEST_ADDIN_EXPORT double XLAPI TestQuotient(double a, double b) { return a / b; }
