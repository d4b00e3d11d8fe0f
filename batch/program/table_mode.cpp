/*
 * Prints T50 for a fixed list of pairs, zero and negative values among them, through PrintPairs in
 * a live add-in.
 */
#include "batch/program/table_mode.h"

#include <stdio.h>

#include "batch/program/addin_life.h"
#include "batch/program/pairs_mode.h"

void RunTable() {
  LiveAddIn([](const HostRegistration* t50) {
    printf("LinExpT50(kappa, tempt) for representative cases, through the registered function:\n");
    PrintPairs(t50, {{0, 1}, {1, 1}, {0.5, 2}, {2, 10}, {10, 60}, {-1, 1}, {1000, 1}, {1, -1}, {7, 0}, {1500, 1}});
  });
}
