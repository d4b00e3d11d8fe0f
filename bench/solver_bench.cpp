// LinExpT50 against its floor (its own residual evaluations alone, each on
// its own), GSL's Brent solver, Boost's TOMS748 and the closed form
// through the Lambert W function, on one fixed grid. Ends with one table.
#include <benchmark/benchmark.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_roots.h>
#include <math.h>
#include <stdio.h>

#include <boost/math/special_functions/lambert_w.hpp>
#include <boost/math/tools/toms748_solve.hpp>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/find_root.h"
#include "model/linexp.h"
#include "guards/arithmetic_guard.h"

namespace {

struct Pair {
  double kappa, tempt;
};

// kappa -1000..1100 (all with a half-time in the interval), tempt log-spaced
// 0.001..1000 with both signs: 100 x 100 pairs.
std::vector<Pair> WithHalfTime() {
  std::vector<Pair> g;
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 100; ++j) {
      const double kappa = -1000 + 2100.0 * i / 99 + 0.37;  // shifted off 0
      const double tempt = pow(10.0, -3 + 6.0 * (j / 2) / 49) * (j % 2 ? -1 : 1);
      g.push_back({kappa, tempt});
    }
  return g;
}

// kappa beyond kNoHalfTimeAbove: no half-time in the interval.
std::vector<Pair> WithoutHalfTime() {
  std::vector<Pair> g;
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 20; ++j)
      g.push_back({1102 + 40.0 * i, pow(10.0, -3 + 6.0 * j / 19)});
  return g;
}

const std::vector<Pair> kGrid = WithHalfTime();
const std::vector<Pair> kNoZeroGrid = WithoutHalfTime();

double Exact(Pair p) {
  // (1 + k u) e^-u = 1/2 with u = t/tempt: u = -W(z) - 1/k, z = -(0.5/k) e^(-1/k).
  const double k = p.kappa;
  if (k == 0) return p.tempt * log(2.0);
  const double z = -(0.5 / k) * exp(-1 / k);
  double best = NAN;
  const double u0 = -boost::math::lambert_w0(z) - 1 / k;
  if (u0 >= 0 && u0 <= 10) best = u0;
  if (z < 0) {
    const double u1 = -boost::math::lambert_wm1(z) - 1 / k;
    if (u1 >= 0 && u1 <= 10) best = u1;
  }
  return best * p.tempt;
}

struct Counting {
  LinExpParams params;
  std::vector<double>* points;
};

double Recorded(double t, void* c) {
  Counting* r = static_cast<Counting*>(c);
  r->points->push_back(t);
  return LinExpResidual(t, &r->params);
}

// The points each solve visits, for the floor and the evaluation counts.
struct Visits {
  std::vector<double> points;
  std::vector<uint32_t> first;  // per pair, into points; one past the end last
};

Visits RecordVisits(const std::vector<Pair>& grid) {
  Visits v;
  for (const Pair& p : grid) {
    v.first.push_back(static_cast<uint32_t>(v.points.size()));
    Counting c{{p.kappa, p.tempt}, &v.points};
    double tol = kT50Tolerance;
    int32_t limit = kT50Limit;
    FindRoot(0, kT50FarEndScale * p.tempt, Recorded, &c, tol, limit);
  }
  v.first.push_back(static_cast<uint32_t>(v.points.size()));
  return v;
}

// Recorded on first use, in the module's arithmetic that main sets, so that
// on i686 the points are those LinExpT50 visits under its own x87 setting.
const Visits& OurVisits() {
  static const Visits v = RecordVisits(kGrid);
  return v;
}

double GslBrent(Pair p, gsl_root_fsolver* s, int* evaluations) {
  LinExpParams params{p.kappa, p.tempt};
  struct Counted {
    LinExpParams* params;
    int n;
  } counted{&params, 0};
  gsl_function f;
  f.function = [](double t, void* c) {
    Counted* k = static_cast<Counted*>(c);
    ++k->n;
    return LinExpResidual(t, k->params);
  };
  f.params = &counted;
  double lo = fmin(0.0, kT50FarEndScale * p.tempt), hi = fmax(0.0, kT50FarEndScale * p.tempt);
  if (gsl_root_fsolver_set(s, &f, lo, hi) != GSL_SUCCESS) return NAN;
  double root = NAN;
  for (int i = 0; i < kT50Limit + 1; ++i) {
    if (gsl_root_fsolver_iterate(s) != GSL_SUCCESS) break;
    root = gsl_root_fsolver_root(s);
    if (gsl_root_test_interval(gsl_root_fsolver_x_lower(s), gsl_root_fsolver_x_upper(s), kT50Tolerance, 0) ==
        GSL_SUCCESS)
      break;
  }
  *evaluations = counted.n;
  return root;
}

