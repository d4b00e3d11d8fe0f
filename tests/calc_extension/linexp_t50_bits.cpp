// The native build's LinExpT50 for pairs given as the 16 hex digits of each
// double's bits, one pair a line; writes each result's bits the same way.
// The tests in LibreOffice hold Calc's results against these.
#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include "model/linexp.h"

namespace {

double FromBits(uint64_t bits) {
  double x;
  memcpy(&x, &bits, sizeof x);
  return x;
}

uint64_t ToBits(double x) {
  uint64_t bits;
  memcpy(&bits, &x, sizeof bits);
  return bits;
}

}  // namespace

int main() {
  uint64_t kappa, tempt;
  int line = 0;
  int read;
  while ((read = scanf("%16" SCNx64 " %16" SCNx64, &kappa, &tempt)) == 2) {
    ++line;
    printf("%016" PRIx64 "\n", ToBits(LinExpT50(FromBits(kappa), FromBits(tempt))));
  }
  if (read != EOF) {
    fprintf(stderr, "linexp_t50_bits: line %d: not two 16-digit hex numbers\n", line + 1);
    return 1;
  }
  if (fflush(stdout) != 0 || ferror(stdout)) {
    perror("linexp_t50_bits: writing the results");
    return 1;
  }
  return 0;
}
