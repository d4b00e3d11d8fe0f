// The add-in's life in the substitute host, as a user of the spreadsheet host
// would see it, with T50 for a table of cases, for given pairs, or for a CSV file.
// Results come only from the function the add-in registered; every failed step
// is named and changes the exit status (options.h).
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "build_time.h"
#include "batch/csv/csv_batch.h"
#include "batch/program/options.h"
#include "batch/program/progress_line.h"
#include "batch/number_text/number_text.h"
#include "batch/platform_io/program_io.h"
#include "batch/csv/safe_text.h"
#include "common/module_files.h"
#include "model/linexp.h"
#include "substitute_host/substitute_host.h"

namespace {

FILE* lifecycle = stdout;  // standard error in the CSV mode
// In the CSV mode without --verbose the life is held back, and told only
// once a step fails.
bool life_held = false;
std::string held_life;
int status = kExitComplete;
volatile sig_atomic_t interrupt_status = 0;  // 130 or 143 once interrupted

void Interrupted(int s) {
  interrupt_status = s;
  InterruptCsvBatch();
}

void Raise(int s) {
  if (s > status) status = s;
}

// Tells a piece of the add-in's life (printf form).
void Tell(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char small[512];
  const int n = vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string text = small;
  if (n >= static_cast<int>(sizeof small)) {
    text.resize(static_cast<size_t>(n) + 1);
    va_start(args, format);
    vsnprintf(&text[0], text.size(), format, args);
    va_end(args);
    text.resize(static_cast<size_t>(n));
  }
  if (life_held) held_life += text;
  else fputs(text.c_str(), lifecycle);
}

void LifeFailed(const std::string& what) {
  if (life_held) {  // the life so far, up to the step that failed
    life_held = false;
    fputs(held_life.c_str(), lifecycle);
    held_life.clear();
  }
  fprintf(stderr, "kqa_batch: %s\n", what.c_str());
  Raise(kExitAddInLife);
}

// An int entry point that must answer 1.
int CallStep(const char* name) {
  int value = 0;
  if (!HostCallIntEntry(name, &value)) {
    Tell("  (the module exports no %s)\n", name);
    LifeFailed(std::string("the module exports no ") + name);
  } else if (value != 1) {
    LifeFailed(std::string(name) + " answered " + std::to_string(value) + ", not 1");
  }
  return value;
}

std::string Shortest(double x) {
  std::string s;
  AppendShortest(s, x);
  return s;
}

void ShowAlertsFrom(int first) {
  for (int i = first; i < HostAlertCount(); ++i) {
    const HostAlert* a = HostAlertAt(i);
    if (!a) break;
    std::string text = a->text;
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 3) text.replace(at, 1, "\n  |");
    Tell("  alert (type %d, %s):\n  |%s\n", a->type, a->type == 2 ? "information" : "other",
            text.c_str());
  }
}