double Toms748(Pair p, int* evaluations) {
  LinExpParams params{p.kappa, p.tempt};
  int n = 0;
  auto f = [&](double t) {
    ++n;
    return LinExpResidual(t, &params);
  };
  double lo = fmin(0.0, kT50FarEndScale * p.tempt), hi = fmax(0.0, kT50FarEndScale * p.tempt);
  std::uintmax_t iterations = kT50Limit + 1;
  auto done = [](double a, double b) { return fabs(b - a) <= kT50Tolerance; };
  const auto r = boost::math::tools::toms748_solve(f, lo, hi, done, iterations);
  *evaluations = n;
  return 0.5 * (r.first + r.second);
}

// The same search without the floating-point guard around it: the guard's cost.
void BM_SearchT50(benchmark::State& state) {
  for (auto _ : state)
    for (const Pair& p : kGrid) benchmark::DoNotOptimize(SearchT50(p.kappa, p.tempt));
}
BENCHMARK(BM_SearchT50);

// A caller's floating-point state: the x87 control word and flags, MXCSR.
struct CallerState {
  const char* path;  // what the guard loads from it
  uint16_t x87_control;
  uint16_t x87_flags;  // masked ones: none pending
  uint32_t mxcsr;
};

// The guard's paths. A host computes at 53-bit x87 precision with its
// inexact flag raised by its own arithmetic, MXCSR at its default: the x87
// word goes in and back, MXCSR back after the flags of the solve. The module's
// own state loads nothing on entry. A host whose word masks every exception,
// with flags or without, gets the solve's flags left raised; one that unmasks
// some gets its status word read, and where a flag of the solve's would be
// pending under its word, the flags cleared when it had none, else its whole
// environment back. A flag pending on entry is cleared, and the environment
// goes back. With other SSE control bits MXCSR goes in too.
const CallerState kModuleState = {"module's own state: MXCSR back", kModuleX87Control, 0x0020,
                                  kModuleMxcsr};
const CallerState kHostState = {"host's state: x87 in and back, MXCSR back", 0x027F, 0x0020, 0x1F80};
const CallerState kOtherPaths[] = {
    {"host, no x87 flags: the same", 0x027F, 0, 0x1F80},
    {"host, x87 invalid raised: the same", 0x027F, 0x0001, 0x1F80},
    {"host, SSE round down: MXCSR in too", 0x027F, 0x0020, 0x3F80},
    {"Delphi's word: the status read", 0x1332, 0, 0x1F80},
    {"Delphi's word, masked flags: the same", 0x1332, 0x0032, 0x1F80},
    {"inexact unmasked: the solve's cleared", 0x025F, 0, 0x1F80},
    {"inexact unmasked, invalid: environment", 0x025F, 0x0001, 0x1F80},
    {"Delphi's, invalid pending: environment*", 0x1332, 0x0081, 0x1F80},
};

// A flag pending on entry comes back pending, and would trap the caller's
// next x87 instruction, which is the store of the result: such a caller
// calls through this, which sets its environment before each call and
// clears the flags after. (*: its cost includes these two.)
bool Pending(const CallerState& c) { return (c.x87_flags & 0x0080) != 0; }

#if defined(__i386__)
extern "C" double CallFromEnvironment(const void* environment, double(XLAPI* f)(double, double), double a,
                                      double b) __asm__("kqa_bench_call_from_environment");
// cdecl: the environment at 4(%esp), f at 8, a at 12, b at 20; f is stdcall
// and pops its 16 bytes. The arguments go as whole 8-byte words (a double
// read whole from two 4-byte stores waits for them to reach the cache).
__asm__(
    "  .text\n"
    "  .p2align 4\n"
    "kqa_bench_call_from_environment:\n"
    "  movl 4(%esp), %eax\n"
    "  fldenv (%eax)\n"
    "  subl $16, %esp\n"
    "  movq 28(%esp), %xmm0\n"
    "  movq %xmm0, 0(%esp)\n"
    "  movq 36(%esp), %xmm0\n"
    "  movq %xmm0, 8(%esp)\n"
    "  call *24(%esp)\n"
    "  fnclex\n"
    "  ret\n");
#endif

// The x87 environment (28 bytes: control, status, ...) of the caller's state.
void CallerEnvironment(const CallerState& c, uint16_t env[14]) {
  __asm__ __volatile__("fnstenv %0\n\tfldenv %0" : "=m"(*reinterpret_cast<uint16_t(*)[14]>(env)));
  env[0] = c.x87_control;
  env[2] = static_cast<uint16_t>((env[2] & ~0x00FF) | c.x87_flags);
}

