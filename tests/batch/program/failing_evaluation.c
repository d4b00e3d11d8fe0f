/* Preloaded into the Linux build of the batch program: the host's evaluation
   fails once KQA_TEST_EVALUATIONS evaluations have been made, as when the
   add-in's function is gone in the middle of a run. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdatomic.h>
#include <stdlib.h>

typedef int (*EvaluateBound)(const void*, double, double, double*);

static EvaluateBound real_evaluate_bound;
static long evaluations_allowed;
static atomic_long evaluations;

__attribute__((constructor)) static void Prepare(void) {
  real_evaluate_bound = (EvaluateBound)dlsym(RTLD_NEXT, "HostEvaluateBound");
  const char* allowed = getenv("KQA_TEST_EVALUATIONS");
  evaluations_allowed = allowed ? atol(allowed) : 0;
}

/* Every mode evaluates through the function it bound once. */
__attribute__((visibility("default"))) int HostEvaluateBound(const void* bound, double a, double b, double* result) {
  if (atomic_fetch_add(&evaluations, 1) >= evaluations_allowed || !real_evaluate_bound) return 0;
  return real_evaluate_bound(bound, a, b, result);
}
