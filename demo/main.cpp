// The add-in's life in the substitute host, as a user of the spreadsheet host
// would see it, with T50 for a table of cases, for given pairs, or for a CSV file.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "demo/binary_stdio.h"
#include "demo/csv_batch.h"
#include "demo/demo_options.h"
#include "demo/number_text.h"
#include "substitute_host/substitute_host.h"

namespace {

// Main switches this before the first line goes to it, so in the CSV mode standard output carries
// the result rows and nothing else.
FILE* lifecycle = stdout;  // standard error in the CSV mode

// A module without the entry leaves value at 0. The call is an argument of the caller's fprintf,
// so the note about the missing entry comes out before the caller's "->" line.
int CallInt(const char* name) {
  int value = 0;
  if (!HostCallIntEntry(name, &value)) fprintf(lifecycle, "  (the module exports no %s)\n", name);
  return value;
}

// Makes line ends visible, so that a debugger message stays on one output line: Halted followed by
// a carriage return prints as Halted\r.
std::string Printable(const char* text) {
  std::string s;
  for (const char* p = text; *p; ++p) {
    if (*p == '\r') s += "\\r";
    else if (*p == '\n') s += "\\n";
    else s += *p;
  }
  return s;
}

std::string Shortest(double x) {
  std::string s;
  AppendShortest(s, x);
  return s;
}

// The caller takes HostAlertCount() before an entry point runs and passes it as first, so just the
// alerts raised since then are shown.
void ShowAlertsFrom(int first) {
  for (int i = first; i < HostAlertCount(); ++i) {
    const HostAlert* a = HostAlertAt(i);
    if (!a) break;
    std::string text = a->text;
    // The step leads past the newline that was just put back; without it find would return the
    // same one forever. For a newline at 1 the search goes on at 4, on the bar.
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 3) text.replace(at, 1, "\n  |");
    fprintf(lifecycle, "  alert (type %d, %s):\n  |%s\n", a->type, a->type == 2 ? "information" : "other",
            text.c_str());
  }
}

// Texts 0 to 2 (procedure, type text, function name) are taken as present. The later ones are read
// after a check against textCount, because a registration may end early.
void ShowRegistration() {
  for (int i = 0; i < HostRegistrationCount(); ++i) {
    const HostRegistration* r = HostRegistrationAt(i);
    std::string args = r->textCount > 3 ? r->texts[3] : "";
    fprintf(lifecycle, "  registered, as the function wizard shows it:\n");
    fprintf(lifecycle, "    category     %s\n", r->textCount > 5 ? r->texts[5] : "");
    fprintf(lifecycle, "    function     %s(%s)\n", r->texts[2], args.c_str());
    fprintf(lifecycle, "    description  %s\n", r->textCount > 8 ? r->texts[8] : "");
    size_t start = 0;
    // Walks the comma-separated argument names in step with their help texts: "kappa,tempt" pairs
    // kappa with column 9 and tempt with column 10. An empty list prints nothing, and the last
    // name ends the loop at the break.
    for (int a = 0; start <= args.size() && !args.empty(); ++a) {
      const size_t comma = args.find(',', start);
      const std::string name = args.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      const int column = 9 + a;  // argument helps follow the function help
      const bool has_help = column < r->textCount && r->texts[column][0] != '\0';
      fprintf(lifecycle, "    %-12s %s\n", name.c_str(), has_help ? r->texts[column] : "(no help text)");
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    fprintf(lifecycle, "    procedure    %s, type text %s\n", r->texts[0], r->texts[1]);
  }
}

// Has the shape RunCsvBatch wants for its callback; the context pointer is not used, so PrintPairs
// passes null. Going through the host by name exercises the registration as well as the function.
double Evaluate(double kappa, double tempt, void*) {
  double t50 = 0;
  HostEvaluate("LinExpT50", kappa, tempt, &t50);
  return t50;
}

// Exact comparison is meant: a search that finds no half-time returns the end itself, not a value
// near it. With tempt 1 an answer of 10 or 0 is an end. With tempt 0 both ends coincide, so
// nothing is marked.
bool IsIntervalEnd(double tempt, double t50) {
  return tempt != 0 && (t50 == 10 * tempt || t50 == 0);
}

void PrintPairs(const std::vector<NumberPair>& pairs) {
  printf("  %14s %14s   %s\n", "kappa", "tempt", "T50");
  bool any_end = false;
  for (const NumberPair& p : pairs) {
    const double t50 = Evaluate(p.kappa, p.tempt, nullptr);
    const bool end = IsIntervalEnd(p.tempt, t50);
    // Remembered over all rows, so that the footnote is printed once, and not at all when no row
    // has a star.
    any_end = any_end || end;
    printf("  %14s %14s   %s%s\n", Shortest(p.kappa).c_str(), Shortest(p.tempt).c_str(),
           Shortest(t50).c_str(), end ? "  *" : "");
  }
  if (any_end)
    printf("  * an end of the search interval [0, 10*tempt]: no half-time was found inside it.\n"
           "    For kappa above about 1101.22 the fraction is still above one half at 10*tempt;\n"
           "    the search then returns 10*tempt (kappa up to about 2202.55) or 0 (above).\n");
}

// Appends the whole input to data; false means that the file could not be opened. Standard input
// is left open, since it was not opened here.
bool ReadAll(const std::string& path, std::string* data) {
  FILE* f = path == "-" ? stdin : fopen(path.c_str(), "rb");
  if (!f) return false;
  char chunk[1 << 16];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) data->append(chunk, n);
  if (f != stdin) fclose(f);
  return true;
}

}  // namespace

