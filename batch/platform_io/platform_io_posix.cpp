/*
 * Carries out the platform calls on POSIX file descriptors: inputs are opened, checked and read,
 * output files are created, written, synced and renamed, and errno values become short reasons. A
 * descriptor travels inside the void* handle. ReadInput and WriteAll go on after a signal and poll
 * when a non-blocking stream is not ready, so callers see neither case. The signal handler's
 * counter is shared with OpenInput, which uses it to stop waiting for a pipe's writer.
 */
#include <errno.h>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "batch/platform_io/platform_io.h"

namespace {

std::string Reason(int error) {
  switch (error) {
    case ENOENT: return "no such file";
    case EACCES: return "permission denied";
    case EISDIR: return "a directory, not a file";
    case ENOSPC: return "no space left on the device";
    case EPIPE: return "the reading end is closed";
    case EBADF: return "the stream is closed";
    case EFBIG: return "the file has reached its size limit";
    case EROFS: return "a read-only file system";
    case ENOTDIR: return "a part of the path is not a directory";
    case ENAMETOOLONG: return "the name is too long";
    default: return strerror(error);
  }
}

// The number itself is stored in the pointer, so descriptor 0 is a null handle: null does not mean
// "not open" here.
int Descriptor(void* handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)); }

bool WriteAll(int fd, const char* data, size_t size, size_t* written, std::string* reason) {
  *written = 0;
  // write may take only part of the data, so the loop goes on from *written, which also tells how
  // far a failed call got.
  while (*written < size) {
    const ssize_t n = write(fd, data + *written, size - *written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {  // a non-blocking output: wait for it
      struct pollfd ready = {fd, POLLOUT, 0};
      // Waits without a time limit; a poll cut short by a signal just leads back to write.
      if (poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    // A write of 0 bytes is treated as an I/O error, since repeating it could go on for ever.
    if (n <= 0) {
      *reason = Reason(n < 0 ? errno : EIO);
      return false;
    }
    *written += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void PrepareStandardStreams() { signal(SIGPIPE, SIG_IGN); }

void PrepareHeap() {
#ifdef __GLIBC__
  // Blocks below 32 MB then come from the heap; setting the value also stops glibc from moving the
  // threshold by itself.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // glibc's largest
  // Free memory at the heap's top is handed back only once it exceeds 256 MB.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

namespace {

void (*on_interrupt)(int status);
void (*on_ending)();
// Written in the handler and read in OpenInput, so it must be volatile and of a type that no
// signal can catch half written.
volatile sig_atomic_t interrupts = 0;

void Interrupted(int signal_number) {
  if (++interrupts == 1) {
    on_interrupt(128 + signal_number);
    return;
  }
  on_ending();
  signal(signal_number, SIG_DFL);  // the second one: the default, an end at once
  // The signal is blocked while its own handler runs, so this one stays pending and ends the
  // program as the handler returns.
  raise(signal_number);
}

}  // namespace

void CatchInterrupts(void (*interrupted)(int status), void (*ending)()) {
  // Both pointers are set before the handler is installed, because a signal may come right after
  // sigaction.
  on_interrupt = interrupted;
  on_ending = ending;
  // The flags stay zero, without SA_RESTART: a signal makes a waiting open fail with EINTR, which
  // OpenInput needs to notice the interrupt.
  struct sigaction action = {};
  action.sa_handler = Interrupted;
  sigemptyset(&action.sa_mask);
  // Each of the two signals is held back while the handler runs for the other, so it is not
  // entered again halfway on the same thread.
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  for (int signal_number : {SIGINT, SIGTERM}) {
    struct sigaction old;
    // One ignored already stays so (a background job's SIGINT, nohup).
    if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
}

std::vector<std::string> ProgramArguments(int argc, char** argv) { return {argv, argv + argc}; }

bool OpenInput(const std::string& name, InputFile* file, std::string* reason) {
  // Stays 0, standard input, when the name is "-".
  int fd = 0;
  if (name != "-") {
    do fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR && interrupts == 0);
    // Ctrl-C while a named pipe waits for its writer: opened without the
    // wait, so that the run ends as interrupted, as at any other moment.
    if (fd < 0 && errno == EINTR) fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      *reason = Reason(errno);
      return false;
    }
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    *reason = fd == 0 ? "standard input is closed" : Reason(errno);
    if (fd != 0) close(fd);
    return false;
  }
  const char* refusal = nullptr;
  // Opening a directory for reading succeeds, so the kind has to be checked here and not left to
  // the first read.
  if (S_ISDIR(st.st_mode)) refusal = "a directory, not a file";
  else if (fd != 0 && !S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) refusal = "a device, not a file";
  if (refusal) {
    *reason = refusal;
    if (fd != 0) close(fd);
    return false;
  }
  file->handle = reinterpret_cast<void*>(static_cast<intptr_t>(fd));
  file->standardInput = fd == 0;
  return true;
}

// Returns what a single read gives, which may be less than size; 0 means the end of the input.
long long ReadInput(void* handle, char* buffer, size_t size, std::string* reason) {
  for (;;) {
    const ssize_t n = read(Descriptor(handle), buffer, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {  // a non-blocking input: wait for it
      struct pollfd ready = {Descriptor(handle), POLLIN, 0};
      if (poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    *reason = Reason(errno);
    return -1;
  }
}

long long InputSize(const InputFile* file) {
  struct stat st;
  // Only a regular file has a meaningful st_size; a pipe's or a terminal's would mislead the
  // caller.
  if (fstat(Descriptor(file->handle), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

bool InputReadsAtPlaces(const InputFile* file) { return !file->standardInput && InputSize(file) >= 0; }

long long ReadInputAt(const InputFile* file, long long offset, char* buffer, size_t size, std::string* reason) {
  for (;;) {
    // pread takes its own offset and leaves the descriptor's alone, so threads can share the
    // descriptor.
    const ssize_t n = pread(Descriptor(file->handle), buffer, size, static_cast<off_t>(offset));
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    *reason = Reason(errno);
    return -1;
  }
}

void CloseInput(InputFile* file) {
  if (!file->standardInput) close(Descriptor(file->handle));
}

bool WriteStandardOutput(void*, const char* data, size_t size, size_t* written, std::string* reason) {
  return WriteAll(1, data, size, written, reason);
}

void TakeBackStandardOutput(void*, size_t bytes) {
  struct stat st;
  if (fstat(1, &st) != 0 || !S_ISREG(st.st_mode)) return;
  // The current position is taken as the end of what was written. At position 100 with bytes 30,
  // the file is cut to 70 and the position set to 70; without that seek the next write would leave
  // a gap of zeros. If fewer than bytes lie before the position, nothing changes.
  const off_t end = lseek(1, 0, SEEK_CUR);
  if (end >= static_cast<off_t>(bytes) && ftruncate(1, end - static_cast<off_t>(bytes)) == 0)
    lseek(1, end - static_cast<off_t>(bytes), SEEK_SET);
}

bool WriteStandardError(void*, const char* data, size_t size, size_t* written, std::string* reason) {
  return WriteAll(2, data, size, written, reason);
}

bool StandardErrorIsTerminal() { return isatty(2) == 1; }
bool StandardOutputIsTerminal() { return isatty(1) == 1; }

int StandardErrorColumns() {
  struct winsize size;
  return ioctl(2, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // For "/a" the slash itself is the directory; cutting before it would leave an empty name.
  return slash == 0 ? "/" : path.substr(0, slash);
}

size_t FileNameStart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

long CurrentProcessId() { return static_cast<long>(getpid()); }

PathFacts ExaminePath(const std::string& name) {
  PathFacts facts = {PathKind::kMissing, name, ""};
  struct stat st;
  // lstat looks at the link itself, where stat would follow it and report a broken link as a
  // missing file.
  if (lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // With a null buffer realpath allocates the result, which is freed below.
    char* target = realpath(name.c_str(), nullptr);
    if (!target) return {PathKind::kBrokenLink, name, Reason(errno)};
    facts.finalPath = target;
    free(target);
  }
  if (stat(facts.finalPath.c_str(), &st) != 0) {
    // Only ENOENT means missing; a directory on the way that may not be searched, for example,
    // gives kUnknown with its reason.
    if (errno != ENOENT) facts = {PathKind::kUnknown, facts.finalPath, Reason(errno)};
    return facts;
  }
  if (S_ISDIR(st.st_mode)) facts.kind = PathKind::kDirectory;
  else if (!S_ISREG(st.st_mode)) facts.kind = PathKind::kDevice;
  else if (access(facts.finalPath.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM))
    facts.kind = PathKind::kReadOnlyFile;
  else facts.kind = PathKind::kFile;
  return facts;
}

CreateEnd CreateExclusive(const std::string& name, const std::string* like, void** handle, std::string* reason) {
  struct stat st;
  const bool alike = like && stat(like->c_str(), &st) == 0;
  // O_EXCL makes the check for the name and the creation one step, so two programs cannot both
  // create the file.
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, alike ? (st.st_mode & 0777) : 0666);
  if (fd < 0) {
    // Kept, since building the reason may change errno before the tests below.
    const int error = errno;
    *reason = Reason(error);
    if (error == EEXIST) return CreateEnd::kExists;
    if (error == EACCES || error == EPERM) return CreateEnd::kDenied;
    // ENOENT alone does not say what was missing, so the directory is looked up as well.
    if (error == ENOENT && stat(DirectoryOf(name).c_str(), &st) != 0) return CreateEnd::kNoDirectory;
    return CreateEnd::kFailed;
  }
  if (alike) {
    // With mode 0664 and a umask of 022, open creates 0644; this brings back 0664.
    fchmod(fd, st.st_mode & 07777);  // what open's mode lost to the umask
    // A change of owner can clear the set-user-ID and set-group-ID bits, so the mode is set once
    // more.
    if (geteuid() == 0 && fchown(fd, st.st_uid, st.st_gid) == 0) fchmod(fd, st.st_mode & 07777);
  }
  *handle = reinterpret_cast<void*>(static_cast<intptr_t>(fd));
  return CreateEnd::kCreated;
}

bool WriteFileAll(void* handle, const char* data, size_t size, size_t* written, std::string* reason) {
  return WriteAll(Descriptor(handle), data, size, written, reason);
}

bool SyncFile(void* handle, std::string* reason) {
  if (fsync(Descriptor(handle)) == 0) return true;  // a full disk may show only here
  *reason = Reason(errno);
  return false;
}

bool CloseFile(void* handle, std::string* reason) {
  if (close(Descriptor(handle)) == 0) return true;
  if (reason) *reason = Reason(errno);
  return false;
}

bool RenameOnto(const std::string& from, const std::string& to, std::string* reason) {
  if (rename(from.c_str(), to.c_str()) != 0) {
    *reason = Reason(errno);
    return false;
  }
  // The rename itself on the disk; a failure here loses nothing written.
  const int directory = open(DirectoryOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    fsync(directory);
    close(directory);
  }
  return true;
}

bool RemoveFile(const char* name, std::string* reason) {
  if (unlink(name) == 0 || errno == ENOENT) return true;
  if (reason) *reason = Reason(errno);
  return false;
}
