// The batch program's command line.
#pragma once

#include <string>
#include <vector>

#include "batch/csv/csv_engine.h"

enum class ProgramMode { kTable, kPairs, kCsv };

// Exit statuses; when several apply, the highest.
enum ProgramExitStatus {
  kExitComplete = 0,    // every row or pair computed and written
  kExitBadRows = 1,     // some rows or arguments are not two numbers; the rest computed
  kExitUsage = 2,       // usage, or the input cannot be read: nothing computed
  kExitAddInLife = 3,   // a step of the add-in's life failed (before the results: none computed)
  kExitReadError = 4,   // reading failed midway; the rows before it are written
  kExitWriteError = 5,  // writing failed (full disk, closed pipe); what was written stays (an
                        // --output file: left as it was)
  kExitInterrupted = 130,  // Ctrl-C, at a whole row; what was written stays
  kExitTerminated = 143,   // SIGTERM, likewise
};

struct NumberPair {
  double kappa, tempt;
};

// The CSV engine's defaults, on one thread per core.
CsvEngineOptions CsvOptionsOnEveryCore();

struct ProgramOptions {
  ProgramMode mode = ProgramMode::kTable;
  std::string csvPath;             // "-" for standard input
  // What the CSV mode hands the CSV engine: the dialect, decimal separator,
  // columns, t50_kind column and threads (one per core unless --threads).
  CsvEngineOptions csv = CsvOptionsOnEveryCore();
  std::vector<NumberPair> pairs;   // the pairs whose two members are numbers
  std::vector<std::string> badArguments;  // messages, one per argument that is no number or out of range
  std::string usageError;          // set: print the usage, exit status 2

  // How the program runs and reports.
  std::string outputPath;          // --output: the CSV results into this file; empty: standard output
  bool verbose = false;            // --verbose: the add-in's life told in the CSV mode too
  bool help = false;               // --help, -h: the usage on standard output, nothing else
  bool version = false;            // --version: the versions, nothing else
};

ProgramOptions ParseProgramOptions(int argc, const char* const* argv);

extern const char kProgramUsage[];
