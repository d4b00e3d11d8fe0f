// What the batch program needs of the platform: its arguments, the input file
// and standard output as plain byte streams, each failure with its reason.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

// Standard streams without line-end translation (rows end in "\n" on every
// platform) and, on POSIX, a write to a closed pipe as an error, not a signal.
void PrepareStandardStreams();

// The arguments in UTF-8 (on Windows from the wide command line, so that any
// file name comes through).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Ctrl-C (SIGINT; on Windows the console's Ctrl-C and Ctrl-Break events,
// which Wine makes of a SIGINT) and, on POSIX, SIGTERM call interrupted with
// the status they end a program with, 130 and 143; interrupted may do only
// what a signal handler may. A second one ends the program at once, and
// removes the temporary file of an output file still open. Wine hands no
// SIGTERM to a Windows program: it ends it at once.
void CatchInterrupts(void (*interrupted)(int status));

struct InputFile {
  void* handle;
  bool standardInput;
};

// Opens a file by its UTF-8 name for reading, "-" for standard input.
// Refused, with the reason: missing, a directory, a device, no permission.
// A named pipe is read once its writer has opened it: the wait is in the open
// natively, and in the first read on Windows (Wine opens a FIFO at once).
bool OpenInput(const std::string& name, InputFile* file, std::string* reason);
long long ReadInput(void* file, char* buffer, size_t size, std::string* reason);
// The size of a regular file; -1 for a pipe or standard input from a terminal.
long long InputSize(const InputFile* file);
void CloseInput(InputFile* file);

// A results file that is never half-written: the results go to a temporary
// file beside it, NAME.kqa_batch-PID.tmp, which KeepOutput renames onto it
// and DiscardOutput removes. FILE thus holds, at every moment, its old
// contents (or is absent) or the whole new results. A symbolic link is
// followed: its target is replaced, in the target's directory, and the link
// stays. An existing file's permissions (and, for root, its owner) carry over.
// Refused, with the reason and the fix: a directory, a device or pipe, a
// read-only file, a directory that does not allow creating files.
struct OutputFile {
  void* handle;
  std::string path;       // what is replaced: FILE, or the file its link names
  std::string temporary;  // the name written to until kept
  bool existed;           // FILE was there at the start
};

bool OpenOutput(const std::string& name, OutputFile* file, std::string* reason);
bool WriteOutput(void* file, const char* data, size_t size, size_t* written, std::string* reason);
// Flushed to the disk, then renamed onto the file; false (and the temporary
// file removed) with the reason when that fails.
bool KeepOutput(OutputFile* file, std::string* reason);
// Closed and removed; false with the reason when it cannot be removed.
bool DiscardOutput(OutputFile* file, std::string* reason);

// All of data to standard output; false with the reason and the bytes written.
bool WriteStandardOutput(void* unused, const char* data, size_t size, size_t* written, std::string* reason);
// When standard output is a regular file, shortens it by bytes at its end.
void TakeBackStandardOutput(void* unused, size_t bytes);
// A terminal, or on Windows a console, that a person watches.
bool StandardErrorIsTerminal();
bool StandardOutputIsTerminal();
// The width of standard error's terminal in characters; 0 when not known.
int StandardErrorColumns();
// To standard error; failures are not reported (there is nowhere to).
bool WriteStandardError(void* unused, const char* data, size_t size, size_t* written, std::string* reason);
