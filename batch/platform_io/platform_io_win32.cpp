/*
 * Carries out the platform calls on Win32 handles, with UTF-8 names turned into wide ones by
 * WidePath and error codes into short reasons by Reason. Standard streams are looked up by
 * GetStdHandle and written through the same WriteAll loop as output files. Opening a named pipe
 * marks its handle, and ReadInput waits on a marked handle until its first byte arrives.
 * Interrupts come in through a console handler that shares a counter between its calls. Output
 * files are created under a free name, and RenameOnto moves one over its target.
 */
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <stdio.h>

#include "batch/platform_io/device_names.h"
#include "batch/platform_io/platform_io.h"
#include "common/wide_text.h"

namespace {

std::string Reason(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "no such file";
    case ERROR_ACCESS_DENIED: return "permission denied";
    case ERROR_INVALID_NAME: return "not a valid file name";
    case ERROR_SHARING_VIOLATION: return "in use by another program";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "no space left on the device";
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED: return "the reading end is closed";
    case ERROR_INVALID_FUNCTION: return "not a stream that can be read (a directory, or closed)";
    case ERROR_INVALID_HANDLE: return "the stream is closed";
    case ERROR_GEN_FAILURE: return "the device failed (a file at a size limit, or a device error)";
    default: return "Windows error " + std::to_string(error);
  }
}

// Under Wine, names pass through the Unix locale's character set, and in any
// but UTF-8 (no locale, POSIX, a locale not generated) a name outside ASCII
// arrives garbled and is not found: Wine then cannot convert such a name.
bool WineLosesNamesOutsideAscii() {
  using UnixFileName = char*(__cdecl*)(const wchar_t*);
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  // Wine exports this function from kernel32 and Windows does not, so finding it tells the two
  // apart.
  const FARPROC found = kernel ? GetProcAddress(kernel, "wine_get_unix_file_name") : nullptr;
  if (!found) return false;  // Windows itself
  // The probe mixes a Latin, a Greek and a Chinese character, so that a character set covering
  // just one of these scripts does not pass.
  char* converted = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(found))(L"Z:\\\u00e9\u03a9\u6570");
  if (!converted) return true;
  // The converted name was allocated on the process heap and is the caller's to free.
  HeapFree(GetProcessHeap(), 0, converted);
  return false;
}

// The name as the wide functions take it; a long one as a full path in the
// \\?\ form, which lifts the limit of MAX_PATH characters.
std::wstring WidePath(const std::string& name) {
  const std::wstring wide = WideFromUtf8(name);
  // MAX_PATH is 260, so names under 248 characters pass unchanged, as does one already in the long
  // form, which must not get the prefix twice.
  if (wide.size() < MAX_PATH - 12 || wide.compare(0, 4, L"\\\\?\\") == 0) return wide;
  // Asked with no buffer, the call returns the length with the terminator; the second call returns
  // it without, and resize drops the extra character.
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return wide;
  std::wstring full(n, L'\0');
  const DWORD m = GetFullPathNameW(wide.c_str(), n, &full[0], nullptr);
  full.resize(m);
  // A network path needs its own prefix: \\server\share\a becomes \\?\UNC\server\share\a.
  if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// WriteFile takes at most 4 GB a call; 1 GB keeps well clear.
bool WriteAll(HANDLE h, const char* data, size_t size, size_t* written, std::string* reason) {
  *written = 0;
  // WriteFile may take less than it was given, to a pipe for one, so each round goes on from
  // *written, which stays correct on failure too.
  while (*written < size) {
    const size_t left = size - *written;
    DWORD n = 0;
    if (!WriteFile(h, data + *written, left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left), &n, nullptr) ||
        n == 0) {
      *reason = Reason(GetLastError());
      return false;
    }
    *written += n;
  }
  return true;
}

bool WriteStream(DWORD which, const char* data, size_t size, size_t* written, std::string* reason) {
  *written = 0;
  const HANDLE h = GetStdHandle(which);
  // A process without this stream gets null, a failed lookup INVALID_HANDLE_VALUE; both count as
  // closed.
  if (h == nullptr || h == INVALID_HANDLE_VALUE) {
    *reason = "the stream is closed";
    return false;
  }
  return WriteAll(h, data, size, written, reason);
}

}  // namespace

