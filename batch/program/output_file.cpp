#include "batch/program/output_file.h"

#include <signal.h>
#include <stdio.h>
#include <string.h>

#include "batch/platform_io/platform_io.h"
#include "batch/program/options.h"
#include "batch/shared/safe_text.h"

namespace {

// The longest name a directory holds: 255 bytes on Linux (and so under
// Wine), 255 UTF-16 units on Windows, which a name's UTF-8 bytes never
// undercount.
constexpr size_t kFileNameMax = 255;
// Attempts at a temporary name that no one else has taken.
constexpr int kTemporaryAttempts = 100;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The system's separator of a path's parts, and how its user is told to make
// a file, or a directory, writable.
#if defined(_WIN32)
constexpr char kSeparator = '\\';
std::string WritableFileFix(const std::string&) { return "clear its read-only attribute (attrib -r)"; }
std::string WritableDirectoryFix(const std::string&) { return "allow it"; }
#else
constexpr char kSeparator = '/';
std::string WritableFileFix(const std::string& path) { return "make it writable (chmod u+w " + Quoted(path) + ")"; }
std::string WritableDirectoryFix(const std::string& path) { return "allow it (chmod u+w " + Quoted(path) + ")"; }
#endif

// The open file's temporary name where a signal handler may read it: room for
// Windows' longest path (32,767 UTF-16 units, each at most 3 bytes in UTF-8)
// and so for any POSIX one; a longer name is not removed by a second interrupt.
char pending_temporary[3 * 32768];
volatile sig_atomic_t temporary_pending = 0;

void Pend(const std::string& temporary) {
  temporary_pending = 0;
  if (temporary.size() >= sizeof pending_temporary) return;
  memcpy(pending_temporary, temporary.c_str(), temporary.size() + 1);
  temporary_pending = 1;
}

// base.kqa_batch-PID.tmp, the base cut (at a character) so that the name fits.
std::string TemporaryName(const std::string& path, int attempt) {
  const size_t start = FileNameStart(path);
  std::string base = path.substr(start);
  const std::string suffix = ".kqa_batch-" + std::to_string(CurrentProcessId()) +
                             (attempt ? "-" + std::to_string(attempt) : "") + ".tmp";
  const size_t room = kFileNameMax - suffix.size();
  if (base.size() > room) {
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    base.resize(cut);
  }
  return path.substr(0, start) + base + suffix;
}

// Why FILE cannot be replaced, with the fix; empty when it can.
std::string Refusal(const std::string& name, const PathFacts& facts) {
  switch (facts.kind) {
    case PathKind::kMissing:
    case PathKind::kFile: return "";
    case PathKind::kDeviceName: return "a device name, not a file";
    case PathKind::kBrokenLink: return "a symbolic link to a missing file (" + facts.reason + "): name the file itself";
    case PathKind::kUnknown: return facts.reason;
    case PathKind::kDirectory:
      return "a directory: name a file in it, such as " + Quoted(name + kSeparator + "results.csv");
    case PathKind::kDevice:
      return "not a regular file (a device or a pipe); --output replaces a file, so write to standard output instead "
             "(leave out --output)";
    case PathKind::kReadOnlyFile:
      return "the file is read-only; " + WritableFileFix(facts.finalPath) + " or name another file";
  }
  return "";
}

}  // namespace

bool OpenOutput(const std::string& name, OutputFile* file, std::string* reason) {
  if (name.empty()) {
    *reason = "an empty name";
    return false;
  }
  const PathFacts facts = ExaminePath(name);
  *reason = Refusal(name, facts);
  if (!reason->empty()) return false;
  const bool existed = facts.kind == PathKind::kFile;
  const std::string& path = facts.finalPath;
  CreateEnd end = CreateEnd::kExists;
  std::string temporary;
  void* handle = nullptr;
  for (int attempt = 0; end == CreateEnd::kExists && attempt < kTemporaryAttempts; ++attempt) {
    temporary = TemporaryName(path, attempt);
    end = CreateExclusive(temporary, existed ? &path : nullptr, &handle, reason);
  }
  const std::string directory = DirectoryOf(path);
  switch (end) {
    case CreateEnd::kCreated: break;
    case CreateEnd::kDenied:
      *reason = "the directory " + Quoted(directory) +
                " does not allow creating files (permission denied), and the results are written beside the file "
                "first; " + WritableDirectoryFix(directory) + " or name a file in another directory";
      return false;
    case CreateEnd::kNoDirectory: *reason = "no such directory: " + Quoted(directory); return false;
    case CreateEnd::kExists:
    case CreateEnd::kFailed: *reason += " (creating " + Quoted(temporary) + ")"; return false;
  }
  file->handle = handle;
  file->name = name;
  file->path = path;
  file->temporary = temporary;
  file->existed = existed;
  Pend(temporary);
  return true;
}

bool WriteOutput(void* file, const char* data, size_t size, size_t* written, std::string* reason) {
  return WriteFileAll(static_cast<OutputFile*>(file)->handle, data, size, written, reason);
}

bool KeepOutput(OutputFile* file, std::string* reason) {
  std::string close_failure;
  bool kept = SyncFile(file->handle, reason);
  if (!CloseFile(file->handle, &close_failure) && kept) {
    *reason = close_failure;
    kept = false;
  }
  if (kept) kept = RenameOnto(file->temporary, file->path, reason);
  if (!kept) RemoveFile(file->temporary.c_str(), nullptr);
  temporary_pending = 0;
  file->kept = kept;
  return kept;
}

bool DiscardOutput(OutputFile* file, std::string* reason) {
  CloseFile(file->handle, nullptr);
  const bool removed = RemoveFile(file->temporary.c_str(), reason);
  temporary_pending = 0;
  return removed;
}

int FinishOutput(OutputFile* file, int runStatus, bool interrupted) {
  std::string reason, removed = ", and the temporary file is removed";
  int status = kExitComplete;
  if (runStatus <= kExitBadRows && !interrupted) {
    if (KeepOutput(file, &reason)) return kExitComplete;
    fprintf(stderr, "kqa_batch: cannot put the results in place as %s: %s\n", ShownName(file->name).c_str(),
            reason.c_str());
    status = kExitWriteError;
  } else if (!DiscardOutput(file, &reason)) {
    removed = "; the temporary file " + ShownName(file->temporary) + " could not be removed (" + reason + "): delete it";
  }
  fprintf(stderr, "kqa_batch: the results are not saved: %s %s%s\n", ShownName(file->name).c_str(),
          file->existed ? "is left as it was" : "is not created", removed.c_str());
  return status;
}

void RemoveOpenTemporaryFile() {
  if (temporary_pending) RemoveFile(pending_temporary, nullptr);
}
