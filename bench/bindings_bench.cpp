// The bare native solve over a file of pairs, as the bindings' benchmarks
// time theirs: LinExpT50 over every pair, once per pass, in a plain loop.
//   bindings_bench PAIRS.f64 PASSES: prints the median ns per pair
// (PAIRS.f64: little-endian float64 kappa, tempt, one pair after another).
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "model/linexp.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: bindings_bench PAIRS.f64 PASSES\n");
    return 2;
  }
  FILE* f = fopen(argv[1], "rb");
  if (!f) {
    perror(argv[1]);
    return 1;
  }
  std::vector<double> pairs;
  double two[2];
  while (fread(two, sizeof two[0], 2, f) == 2) pairs.insert(pairs.end(), two, two + 2);
  fclose(f);
  const size_t n = pairs.size() / 2;
  const int passes = atoi(argv[2]);
  if (n == 0 || passes < 1) {
    fprintf(stderr, "bindings_bench: no pairs in %s, or no passes\n", argv[1]);
    return 1;
  }
  std::vector<double> t50(n);
  std::vector<double> ns;
  for (int pass = 0; pass < passes; ++pass) {
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < n; ++i) t50[i] = LinExpT50(pairs[2 * i], pairs[2 * i + 1]);
    const auto stop = std::chrono::steady_clock::now();
    ns.push_back(std::chrono::duration<double, std::nano>(stop - start).count() / n);
  }
  std::sort(ns.begin(), ns.end());
  double sum = 0;
  for (double t : t50) sum += t;
  printf("%.2f\n", ns[ns.size() / 2]);
  fprintf(stderr, "checksum %.17g\n", sum);  // the results are used
  return 0;
}
