// The module takes nothing from the heap: the allocator is interposed, and
// what is asked for while the host is inside one of the module's exports (and
// not in one of its own callbacks) is counted.
#include <gtest/gtest.h>
#include <stddef.h>
#include <stdlib.h>

#include "substitute_host/substitute_host.h"
#include "tests/support/test_arguments.h"

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_memalign(size_t, size_t);

namespace {
long module_allocations;
long all_allocations;

void Count() {
  ++all_allocations;
  if (HostInsideAddIn()) ++module_allocations;
}
}  // namespace

extern "C" void* malloc(size_t n) {
  Count();
  return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size) {
  Count();
  return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n) {
  Count();
  return __libc_realloc(p, n);
}
extern "C" void* memalign(size_t a, size_t n) {
  Count();
  return __libc_memalign(a, n);
}
extern "C" int posix_memalign(void** p, size_t a, size_t n) {
  Count();
  *p = __libc_memalign(a, n);
  return *p ? 0 : 12;
}
extern "C" void* aligned_alloc(size_t a, size_t n) {
  Count();
  return __libc_memalign(a, n);
}

namespace {

TEST(NoHeap, TheModulesWholeLifeAndTenThousandEvaluations) {
  ASSERT_EQ(HostLoadAddIn(KQA_MODULE_FILE), 1);
  HostReset();
  HostDebugCaptureBegin();
  module_allocations = 0;
  const long before = all_allocations;
  int v = 0;
  ASSERT_EQ(HostCallIntEntry("xlAutoOpen", &v), 1);
  ASSERT_EQ(HostCallIntEntry("xlAutoAdd", &v), 1);
  XLOPER one = Integer(1);
  LPXLOPER answer = nullptr;
  ASSERT_EQ(HostCallOperEntry("xlAddInManagerInfo", &one, &answer), 1);
  HostText name("LinExpT50");
  ASSERT_EQ(HostCallOperEntry("xlAutoRegister", &name.oper, &answer), 1);
  double sum = 0;
  for (int i = 0; i < 10000; ++i) {
    double t50 = 0;
    ASSERT_EQ(HostEvaluate("LinExpT50", -1000 + 0.21 * i, 0.5 + i % 17, &t50), 1);
    sum += t50;
  }
  HostScriptAllReturnCodes(xlretFailed);  // the gateway's diagnoses too
  ASSERT_EQ(HostCallIntEntry("xlAutoRemove", &v), 1);
  HostScriptAllReturnCodes(0);
  ASSERT_EQ(HostCallIntEntry("xlAutoClose", &v), 1);
  HostDebugCaptureEnd();
  HostUnloadAddIn();
  EXPECT_GT(sum, 0);
  EXPECT_GT(all_allocations, before);  // the counter sees the host's own allocations
  EXPECT_EQ(module_allocations, 0);
}

}  // namespace
