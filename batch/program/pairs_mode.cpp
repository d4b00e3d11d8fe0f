/*
 * Evaluates T50 for pairs of numbers inside a live add-in and prints them as a table on standard
 * output. RunPairs reports the bad arguments first, then hands the registered function to
 * PrintPairs, which the table mode uses too. An interrupt or a failed evaluation ends the table
 * early, without its closing note.
 */
#include "batch/program/pairs_mode.h"

#include <stdio.h>

#include <string>

#include "batch/csv/csv_row.h"
#include "batch/number_text/number_text.h"
#include "batch/program/addin_life.h"
#include "batch/program/life_story.h"
#include "batch/program/run_status.h"
#include "model/linexp.h"

namespace {

std::string Shortest(double x) {
  std::string s;
  AppendShortest(s, x);
  return s;
}

}  // namespace

void PrintPairs(const HostRegistration* t50, const std::vector<NumberPair>& pairs) {
  printf("  %14s %14s   %s\n", "kappa", "tempt", "T50");
  bool any_end = false;
  for (const NumberPair& p : pairs) {
    // Asked before each row, so that a long list of pairs ends soon after an interrupt.
    if (InterruptStatus()) return;
    double t = 0;
    if (!EvaluateT50(p.kappa, p.tempt, &t, const_cast<HostRegistration*>(t50))) {
      LifeFailed("LinExpT50 is no longer registered");
      return;
    }
    const bool end = IsIntervalEnd(p.tempt, t);
    any_end = any_end || end;
    printf("  %14s %14s   %s%s\n", Shortest(p.kappa).c_str(), Shortest(p.tempt).c_str(), Shortest(t).c_str(),
           end ? "  *" : "");
  }
  if (any_end)
    printf("  * an end of the search interval [0, 10*tempt]: no half-time was found inside it.\n"
           "    For kappa above about 1101.22 the fraction is still above one half at 10*tempt;\n"
           "    the search then returns 10*tempt (kappa up to about 2202.55) or 0 (above).\n");
}

void RunPairs(const ProgramOptions& options) {
  // Bad arguments do not stop the run: the pairs are still evaluated, and the raised status stays.
  for (const std::string& m : options.badArguments) {
    fprintf(stderr, "kqa_batch: %s\n", m.c_str());
    RaiseStatus(kExitBadRows);
  }
  LiveAddIn([&](const HostRegistration* t50) {
    printf("LinExpT50(kappa, tempt), evaluated through the registered function:\n");
    PrintPairs(t50, options.pairs);
  });
}
