/*
 * Turns the command line into a DemoOptions in two passes: the first sorts arguments into options
 * and number texts, the second reads those texts two by two. A usage error ends parsing with its
 * message in usageError. A text that cannot be read as a number goes to badArguments instead, and
 * the other pairs are kept.
 */
#include "demo/demo_options.h"

#include <string.h>

#include "demo/number_text.h"
#include "demo/safe_text.h"

const char kDemoUsage[] =
    "usage: demo [--native] [KAPPA TEMPT ...]\n"
    "       demo [--native] --csv FILE    (FILE '-' reads standard input)\n"
    "  no arguments: a table of representative cases\n"
    "  KAPPA TEMPT ...: T50 for each pair\n"
    "  --csv: rows 'kappa,tempt' in, 'kappa,tempt,t50' out as they are computed\n"
    "exit status (the highest that applies):\n"
    "  0 every row or pair computed and written\n"
    "  1 some rows or arguments are not two numbers or are out of range (the first 100 are named);\n"
    "    the rest computed\n"
    "  2 usage error, or the input cannot be read (missing, a directory, a device, no permission,\n"
    "    standard input closed): nothing computed\n"
    "  3 a step of the add-in's life failed (load, registration, an entry point, host memory left\n"
    "    over, the x87 control word changed); before the results, nothing is computed\n"
    "  4 reading the input failed midway; the rows before it are written\n"
    "  5 writing standard output failed (full disk, closed pipe); the rows written before it stay\n";

namespace {

std::string Complaint(const char* what, const std::string& text, NumberRead read) {
  return std::string(what) + " '" + SafeExcerpt(text) + "' " +
         (read == NumberRead::kOutOfRange ? "is out of the range of a double" : "is not a number");
}

}  // namespace

DemoOptions ParseDemoOptions(int argc, const char* const* argv) {
  DemoOptions o;
  std::vector<std::string> numbers;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    double ignored;
    // Without this test a negative number such as -5 would be refused as an unknown option. One
    // out of range passes too, so that the second pass can name it.
    const bool number_like = ReadNumber(a, &ignored) != NumberRead::kNotANumber;
    if (strcmp(a, "--csv") == 0) {
      if (i + 1 >= argc) {
        o.usageError = "--csv needs a file name";
        return o;
      }
      o.mode = DemoMode::kCsv;
      // Takes the next argument whatever it looks like: "--csv --native" reads a file named
      // --native.
      o.csvPath = argv[++i];
    } else if (strcmp(a, "--native") == 0) {
      // chosen by the script that starts the host; nothing to do here
    } else if (a[0] == '-' && a[1] != '\0' && !number_like) {
      o.usageError = "unknown option " + SafeExcerpt(a);
      return o;
    } else {
      // Texts are kept even when unreadable, a lone "-" too, so that a bad one holds its place and
      // the later pairs do not shift.
      numbers.push_back(a);
    }
  }
  // Checked after the loop, so numbers are refused both before and after --csv.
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
    const NumberRead k = ReadNumber(numbers[i], &p.kappa);
    const NumberRead t = ReadNumber(numbers[i + 1], &p.tempt);
    // Each half is judged by itself: "x y 3 4" gives two complaints and the pair (3, 4).
    if (k != NumberRead::kNumber) o.badArguments.push_back(Complaint("kappa", numbers[i], k));
    if (t != NumberRead::kNumber) o.badArguments.push_back(Complaint("tempt", numbers[i + 1], t));
    if (k == NumberRead::kNumber && t == NumberRead::kNumber) o.pairs.push_back(p);
  }
  return o;
}