void ShowRegistration() {
  for (int i = 0; i < HostRegistrationCount(); ++i) {
    const HostRegistration* r = HostRegistrationAt(i);
    std::string args = r->textCount > kColumnArgumentText ? r->texts[kColumnArgumentText] : "";
    Tell("  registered, as the function wizard shows it:\n");
    Tell("    category     %s\n", r->textCount > kColumnCategory ? r->texts[kColumnCategory] : "");
    Tell("    function     %s(%s)\n", r->texts[kColumnFunctionText], args.c_str());
    Tell("    description  %s\n", r->textCount > kColumnFunctionHelp ? r->texts[kColumnFunctionHelp] : "");
    size_t start = 0;
    for (int a = 0; start <= args.size() && !args.empty(); ++a) {
      const size_t comma = args.find(',', start);
      const std::string name = args.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      const int column = kColumnArgumentHelp + a;
      const bool has_help = column < r->textCount && r->texts[column][0] != '\0';
      Tell("    %-12s %s\n", name.c_str(), has_help ? r->texts[column] : "(no help text)");
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    Tell("    procedure    %s, type text %s\n", r->texts[kColumnProcedure], r->texts[kColumnTypeText]);
  }
}

std::string PathTooLong(size_t length) {
  return "the module's path is " + std::to_string(length) +
         " characters long; the host hands an add-in its own name as a counted text of at most " +
         std::to_string(kCountedTextMax) +
         " characters, so the add-in cannot register its function. Build in a shorter path: "
         "clone or move the project to a directory higher up.";
}

// Why LinExpT50 is not registered, from what the host saw.
std::string RegistrationFailure() {
  const size_t length = strlen(HostAddInPath());
  if (length > kCountedTextMax) return PathTooLong(length);
  bool tried = false;
  for (int i = 0; i < HostCallCount(); ++i) {
    const HostCallRecord* c = HostCallAt(i);
    if (!c) break;
    if ((c->xlfn & kFunctionNumberBits) == (xlGetName & kFunctionNumberBits) && (c->xlfn & xlSpecial) && c->rc != xlretSuccess)
      return "the host could not tell the add-in its name (xlGetName gave code " + std::to_string(c->rc) + ")";
    if (c->xlfn == xlfRegister) {
      if (c->rc != xlretSuccess)
        return "the host refused the registration (xlfRegister gave code " + std::to_string(c->rc) + ")";
      tried = true;
    }
  }
  return tried ? "the host did not accept the registration's texts" : "xlAutoOpen made no registration";
}

bool EvaluateT50(double kappa, double tempt, double* t50, void*) {
  return HostEvaluate("LinExpT50", kappa, tempt, t50) != 0;
}

void PrintPairs(const std::vector<NumberPair>& pairs) {
  printf("  %14s %14s   %s\n", "kappa", "tempt", "T50");
  bool any_end = false;
  for (const NumberPair& p : pairs) {
    if (interrupt_status) return;
    double t50 = 0;
    if (!EvaluateT50(p.kappa, p.tempt, &t50, nullptr)) {
      LifeFailed("LinExpT50 is no longer registered");
      return;
    }
    const bool end = IsIntervalEnd(p.tempt, t50);
    any_end = any_end || end;
    printf("  %14s %14s   %s%s\n", Shortest(p.kappa).c_str(), Shortest(p.tempt).c_str(),
           Shortest(t50).c_str(), end ? "  *" : "");
  }
  if (any_end)
    printf("  * an end of the search interval [0, 10*tempt]: no half-time was found inside it.\n"
           "    For kappa above about 1101.22 the fraction is still above one half at 10*tempt;\n"
           "    the search then returns 10*tempt (kappa up to about 2202.55) or 0 (above).\n");
}

long long ReadInputSource(void* file, char* buffer, size_t size, std::string* reason) {
  return ReadInput(static_cast<InputFile*>(file)->handle, buffer, size, reason);
}

std::string Shown(const std::string& path) { return "'" + SafeExcerpt(path, 400) + "'"; }

// Through the function bound once, as a spreadsheet binds a formula.
bool EvaluateBoundT50(double kappa, double tempt, double* t50, void* bound) {
  return HostEvaluateBound(static_cast<const HostRegistration*>(bound), kappa, tempt, t50) != 0;
}

// The results go to output when it is set, else to standard output.
void RunCsv(InputFile* input, const ProgramOptions& options, OutputFile* output) {
  CsvBatchOptions batch;
  batch.threads = options.threads ? options.threads : static_cast<int>(std::thread::hardware_concurrency());
  batch.dialect = options.dialect;
  batch.decimal = options.decimal;
  batch.kappa = options.kappaColumn;
  batch.tempt = options.temptColumn;
  batch.kindColumn = options.kindColumn;
  batch.t50Header = options.t50Header;
  const ByteSink results = output ? ByteSink{WriteOutput, output, nullptr}
                                  : ByteSink{WriteStandardOutput, nullptr, TakeBackStandardOutput};
  // Not over results that go to the same screen.
  if (output || !StandardOutputIsTerminal()) StartProgressLine(InputSize(input));
  const CsvBatchResult r = RunCsvBatch({ReadInputSource, input}, EvaluateBoundT50,
                                       const_cast<HostRegistration*>(HostBindFunction("LinExpT50")), results,
                                       {WriteBesideProgressLine, nullptr, nullptr}, batch);
  StopProgressLine();
  const std::string& name = options.csvPath;
  const std::string shown = name == "-" ? "standard input" : Shown(name);
  switch (r.end) {
    case BatchEnd::kComplete: break;
    case BatchEnd::kRefused:
      fprintf(stderr, "kqa_batch: cannot compute %s: %s\n", shown.c_str(), r.reason.c_str());
      Raise(kExitUsage);
      break;
    case BatchEnd::kReadError:
      if (r.lines == 0) {  // not one line could be read
        fprintf(stderr, "kqa_batch: cannot read %s: %s\n", shown.c_str(), r.reason.c_str());
        Raise(kExitUsage);
      } else {
        fprintf(stderr, "kqa_batch: reading %s failed after line %lld: %s\n", shown.c_str(), r.lines, r.reason.c_str());
        Raise(kExitReadError);
      }
      break;
    case BatchEnd::kWriteError:
      fprintf(stderr, "kqa_batch: writing %s failed: %s\n",
              output ? Shown(options.outputPath).c_str() : "standard output", r.reason.c_str());
      Raise(kExitWriteError);
      break;
    case BatchEnd::kEvaluationFailed:
      LifeFailed("LinExpT50 could no longer be evaluated; stopped after the rows written");
      break;
    case BatchEnd::kInterrupted:
      fprintf(stderr, "kqa_batch: interrupted after %lld rows\n", r.rows);
      Raise(interrupt_status ? interrupt_status : kExitInterrupted);
      break;
  }
  fprintf(stderr, "computed %lld rows, %lld bad\n", r.rows, r.badRows);
  if (r.badRows) Raise(kExitBadRows);
}

// The life up to the results; false when results would be meaningless.
bool OpenAddIn() {
  char path[1024];
  if (!PathBesideProgram(MODULE_FILE, path, sizeof path)) {
    LifeFailed("cannot tell where the program lies (its path may be too long)");
    return false;
  }
  HostDebugCaptureBegin();
  if (!HostLoadAddIn(path)) {
    LifeFailed("cannot load " + SafeExcerpt(path, 1024) +
               (strlen(path) > kCountedTextMax ? "; " + PathTooLong(strlen(path)) : std::string()));
    return false;
  }
  Tell("loaded %s\n", HostAddInPath());
  char file_version[64], product_version[64];
  if (ModuleVersion(path, file_version, product_version, sizeof file_version))
    Tell("  version record: file %s, product %s\n", file_version, product_version);
  else
    Tell("  no version record (a native build)\n");

  Tell("xlAutoOpen -> %d\n", CallStep("xlAutoOpen"));
  ShowRegistration();
  double probe;
  if (!HostEvaluate("LinExpT50", 0, 1, &probe)) {
    LifeFailed("LinExpT50 is not registered: " + RegistrationFailure() + "\nkqa_batch: nothing computed");
    return false;
  }
  return status < kExitAddInLife;
}

void CloseAddIn() {
  const int alerts = HostAlertCount();
  Tell("xlAutoRemove -> %d\n", CallStep("xlAutoRemove"));
  ShowAlertsFrom(alerts);
  Tell("xlAutoClose -> %d\n", CallStep("xlAutoClose"));
  double probe;
  if (HostEvaluate("LinExpT50", 0, 1, &probe)) LifeFailed("LinExpT50 is still defined after xlAutoClose");
  HostUnloadAddIn();
  const int outstanding = HostOutstandingAllocations();
  Tell("unloaded; host memory outstanding: %d\n", outstanding);
  if (outstanding != 0) LifeFailed("the add-in kept host memory it should have freed");
  if (HostUnknownFrees() != 0) LifeFailed("the add-in freed memory the host never gave it");
  if (HostFpuWordChanges() != 0)
    LifeFailed("the add-in gave the host back a changed x87 control word " + std::to_string(HostFpuWordChanges()) +
               " times");
}

void ShowDebugOutput() {
  HostDebugCaptureEnd();
  if (HostDebugMessageCount() == 0) {
    Tell("debugger output: none\n");
  } else {
    life_held = false;  // the diagnostics of failed host calls: problems, told in any case
    Tell("debugger output:\n");
    for (int i = 0; i < HostDebugMessageCount() && HostDebugMessageAt(i); ++i)
      Tell("  \"%s\"\n", SafeExcerpt(HostDebugMessageAt(i), 1024).c_str());
  }
}

// The results file kept when the run succeeded, else left as it was.
void FinishOutput(OutputFile* output, const std::string& name) {
  std::string reason, removed = ", and the temporary file is removed";
  if (status <= kExitBadRows && !interrupt_status) {
    if (KeepOutput(output, &reason)) return;
    fprintf(stderr, "kqa_batch: cannot put the results in place as %s: %s\n", Shown(name).c_str(), reason.c_str());
    Raise(kExitWriteError);
  } else if (!DiscardOutput(output, &reason)) {
    removed = "; the temporary file " + Shown(output->temporary) + " could not be removed (" + reason +
              "): delete it";
  }
  fprintf(stderr, "kqa_batch: the results are not saved: %s %s%s\n", Shown(name).c_str(),
          output->existed ? "is left as it was" : "is not created", removed.c_str());
}

// The program's version, the module's version record and the build's date.
int ShowVersion() {
  printf("kqa_batch %s\n", KQA_VERSION);
  char path[1024];
  if (!PathBesideProgram(MODULE_FILE, path, sizeof path) || !HostLoadAddIn(path)) {
    printf("module %s: cannot be loaded\n", MODULE_FILE);
    fprintf(stderr, "kqa_batch: cannot load %s\n", SafeExcerpt(path, 1024).c_str());
    return kExitAddInLife;
  }
  char file_version[64], product_version[64];
  if (ModuleVersion(path, file_version, product_version, sizeof file_version))
    printf("module %s: file version %s, product version %s", MODULE_FILE, file_version, product_version);
  else
    printf("module %s: no version record (a native build)", MODULE_FILE);
  HostUnloadAddIn();
  // The module's greeting shows the same date: both come from the build's epoch.
  printf("; built on %s at %s UTC\n", KQA_BUILD_DATE, KQA_BUILD_TIME);
  return fflush(stdout) == 0 && !ferror(stdout) ? kExitComplete : kExitWriteError;
}

}  // namespace

