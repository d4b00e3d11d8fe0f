// The module's results as the batch program writes them ("kappa,tempt,t50"),
// and the check's cases with what each row shows.
#pragma once

#include <string>
#include <vector>

struct ResultRow {
  double kappa;
  double tempt;
  double t50;
};

struct CheckCase {
  double kappa;
  double tempt;
  std::string shows;
};

// Each returns false with a message naming the file and line.
bool ReadResultRows(const char* path, std::vector<ResultRow>* rows, std::string* error);
bool ReadCheckCases(const char* path, std::vector<CheckCase>* cases, std::string* error);
