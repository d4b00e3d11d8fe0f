// The --output file, never half-written: the results go to a temporary
// file beside it, FILE.kqa_batch-PID.tmp, which is renamed onto FILE only
// when the run succeeds and removed otherwise. FILE thus holds, at every
// moment, its old contents (or is absent) or the whole new results. A
// symbolic link is followed: its target is replaced, in the target's
// directory, and the link stays. An existing file's permissions (and, for
// root, its owner) carry over.
#pragma once

#include <stddef.h>

#include <string>

struct OutputFile {
  void* handle;
  std::string name;       // as given
  std::string path;       // what is replaced: FILE, or the file its link names
  std::string temporary;  // the name written to until kept
  bool existed;           // FILE was there at the start
  bool kept;              // the results are in place as FILE
};

// Refused, with the reason and the fix: a directory, a device or pipe, a
// read-only file, a directory that does not allow creating files.
bool OpenOutput(const std::string& name, OutputFile* file, std::string* reason);
// A ByteSink's write; file is the OutputFile.
bool WriteOutput(void* file, const char* data, size_t size, size_t* written, std::string* reason);
// Flushed to the disk, then renamed onto the file; false (and the temporary
// file removed) with the reason when that fails.
bool KeepOutput(OutputFile* file, std::string* reason);
// Closed and removed; false with the reason when it cannot be removed.
bool DiscardOutput(OutputFile* file, std::string* reason);

// Kept when the run ends with status 0 or 1, not interrupted; otherwise
// discarded. Either way the file's fate is told on standard error unless it
// is kept. The status this end adds: kExitWriteError when the results could
// not be put in place, else kExitComplete.
int FinishOutput(OutputFile* file, int runStatus, bool interrupted);

// For the second interrupt, which ends the program at once: removes the
// temporary file of an output file still open. Safe in a signal handler.
void RemoveOpenTemporaryFile();