void PrepareHeap() {}

void PrepareStandardStreams() {
  // These set the C runtime's own streams; the reads and writes in this file go straight to the
  // handles, where nothing is translated.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

namespace {

void (*on_interrupt)(int status);
void (*on_ending)();
// Counted with an interlocked step, because two events may be handled on two threads at once.
volatile LONG interrupts = 0;

// Called on a thread of its own; TRUE: handled, the program goes on to its
// end. Wine turns a terminal's SIGINT into the Ctrl-C event.
BOOL WINAPI ConsoleEvent(DWORD event) {
  // FALSE passes other events, such as the closing of the console, on to the next handler.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (InterlockedIncrement(&interrupts) > 1) {
    on_ending();
    ExitProcess(130);
  }
  on_interrupt(130);
  return TRUE;
}

}  // namespace

void CatchInterrupts(void (*interrupted)(int status), void (*ending)()) {
  // Set before the handler is registered, since an event may call it at once.
  on_interrupt = interrupted;
  on_ending = ending;
  SetConsoleCtrlHandler(ConsoleEvent, TRUE);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // If the wide command line cannot be split, the runtime's arguments are used as they are.
  if (!wide) return {argv, argv + argc};
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(Utf8FromWide(wide[i]));
  // The array and its strings are one block, so one call frees them all.
  LocalFree(wide);
  return args;
}

namespace {

// A pipe opened by name that has given no byte yet. Wine opens a Unix FIFO
// without waiting for its writer, and reads it as ended until one has opened
// it: the read waits for the first byte instead, as the open does natively.
// A writer that opens it and closes it again without a byte looks just the
// same, and is waited past too (Ctrl-C ends the wait).
HANDLE pipe_awaiting_writer = nullptr;
const DWORD kWriterPollMilliseconds = 20;

}  // namespace

bool OpenInput(const std::string& name, InputFile* file, std::string* reason) {
  if (name == "-") {
    const HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) {
      *reason = "standard input is closed";
      return false;
    }
    // FILE_TYPE_UNKNOWN is both a possible type and the sign of failure; only the last error tells
    // which.
    if (GetFileType(h) == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) {
      *reason = "standard input is closed";
      return false;
    }
    file->handle = h;
    file->standardInput = true;
    return true;
  }
  // Tested before any call that touches the name, since opening it would reach the device and not
  // a file.
  if (IsWindowsDeviceName(name)) {
    *reason = "a device name, not a file";
    return false;
  }
  const std::wstring path = WidePath(name);
  // CreateFileW would refuse a directory merely with "access denied", so it is recognized here to
  // give the real reason.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    *reason = "a directory, not a file";
    return false;
  }
  // Sharing for writing lets a file be read while another program still has it open to write.
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // Taken at once: the calls below may overwrite the thread's last error.
    const DWORD error = GetLastError();
    *reason = Reason(error);
    if ((error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME) &&
        WineLosesNamesOutsideAscii())
      *reason += "; if the name has characters outside ASCII: Wine passes them only in a UTF-8 locale, and this one "
                 "is not (LANG and LC_* unset, POSIX, or a locale not generated): run with LC_ALL=C.UTF-8";
    return false;
  }
  const DWORD type = GetFileType(h);
  if (type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE) {
    CloseHandle(h);
    *reason = "a device, not a file";
    return false;
  }
  // One pipe is tracked at a time: each named input opened sets the mark or clears it.
  pipe_awaiting_writer = type == FILE_TYPE_PIPE ? h : nullptr;
  file->handle = h;
  file->standardInput = false;
  return true;
}

long long ReadInput(void* handle, char* buffer, size_t size, std::string* reason) {
  DWORD n = 0;
  // ReadFile counts in 32 bits, so a larger request is cut to 1 GB and the caller gets a shorter
  // read.
  const DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  for (;;) {
    if (!ReadFile(static_cast<HANDLE>(handle), buffer, want, &n, nullptr)) break;
    // For any handle but the marked pipe, a read of 0 bytes is the end of the input and is
    // returned as such.
    if (handle != pipe_awaiting_writer) return n;
    if (n > 0) {
      // After the first byte the pipe is an ordinary one, and its next read of 0 bytes means the
      // end.
      pipe_awaiting_writer = nullptr;
      return n;
    }
    Sleep(kWriterPollMilliseconds);
  }
  const DWORD error = GetLastError();
  // A pipe whose writer has closed it reports an error where a file would give 0 bytes; both
  // become 0 here.
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;  // the writer has finished
  *reason = Reason(error);
  return -1;
}

