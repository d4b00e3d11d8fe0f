// The pairs mode: T50 for each pair of numbers given on the command line.
#pragma once

#include <vector>

#include "batch/program/options.h"
#include "substitute_host/substitute_host.h"

void RunPairs(const ProgramOptions& options);

// The pairs' table, as the pairs and the table mode print it, with a note
// when an answer is an end of the search interval.
void PrintPairs(const HostRegistration* t50, const std::vector<NumberPair>& pairs);
