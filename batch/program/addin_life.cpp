/*
 * Takes the add-in module through a session in the host: load, xlAutoOpen, the manager's long
 * name, xlAutoAdd, the caller's work, xlAutoRemove, xlAutoClose and unload. LiveAddIn sets the
 * order, and OpenAddIn decides whether the work runs by handing back a binding or null. The steps
 * are joined by the host's records (alerts, registrations, calls, debugger messages) and by the
 * run status that LifeFailed sets, so a wrong answer is told while the later steps can still run.
 * ShowVersion loads the same module but runs none of the opening or closing steps.
 */
#include "batch/program/addin_life.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "batch/platform_io/module_files.h"
#include "batch/program/life_story.h"
#include "batch/program/options.h"
#include "batch/program/run_status.h"
#include "batch/shared/safe_text.h"
#include "build_time.h"

namespace {

// The module beside the program, as both the life and --version load it.
struct Module {
  // Filled before the load is tried, so the message about a failed load can still name the file.
  char path[1024] = "";
  bool versioned = false;  // a version record (a Windows build)
  char fileVersion[64] = "", productVersion[64] = "";
};

enum class ModuleLoad { kLoaded, kNoPath, kNotLoaded };

// The restriction on library loading has to be in force before HostLoadAddIn runs, since the load
// is what it is meant for.
ModuleLoad LoadModule(Module* m) {
  LoadSystemLibrariesOnly();
  if (!PathBesideProgram(MODULE_FILE, m->path, sizeof m->path)) return ModuleLoad::kNoPath;
  if (!HostLoadAddIn(m->path)) return ModuleLoad::kNotLoaded;
  // One size is passed for both version buffers, so fileVersion and productVersion must keep the
  // same length.
  m->versioned = ModuleVersion(m->path, m->fileVersion, m->productVersion, sizeof m->fileVersion);
  return ModuleLoad::kLoaded;
}

// An int entry point that must answer 1.
int CallStep(const char* name) {
  // Stays 0 when the call fails without setting it, and is then what the caller's "->" line shows.
  int value = 0;
  if (!HostCallIntEntry(name, &value)) {
    Tell("  (the module exports no %s)\n", name);
    LifeFailed(std::string("the module exports no ") + name);
  } else if (value != 1) {
    LifeFailed(std::string(name) + " answered " + std::to_string(value) + ", not 1");
  }
  return value;
}

// first is the alert count taken before a step, so only the alerts raised by that step are shown.
void ShowAlertsFrom(int first) {
  for (int i = first; i < HostAlertCount(); ++i) {
    const HostAlert* a = HostAlertAt(i);
    if (!a) break;
    std::string text = a->text;
    // The newline becomes four characters, and the search resumes three further on, at the bar, so
    // it does not find the newline just put in. With a newline at 5, the new text fills 5 to 8 and
    // the search goes on from 8.
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 3) text.replace(at, 1, "\n  |");
    Tell("  alert (type %d, %s):\n  |%s\n", a->type, a->type == 2 ? "information" : "other", text.c_str());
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
    // Splits the argument text at its commas and pairs the n-th name with the n-th help column:
    // for "a,b", b gets column kColumnArgumentHelp + 1. An empty text gives no lines, while a text
    // ending in a comma gives a last, empty name.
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
  // The length is tested first because a path over the limit explains the later failures, and its
  // message tells the user what to do about it.
  const size_t length = strlen(HostAddInPath());
  if (length > kCountedTextMax) return PathTooLong(length);
  bool tried = false;
  for (int i = 0; i < HostCallCount(); ++i) {
    const HostCallRecord* c = HostCallAt(i);
    if (!c) break;
    // The function numbers are compared without their flag bits, so xlSpecial is asked for
    // separately; otherwise an ordinary function with the same number would pass for xlGetName.
    if ((c->xlfn & kFunctionNumberBits) == (xlGetName & kFunctionNumberBits) && (c->xlfn & xlSpecial) &&
        c->rc != xlretSuccess)
      return "the host could not tell the add-in its name (xlGetName gave code " + std::to_string(c->rc) + ")";
    if (c->xlfn == xlfRegister) {
      if (c->rc != xlretSuccess)
        return "the host refused the registration (xlfRegister gave code " + std::to_string(c->rc) + ")";
      tried = true;
    }
  }
  // Reached with tried set when xlfRegister reported success and yet the function could not be
  // evaluated, which leaves the registered texts as the cause.
  return tried ? "the host did not accept the registration's texts" : "xlAutoOpen made no registration";
}

// The life up to the results: LinExpT50 bound, or null when results would
// be meaningless.
const HostRegistration* OpenAddIn() {
  Module m;
  // Begins before the load so that messages from loading are caught too; ShowDebugOutput ends the
  // capture on every path through LiveAddIn.
  HostDebugCaptureBegin();
  switch (LoadModule(&m)) {
    case ModuleLoad::kLoaded: break;
    case ModuleLoad::kNoPath:
      LifeFailed("cannot tell where the program lies (its path may be too long)");
      return nullptr;
    case ModuleLoad::kNotLoaded:
      LifeFailed("cannot load " + SafeExcerpt(m.path, 1024) +
                 (strlen(m.path) > kCountedTextMax ? "; " + PathTooLong(strlen(m.path)) : std::string()));
      return nullptr;
  }
  Tell("loaded %s\n", HostAddInPath());
  if (m.versioned)
    Tell("  version record: file %s, product %s\n", m.fileVersion, m.productVersion);
  else
    Tell("  no version record (a native build)\n");

  // CallStep runs before Tell prints, being its argument, so a failure message comes out ahead of
  // this line.
  Tell("xlAutoOpen -> %d\n", CallStep("xlAutoOpen"));
  ShowRegistration();
  const HostRegistration* t50 = HostBindFunction("LinExpT50");
  double probe;
  // Only the answer counts, not the value in probe: evaluating once shows whether the binding
  // works before any real case depends on it.
  if (!EvaluateT50(0, 1, &probe, const_cast<HostRegistration*>(t50))) {
    LifeFailed("LinExpT50 is not registered: " + RegistrationFailure() + "\nkqa_batch: nothing computed");
    return nullptr;
  }
  // Null also when the function is bound but an earlier step failed, for example xlAutoOpen
  // answering 0: the status is then kExitAddInLife, which is not below itself, and the work is
  // left out.
  return RunStatus() < kExitAddInLife ? t50 : nullptr;
}

void AddAddIn() {
  XLOPER action = {};
  action.xltype = xltypeInt;
  action.val.w = 1;
  LPXLOPER info = nullptr;
  if (HostCallOperEntry("xlAddInManagerInfo", &action, &info) && info && info->xltype == xltypeStr && info->val.str) {
    // The name is a counted text: its first byte is the length, used as the precision, and the
    // characters start one byte later.
    Tell("xlAddInManagerInfo(1) -> \"%.*s\" (the add-in manager's long name)\n", info->val.str[0],
         reinterpret_cast<const char*>(info->val.str) + 1);
  } else {
    Tell("xlAddInManagerInfo(1) -> no text\n");
    LifeFailed("xlAddInManagerInfo gave no long name");
  }
  // Taken before xlAutoAdd, so that ShowAlertsFrom starts at the first alert this call raises.
  const int alerts = HostAlertCount();
  Tell("xlAutoAdd -> %d\n", CallStep("xlAutoAdd"));
  ShowAlertsFrom(alerts);
}

void CloseAddIn(const HostRegistration* t50) {
  const int alerts = HostAlertCount();
  Tell("xlAutoRemove -> %d\n", CallStep("xlAutoRemove"));
  ShowAlertsFrom(alerts);
  Tell("xlAutoClose -> %d\n", CallStep("xlAutoClose"));
  double probe;
  // The same probe as in OpenAddIn with the opposite expectation: after xlAutoClose an evaluation
  // that still succeeds is the failure.
  if (EvaluateT50(0, 1, &probe, const_cast<HostRegistration*>(t50)))
    LifeFailed("LinExpT50 is still defined after xlAutoClose");
  HostUnloadAddIn();
  // Read after the unload, so that memory the module gives back while it is being unloaded is not
  // held against it.
  const int outstanding = HostOutstandingAllocations();
  Tell("unloaded; host memory outstanding: %d\n", outstanding);
  if (outstanding != 0) LifeFailed("the add-in kept host memory it should have freed");
  if (HostUnknownFrees() != 0) LifeFailed("the add-in freed memory the host never gave it");
  if (HostFpuWordChanges() != 0)
    LifeFailed("the add-in gave the host back a changed x87 control word " + std::to_string(HostFpuWordChanges()) +
               " times");
}

void ShowDebugOutput() {
  // The capture ends before the messages are counted, so the list no longer grows while it is
  // told.
  HostDebugCaptureEnd();
  if (HostDebugMessageCount() == 0) {
    Tell("debugger output: none\n");
  } else {
    TellLifeFromHere();  // the diagnostics of failed host calls: problems
    Tell("debugger output:\n");
    for (int i = 0; i < HostDebugMessageCount() && HostDebugMessageAt(i); ++i)
      Tell("  \"%s\"\n", SafeExcerpt(HostDebugMessageAt(i), 1024).c_str());
  }
}

}  // namespace