long long InputSize(const InputFile* file) {
  LARGE_INTEGER size;
  // GetFileSizeEx is asked only for disk files, so pipes and consoles give -1.
  if (GetFileType(static_cast<HANDLE>(file->handle)) != FILE_TYPE_DISK ||
      !GetFileSizeEx(static_cast<HANDLE>(file->handle), &size))
    return -1;
  return size.QuadPart;
}

bool InputReadsAtPlaces(const InputFile* file) { return !file->standardInput && InputSize(file) >= 0; }

long long ReadInputAt(const InputFile* file, long long offset, char* buffer, size_t size, std::string* reason) {
  OVERLAPPED at = {};
  // The offset goes in as two 32-bit halves: 5 GB is 0x140000000, so Offset is 0x40000000 and
  // OffsetHigh is 1.
  at.Offset = static_cast<DWORD>(static_cast<unsigned long long>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
  DWORD n = 0;
  const DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  if (ReadFile(static_cast<HANDLE>(file->handle), buffer, want, &n, &at)) return n;
  const DWORD error = GetLastError();
  // With an offset given, a read that starts at or past the end fails with this error instead of
  // returning 0 bytes.
  if (error == ERROR_HANDLE_EOF) return 0;
  *reason = Reason(error);
  return -1;
}

void CloseInput(InputFile* file) {
  if (!file->standardInput) CloseHandle(static_cast<HANDLE>(file->handle));
}

bool WriteStandardOutput(void*, const char* data, size_t size, size_t* written, std::string* reason) {
  return WriteStream(STD_OUTPUT_HANDLE, data, size, written, reason);
}

void TakeBackStandardOutput(void*, size_t bytes) {
  const HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
  if (h == nullptr || h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK) return;
  LARGE_INTEGER back, end;
  back.QuadPart = -static_cast<LONGLONG>(bytes);
  // Moves back from the current position, then ends the file there: at 100 with bytes 30, both
  // become 70. A move to before the start fails, and the file keeps its length.
  if (SetFilePointerEx(h, back, &end, FILE_CURRENT)) SetEndOfFile(h);
}

bool WriteStandardError(void*, const char* data, size_t size, size_t* written, std::string* reason) {
  return WriteStream(STD_ERROR_HANDLE, data, size, written, reason);
}

bool StandardErrorIsTerminal() {
  DWORD mode;
  // GetConsoleMode succeeds only on a console handle, so a file or a pipe gives false.
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool StandardOutputIsTerminal() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

int StandardErrorColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
  // Both edges are inside the window, hence the 1: columns 0 to 119 make 120. This is the visible
  // width, not the buffer's.
  return info.srWindow.Right - info.srWindow.Left + 1;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  // "C:a" has no slash but still names a drive: the directory is "C:", and FileNameStart gives 2
  // for the same path.
  if (slash == std::string::npos) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
  // A slash at the very start is kept, so that "\a" gives "\" and not an empty name.
  return path.substr(0, slash == 0 ? 1 : slash);
}

size_t FileNameStart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return path.size() >= 2 && path[1] == ':' ? 2 : 0;
  return slash + 1;
}

long CurrentProcessId() { return static_cast<long>(GetCurrentProcessId()); }

