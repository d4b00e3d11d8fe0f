// The batch program: the add-in's life in the substitute host, as a user of
// the spreadsheet host would see it, with T50 for a table of cases, for given
// pairs, or for a CSV file. Results come only from the function the add-in
// registered; every failed step is named and changes the exit status
// (options.h). Here: the command line, and the mode it asks for.
#include <stdio.h>

#include <string>
#include <vector>

#include "batch/platform_io/platform_io.h"
#include "batch/program/addin_life.h"
#include "batch/program/csv_mode.h"
#include "batch/program/options.h"
#include "batch/program/output_file.h"
#include "batch/program/pairs_mode.h"
#include "batch/program/run_status.h"
#include "batch/program/table_mode.h"

int main(int argc, char** argv) {
  PrepareStandardStreams();
  PrepareHeap();
  CatchInterrupts(Interrupted, RemoveOpenTemporaryFile);
  const std::vector<std::string> args = ProgramArguments(argc, argv);
  std::vector<const char*> arg_texts;
  for (const std::string& a : args) arg_texts.push_back(a.c_str());
  const ProgramOptions options = ParseProgramOptions(static_cast<int>(arg_texts.size()), arg_texts.data());
  if (!options.usageError.empty()) {
    fprintf(stderr, "kqa_batch: %s\n%s", options.usageError.c_str(), kProgramUsage);
    return kExitUsage;
  }
  if (options.help) {
    fputs(kProgramUsage, stdout);
    return fflush(stdout) == 0 && !ferror(stdout) ? kExitComplete : kExitWriteError;
  }
  if (options.version) return ShowVersion();
  switch (options.mode) {
    case ProgramMode::kCsv: RunCsv(options); break;
    case ProgramMode::kPairs: RunPairs(options); break;
    case ProgramMode::kTable: RunTable(); break;
  }
  TellInterrupt();
  if (fflush(stdout) != 0 || ferror(stdout)) {
    fprintf(stderr, "kqa_batch: writing standard output failed\n");
    RaiseStatus(kExitWriteError);
  }
  return RunStatus();
}
