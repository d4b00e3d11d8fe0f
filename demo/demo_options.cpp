#include "demo/demo_options.h"

#include <string.h>

#include "demo/number_text.h"

const char kDemoUsage[] =
    "usage: demo [--native] [KAPPA TEMPT ...]\n"
    "       demo [--native] --csv FILE    (FILE '-' reads standard input)\n"
    "  no arguments: a table of representative cases\n"
    "  KAPPA TEMPT ...: T50 for each pair\n"
    "  --csv: rows 'kappa,tempt' in, 'kappa,tempt,t50' out\n";

DemoOptions ParseDemoOptions(int argc, const char* const* argv) {
  DemoOptions o;
  std::vector<std::string> numbers;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    double ignored;
    if (strcmp(a, "--csv") == 0) {
      if (i + 1 >= argc) {
        o.usageError = "--csv needs a file name";
        return o;
      }
      o.mode = DemoMode::kCsv;
      o.csvPath = argv[++i];
    } else if (strcmp(a, "--native") == 0) {
      // chosen by the script that starts the host; nothing to do here
    } else if (a[0] == '-' && a[1] != '\0' && !ParseNumber(a, &ignored)) {
      o.usageError = std::string("unknown option ") + a;
      return o;
    } else {
      numbers.push_back(a);
    }
  }
  if (o.mode == DemoMode::kCsv) {
    if (!numbers.empty()) o.usageError = "--csv takes no number arguments";
    return o;
  }
  if (numbers.empty()) return o;
  if (numbers.size() % 2 != 0) {
    o.usageError = "numbers come in pairs: KAPPA TEMPT";
    return o;
  }
  o.mode = DemoMode::kPairs;
  for (size_t i = 0; i < numbers.size(); i += 2) {
    NumberPair p;
    const bool k = ParseNumber(numbers[i], &p.kappa);
    const bool t = ParseNumber(numbers[i + 1], &p.tempt);
    if (!k) o.badArguments.push_back("kappa '" + numbers[i] + "' is not a number");
    if (!t) o.badArguments.push_back("tempt '" + numbers[i + 1] + "' is not a number");
    if (k && t) o.pairs.push_back(p);
  }
  return o;
}