namespace {

// The file an open handle reaches, through any link (Wine: the Unix
// symbolic links), in the \\?\ form only where the plain one will not do.
std::wstring WideFinalPath(HANDLE h) {
  // The first call returns the length with the terminator, the second without it, as in WidePath.
  const DWORD n = GetFinalPathNameByHandleW(h, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n == 0) return L"";
  std::wstring full(n, L'\0');
  full.resize(GetFinalPathNameByHandleW(h, &full[0], n, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS));
  // Index 5 holds the colon in \\?\C:\a, which can lose its prefix; in \\?\UNC\... it is an N, and
  // the prefix must stay. Long paths keep theirs as well, since they would not open without it.
  if (full.compare(0, 4, L"\\\\?\\") == 0 && full.size() < MAX_PATH - 12 && full.size() > 6 && full[5] == L':')
    full.erase(0, 4);
  return full;
}

// Whether the name reaches another file than it says (a link on the way).
bool FinalPathDiffers(HANDLE h, const std::wstring& path) {
  const std::wstring final_path = WideFinalPath(h);
  // When the final path cannot be told, the name is taken at its word.
  if (final_path.empty()) return false;
  // The name is made absolute first; a relative one would differ from the final path even without
  // a link.
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  std::wstring full(n, L'\0');
  full.resize(GetFullPathNameW(path.c_str(), n, &full[0], nullptr));
  // Compared without regard to case, because a name typed in other letters still reaches the same
  // file.
  return CompareStringOrdinal(full.c_str(), -1, final_path.c_str(), -1, TRUE) != CSTR_EQUAL;
}

}  // namespace

PathFacts ExaminePath(const std::string& name) {
  if (IsWindowsDeviceName(name)) return {PathKind::kDeviceName, name, ""};
  const std::wstring path = WidePath(name);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {PathKind::kMissing, name, ""};
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {PathKind::kDirectory, name, ""};
  if (attributes & FILE_ATTRIBUTE_READONLY) return {PathKind::kReadOnlyFile, name, ""};
  PathFacts facts = {PathKind::kFile, name, ""};
  // Access 0 asks only for facts about the file, so it works without read permission and with
  // another program writing. Links are followed, so the handle is the target's.
  const HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  // A file that cannot be opened even so is still reported as kFile, under the name given.
  if (h == INVALID_HANDLE_VALUE) return facts;
  if (GetFileType(h) != FILE_TYPE_DISK) facts.kind = PathKind::kDevice;
  else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT || FinalPathDiffers(h, path))
    facts.finalPath = Utf8FromWide(WideFinalPath(h).c_str());
  CloseHandle(h);
  return facts;
}

// Shared for deletion, so that a second Ctrl-C can remove it while open.
CreateEnd CreateExclusive(const std::string& name, const std::string*, void** handle, std::string* reason) {
  // CREATE_NEW fails if the name exists, so the check and the creation are one step.
  const HANDLE h = CreateFileW(WidePath(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    *handle = h;
    return CreateEnd::kCreated;
  }
  const DWORD error = GetLastError();
  *reason = Reason(error);
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return CreateEnd::kExists;
  if (error == ERROR_ACCESS_DENIED) return CreateEnd::kDenied;
  if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) return CreateEnd::kNoDirectory;
  return CreateEnd::kFailed;
}

bool WriteFileAll(void* handle, const char* data, size_t size, size_t* written, std::string* reason) {
  return WriteAll(static_cast<HANDLE>(handle), data, size, written, reason);
}

bool SyncFile(void* handle, std::string* reason) {
  if (FlushFileBuffers(static_cast<HANDLE>(handle))) return true;
  *reason = Reason(GetLastError());
  return false;
}

bool CloseFile(void* handle, std::string* reason) {
  if (CloseHandle(static_cast<HANDLE>(handle))) return true;
  if (reason) *reason = Reason(GetLastError());
  return false;
}

bool RenameOnto(const std::string& from, const std::string& to, std::string* reason) {
  const std::wstring wide_from = WidePath(from), wide_to = WidePath(to);
  // A file that anyone holds open (another run looking at it, a virus
  // scanner, an indexer) cannot be replaced: tried again for about a second.
  for (int attempt = 0;; ++attempt) {
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a slow
    // copy that could stop halfway. MOVEFILE_WRITE_THROUGH returns only once the move is on the
    // disk.
    if (MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    const DWORD failure = GetLastError();
    // Attempts 0 to 50 make 51 tries with 50 pauses of 20 ms, one second in all. A target held
    // open may show as either error, so a lasting lack of permission also takes that second to be
    // reported; other errors return at once.
    if ((failure != ERROR_ACCESS_DENIED && failure != ERROR_SHARING_VIOLATION) || attempt == 50) {
      *reason = Reason(failure);
      return false;
    }
    Sleep(20);
  }
}

bool RemoveFile(const char* name, std::string* reason) {
  if (DeleteFileW(WidePath(name).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) return true;
  if (reason) *reason = Reason(GetLastError());
  return false;
}
