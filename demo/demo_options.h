// The demo's command line.
#pragma once

#include <string>
#include <vector>

enum class DemoMode { kTable, kPairs, kCsv };

struct NumberPair {
  double kappa, tempt;
};

struct DemoOptions {
  DemoMode mode = DemoMode::kTable;
  std::string csvPath;             // "-" for standard input
  std::vector<NumberPair> pairs;   // the pairs whose two members are numbers
  std::vector<std::string> badArguments;  // messages, one per argument that is no number
  std::string usageError;          // set: print the usage, exit status 2
};

DemoOptions ParseDemoOptions(int argc, const char* const* argv);

extern const char kDemoUsage[];
