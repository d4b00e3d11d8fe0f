// The batch path: rows "kappa,tempt" in, rows "kappa,tempt,t50" out.
#pragma once

#include <stddef.h>

#include <string>

typedef double (*PairFunction)(double kappa, double tempt, void* context);

struct CsvBatchResult {
  long rows;     // rows computed and written
  long badRows;  // rows reported in errors
};

// Reads all of input; appends the output rows to out and one message per bad
// row (with its line number and text) to errors. A first row of two fields
// that are not numbers is a header, answered by a header.
CsvBatchResult RunCsvBatch(const char* input, size_t size, PairFunction f, void* context,
                           std::string& out, std::string& errors);
