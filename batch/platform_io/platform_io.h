// What the batch program needs of the platform: its arguments, the input file
// and standard output as plain byte streams, the primitives of the output
// file, each failure with its reason.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

// Standard streams without line-end translation (rows end in "\n" on every
// platform) and, on POSIX, a write to a closed pipe as an error, not a signal.
void PrepareStandardStreams();

// The heap as a run's slots want it: their buffers of a few hundred kB
// kept in the heap and in it after they are freed, where the C library would
// map each of its own and unmap it at the run's end, a millisecond for every
// twenty or so with many threads (glibc; elsewhere nothing to do).
void PrepareHeap();

// The arguments in UTF-8 (on Windows from the wide command line, so that any
// file name comes through).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Ctrl-C (SIGINT; on Windows the console's Ctrl-C and Ctrl-Break events,
// which Wine makes of a SIGINT) and, on POSIX, SIGTERM call interrupted with
// the status they end a program with, 130 and 143; interrupted may do only
// what a signal handler may. A second one calls ending, which may do no more,
// then ends the program at once. Wine hands no SIGTERM to a Windows program:
// it ends it at once.
void CatchInterrupts(void (*interrupted)(int status), void (*ending)());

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
// Whether the input is a named regular file, which ReadInputAt reads from
// any thread at once (standard input is read only in turn: it may be shared).
bool InputReadsAtPlaces(const InputFile* file);
// Up to size bytes from offset: the count, 0 past the end, -1 on a read
// error (its reason). The place ReadInput reads from is left alone.
long long ReadInputAt(const InputFile* file, long long offset, char* buffer, size_t size, std::string* reason);
void CloseInput(InputFile* file);

// What the output file (batch/program/output_file.h) needs of the file
// system; names in UTF-8, handles as the system's own.

enum class PathKind {
  kMissing,
  kFile,
  kReadOnlyFile,  // a file this user may not write
  kDirectory,
  kDevice,        // a device or a pipe
  kDeviceName,    // on Windows a device's name (nul, com1.csv) in any directory
  kBrokenLink,    // a symbolic link to a missing file
  kUnknown,       // cannot be told
};

struct PathFacts {
  PathKind kind;
  std::string finalPath;  // the file itself: a link's target, else the name
  std::string reason;     // why a link is broken, or the kind cannot be told
};

PathFacts ExaminePath(const std::string& name);
// The directory a path's last part lies in ("." for none), and where that
// part starts.
std::string DirectoryOf(const std::string& path);
size_t FileNameStart(const std::string& path);
long CurrentProcessId();

enum class CreateEnd { kCreated, kExists, kDenied, kNoDirectory, kFailed };
// A new file for writing, refused when the name is taken (each failure with
// its reason). like, when given,
// is a file whose permissions (and, for root, owner) the new one takes.
// Open, it can still be removed by its name (on Windows: once closed).
CreateEnd CreateExclusive(const std::string& name, const std::string* like, void** handle, std::string* reason);
bool WriteFileAll(void* handle, const char* data, size_t size, size_t* written, std::string* reason);
// The file's bytes on the disk.
bool SyncFile(void* handle, std::string* reason);
bool CloseFile(void* handle, std::string* reason);
// from renamed onto to, in one step, the rename itself on the disk. Windows
// replaces no file that someone holds open: tried again for about a second.
bool RenameOnto(const std::string& from, const std::string& to, std::string* reason);
// True when the file is gone, or was never there. With reason null, safe in
// a signal handler.
bool RemoveFile(const char* name, std::string* reason);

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