int main(int argc, char** argv) {
  PrepareStandardStreams();
  CatchInterrupts(Interrupted);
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
  InputFile input = {};
  OutputFile output = {};
  const bool to_file = !options.outputPath.empty();
  if (options.mode == ProgramMode::kCsv) {
    lifecycle = stderr;
    life_held = !options.verbose;
    std::string reason;
    if (!OpenInput(options.csvPath, &input, &reason)) {
      fprintf(stderr, "kqa_batch: cannot read %s: %s\n",
              options.csvPath == "-" ? "standard input" : ("'" + SafeExcerpt(options.csvPath, 400) + "'").c_str(),
              reason.c_str());
      return kExitUsage;
    }
    if (to_file && !OpenOutput(options.outputPath, &output, &reason)) {
      fprintf(stderr, "kqa_batch: cannot write %s: %s\n", Shown(options.outputPath).c_str(), reason.c_str());
      CloseInput(&input);
      return kExitUsage;
    }
  }
  for (const std::string& m : options.badArguments) {
    fprintf(stderr, "kqa_batch: %s\n", m.c_str());
    Raise(kExitBadRows);
  }

  if (OpenAddIn()) {
    XLOPER action = {};
    action.xltype = xltypeInt;
    action.val.w = 1;
    LPXLOPER info = nullptr;
    if (HostCallOperEntry("xlAddInManagerInfo", &action, &info) && info && info->xltype == xltypeStr &&
        info->val.str) {
      Tell("xlAddInManagerInfo(1) -> \"%.*s\" (the add-in manager's long name)\n",
              info->val.str[0], reinterpret_cast<const char*>(info->val.str) + 1);
    } else {
      Tell("xlAddInManagerInfo(1) -> no text\n");
      LifeFailed("xlAddInManagerInfo gave no long name");
    }
    const int alerts = HostAlertCount();
    Tell("xlAutoAdd -> %d\n", CallStep("xlAutoAdd"));
    ShowAlertsFrom(alerts);

    if (options.mode == ProgramMode::kCsv) {
      RunCsv(&input, options, to_file ? &output : nullptr);
    } else if (options.mode == ProgramMode::kPairs) {
      printf("LinExpT50(kappa, tempt), evaluated through the registered function:\n");
      PrintPairs(options.pairs);
    } else {
      printf("LinExpT50(kappa, tempt) for representative cases, through the registered function:\n");
      PrintPairs({{0, 1}, {1, 1}, {0.5, 2}, {2, 10}, {10, 60}, {-1, 1}, {1000, 1}, {1, -1}, {7, 0}, {1500, 1}});
    }
    CloseAddIn();
  } else if (HostAddInPath()[0] != '\0') {
    Tell("xlAutoClose -> %d\n", CallStep("xlAutoClose"));
    HostUnloadAddIn();
    Tell("unloaded\n");
  }
  ShowDebugOutput();
  // Closed first: on Windows a file still open cannot be replaced, and the
  // output may be the input itself.
  if (options.mode == ProgramMode::kCsv) CloseInput(&input);
  if (interrupt_status && status < interrupt_status) {  // not yet told by the batch
    fprintf(stderr, "kqa_batch: interrupted\n");
    Raise(interrupt_status);
  }
  if (to_file) FinishOutput(&output, options.outputPath);
  if (fflush(stdout) != 0 || ferror(stdout)) {
    fprintf(stderr, "kqa_batch: writing standard output failed\n");
    Raise(kExitWriteError);
  }
  return status;
}