void EnterCallerState(const CallerState& c) {
  uint16_t env[14];
  CallerEnvironment(c, env);
  __asm__ __volatile__("fldenv %0" : : "m"(*reinterpret_cast<uint16_t(*)[14]>(env)) : "memory");
  __asm__ __volatile__("ldmxcsr %0" : : "m"(c.mxcsr) : "memory");
}

// The state is set again in each pass, so that the library's own arithmetic
// between passes cannot move the caller off its path.
void BM_LinExpT50From(benchmark::State& state, const CallerState* caller) {
  for (auto _ : state) {
    EnterCallerState(*caller);
    for (const Pair& p : kGrid) benchmark::DoNotOptimize(LinExpT50(p.kappa, p.tempt));
  }
  EnterCallerState(kModuleState);
}
BENCHMARK_CAPTURE(BM_LinExpT50From, ModuleState, &kModuleState)->Name("BM_LinExpT50");
BENCHMARK_CAPTURE(BM_LinExpT50From, HostState, &kHostState)->Name("BM_LinExpT50_HostState");

void BM_LinExpT50_NoHalfTime(benchmark::State& state) {
  for (auto _ : state)
    for (const Pair& p : kNoZeroGrid) benchmark::DoNotOptimize(LinExpT50(p.kappa, p.tempt));
}
BENCHMARK(BM_LinExpT50_NoHalfTime);