void LiveAddIn(const std::function<void(const HostRegistration* t50)>& work) {
  if (const HostRegistration* t50 = OpenAddIn()) {
    AddAddIn();
    work(t50);
    CloseAddIn(t50);
  } else if (HostAddInPath()[0] != '\0') {
    // A module was loaded but its opening failed. It is still closed and unloaded, without
    // xlAutoRemove because xlAutoAdd was not called. An empty path means that nothing was loaded,
    // and so nothing is closed.
    Tell("xlAutoClose -> %d\n", CallStep("xlAutoClose"));
    HostUnloadAddIn();
    Tell("unloaded\n");
  }
  ShowDebugOutput();
}

bool EvaluateT50(double kappa, double tempt, double* t50, void* bound) {
  return HostEvaluateBound(static_cast<const HostRegistration*>(bound), kappa, tempt, t50) != 0;
}

int ShowVersion() {
  // Printed before the load, so the program's own version comes out even when the module cannot be
  // loaded.
  printf("kqa_batch %s\n", KQA_VERSION);
  Module m;
  if (LoadModule(&m) != ModuleLoad::kLoaded) {
    printf("module %s: cannot be loaded\n", MODULE_FILE);
    fprintf(stderr, "kqa_batch: cannot load %s\n", SafeExcerpt(m.path, 1024).c_str());
    return kExitAddInLife;
  }
  if (m.versioned)
    printf("module %s: file version %s, product version %s", MODULE_FILE, m.fileVersion, m.productVersion);
  else
    printf("module %s: no version record (a native build)", MODULE_FILE);
  HostUnloadAddIn();
  // The module's greeting shows the same date: both come from the build's epoch.
  printf("; built on %s at %s UTC\n", KQA_BUILD_DATE, KQA_BUILD_TIME);
  // The flush reports a failure to write what is still buffered, and ferror one from an earlier
  // write; either gives the write error status.
  return fflush(stdout) == 0 && !ferror(stdout) ? kExitComplete : kExitWriteError;
}
