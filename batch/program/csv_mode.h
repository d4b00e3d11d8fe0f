// The CSV mode: a table in, the same table out with t50 added, to standard
// output or an --output file; the CSV engine's end told and mapped to the exit
// status. The add-in's life goes to standard error, held back without
// --verbose.
#pragma once

#include "batch/program/options.h"

void RunCsv(const ProgramOptions& options);