// Exit status 2 means that the run could not start: wrong usage, an unreadable CSV file, or a
// module that was not found or loaded. Status 1 means that it ran but some arguments or CSV rows
// were bad. The entry points are called in the order open, add, evaluate, remove, close, and each
// relies on the module staying loaded until HostUnloadAddIn.
int main(int argc, char** argv) {
  UseBinaryStdio();
  const DemoOptions options = ParseDemoOptions(argc, argv);
  if (!options.usageError.empty()) {
    fprintf(stderr, "demo: %s\n%s", options.usageError.c_str(), kDemoUsage);
    return 2;
  }
  std::string csv;
  // The input is read in full before the module is loaded, so an unreadable file ends the run
  // without any host call.
  if (options.mode == DemoMode::kCsv) {
    lifecycle = stderr;
    if (!ReadAll(options.csvPath, &csv)) {
      fprintf(stderr, "demo: cannot read %s\n%s", options.csvPath.c_str(), kDemoUsage);
      return 2;
    }
  }
  int status = 0;
  // A bad argument does not stop the run: the remaining pairs are still evaluated, and the status
  // tells of the failure at the end.
  for (const std::string& m : options.badArguments) {
    fprintf(stderr, "demo: %s\n", m.c_str());
    status = 1;
  }

  char path[1024];
  if (!HostPathBesideProgram(MODULE_FILE, path, sizeof path)) {
    fprintf(stderr, "demo: cannot tell where the program lies\n");
    return 2;
  }
  // Begins before the load and ends after the unload, so that messages sent during either are
  // captured too.
  HostDebugCaptureBegin();
  if (!HostLoadAddIn(path)) {
    fprintf(stderr, "demo: cannot load %s\n", path);
    return 2;
  }
  fprintf(lifecycle, "loaded %s\n", HostAddInPath());
  // One size is passed for both buffers, so they must stay equally long.
  char file_version[64], product_version[64];
  if (HostModuleVersion(file_version, product_version, sizeof file_version))
    fprintf(lifecycle, "  version record: file %s, product %s\n", file_version, product_version);
  else
    fprintf(lifecycle, "  no version record (a native build)\n");

  fprintf(lifecycle, "xlAutoOpen -> %d\n", CallInt("xlAutoOpen"));
  ShowRegistration();

  XLOPER action = {};
  action.xltype = xltypeInt;
  action.val.w = 1;
  LPXLOPER info = nullptr;
  // The text is counted, not zero-terminated: its first byte is the length, which the precision in
  // %.*s takes, and the characters start one byte later. An error value or a missing answer falls
  // through to "no text".
  if (HostCallOperEntry("xlAddInManagerInfo", &action, &info) && info && info->xltype == xltypeStr)
    fprintf(lifecycle, "xlAddInManagerInfo(1) -> \"%.*s\" (the add-in manager's long name)\n",
            info->val.str[0], reinterpret_cast<const char*>(info->val.str) + 1);
  else
    fprintf(lifecycle, "xlAddInManagerInfo(1) -> no text\n");

  int alerts = HostAlertCount();
  fprintf(lifecycle, "xlAutoAdd -> %d\n", CallInt("xlAutoAdd"));
  ShowAlertsFrom(alerts);

  if (options.mode == DemoMode::kCsv) {
    std::string out, errors;
    // Room for the input plus half as much again for the added results: 1000 bytes reserve 1564. A
    // longer output merely makes the string grow.
    out.reserve(csv.size() + csv.size() / 2 + 64);
    const CsvBatchResult r = RunCsvBatch(csv.data(), csv.size(), Evaluate, nullptr, out, errors);
    fwrite(out.data(), 1, out.size(), stdout);
    // Flushed before the messages are written, so that the rows come first when both streams go to
    // the same place.
    fflush(stdout);
    fputs(errors.c_str(), stderr);
    fprintf(stderr, "computed %ld rows, %ld bad\n", r.rows, r.badRows);
    if (r.badRows) status = 1;
  } else if (options.mode == DemoMode::kPairs) {
    printf("LinExpT50(kappa, tempt), evaluated through the registered function:\n");
    PrintPairs(options.pairs);
  } else {
    printf("LinExpT50(kappa, tempt) for representative cases, through the registered function:\n");
    // The cases include a zero and a negative tempt. By the footnote in PrintPairs, kappa 1500
    // lies above 1101.22 and below 2202.55, so it shows an answer of 10 with a star.
    PrintPairs({{0, 1}, {1, 1}, {0.5, 2}, {2, 10}, {10, 60}, {-1, 1}, {1000, 1}, {1, -1}, {7, 0}, {1500, 1}});
  }

  alerts = HostAlertCount();
  fprintf(lifecycle, "xlAutoRemove -> %d\n", CallInt("xlAutoRemove"));
  ShowAlertsFrom(alerts);
  fprintf(lifecycle, "xlAutoClose -> %d\n", CallInt("xlAutoClose"));
  // Unloading comes before the memory count is printed, so the figure covers whatever the module
  // gives back while it unloads.
  HostUnloadAddIn();
  fprintf(lifecycle, "unloaded; host memory outstanding: %d\n", HostOutstandingAllocations());
  HostDebugCaptureEnd();
  if (HostDebugMessageCount() == 0) {
    fprintf(lifecycle, "debugger output: none\n");
  } else {
    fprintf(lifecycle, "debugger output:\n");
    for (int i = 0; i < HostDebugMessageCount() && HostDebugMessageAt(i); ++i)
      fprintf(lifecycle, "  \"%s\"\n", Printable(HostDebugMessageAt(i)).c_str());
  }
  return status;
}