void BM_Floor(benchmark::State& state) {
  const Visits& visits = OurVisits();
  // Each evaluation on its own, overlapped as the processor can: no search
  // of these points is faster. (A chain of them all, across the pairs, took
  // longer than the whole solve on i686.)
  for (auto _ : state) {
    double sum = 0;
    for (size_t i = 0; i < kGrid.size(); ++i) {
      LinExpParams params{kGrid[i].kappa, kGrid[i].tempt};
      for (uint32_t k = visits.first[i]; k < visits.first[i + 1]; ++k) sum += LinExpResidual(visits.points[k], &params);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_Floor);

void BM_GslBrent(benchmark::State& state) {
  gsl_set_error_handler_off();
  gsl_root_fsolver* s = gsl_root_fsolver_alloc(gsl_root_fsolver_brent);
  int n;
  for (auto _ : state)
    for (const Pair& p : kGrid) benchmark::DoNotOptimize(GslBrent(p, s, &n));
  gsl_root_fsolver_free(s);
}
BENCHMARK(BM_GslBrent);

void BM_Toms748(benchmark::State& state) {
  int n;
  for (auto _ : state)
    for (const Pair& p : kGrid) benchmark::DoNotOptimize(Toms748(p, &n));
}
BENCHMARK(BM_Toms748);

void BM_LambertW(benchmark::State& state) {
  for (auto _ : state)
    for (const Pair& p : kGrid) benchmark::DoNotOptimize(Exact(p));
}
BENCHMARK(BM_LambertW);

// Keeps the median of each benchmark's repetitions.
class MedianCollector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> median_ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.aggregate_name == "median")
        median_ns[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

struct Accuracy {
  double max_error = 0, sum_error = 0, evaluations = 0;
};

template <class Solve>
Accuracy Measure(Solve solve) {
  Accuracy a;
  for (const Pair& p : kGrid) {
    int n = 0;
    const double e = fabs(solve(p, &n) - Exact(p));
    a.max_error = fmax(a.max_error, e);
    a.sum_error += e;
    a.evaluations += n;
  }
  a.sum_error /= kGrid.size();
  a.evaluations /= kGrid.size();
  return a;
}

// ns per solve of one pass over the grid: the search alone in the module's
// state (caller null), else LinExpT50 from the caller's state.
double TimePass(const CallerState* caller) {
#if defined(__i386__)
  if (caller && Pending(*caller)) {
    uint16_t env[14];
    CallerEnvironment(*caller, env);
    __asm__ __volatile__("ldmxcsr %0" : : "m"(caller->mxcsr) : "memory");
    const auto start = std::chrono::steady_clock::now();
    for (const Pair& p : kGrid) benchmark::DoNotOptimize(CallFromEnvironment(env, LinExpT50, p.kappa, p.tempt));
    const auto stop = std::chrono::steady_clock::now();
    EnterCallerState(kModuleState);
    return std::chrono::duration<double, std::nano>(stop - start).count() / kGrid.size();
  }
#endif
  EnterCallerState(caller ? *caller : kModuleState);
  const auto start = std::chrono::steady_clock::now();
  for (const Pair& p : kGrid)
    benchmark::DoNotOptimize(caller ? LinExpT50(p.kappa, p.tempt) : SearchT50(p.kappa, p.tempt));
  const auto stop = std::chrono::steady_clock::now();
  EnterCallerState(kModuleState);
  return std::chrono::duration<double, std::nano>(stop - start).count() / kGrid.size();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// What the guard adds to its search, per path. The passes of all paths take
// turns, round after round, so that a busy machine's drift falls on each of
// them alike; the medians of the rounds are compared. The search alone runs
// in the module's state, where its exp costs what it costs inside the guard.
void ReportGuardCost() {
  const int kRounds = 101;
  std::vector<const CallerState*> callers = {&kModuleState, &kHostState};
  for (const CallerState& c : kOtherPaths)
#if !defined(__i386__)
    if (!Pending(c))  // x87 state is the caller's alone here; a pending flag would trap its own code
#endif
      callers.push_back(&c);
  const size_t n = callers.size();
  std::vector<std::vector<double>> ns(n + 1);
  for (int round = 0; round < kRounds; ++round) {
    ns[n].push_back(TimePass(nullptr));
    for (size_t i = 0; i < n; ++i) ns[i].push_back(TimePass(callers[i]));
  }
  const double search = Median(ns[n]);
  printf("the FP guard per solve by the caller's state (x87 control/flags, MXCSR), medians of %d "
         "interleaved rounds; the search alone %.1f ns:\n", kRounds, search);
  for (size_t i = 0; i < n; ++i) {
    const CallerState& c = *callers[i];
    const double solve = Median(ns[i]);
    printf("  %-42s 0x%04x/0x%04x 0x%04x %6.1f ns %5.1f%%\n", c.path, c.x87_control, c.x87_flags,
           static_cast<unsigned>(c.mxcsr), solve - search, 100 * (solve - search) / solve);
  }
#if defined(__i386__)
  printf("  (*: each call after an fldenv of the caller's, and an fnclex)\n");
#else
  printf("  (x86_64: the guard keeps MXCSR alone; the x87 words change nothing there)\n");
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // Every method runs in the arithmetic LinExpT50 sets for itself.
  EnterCallerState(kModuleState);
  benchmark::Initialize(&argc, argv);
  MedianCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  gsl_set_error_handler_off();
  gsl_root_fsolver* s = gsl_root_fsolver_alloc(gsl_root_fsolver_brent);
  const Accuracy ours = Measure([](Pair p, int* n) {
    *n = 0;
    return LinExpT50(p.kappa, p.tempt);
  });
  const double our_evaluations = static_cast<double>(OurVisits().points.size()) / kGrid.size();
  const Accuracy gsl = Measure([s](Pair p, int* n) { return GslBrent(p, s, n); });
  const Accuracy toms = Measure([](Pair p, int* n) { return Toms748(p, n); });
  gsl_root_fsolver_free(s);

  const double per = static_cast<double>(kGrid.size());
  const double ours_ns = collector.median_ns["BM_LinExpT50"] / per;
  struct Line {
    const char* method;
    const char* key;
    double evaluations;
    Accuracy accuracy;
  } lines[] = {
      {"LinExpT50", "BM_LinExpT50", our_evaluations, ours},
      {"LinExpT50 from a host's FP state", "BM_LinExpT50_HostState", our_evaluations, ours},
      {"its search without the FP guard", "BM_SearchT50", our_evaluations, ours},
      {"floor (its evaluations alone)", "BM_Floor", our_evaluations, ours},
      {"GSL brent", "BM_GslBrent", gsl.evaluations, gsl},
      {"Boost toms748_solve", "BM_Toms748", toms.evaluations, toms},
      {"closed form (Lambert W)", "BM_LambertW", 0, Accuracy{}},
  };
  printf("\n%d pairs with a half-time; medians of the repetitions\n", static_cast<int>(kGrid.size()));
  printf("%-34s %10s %10s %12s %12s %12s\n", "method", "ns/solve", "evals", "vs LinExpT50", "max error",
         "mean error");
  for (const Line& l : lines) {
    const double ns = collector.median_ns[l.key] / per;
    const bool floor = std::string(l.key) == "BM_Floor";
    printf("%-34s %10.1f %10.2f %12.2f %12.3g %12.3g\n", l.method, ns, l.evaluations, ns / ours_ns,
           floor ? NAN : l.accuracy.max_error, floor ? NAN : l.accuracy.sum_error);
  }
  printf("LinExpT50 / floor = %.2f; fastest established solver / LinExpT50 = %.2f\n",
         ours_ns / (collector.median_ns["BM_Floor"] / per),
         fmin(collector.median_ns["BM_GslBrent"], collector.median_ns["BM_Toms748"]) / per / ours_ns);
  ReportGuardCost();
  printf("without a half-time (%d pairs): LinExpT50 %.1f ns/solve, %.2f evals/solve\n",
         static_cast<int>(kNoZeroGrid.size()), collector.median_ns["BM_LinExpT50_NoHalfTime"] / kNoZeroGrid.size(),
         static_cast<double>(RecordVisits(kNoZeroGrid).points.size()) / kNoZeroGrid.size());
  return 0;
}
